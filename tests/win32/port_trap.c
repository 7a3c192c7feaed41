/*
 * Turns a privileged-instruction fault into a completed port access: the handler decodes the bytes
 * at EIP, passes data through EAX, notes the access in file-wide state and steps past it.
 * Installing sets the answer and zeroes the count before registering the handler; the getters only
 * read that state.
 */
#include "port_trap.h"

#include <windows.h>

static PVOID g_handler;
static uint32_t g_answer;
static int g_count;
static struct PortTrapAccess g_last;

static LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_PRIV_INSTRUCTION) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CONTEXT* context = info->ContextRecord;
    const unsigned char* ip = (const unsigned char*)context->Eip;
    DWORD length = 0;
    uint8_t width = 4;
    if (ip[length] == 0x66) { /* operand-size prefix: 16 bits */
        width = 2;
        ++length;
    }
    uint8_t write;
    switch (ip[length++]) {
    case 0xEC: /* in al, dx */
        width = 1;
        write = 0;
        break;
    case 0xED: /* in ax, dx / in eax, dx */
        write = 0;
        break;
    case 0xEE: /* out dx, al */
        width = 1;
        write = 1;
        break;
    case 0xEF: /* out dx, ax / out dx, eax */
        write = 1;
        break;
    default:
        return EXCEPTION_CONTINUE_SEARCH;
    }
    /* Shifting a 32-bit value by 32 is undefined, so width 4 gets its mask directly; width 2 gives
       0xFFFF. */
    const uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1u;
    g_last.port = (uint16_t)context->Edx;
    g_last.width = width;
    g_last.write = write;
    if (write) {
        g_last.value = context->Eax & mask;
    } else {
        g_last.value = g_answer & mask;
        /* Keeps EAX's upper bytes: 0x12345678 read one byte wide with answer 0xAB becomes
           0x123456AB. */
        context->Eax = (context->Eax & ~mask) | g_last.value;
    }
    ++g_count;
    /* Without this step the same instruction would fault again endlessly. */
    context->Eip += length;
    return EXCEPTION_CONTINUE_EXECUTION;
}

void port_trap_install(uint32_t answer) {
    g_answer = answer;
    g_count = 0;
    if (g_handler == NULL) g_handler = AddVectoredExceptionHandler(1, on_exception);
}

void port_trap_remove(void) {
    if (g_handler != NULL) RemoveVectoredExceptionHandler(g_handler);
    g_handler = NULL;
}

int port_trap_count(void) {
    return g_count;
}

struct PortTrapAccess port_trap_last(void) {
    return g_last;
}
