/**
 * @file kmc2615sim.h
 * @brief The simulator's own interface: the virtual PCI bus, its simulated
 * cards, their inputs and clock, exported only by the simulator build of the
 * library (libkmc2615sim.so, and the "KMC2615.dll" of the simulator folder).
 *
 * @defgroup simulator Simulator interface
 * @brief Driving the simulated card from a test or a demonstration.
 *
 * The simulator build is the same library as the card's, with every port
 * access going to a virtual PCI bus instead: an application runs on it
 * unchanged. These functions, which the card's library does not have, set up
 * the bus, move the virtual clock, drive the card's inputs and report what the
 * card does. An application can tell which library it has by looking for
 * them (for example kmcsim_reset() through dlsym() or GetProcAddress()).
 *
 * At load the bus holds one card at bus 1, device 0, function 0, with base
 * address register 3 = 0x0000E001 (base port 0xE000), on the real clock at
 * rate 1. Call kmcsim_reset() and kmcsim_add_card() before kmc2615_initial()
 * to give the library a bus of your own.
 *
 * Every function returns 0 on success and -1 on a bad argument (an unknown
 * card or axis, a null pointer, a negative time, a place already taken), which
 * changes nothing. A simulator card number is the card's place in the order
 * the cards were added (0, 1, ...); the library numbers cards in scan order,
 * which is the same when the cards are added in (bus, device, function)
 * order. The simulator may be called from any thread, at the same time as the
 * library and the port primitives.
 * @{
 */
#ifndef KMC2615SIM_H
#define KMC2615SIM_H

#include <stdint.h>

#include "kmc2615.h"

#ifdef __cplusplus
extern "C" {
#endif

/* clang-format off */
/** One port access as the bus saw it (kmcsim_trace_read()). */
typedef struct kmcsim_access {
    double   time;    /**< virtual time of the access, in seconds */
    uint32_t value;   /**< the value written, or read back */
    uint16_t port;    /**< port number */
    uint8_t  width;   /**< 1, 2 or 4 bytes */
    uint8_t  write;   /**< 1 write, 0 read */
} kmcsim_access;

/** One axis as the card holds it now (kmcsim_get_axis()). */
typedef struct kmcsim_axis {
    int32_t command_pos; /**< command position, pulses */
    int32_t actual_pos;  /**< actual (encoder) position, pulses */
    double  speed;       /**< pulses per second, negative moving minus (see kmcsim_get_axis()) */
    int32_t driving;     /**< 1 while the axis drives, else 0 */
    int32_t rr1;         /**< the axis's status register 1 as the card would report it now */
    int32_t rr2;         /**< its status register 2 */
} kmcsim_axis;

/** The inputs of kmcsim_set_input(): raw levels, 1 high, 0 low; all high at load. */
enum {
    KMCSIM_IN_LMT_PLUS = 0,  /**< plus limit input of the axis */
    KMCSIM_IN_LMT_MINUS = 1, /**< minus limit input */
    KMCSIM_IN_STOP0 = 2,     /**< stop input 0 (homing step 1) */
    KMCSIM_IN_STOP1 = 3,     /**< stop input 1 (homing step 2) */
    KMCSIM_IN_STOP2 = 4,     /**< stop input 2 (homing step 3) */
    KMCSIM_IN_ALARM = 5,     /**< alarm input */
    KMCSIM_IN_INPOS = 6,     /**< in-position input */
    KMCSIM_IN_TRIG = 7,      /**< trigger input: triggered actions and the latch */
    KMCSIM_IN_IN3 = 8,       /**< general input IN3 */
    KMCSIM_IN_IN4 = 9,       /**< general input IN4 */
    KMCSIM_IN_IN5 = 10,      /**< general input IN5 */
    KMCSIM_IN_IN6 = 11,      /**< general input IN6 */
    KMCSIM_IN_EMG = 12       /**< emergency input of the card, low = active; its axis is ignored */
};

/**
 * The bits of kmcsim_axis::rr1, the axis's status register 1. The low byte
 * is what get_status() delivers while the axis drives; the high byte tells
 * why its last drive ended, and is cleared when the next drive starts.
 */
enum {
    KMCSIM_RR1_COMP1 = 0x0001,           /**< compared position >= compare register 1 */
    KMCSIM_RR1_COMP2 = 0x0002,           /**< compared position < compare register 2 */
    KMCSIM_RR1_ACCEL = 0x0004,           /**< accelerating */
    KMCSIM_RR1_CONSTANT = 0x0008,        /**< at constant speed */
    KMCSIM_RR1_DECEL = 0x0010,           /**< decelerating */
    KMCSIM_RR1_ACC_RISING = 0x0020,      /**< S-curve: acceleration rising */
    KMCSIM_RR1_ACC_CONSTANT = 0x0040,    /**< S-curve: acceleration constant */
    KMCSIM_RR1_ACC_FALLING = 0x0080,     /**< S-curve: acceleration falling */
    KMCSIM_RR1_STATUS_BITS = 0x00FF,     /**< the status bits above, together */
    KMCSIM_RR1_END_STOP0 = 0x0100,       /**< the last drive ended on input STOP0 */
    KMCSIM_RR1_END_STOP1 = 0x0200,       /**< ... on input STOP1 */
    KMCSIM_RR1_END_STOP2 = 0x0400,       /**< ... on input STOP2 */
    KMCSIM_RR1_END_COMMAND = 0x0800,     /**< ... on a stop command (decelerating, sudden, triggered) */
    KMCSIM_RR1_END_LMT_PLUS = 0x1000,    /**< ... on the plus limit input */
    KMCSIM_RR1_END_LMT_MINUS = 0x2000,   /**< ... on the minus limit input */
    KMCSIM_RR1_END_ALARM = 0x4000,       /**< ... on the alarm input */
    KMCSIM_RR1_END_EMG = 0x8000,         /**< ... on the card's emergency input */
    KMCSIM_RR1_END_BITS = 0xFF00         /**< the end causes above, together */
};

/**
 * The bits of kmcsim_axis::rr2, the axis's status register 2: soft-limit
 * states, the raw levels of some inputs (1 high), and the homing error.
 */
enum {
    KMCSIM_RR2_SLMT_PLUS = 0x0001,       /**< at or beyond the plus soft limit (when enabled) */
    KMCSIM_RR2_SLMT_MINUS = 0x0002,      /**< at or beyond the minus soft limit (when enabled) */
    KMCSIM_RR2_LMT_MINUS = 0x0004,       /**< raw level of the minus limit input */
    KMCSIM_RR2_LMT_PLUS = 0x0008,        /**< raw level of the plus limit input */
    KMCSIM_RR2_ALARM = 0x0010,           /**< raw level of the alarm input */
    KMCSIM_RR2_EMG = 0x0020,             /**< raw level of the card's emergency input (1 = released) */
    KMCSIM_RR2_INPOS = 0x0040,           /**< raw level of the in-position input */
    KMCSIM_RR2_HOME_LIMIT_ERROR = 0x0080 /**< the last homing ended on a limit */
};
/* clang-format on */

/**
 * Empties the bus (no card at all), sets the manual clock at time 0, stops and empties the record
 * of port accesses.
 *
 * Call it before kmc2615_initial(), then add the cards the test needs.
 * @return 0.
 * @see kmcsim_add_card
 */
int KMC_API kmcsim_reset(void);
/**
 * Adds a simulated card to the bus, at rest with every input high.
 *
 * @param bus PCI bus number, 0 to 255.
 * @param device Device number, 0 to 31.
 * @param function Function number, 0 to 7; the place must be free.
 * @param bar3 Value of the card's base address register 3: bit 0 set for an I/O
 * base (the register window is the 16 ports from bar3 & 0xFFFFFFFC), clear for a
 * memory base (no window; kmc2615_initial() skips it).
 * @return The card's simulator card number (0, 1, ... in the order of adding), or
 * -1 for a place out of range or already taken, or a bus that already holds 32
 * cards.
 * @see kmcsim_reset
 */
int KMC_API kmcsim_add_card(int bus, int device, int function, uint32_t bar3);

/**
 * Switches to the manual clock: virtual time moves only through kmcsim_advance().
 *
 * The time stays where it is.
 * @return 0.
 * @see kmcsim_advance, kmcsim_use_real_clock
 */
int KMC_API kmcsim_use_manual_clock(void);
/**
 * Switches to the real clock: virtual time follows the machine's monotonic clock times a rate.
 *
 * The time stays where it is. The real clock at rate 1 is the default at load.
 * @param rate Virtual seconds per real second, greater than 0 (finite).
 * @return 0, or -1 for a rate that is not a positive finite number.
 * @see kmcsim_use_manual_clock
 */
int KMC_API kmcsim_use_real_clock(double rate);
/**
 * Moves virtual time on.
 *
 * Every event in between (a drive's end, a limit, a compare crossing, a
 * scheduled input change) happens at its exact time; advancing by t at once or
 * in steps that add up to t gives the same state.
 * @param seconds How far, 0 or more.
 * @return 0, or -1 for a negative or non-finite time.
 * @see kmcsim_time, kmcsim_use_manual_clock
 */
int KMC_API kmcsim_advance(double seconds);
/**
 * Delivers the virtual time.
 *
 * @param seconds Receives the virtual time in seconds.
 * @return 0, or -1 for a null pointer.
 * @see kmcsim_advance
 */
int KMC_API kmcsim_time(double* seconds);
/**
 * Delivers the virtual time of the next event that any card has planned (a
 * drive's or a path's end, a planned stop, an input change still to come, a
 * filtered input taking its level, a compare output or a soft limit).
 *
 * Between now and that time the cards only move on along their profiles.
 *
 * @param seconds Receives that time in seconds, or -1 when none is planned.
 * @return 0, or -1 for a null pointer.
 * @see kmcsim_advance
 */
int KMC_API kmcsim_next_event(double* seconds);

/**
 * Sets the raw level of one input of a card now.
 *
 * @param card Simulator card number.
 * @param axis Axis number, 1 to 4 (ignored for @ref KMCSIM_IN_EMG).
 * @param input The input, one of KMCSIM_IN_LMT_PLUS .. KMCSIM_IN_EMG.
 * @param level 0 low, any other value high.
 * @return 0, or -1 for an unknown card, axis or input.
 * @see kmcsim_set_input_at
 */
int KMC_API kmcsim_set_input(int card, int axis, int input, int level);
/**
 * Sets the raw level of one input of a card at a virtual time still to come.
 *
 * @param card Simulator card number.
 * @param axis Axis number, 1 to 4 (ignored for @ref KMCSIM_IN_EMG).
 * @param input The input, one of KMCSIM_IN_LMT_PLUS .. KMCSIM_IN_EMG.
 * @param level 0 low, any other value high.
 * @param at Virtual time of the change, in seconds, not before now.
 * @return 0, or -1 for an unknown card, axis or input, a time already past, or
 * a full schedule of changes to come.
 * @see kmcsim_set_input
 */
int KMC_API kmcsim_set_input_at(int card, int axis, int input, int level, double at);
/**
 * Drives the actual position (the encoder) of an axis directly.
 *
 * It plays an encoder: the actual position is loaded and then goes on following
 * the output pulses, like set_actual_pos().
 * @param card Simulator card number.
 * @param axis Axis number, 1 to 4.
 * @param value The new actual position, in pulses.
 * @return 0, or -1 for an unknown card or axis.
 * @see get_actual_pos
 */
int KMC_API kmcsim_set_actual_pos(int card, int axis, int32_t value);
/**
 * Turns the handwheel (manual pulse generator) of an axis.
 *
 * In manual continuous mode each count moves the axis one pulse; in manual
 * fixed-pulse mode the counts start a fixed drive while the axis is at rest.
 * @param card Simulator card number.
 * @param axis Axis number, 1 to 4.
 * @param counts Signed number of counts; the sign is the direction.
 * @return 0, or -1 for an unknown card or axis.
 * @see manual_continue, manual_pmove
 */
int KMC_API kmcsim_handwheel(int card, int axis, int counts);
/**
 * Gives one rising edge of the card's external step signal.
 *
 * A line set up by inp_step_signal2() or inp_step_signal3() makes one step.
 * @param card Simulator card number.
 * @return 0, or -1 for an unknown card.
 * @see inp_step_signal2
 */
int KMC_API kmcsim_step_signal(int card);

/**
 * Delivers an axis as the card holds it now.
 *
 * The speed is the axis's own instantaneous pulse rate, also for an axis of a
 * running path: on a line it is lower on an axis that does not step at every
 * step of the path, and on an arc it turns with the path (get_speed() delivers
 * the path speed instead).
 *
 * @param card Simulator card number.
 * @param axis Axis number, 1 to 4.
 * @param out Receives positions, speed, whether it drives, and its status registers.
 * @return 0, or -1 for an unknown card or axis or a null pointer.
 * @see get_status
 */
int KMC_API kmcsim_get_axis(int card, int axis, kmcsim_axis* out);
/**
 * Delivers the levels of a card's output lines.
 *
 * @param card Simulator card number.
 * @param wr4 Receives the sixteen lines of the general output register (bit n = line n).
 * @param axis_bits Receives the four output lines of axes 1-4 as bits 0-3, 4-7, 8-11 and 12-15.
 * @return 0, or -1 for an unknown card or a null pointer.
 * @see write_bit, get_out
 */
int KMC_API kmcsim_get_outputs(int card, int32_t* wr4, int32_t* axis_bits);

/**
 * Starts (emptying the record) or stops the record of port accesses.
 *
 * @param on Non-zero starts, 0 stops.
 * @return 0.
 * @see kmcsim_trace_read
 */
int KMC_API kmcsim_trace_enable(int on);
/**
 * Moves recorded port accesses, oldest first, out of the record.
 *
 * @param out Receives up to @p max accesses.
 * @param max Room in @p out, 0 or more.
 * @return How many accesses were moved, or -1 for a null pointer or a negative @p max.
 * @see kmcsim_trace_enable, kmcsim_trace_dropped
 */
int KMC_API kmcsim_trace_read(kmcsim_access* out, int max);
/**
 * Tells how many accesses were not recorded because the record was full.
 *
 * The record holds 1,048,576 accesses.
 * @return The number of accesses dropped since the record was last started.
 * @see kmcsim_trace_read
 */
int KMC_API kmcsim_trace_dropped(void);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* KMC2615SIM_H */
