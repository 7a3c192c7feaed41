/*
 * A client of KMC2615.dll that imports every export and links against one
 * import library alone: KMC2615.lib for Microsoft's ABI (clang for
 * i686-pc-windows-msvc, lld-link with /safeseh) or libKMC2615.dll.a for
 * MinGW. No C runtime: a tiny entry point, and kernel32 declared here. It
 * calls every export through its prototype in kmc2615.h and checks the
 * result and that the stack pointer is where it was, which a callee with
 * the wrong convention or argument bytes would change. Built with
 * KMC_CLIENT_SIM, it is linked against the simulator's import library and
 * also drives the simulated card: a move with an acceleration time passed
 * as a double, read back through the simulator's interface.
 */
#include <stdint.h>

#include "kmc2615.h"
#ifdef KMC_CLIENT_SIM
#include "kmc2615sim.h"
#endif

/* ---- kernel32, declared here: no SDK headers ---------------------------- */
typedef void* HANDLE;
typedef int32_t(__stdcall* VectoredHandler)(void** exception_pointers);
__declspec(dllimport) void* __stdcall AddVectoredExceptionHandler(uint32_t first,
                                                                  VectoredHandler handler);
__declspec(dllimport) void __stdcall ExitProcess(uint32_t code);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(uint32_t which);
__declspec(dllimport) uint32_t __stdcall RemoveVectoredExceptionHandler(void* handler);
__declspec(dllimport) int32_t __stdcall WriteFile(HANDLE file, const void* data, uint32_t size,
                                                  uint32_t* written, void* overlapped);

/* The MSVC ABI's mark of a program that uses floating point, normally
 * defined by the C runtime. */
int _fltused;

static void print(const char* text) {
    uint32_t n = 0, written = 0;
    while (text[n] != 0) ++n;
    WriteFile(GetStdHandle((uint32_t)-11), text, n, &written, 0);
}

static int calls, failures;

static void check(int ok, const char* what) {
    ++calls;
    if (!ok) {
        print("FAILED: ");
        print(what);
        print("\n");
        ++failures;
    }
}

static inline uint32_t stack_pointer(void) {
    uint32_t sp;
    __asm__ __volatile__("movl %%esp, %0" : "=r"(sp)::"memory");
    return sp;
}

/* One call: its result, and the stack pointer the same after it. */
#define CALL(expected, call)                                           \
    do {                                                               \
        const uint32_t sp_ = stack_pointer();                          \
        const int32_t result_ = (int32_t)(call);                       \
        check(result_ == (expected) && stack_pointer() == sp_, #call); \
    } while (0)

/* ---- The port instructions of the hardware DLL -------------------------- */
/* Wine refuses in/out in user mode (EXCEPTION_PRIV_INSTRUCTION). The
 * handler answers reads with 0 and resumes after the instruction; the
 * offsets are those of the i386 CONTEXT. */
static int port_instructions;

static int32_t __stdcall on_exception(void** exception_pointers) {
    const uint32_t* record = (const uint32_t*)exception_pointers[0];
    uint8_t* context = (uint8_t*)exception_pointers[1];
    if (record[0] != 0xC0000096u) return 0; /* EXCEPTION_CONTINUE_SEARCH */
    uint32_t* eip = (uint32_t*)(context + 0xB8);
    uint32_t* eax = (uint32_t*)(context + 0xB0);
    const uint8_t* ip = (const uint8_t*)(uintptr_t)*eip;
    const uint32_t prefix = ip[0] == 0x66 ? 1 : 0;
    switch (ip[prefix]) {
    case 0xEC: /* in al, dx */
        *eax &= 0xFFFFFF00u;
        break;
    case 0xED: /* in ax, dx / in eax, dx */
        *eax &= prefix ? 0xFFFF0000u : 0;
        break;
    case 0xEE: /* out dx, al */
    case 0xEF: /* out dx, ax / out dx, eax */
        break;
    default:
        return 0;
    }
    ++port_instructions;
    *eip += prefix + 1;
    return -1; /* EXCEPTION_CONTINUE_EXECUTION */
}

static int same(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

/* What a function returns before any card is found, by its documentation
 * group (as tests/win32/export_rows.h): initialisation and information
 * succeed, the port primitives return 1 (true), the digital I/O refuses with
 * its own result and every other function refuses the card. */
static int32_t before_initial(const char* group) {
    if (same(group, "init")) return KMC_OK;
    if (same(group, "ports")) return 1;
    if (same(group, "dio")) return KMC_IO_INVALID;
    return KMC_INVALID_ARGUMENT;
}

/* Every export but kmc2615_initial, called with the arguments 0, a scratch
 * integer and 0.5 s before any card is found, and its result then. */
static void call_every_export(void) {
    int32_t scratch = 0;
    (void)scratch;
#define KMC_ARG_I 0
#define KMC_ARG_P (void*)&scratch
#define KMC_ARG_D 0.5
#define KMC_CALL(name, group, args) \
    if (!same(#name, "kmc2615_initial")) CALL(before_initial(group), name args);
#include "kmc2615_calls.inc"
#undef KMC_CALL
}

#ifdef KMC_CLIENT_SIM
static double axis_speed(int32_t axis) {
    kmcsim_axis state;
    state.speed = -1;
    CALL(0, kmcsim_get_axis(0, axis, &state));
    return state.speed;
}

/* The simulated card on its manual clock: an S-curve move whose
 * acceleration time is a double (0.2 s) is halfway up to speed after 0.2 s,
 * at speed after 0.5 s, and at its end position when it is done. */
static void drive_the_simulated_card(void) {
    CALL(0, kmcsim_use_manual_clock());
    CALL(1, kmc2615_initial());
    int32_t base = 0;
    CALL(0, get_address(0, &base));
    check(base == 0xE000, "the card's base port is 0xE000");

    CALL(0, set_startv(0, 1, 100));
    CALL(0, set_speed(0, 1, 2000));
    CALL(0, set_acc(0, 1, 80));
    CALL(0, pmove(0, 1, 3000));
    CALL(0, kmcsim_advance(5.0));
    int32_t pos = 0;
    CALL(0, get_command_pos(0, 1, &pos));
    check(pos == 3000, "pmove: axis 1 at 3000");

    CALL(0, symmetry_relative_move(0, 2, 20000, 100, 2000, 0.2, 1500, 1));
    CALL(0, kmcsim_advance(0.2));
    const double halfway = axis_speed(2);
    check(halfway > 700 && halfway < 1200, "S-curve: halfway up to speed after 0.2 s");
    CALL(0, kmcsim_advance(0.3));
    const double top = axis_speed(2);
    check(top > 1990 && top < 2010, "S-curve: at speed after 0.5 s");
    CALL(0, kmcsim_advance(20.0));
    CALL(0, get_command_pos(0, 2, &pos));
    check(pos == 20000, "S-curve: axis 2 at 20000");
    double now = 0;
    CALL(0, kmcsim_time(&now));
    check(now > 25.49 && now < 25.51, "virtual time 25.5 s");
}
#endif

void start(void) {
    /* Imported; on the hardware DLL not called, as it would install a
     * driver service in the Wine prefix. */
    int32_t(KMC_CDECL* volatile initial)(void) = kmc2615_initial;
    check(initial != 0, "kmc2615_initial is imported");

    void* handler = AddVectoredExceptionHandler(1, on_exception);
    call_every_export();
    RemoveVectoredExceptionHandler(handler);
#ifdef KMC_CLIENT_SIM
    check(port_instructions == 0, "the simulator's port primitives reach the virtual bus");
    drive_the_simulated_card();
#else
    check(port_instructions == 2, "GetPortVal and SetPortVal execute one port instruction each");
#endif

    print(failures == 0 ? "client: all calls passed\n" : "client: failed\n");
    ExitProcess(failures == 0 ? 0 : 1);
}
