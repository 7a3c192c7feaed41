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

/* ---- Single-step interpolation ------------------------------------------ */

/* ---- Manual pulse-generator mode ---------------------------------------- */

/* ---- Speed-profile moves ------------------------------------------------ */

/* ---- Input-triggered actions -------------------------------------------- */

/* Arms a move of one axis (and of trigger_axis if trigger_moves) on an input event. */
int32_t KMC_API set_in_move1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t trigger_pulses, int32_t pulses1, int32_t input_event,
                             int32_t trigger_moves);
/* Arms moves of two axes (and of trigger_axis if trigger_moves) on an input event. */
int32_t KMC_API set_in_move2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t action_axis2, int32_t trigger_pulses, int32_t pulses1,
                             int32_t pulses2, int32_t input_event, int32_t trigger_moves);
/* Arms moves of three axes (and of trigger_axis if trigger_moves) on an input event. */
int32_t KMC_API set_in_move3(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t action_axis2, int32_t action_axis3, int32_t trigger_pulses,
                             int32_t pulses1, int32_t pulses2, int32_t pulses3, int32_t input_event,
                             int32_t trigger_moves);
/* Arms a stop of one axis (and of trigger_axis unless exclude_trigger) on an input event. */
int32_t KMC_API set_in_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t input_event, int32_t exclude_trigger);
/* Arms a stop of two axes (and of trigger_axis unless exclude_trigger) on an input event. */
int32_t KMC_API set_in_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t action_axis2, int32_t input_event, int32_t exclude_trigger);
/* Arms a stop of the other three axes (and of trigger_axis unless exclude_trigger) on an input. */
int32_t KMC_API set_in_stop3(int32_t card, int32_t trigger_axis, int32_t input_event,
                             int32_t exclude_trigger);

/* ---- Compare-triggered actions ------------------------------------------ */

/* Loads a compare register of trigger_axis; arms a move of one axis on its compare event. */
int32_t KMC_API set_comp_pmove1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                int32_t compare_value, int32_t pulses1, int32_t compare_register,
                                int32_t compare_event);
/* Loads a compare register of trigger_axis; arms moves of two axes on its compare event. */
int32_t KMC_API set_comp_pmove2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                int32_t action_axis2, int32_t compare_value, int32_t pulses1,
                                int32_t pulses2, int32_t compare_register, int32_t compare_event);
/* Loads a compare register of trigger_axis; arms moves of three axes on its compare event. */
int32_t KMC_API set_comp_pmove3(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                int32_t action_axis2, int32_t action_axis3, int32_t compare_value,
                                int32_t pulses1, int32_t pulses2, int32_t pulses3,
                                int32_t compare_register, int32_t compare_event);
/* Loads a compare register; arms a stop of one axis (and trigger_axis unless exclude_trigger). */
int32_t KMC_API set_comp_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                               int32_t compare_value, int32_t compare_register,
                               int32_t compare_event, int32_t exclude_trigger);
/* Loads a compare register; arms a stop of two axes (and trigger_axis unless exclude_trigger). */
int32_t KMC_API set_comp_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                               int32_t action_axis2, int32_t compare_value,
                               int32_t compare_register, int32_t compare_event,
                               int32_t exclude_trigger);
/* Loads a compare register; arms a stop of the other three axes (and trigger_axis, as above). */
int32_t KMC_API set_comp_stop3(int32_t card, int32_t trigger_axis, int32_t compare_value,
                               int32_t compare_register, int32_t compare_event,
                               int32_t exclude_trigger);

/* ---- Position latch ----------------------------------------------------- */

/* Arms all four axes to latch a position on an input event of axis (replaces all triggers). */
int32_t KMC_API set_lock_position(int32_t card, int32_t axis, int32_t latch_select,
                                  int32_t input_event);
/* Delivers the latched position of an axis. */
int32_t KMC_API get_lock_position(int32_t card, int32_t axis, int32_t* pos);
/* Delivers 1 when the axis has latched a position, else 0. */
int32_t KMC_API get_lock_status(int32_t card, int32_t axis, int32_t* status);

/* ---- Hardware homing ---------------------------------------------------- */

/* Configures the homing steps of an axis; 1 when step1_input..step3_input are all -1. */
int32_t KMC_API set_home_mode(int32_t card, int32_t axis, int32_t home_value, int32_t step1_input,
                              int32_t step2_input, int32_t step3_input, int32_t step4_enable,
                              int32_t step1_dir, int32_t step2_dir, int32_t step3_dir,
                              int32_t step4_dir, int32_t home_option, int32_t step4_pulses);
/* Starts the homing sequence of an axis. */
int32_t KMC_API home(int32_t card, int32_t axis);
/* Delivers 1, 1 while the axis drives, else 0 and the axis's homing state bit. */
int32_t KMC_API get_home_status(int32_t card, int32_t axis, int32_t* driving, int32_t* home_state);
/* Delivers the error bits of the axis (bits 0-6). */
int32_t KMC_API get_home_error(int32_t card, int32_t axis, int32_t* error_bits);
/* Clears the homing error of an axis. */
int32_t KMC_API clear_home_error(int32_t card, int32_t axis);

/* ---- Digital I/O -------------------------------------------------------- */

/* The state (0 or 1) of input number bit (0..34); -1 for an invalid card or bit. */
int32_t KMC_API read_bit(int32_t card, int32_t bit);
/* Sets (value non-zero) or clears output number bit (0..31): 0; -1 for an invalid card or bit. */
int32_t KMC_API write_bit(int32_t card, int32_t bit, int32_t value);
/* The value last passed to write_bit for output bit (0 if never); -1 for an invalid card or bit. */
int32_t KMC_API get_out(int32_t card, int32_t bit);

#ifdef __cplusplus
}
#endif

#endif /* KMC2615_H */
