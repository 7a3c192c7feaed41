/* Stands in for the ports when the DLL's port instructions run under Wine,
 * which refuses them in user mode with EXCEPTION_PRIV_INSTRUCTION: a
 * vectored exception handler records each in/out instruction (port in DX),
 * answers reads, and resumes after the instruction. Plain C, for the C
 * client too. */
#ifndef KMC_PORT_TRAP_H
#define KMC_PORT_TRAP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct PortTrapAccess {
    uint16_t port;
    uint8_t width; /* 1, 2 or 4 bytes */
    uint8_t write;
    uint32_t value; /* written, or answered */
};

/* Installs the handler; reads answer the low bytes of `answer`. */
void port_trap_install(uint32_t answer);
void port_trap_remove(void);
/* The accesses trapped since the last install, the last one. */
int port_trap_count(void);
struct PortTrapAccess port_trap_last(void);

#ifdef __cplusplus
}
#endif

#endif
