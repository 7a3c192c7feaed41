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

#include "kmc2615const.h"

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

/* Stop input 0: setting1 enables it, setting2 picks its active level. */
int32_t KMC_API set_stop0_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/* Stop input 1: setting1 enables it, setting2 picks its active level. */
int32_t KMC_API set_stop1_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/* Stop input 2: setting1 enables it, setting2 picks its active level. */
int32_t KMC_API set_stop2_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/* Pulse output: setting1 pulse mode, setting2 pulse logic, setting3 direction logic. */
int32_t KMC_API set_pulse_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2,
                               int32_t setting3);
/* Limit inputs: setting1 decelerating stop, logic the level of both inputs. */
int32_t KMC_API set_limit_mode(int32_t card, int32_t axis, int32_t setting1, int32_t logic);
/* Plus soft limit on (non-zero) or off. */
int32_t KMC_API set_softlimit_mode1(int32_t card, int32_t axis, int32_t mode);
/* Minus soft limit on (non-zero) or off. */
int32_t KMC_API set_softlimit_mode2(int32_t card, int32_t axis, int32_t mode);
/* Soft limits compare the actual (non-zero) or the command position. */
int32_t KMC_API set_softlimit_mode3(int32_t card, int32_t axis, int32_t mode);
/* In-position input: setting1 enables it, setting2 picks its active level. */
int32_t KMC_API set_inpos_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/* Alarm input: setting1 enables it, setting2 picks its active level. */
int32_t KMC_API set_alarm_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/* Encoder count: setting1 reverses, setting2 input, setting3 mode 0, 1 or 2 (others keep it). */
int32_t KMC_API set_actualcount_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2,
                                     int32_t setting3);
/* S-curve (non-zero) or linear acceleration. */
int32_t KMC_API set_ad_mode(int32_t card, int32_t axis, int32_t mode);
/* Own deceleration rate (non-zero) or the acceleration's. */
int32_t KMC_API set_dec1_mode(int32_t card, int32_t axis, int32_t mode);
/* Manual (non-zero) or automatic deceleration point. */
int32_t KMC_API set_dec2_mode(int32_t card, int32_t axis, int32_t mode);
/* Circle setting of the axis on (non-zero) or off. */
int32_t KMC_API set_circle_mode(int32_t card, int32_t axis, int32_t mode);

/* ---- Input filters ------------------------------------------------------ */

/* Filter of input group 1..4 on (enable non-zero) or off; 1 for another group. */
int32_t KMC_API set_input_filter(int32_t card, int32_t axis, int32_t group, int32_t enable);
/* Filter time constant 1..8; 1 for another time. */
int32_t KMC_API set_filter_time(int32_t card, int32_t axis, int32_t time);

/* ---- Motion parameters and soft limits ---------------------------------- */

/* Range, clamped to 16000..8000000; kept and resent before every drive. */
int32_t KMC_API set_range(int32_t card, int32_t axis, int32_t value);
/* Acceleration rate, clamped to 1..65535. */
int32_t KMC_API set_acac(int32_t card, int32_t axis, int32_t value);
/* Acceleration, clamped to 1..8000. */
int32_t KMC_API set_acc(int32_t card, int32_t axis, int32_t value);
/* Deceleration, clamped to 1..8000. */
int32_t KMC_API set_dec(int32_t card, int32_t axis, int32_t value);
/* Start speed, clamped to 1..8000. */
int32_t KMC_API set_startv(int32_t card, int32_t axis, int32_t value);
/* Drive speed, clamped to 0..8000. */
int32_t KMC_API set_speed(int32_t card, int32_t axis, int32_t value);
/* Loads the command position counter. */
int32_t KMC_API set_command_pos(int32_t card, int32_t axis, int32_t value);
/* Loads the actual position counter. */
int32_t KMC_API set_actual_pos(int32_t card, int32_t axis, int32_t value);
/* Loads compare register 1. */
int32_t KMC_API set_comp1(int32_t card, int32_t axis, int32_t value);
/* Loads compare register 2. */
int32_t KMC_API set_comp2(int32_t card, int32_t axis, int32_t value);
/* Manual deceleration point; 1 for a negative value. */
int32_t KMC_API set_dec_pos(int32_t card, int32_t axis, int32_t value);
/* Turns both soft limits off. */
int32_t KMC_API disable_soft_limit(int32_t card, int32_t axis);
/* Turns both soft limits on, comparing the actual (mode non-zero) or command position. */
int32_t KMC_API enable_soft_limit(int32_t card, int32_t axis, int32_t mode);
/* Plus soft limit into compare register 1, minus into compare register 2. */
int32_t KMC_API set_soft_limit(int32_t card, int32_t axis, int32_t limit1, int32_t limit2);

/* ---- Position, speed and status readback -------------------------------- */

/* Delivers the command position. */
int32_t KMC_API get_command_pos(int32_t card, int32_t axis, int32_t* pos);
/* Delivers the actual (encoder) position. */
int32_t KMC_API get_actual_pos(int32_t card, int32_t axis, int32_t* pos);
/* Delivers the current speed, 0..65535. */
int32_t KMC_API get_speed(int32_t card, int32_t axis, int32_t* speed);
/* Delivers the current acceleration, 0..65535. */
int32_t KMC_API get_ad(int32_t card, int32_t axis, int32_t* ad);
/* Delivers the status byte of a driving axis, 0 for an idle one. */
int32_t KMC_API get_status(int32_t card, int32_t axis, int32_t* status);
/* Delivers the axis's end causes and soft-limit states as eight bits. */
int32_t KMC_API get_stopdata(int32_t card, int32_t axis, int32_t* stopdata);
/* Delivers 1 while an interpolation is in progress, else 0. */
int32_t KMC_API get_inp_status(int32_t card, int32_t* status);
/* Delivers 1 while a stepped interpolation waits for its next step, else 0. */
int32_t KMC_API get_inp_status2(int32_t card, int32_t* status);

/* ---- Single-axis drives and stops --------------------------------------- */

/* Drives |pulses| pulses: plus for pulses > 0, minus otherwise. */
int32_t KMC_API pmove(int32_t card, int32_t axis, int32_t pulses);
/* Drives until stopped: plus for direction 0, minus otherwise. */
int32_t KMC_API continue_move(int32_t card, int32_t axis, int32_t direction);
/* Stops the axis with deceleration. */
int32_t KMC_API dec_stop(int32_t card, int32_t axis);
/* Stops the axis at once. */
int32_t KMC_API sudden_stop(int32_t card, int32_t axis);
/* Stops the axis: at once for stop_mode 0, with deceleration otherwise. */
int32_t KMC_API stop_axis(int32_t card, int32_t axis, int32_t stop_mode);
/* Stops axes 1-4 one after another: at once for stop_mode 0, with deceleration otherwise. */
int32_t KMC_API stop_all(int32_t card, int32_t stop_mode);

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

/* Sets a profile with one rate for acceleration and deceleration; starts nothing. */
int32_t KMC_API set_symmetry_speed(int32_t card, int32_t axis, int32_t startv, int32_t speed,
                                   double acc_time, int32_t acac, int32_t ad_mode);
/* Sets a profile with separate acceleration and deceleration times; starts nothing. */
int32_t KMC_API set_unsymmetry_speed(int32_t card, int32_t axis, int32_t startv, int32_t speed,
                                     double acc_time, double dec_time, int32_t acac,
                                     int32_t ad_mode);
/* Sets a symmetric profile, then drives the axis a relative distance. */
int32_t KMC_API symmetry_relative_move(int32_t card, int32_t axis, int32_t pulses, int32_t startv,
                                       int32_t speed, double acc_time, int32_t acac,
                                       int32_t ad_mode);
/* Sets a symmetric profile, then drives the axis to a command position. */
int32_t KMC_API symmetry_absolute_move(int32_t card, int32_t axis, int32_t target, int32_t startv,
                                       int32_t speed, double acc_time, int32_t acac,
                                       int32_t ad_mode);
/* Sets an asymmetric profile, then drives the axis a relative distance. */
int32_t KMC_API unsymmetry_relative_move(int32_t card, int32_t axis, int32_t pulses, int32_t startv,
                                         int32_t speed, double acc_time, double dec_time,
                                         int32_t acac, int32_t ad_mode);
/* Sets an asymmetric profile, then drives the axis to a command position. */
int32_t KMC_API unsymmetry_absolute_move(int32_t card, int32_t axis, int32_t target, int32_t startv,
                                         int32_t speed, double acc_time, double dec_time,
                                         int32_t acac, int32_t ad_mode);
/* Symmetric profile on the lower axis, then a two-axis line to relative end points. */
int32_t KMC_API symmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t startv, int32_t speed,
                                        double acc_time, int32_t acac, int32_t ad_mode);
/* Symmetric profile on the lower axis, then a two-axis line to command positions. */
int32_t KMC_API symmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t startv, int32_t speed,
                                        double acc_time, int32_t acac, int32_t ad_mode);
/* Asymmetric profile on the lower axis, then a two-axis line to relative end points. */
int32_t KMC_API unsymmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                          int32_t end2, int32_t startv, int32_t speed,
                                          double acc_time, double dec_time, int32_t acac,
                                          int32_t ad_mode);
/* Asymmetric profile on the lower axis, then a two-axis line to command positions. */
int32_t KMC_API unsymmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                          int32_t end2, int32_t startv, int32_t speed,
                                          double acc_time, double dec_time, int32_t acac,
                                          int32_t ad_mode);
/* Symmetric profile on the lowest axis, then a three-axis line to relative end points. */
int32_t KMC_API symmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                        int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                        int32_t speed, double acc_time, int32_t acac,
                                        int32_t ad_mode);
/* Symmetric profile on the lowest axis, then a three-axis line to command positions. */
int32_t KMC_API symmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                        int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                        int32_t speed, double acc_time, int32_t acac,
                                        int32_t ad_mode);
/* Asymmetric profile on the lowest axis, then a three-axis line to relative end points. */
int32_t KMC_API unsymmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                          int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                          int32_t speed, double acc_time, double dec_time,
                                          int32_t acac, int32_t ad_mode);
/* Asymmetric profile on the lowest axis, then a three-axis line to command positions. */
int32_t KMC_API unsymmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                          int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                          int32_t speed, double acc_time, double dec_time,
                                          int32_t acac, int32_t ad_mode);
/* Symmetric profile on the lower axis, then an arc (0 clockwise) relative to the start. */
int32_t KMC_API symmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                      int32_t end2, int32_t center1, int32_t center2,
                                      int32_t arc_direction, int32_t startv, int32_t speed,
                                      double acc_time, int32_t acac, int32_t ad_mode);
/* Symmetric profile on the lower axis, then an arc (0 clockwise) in command positions. */
int32_t KMC_API symmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                      int32_t end2, int32_t center1, int32_t center2,
                                      int32_t arc_direction, int32_t startv, int32_t speed,
                                      double acc_time, int32_t acac, int32_t ad_mode);
/* Asymmetric profile on the lower axis, then an arc (0 clockwise) relative to the start. */
int32_t KMC_API unsymmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t center1, int32_t center2,
                                        int32_t arc_direction, int32_t startv, int32_t speed,
                                        double acc_time, double dec_time, int32_t acac,
                                        int32_t ad_mode);
/* Asymmetric profile on the lower axis, then an arc (0 clockwise) in command positions. */
int32_t KMC_API unsymmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t center1, int32_t center2,
                                        int32_t arc_direction, int32_t startv, int32_t speed,
                                        double acc_time, double dec_time, int32_t acac,
                                        int32_t ad_mode);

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
