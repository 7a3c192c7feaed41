/*
 * KMC2615 host library: the exported functions of "KMC2615.dll" and of
 * libkmc2615.so. Plain C, usable from C and C++.
 *
 * Every function returns a 32-bit status: 0 success, 1 invalid argument
 * (-1 for the digital I/O functions); values read from the card come back
 * through pointers to 32-bit integers. Call kmc2615_initial once, from one
 * thread, before any other function.
 */
#ifndef KMC2615_H
#define KMC2615_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define KMC_API __stdcall
#define KMC_CDECL __cdecl
#else
#define KMC_API
#define KMC_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Initialisation (C calling convention) ---------------------------- */

/* Finds and resets the cards: the number found, -1 without port access, -2 on a zero I/O base. */
int32_t KMC_CDECL kmc2615_initial(void);
/* Does nothing and returns 0; cards keep running. */
int32_t KMC_CDECL kmc2615_end(void);

/* ---- Card address and library version --------------------------------- */

/* Delivers the I/O base port of a card found by the last scan. */
int32_t KMC_API get_address(int32_t card, int32_t* base);
/* Delivers the library version number, 1010. */
int32_t KMC_API get_lib_vision(int32_t* version);

/* ---- Port primitives (exported as "_GetPortVal@12", "_SetPortVal@12") -- */

/* Reads a port of 1, 2 or (any other size) 4 bytes; 8-bit reads are sign-extended. Returns 1. */
uint8_t KMC_API GetPortVal(uint16_t port, uint32_t* value, uint8_t size);
/* Writes a port of 1, 2 or (any other size) 4 bytes. Returns 1. */
uint8_t KMC_API SetPortVal(uint16_t port, uint32_t value, uint8_t size);

/* ---- Mode settings ------------------------------------------------------ */

/* ---- Input filters ------------------------------------------------------ */

/* ---- Motion parameters and soft limits ---------------------------------- */

/* ---- Position, speed and status readback -------------------------------- */

/* ---- Single-axis drives and stops --------------------------------------- */

/* ---- Interpolation and vector speed ------------------------------------- */

/* Starts a two-axis line to end points relative to the start; all end points 0 does nothing. */
int32_t KMC_API inp_move2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2);
/* Starts a three-axis line to end points relative to the start; all 0 does nothing. */
int32_t KMC_API inp_move3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1,
                          int32_t end2, int32_t end3);
/* Starts a clockwise arc to an end point around a centre, both relative to the start. */
int32_t KMC_API inp_cw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2,
                           int32_t center1, int32_t center2);
/* Starts a counter-clockwise arc to an end point around a centre, both relative to the start. */
int32_t KMC_API inp_ccw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2,
                            int32_t center1, int32_t center2);
/* Switches every later interpolation, on all cards, to constant vector speed (non-zero) or not. */
int32_t KMC_API set_vector_speed(int32_t card, int32_t enable);
/* Enables deceleration of interpolated motions on a card. */
int32_t KMC_API inp_dec_enable(int32_t card);
/* Disables deceleration of interpolated motions on a card. */
int32_t KMC_API inp_dec_disable(int32_t card);

/* ---- Single-step interpolation ------------------------------------------ */

/* Sets up a two-axis line stepped by inp_step_move; all end points 0 does nothing. */
int32_t KMC_API inp_step_command2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                  int32_t end2);
/* Sets up a three-axis line stepped by inp_step_move; all end points 0 does nothing. */
int32_t KMC_API inp_step_command3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                  int32_t end1, int32_t end2, int32_t end3);
/* Sets up a two-axis line stepped by an external signal; all end points 0 does nothing. */
int32_t KMC_API inp_step_signal2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                 int32_t end2);
/* Sets up a three-axis line stepped by an external signal; all end points 0 does nothing. */
int32_t KMC_API inp_step_signal3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                 int32_t end1, int32_t end2, int32_t end3);
/* Advances a command-stepped interpolation by one step. */
int32_t KMC_API inp_step_move(int32_t card);
/* Stops the axis at once and clears the interpolation mode of the card. */
int32_t KMC_API inp_step_stop(int32_t card, int32_t axis);

/* ---- Manual pulse-generator mode ---------------------------------------- */

/* Puts the axis into manual fixed-pulse mode with a pulse count. */
int32_t KMC_API manual_pmove(int32_t card, int32_t axis, int32_t pulses);
/* Puts the axis into manual continuous mode. */
int32_t KMC_API manual_continue(int32_t card, int32_t axis);
/* Takes the axis out of manual operation; an axis outside 1..4 is ignored. */
int32_t KMC_API manual_disable(int32_t card, int32_t axis);

/* ---- Speed-profile moves ------------------------------------------------ */

/* ---- Input-triggered actions -------------------------------------------- */

/* ---- Compare-triggered actions ------------------------------------------ */

/* ---- Position latch ----------------------------------------------------- */

/* ---- Hardware homing ---------------------------------------------------- */

/* ---- Digital I/O -------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* KMC2615_H */
