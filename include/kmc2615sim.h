/*
 * KMC2615 simulator: the interface of the virtual PCI bus and its simulated
 * cards, exported only by the simulator build of the library
 * (libkmc2615sim.so, and the "KMC2615.dll" of the simulator folder).
 *
 * Every function returns 0 on success and -1 on a bad argument (an unknown
 * card or axis, a null pointer, a negative time, a place already taken),
 * which changes nothing. A simulator card number is the card's place in the
 * order the cards were added (0, 1, ...). The simulator may be called from
 * any thread, at the same time as the library and the port primitives.
 */
#ifndef KMC2615SIM_H
#define KMC2615SIM_H

#include <stdint.h>

#include "kmc2615.h"

#ifdef __cplusplus
extern "C" {
#endif

/* clang-format off */
/* One port access as the bus saw it. */
typedef struct kmcsim_access {
    double   time;    /* virtual seconds */
    uint32_t value;   /* written, or read back */
    uint16_t port;
    uint8_t  width;   /* 1, 2 or 4 bytes */
    uint8_t  write;   /* 1 write, 0 read */
} kmcsim_access;

/* One axis as the card holds it. */
typedef struct kmcsim_axis {
    int32_t command_pos;
    int32_t actual_pos;
    double  speed;       /* pulses per second, negative moving minus */
    int32_t driving;     /* 0 or 1 */
    int32_t rr1;         /* the axis's RR1 as the card would report it now */
    int32_t rr2;         /* its RR2 */
} kmcsim_axis;

enum {  /* inputs of kmcsim_set_input; EMG is per card, its axis ignored */
    KMCSIM_IN_LMT_PLUS = 0, KMCSIM_IN_LMT_MINUS = 1,
    KMCSIM_IN_STOP0 = 2, KMCSIM_IN_STOP1 = 3, KMCSIM_IN_STOP2 = 4,
    KMCSIM_IN_ALARM = 5, KMCSIM_IN_INPOS = 6, KMCSIM_IN_TRIG = 7,
    KMCSIM_IN_IN3 = 8, KMCSIM_IN_IN4 = 9, KMCSIM_IN_IN5 = 10,
    KMCSIM_IN_IN6 = 11, KMCSIM_IN_EMG = 12
};
/* clang-format on */

/* ---- The bus ------------------------------------------------------------ */

/* Empties the bus, sets the manual clock to 0, stops and empties the record. */
int KMC_API kmcsim_reset(void);
/* Adds a card at a free place (bus 0-255, device 0-31, function 0-7): its card number, or -1. */
int KMC_API kmcsim_add_card(int bus, int device, int function, uint32_t bar3);

/* ---- Virtual time ------------------------------------------------------- */

/* Time moves only through kmcsim_advance. */
int KMC_API kmcsim_use_manual_clock(void);
/* Time follows the monotonic clock times rate (rate > 0); the default, at rate 1. */
int KMC_API kmcsim_use_real_clock(double rate);
/* Moves virtual time on by seconds (>= 0). */
int KMC_API kmcsim_advance(double seconds);
/* Delivers the virtual time in seconds. */
int KMC_API kmcsim_time(double* seconds);
/* Delivers the virtual time of the next event that any card has planned (a
 * drive's or a path's end, a planned stop, an input change still to come, a
 * filtered input taking its level, a compare output or a soft limit), or -1
 * when none is planned. Between now and that time the cards only move on
 * along their profiles. */
int KMC_API kmcsim_next_event(double* seconds);

/* ---- The card's inputs -------------------------------------------------- */

/* Sets an input's raw level (0 low, otherwise high) now. */
int KMC_API kmcsim_set_input(int card, int axis, int input, int level);
/* The same at a virtual time still to come. */
int KMC_API kmcsim_set_input_at(int card, int axis, int input, int level, double at);
/* Drives the actual position (encoder) directly. */
int KMC_API kmcsim_set_actual_pos(int card, int axis, int32_t value);
/* Manual-mode handwheel counts (signed). */
int KMC_API kmcsim_handwheel(int card, int axis, int counts);
/* One rising edge of the external step input. */
int KMC_API kmcsim_step_signal(int card);

/* ---- The card's state --------------------------------------------------- */

/* The axis as the card holds it now. */
int KMC_API kmcsim_get_axis(int card, int axis, kmcsim_axis* out);
/* Output levels: WR4, and WR3 bits 8-11 of axes 1-4 as bits 0-3, 4-7, 8-11, 12-15. */
int KMC_API kmcsim_get_outputs(int card, int32_t* wr4, int32_t* axis_bits);

/* ---- The record of port accesses ---------------------------------------- */

/* Starts (emptying the record) or stops recording. */
int KMC_API kmcsim_trace_enable(int on);
/* Moves up to max recorded accesses, oldest first, into out: how many. */
int KMC_API kmcsim_trace_read(kmcsim_access* out, int max);
/* Accesses not recorded because the record was full (it holds 1,048,576). */
int KMC_API kmcsim_trace_dropped(void);

#ifdef __cplusplus
}
#endif

#endif /* KMC2615SIM_H */
