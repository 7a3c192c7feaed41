#include "measured_call.h"

// cdecl: measured_call(function, words, count, eax). EBX keeps ESP as it is
// at the call, EBP the frame; both survive any conforming callee.
asm(R"(
    .text
    .globl _measured_call
_measured_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    leal (,%ecx,4), %eax
    subl %eax, %esp
    andl $-16, %esp          # 16-byte aligned at the call
    addl %eax, %esp
1:  testl %ecx, %ecx
    jz 2f
    pushl -4(%esi,%ecx,4)    # last word first
    decl %ecx
    jmp 1b
2:  movl %esp, %ebx
    call *8(%ebp)
    movl 20(%ebp), %ecx
    movl %eax, (%ecx)
    movl %esp, %eax
    subl %ebx, %eax          # the bytes the callee removed
    leal -8(%ebp), %esp
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
