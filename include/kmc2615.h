/**
 * @file kmc2615.h
 * @brief The exported functions of the KMC2615 host library: "KMC2615.dll",
 * libkmc2615.so and the simulator build libkmc2615sim.so.
 *
 * Plain C, usable from C89 on and from C++. The named values of the arguments
 * and results are in kmc2615const.h, which this header includes.
 *
 * Calling convention. On 32-bit Windows every function uses the standard
 * calling convention (`__stdcall`, undecorated export names) except
 * kmc2615_initial() and kmc2615_end(), which use the C convention; the port
 * primitives are exported as "_GetPortVal@12" and "_SetPortVal@12". Elsewhere
 * the platform's C convention applies. Arguments are 32-bit signed integers,
 * pointers to 32-bit integers for values read back, and double-precision
 * seconds for the times of the speed-profile moves.
 *
 * Cards and axes. kmc2615_initial() finds up to 16 cards and numbers them 0,
 * 1, ... in PCI scan order; each card has four axes, numbered 1 to 4. A
 * function refuses a card index that the last kmc2615_initial() did not find,
 * and an axis outside 1..4.
 *
 * Results. Every function returns a 32-bit status: @ref KMC_OK (0) on
 * success, @ref KMC_INVALID_ARGUMENT (1) for an invalid argument; the digital
 * I/O functions return @ref KMC_IO_INVALID (-1) instead, and read_bit() and
 * get_out() return the value itself. kmc2615_initial() returns the number of
 * cards or a negative failure, and the port primitives a one-byte boolean.
 * A refused call changes nothing: no register is written, no setting changes,
 * and the integer behind a result pointer keeps its value. There is no other
 * error channel: nothing is logged, no exception leaves the library, and a
 * port access reports no failure, so a valid call returns 0 even when no card
 * answers.
 *
 * Arguments. Flag arguments distinguish only 0 from non-zero. Parameter values
 * are clamped to their bounds, not refused: the call returns 0 with the
 * clamped value in force. Speeds and accelerations are in the card's units,
 * set by the range (see @ref params); times are in seconds, and a time of
 * 0.001 s or less counts as 0.001 s.
 *
 * Settings that stay. The mode registers of an axis cannot be read back: the
 * library keeps a copy of each and changes only the bits of the function
 * called, so settings that share a register keep each other (@ref modes). The
 * range is kept too and sent again before every drive. Everything else is
 * held by the card until it is set again or kmc2615_initial() resets it.
 *
 * Threads and composites. After kmc2615_initial() any function may be called
 * from any thread. One lock for all cards makes each call's register sequence
 * atomic; no call waits for motion while it holds the lock. A few functions
 * are composites of other exported functions (the soft-limit functions,
 * stop_axis(), stop_all(), the speed-profile functions): each inner call takes
 * the lock by itself, so a composite is not atomic and another thread's call
 * may fall between its steps.
 *
 * Motion runs on the card. A drive function returns as soon as its command is
 * written; poll get_status() until it delivers 0, then get_stopdata() for the
 * reason. A drive command to an axis that is still driving is ignored by the
 * card, and after kmc2615_initial() the drive speed is 0, so the first drive
 * outputs no pulse until set_speed() (or a speed-profile function) has set it.
 */
#ifndef KMC2615_H
#define KMC2615_H

#include <stdint.h>

#include "kmc2615const.h"

#if defined(_WIN32) && !defined(_WIN64)
/** Calling convention of the exported functions: the standard one on 32-bit Windows. */
#define KMC_API __stdcall
/** Calling convention of kmc2615_initial() and kmc2615_end(): the C one. */
#define KMC_CDECL __cdecl
#else
/** Calling convention of the exported functions: the platform's C convention here. */
#define KMC_API
/** Calling convention of kmc2615_initial() and kmc2615_end(): the C one. */
#define KMC_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup init Initialisation and library information
 * Finding and resetting the cards, and what the library tells about itself.
 *
 * kmc2615_initial() is the first call of an application. It returns the number
 * of cards found; every other function that takes a card refuses any card
 * index until a call of kmc2615_initial() has found that card.
 * @{
 */

/**
 * Finds every KMC2615 card, resets it and writes the default configuration.
 *
 * What it does, in order:
 * - Enables port access. On 32-bit Windows of the NT family this needs a
 *   process that runs as an administrator: the library installs and starts the
 *   kernel driver service "GIVEIO" from the file "kmccard.sys" in the Windows
 *   system directory if no driver service of that display name (in any letter
 *   case) exists yet, and opens the driver's device once; the service then
 *   starts with the system. On Linux the library reaches the cards through
 *   the kernel's sysfs files (no raw port access, see docs/linux.md). The
 *   simulator build always succeeds and installs nothing.
 * - Scans the PCI bus (bus 0-255, device 0-31, function 0-7) for vendor
 *   0x10B5, device 0x2615, and takes each card's register window from its base
 *   address register 3. Cards are numbered 0, 1, ... in scan order (bus, then
 *   device, then function); at most @ref KMC_MAX_CARDS are used, further cards
 *   are ignored.
 * - Resets every card found: every axis stops at once, and the card's
 *   registers, parameters (start speed, drive speed, accelerations), position
 *   counters, compare registers, trigger settings and outputs return to 0; the
 *   range to 8,000,000. Then it writes the library's defaults to every axis:
 *   all mode settings off except the pulse mode (@ref KMC_PULSE_MODE_DEFAULT),
 *   limit inputs active low, filters off, all outputs off.
 *
 * What stays: the constant-vector-speed flag of set_vector_speed(), the values
 * that get_out() reports (so get_out() can report an output set although the
 * reset has cleared it on the card), and the library lock.
 *
 * @warning After initialisation the drive speed of every axis is 0: a pmove()
 * before set_speed() returns 0 and outputs no pulse. Set at least
 * set_startv(), set_speed() and set_acc() (or use a speed-profile move) before
 * the first drive.
 *
 * Call it once, from one thread, before any other function. A repeated call
 * scans and resets everything again, which ends any motion in progress; it
 * holds the library lock while it resets the cards, so calls of other threads
 * wait for it, but the numbering of the cards may change under them: do not
 * re-initialise while other threads use the cards.
 *
 * @return The number of cards found, 0 to @ref KMC_MAX_CARDS (0 when there is
 * no card: every card-taking function then refuses every card).
 * @ref KMC_INIT_NO_ACCESS (-1) when port access cannot be enabled (not an
 * administrator, the driver service could not be installed or started or its
 * device not opened; on Linux, no sysfs or a card whose window the library
 * cannot open) or when a
 * card's I/O base lies above 0xFFFF. @ref KMC_INIT_ZERO_BASE (-2) when a card
 * reports an I/O base of 0. After a negative result the cards, the card count
 * and the settings of the previous successful call stay as they were.
 * @see kmc2615_end, get_address, get_lib_vision
 */
int32_t KMC_CDECL kmc2615_initial(void);
/**
 * Does nothing and returns 0.
 *
 * The lock, the tables and port access stay, and the cards keep running
 * whatever they were doing: stop the axes first (stop_all()) if the
 * application should leave them at rest.
 *
 * @return @ref KMC_OK (0).
 * @see kmc2615_initial, stop_all
 */
int32_t KMC_CDECL kmc2615_end(void);

/**
 * Delivers the I/O base port of a card, as the last kmc2615_initial() found it.
 *
 * Takes no lock and does not compare @p card with the card count: for an index
 * that the last scan did not fill it delivers the table entry as it is (0 if
 * never filled).
 *
 * @param card Card index, 0 to 15.
 * @param base Receives the card's base port (the first of its 16 register ports).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for a card index
 * outside 0..15 or a null @p base, which stores nothing.
 * @see kmc2615_initial
 */
int32_t KMC_API get_address(int32_t card, int32_t* base);
/**
 * Delivers the library version number, @ref KMC_LIB_VERSION (1010 for version 10.10).
 *
 * May be called at any time, also before kmc2615_initial().
 *
 * @param version Receives the version number, major * 100 + minor.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for a null
 * @p version.
 * @see KMC_VERSION_MAJOR, KMC_VERSION_MINOR
 */
int32_t KMC_API get_lib_vision(int32_t* version);

/** @} */

/**
 * @defgroup ports Port primitives
 * Raw port reads and writes, as the library makes them itself.
 *
 * Every register access of the library goes through these two functions (16-bit
 * accesses to a card's window, 32-bit accesses to the PCI configuration ports
 * 0xCF8 and 0xCFC). An application may call them too: they take no lock, so an
 * application that accesses a card's ports directly shares the card with the
 * library and must not do so while a library call is in progress. On Windows
 * they are exported as "_GetPortVal@12" and "_SetPortVal@12"; on Linux the
 * 32-bit accesses to 0xCF8 and 0xCFC and the ports of a card's window go
 * through sysfs, and any other port reads all ones and takes no write; on the
 * simulator they reach the virtual bus.
 * @{
 */

/**
 * Reads a port.
 *
 * @param port Port number (16 bits).
 * @param value Receives the value read: with @p size 1 the byte, sign-extended
 * (0x80..0xFF become 0xFFFFFF80..0xFFFFFFFF); with @p size 2 the word,
 * zero-extended; with any other size the 32-bit doubleword.
 * @param size Width of the access in bytes: 1, 2, or any other value for 4.
 * @return 1 (true) after the read; 0 (false) for a null @p value, which touches
 * no port.
 * @see SetPortVal
 */
uint8_t KMC_API GetPortVal(uint16_t port, uint32_t* value, uint8_t size);
/**
 * Writes a port.
 *
 * @param port Port number (16 bits).
 * @param value Value to write: its low 8 bits with @p size 1, its low 16 bits
 * with @p size 2, all 32 bits with any other size.
 * @param size Width of the access in bytes: 1, 2, or any other value for 4.
 * @return 1 (true): a port write reports no failure.
 * @see GetPortVal
 */
uint8_t KMC_API SetPortVal(uint16_t port, uint32_t value, uint8_t size);

/** @} */

/**
 * @defgroup modes Mode settings
 * How the card treats one axis: stop inputs, pulse output, limits, soft limits,
 * in-position and alarm inputs, acceleration profile, encoder count input.
 *
 * Each setting is one bit or a small field of the axis's mode registers or its
 * extended configuration register, which the card cannot read back. The
 * library keeps a copy (a shadow) of each: a function changes only its own
 * bits in the copy and writes the whole register, so settings of different
 * functions that share a register keep each other. Flag arguments distinguish
 * only 0 from non-zero (@ref KMC_OFF, @ref KMC_ON); level arguments are
 * @ref KMC_LOGIC_LOW (0) or @ref KMC_LOGIC_HIGH (any other value).
 *
 * A setting stays in force until the same function changes it or
 * kmc2615_initial() resets it. A few functions write these registers with
 * fixed values without the copy, and the card then differs from the settings
 * until the next function of this group writes the register again from the
 * copy:
 * - set_home_mode() rewrites mode register 1 (the stop inputs) and the
 *   extended configuration (filters, count input, circle setting);
 * - clear_home_error() writes 0 to mode register 2 (pulse output, limits, soft
 *   limits, in-position, alarm, count mode);
 * - manual_pmove(), manual_continue() and manual_disable() rewrite mode
 *   register 3 (the profile modes and the axis's four output lines).
 *
 * Every function returns @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for
 * an invalid card or axis, which writes nothing.
 * @{
 */

/**
 * Enables or disables input STOP0 of the axis as a stop condition of its drives.
 *
 * While enabled, a drive of the axis that finds STOP0 at its active level
 * stops: decelerating, or at once when its drive speed is not above its start
 * speed; get_stopdata() then reports @ref KMC_STOPDATA_STOP0. A drive that
 * starts into the condition ends at once. read_bit() shows the raw level of
 * the input (@ref KMC_IN_STOP0_1 and its neighbours).
 *
 * The active level is also the level that homing step 1 waits for
 * (set_home_mode() writes the same register bits): a call of this function
 * after set_home_mode() changes the homing set-up on the card, and
 * set_home_mode() clears the enables of all three stop inputs on the card.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 Non-zero (@ref KMC_ON) enables the stop, 0 (@ref KMC_OFF) disables it.
 * @param setting2 Active level: 0 (@ref KMC_LOGIC_LOW) or non-zero (@ref KMC_LOGIC_HIGH).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_stop1_mode, set_stop2_mode, set_home_mode, get_stopdata
 */
int32_t KMC_API set_stop0_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/**
 * Enables or disables input STOP1 of the axis as a stop condition of its drives.
 *
 * While enabled, a drive of the axis that finds STOP1 at its active level
 * stops: decelerating, or at once when its drive speed is not above its start
 * speed; get_stopdata() then reports @ref KMC_STOPDATA_STOP1. A drive that
 * starts into the condition ends at once. read_bit() shows the raw level of
 * the input (@ref KMC_IN_STOP1_1 and its neighbours).
 *
 * The active level is also the level that homing step 2 waits for
 * (set_home_mode() writes the same register bits): a call of this function
 * after set_home_mode() changes the homing set-up on the card, and
 * set_home_mode() clears the enables of all three stop inputs on the card.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 Non-zero (@ref KMC_ON) enables the stop, 0 (@ref KMC_OFF) disables it.
 * @param setting2 Active level: 0 (@ref KMC_LOGIC_LOW) or non-zero (@ref KMC_LOGIC_HIGH).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_stop0_mode, set_stop2_mode, set_home_mode, get_stopdata
 */
int32_t KMC_API set_stop1_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/**
 * Enables or disables input STOP2 of the axis as a stop condition of its drives.
 *
 * While enabled, a drive of the axis that finds STOP2 at its active level
 * stops: decelerating, or at once when its drive speed is not above its start
 * speed; get_stopdata() then reports @ref KMC_STOPDATA_STOP2. A drive that
 * starts into the condition ends at once. read_bit() shows the raw level of
 * the input (@ref KMC_IN_STOP2_1 and its neighbours).
 *
 * The active level is also the level that homing step 3 waits for
 * (set_home_mode() writes the same register bits): a call of this function
 * after set_home_mode() changes the homing set-up on the card, and
 * set_home_mode() clears the enables of all three stop inputs on the card.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 Non-zero (@ref KMC_ON) enables the stop, 0 (@ref KMC_OFF) disables it.
 * @param setting2 Active level: 0 (@ref KMC_LOGIC_LOW) or non-zero (@ref KMC_LOGIC_HIGH).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_stop0_mode, set_stop1_mode, set_home_mode, get_stopdata
 */
int32_t KMC_API set_stop2_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/**
 * Sets the format of the axis's pulse and direction outputs.
 *
 * The three settings are three bits of the axis's mode register 2, which the
 * card's pulse output stage reads: each value is a flag, 0 clearing its bit
 * and any other value setting it, and the call writes the whole register
 * (with the limit, soft-limit, alarm, in-position and count settings that
 * share it):
 *
 * | Argument | Bit | 0 | Non-zero | Initially |
 * |---|---|---|---|---|
 * | setting1: pulse mode | 6 | @ref KMC_PULSE_MODE_0 | @ref KMC_PULSE_MODE_1 | set |
 * | setting2: pulse logic | 7 | @ref KMC_PULSE_LOGIC_0 | @ref KMC_PULSE_LOGIC_1 | clear |
 * | setting3: direction logic | 8 | @ref KMC_DIR_LOGIC_0 | @ref KMC_DIR_LOGIC_1 | clear |
 *
 * So after kmc2615_initial(), set_pulse_mode(0, 2, KMC_PULSE_MODE_0,
 * KMC_PULSE_LOGIC_1, KMC_DIR_LOGIC_1) selects axis 2 and writes 0x0180 to its
 * mode register 2. The defaults are (@ref KMC_PULSE_MODE_DEFAULT,
 * @ref KMC_PULSE_LOGIC_DEFAULT, @ref KMC_DIR_LOGIC_DEFAULT). Which signal
 * format and which levels each bit gives at the axis connector is the card's
 * own: check the pulse and direction signals against the input of the drive
 * connected to the axis before it moves a motor. The simulated card records
 * the bits but its motion does not depend on them.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 Pulse output mode: @ref KMC_PULSE_MODE_0 (0) clears bit 6, non-zero
 * (@ref KMC_PULSE_MODE_1) sets it (set after initialisation).
 * @param setting2 Logic of the pulse signal: @ref KMC_PULSE_LOGIC_0 (0) clears bit 7, non-zero
 * (@ref KMC_PULSE_LOGIC_1) sets it.
 * @param setting3 Logic of the direction signal: @ref KMC_DIR_LOGIC_0 (0) clears bit 8,
 * non-zero (@ref KMC_DIR_LOGIC_1) sets it.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_actualcount_mode
 */
int32_t KMC_API set_pulse_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2,
                               int32_t setting3);
/**
 * Sets how the axis's two limit inputs stop a drive, and their active level.
 *
 * The limits are always watched: a drive in the plus direction stops when the
 * plus limit input is active, a drive in the minus direction when the minus
 * one is; get_stopdata() then reports @ref KMC_STOPDATA_LMT_PLUS or
 * @ref KMC_STOPDATA_LMT_MINUS. The library also records the level for
 * read_bit(), which then delivers 1 for an active limit whichever level was
 * chosen.
 *
 * After kmc2615_initial() both limits are active low and stop at once.
 * clear_home_error() clears these settings on the card (not in the library's
 * copy) until the next call of a function that writes mode register 2.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 0 (@ref KMC_LIMIT_SUDDEN) stops at once, non-zero (@ref KMC_LIMIT_DECEL)
 * stops with deceleration.
 * @param logic Active level of both limit inputs: 0 (@ref KMC_LOGIC_LOW) or non-zero
 * (@ref KMC_LOGIC_HIGH).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see read_bit, get_stopdata, set_softlimit_mode1
 */
int32_t KMC_API set_limit_mode(int32_t card, int32_t axis, int32_t setting1, int32_t logic);
/**
 * Switches the plus soft limit of the axis on or off.
 *
 * While on, a drive in the plus direction stops at once when the compared
 * position (the command position, or the actual one after
 * set_softlimit_mode3()) reaches compare register 1 (set_comp1(),
 * set_soft_limit()); get_stopdata() reports @ref KMC_STOPDATA_SLMT_PLUS while
 * the position is at or beyond it. A compare-triggered action that loads
 * compare register 1 also moves this limit.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode Non-zero (@ref KMC_ON) switches the limit on, 0 (@ref KMC_OFF) off.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see enable_soft_limit, disable_soft_limit, set_soft_limit, set_softlimit_mode2
 */
int32_t KMC_API set_softlimit_mode1(int32_t card, int32_t axis, int32_t mode);
/**
 * Switches the minus soft limit of the axis on or off.
 *
 * While on, a drive in the minus direction stops at once when the compared
 * position reaches compare register 2 (set_comp2(), set_soft_limit());
 * get_stopdata() reports @ref KMC_STOPDATA_SLMT_MINUS while the position is at
 * or beyond it. A compare-triggered action that loads compare register 2 also
 * moves this limit.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode Non-zero (@ref KMC_ON) switches the limit on, 0 (@ref KMC_OFF) off.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see enable_soft_limit, disable_soft_limit, set_soft_limit, set_softlimit_mode1
 */
int32_t KMC_API set_softlimit_mode2(int32_t card, int32_t axis, int32_t mode);
/**
 * Chooses which position the axis's compare registers are compared with.
 *
 * The choice holds for everything that uses the compare registers: the soft
 * limits, the compare bits of get_status() and the compare-triggered actions.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode 0 (@ref KMC_COMPARE_COMMAND) the command position, non-zero
 * (@ref KMC_COMPARE_ACTUAL) the actual (encoder) position.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see enable_soft_limit, set_comp_pmove1
 */
int32_t KMC_API set_softlimit_mode3(int32_t card, int32_t axis, int32_t mode);
/**
 * Enables or disables the in-position input of the axis, and sets its active level.
 *
 * While enabled, a fixed drive whose pulses are all out ends only when the
 * in-position input is at its active level: get_status() delivers a non-zero
 * status until then.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 Non-zero (@ref KMC_ON) enables the input, 0 (@ref KMC_OFF) disables it.
 * @param setting2 Active level: 0 (@ref KMC_LOGIC_LOW) or non-zero (@ref KMC_LOGIC_HIGH).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see get_status
 */
int32_t KMC_API set_inpos_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/**
 * Enables or disables the alarm input of the axis, and sets its active level.
 *
 * While enabled, an active alarm input stops a drive of the axis at once, and
 * get_stopdata() reports @ref KMC_STOPDATA_ALARM.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 Non-zero (@ref KMC_ON) enables the input, 0 (@ref KMC_OFF) disables it.
 * @param setting2 Active level: 0 (@ref KMC_LOGIC_LOW) or non-zero (@ref KMC_LOGIC_HIGH).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see get_stopdata
 */
int32_t KMC_API set_alarm_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2);
/**
 * Sets how the axis counts its actual (encoder) position.
 *
 * Writes mode register 2, then the extended configuration register. The
 * simulated card reverses its actual count with @p setting1 and records the
 * other two settings without changing its motion.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param setting1 0 (@ref KMC_COUNT_NORMAL) counts as driven, non-zero (@ref KMC_COUNT_REVERSE)
 * counts the other way.
 * @param setting2 Count input setting of the extended configuration, 0 or non-zero.
 * @param setting3 Count-input field: @ref KMC_COUNT_MODE_0, @ref KMC_COUNT_MODE_1 or
 * @ref KMC_COUNT_MODE_2; any other value leaves the field as it was while the
 * rest of the call goes ahead.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see get_actual_pos, set_actual_pos
 */
int32_t KMC_API set_actualcount_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2,
                                     int32_t setting3);
/**
 * Chooses linear or S-curve (jerk-limited) acceleration for the axis's drives.
 *
 * In S-curve mode the acceleration rises and falls at the jerk set by
 * set_acac(). The speed-profile moves set this from their @p ad_mode argument.
 * For an interpolation the setting of the group's lowest-numbered axis holds.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE) S-curve.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_acac, set_dec1_mode, set_symmetry_speed
 */
int32_t KMC_API set_ad_mode(int32_t card, int32_t axis, int32_t mode);
/**
 * Chooses whether the axis decelerates with its acceleration or with its own deceleration.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode 0 (@ref KMC_DEC_SYMMETRIC) decelerates with the set_acc() value,
 * non-zero (@ref KMC_DEC_OWN) with the set_dec() value.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_dec, set_acc, set_unsymmetry_speed
 */
int32_t KMC_API set_dec1_mode(int32_t card, int32_t axis, int32_t mode);
/**
 * Chooses automatic or manual deceleration for the axis's fixed drives.
 *
 * Automatic: the card plans the deceleration so that a fixed drive reaches the
 * start speed exactly at its last pulse (short moves lower their peak speed and
 * never overshoot). Manual: deceleration starts when the pulses still to go fall
 * to the value of set_dec_pos().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode 0 (@ref KMC_DEC_AUTO) automatic, non-zero (@ref KMC_DEC_MANUAL) manual.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_dec_pos, pmove
 */
int32_t KMC_API set_dec2_mode(int32_t card, int32_t axis, int32_t mode);
/**
 * Sets the circle setting of the axis's extended configuration.
 *
 * Writes only the extended configuration register. The simulated card records
 * it without changing its motion.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode Non-zero (@ref KMC_ON) sets it, 0 (@ref KMC_OFF) clears it.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see inp_cw_arc
 */
int32_t KMC_API set_circle_mode(int32_t card, int32_t axis, int32_t mode);

/** @} */

/**
 * @defgroup filters Input filters
 * Noise filters of an axis's inputs, in four groups, with one time constant.
 *
 * A filtered input takes a new level only after it has held it for the filter
 * time. Both settings share the extended configuration register with
 * set_actualcount_mode() and set_circle_mode() and keep their bits.
 * set_home_mode() replaces the register on the card; the next call of any of
 * these four functions puts the settings back, and with them ends the homing
 * set-up on the card: call set_home_mode() after them, not before.
 * @{
 */

/**
 * Switches the filter of one input group of the axis on or off.
 *
 * After kmc2615_initial() every filter is off.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param group Input group: @ref KMC_FILTER_LIMITS (1: limits, emergency,
 * alarm), @ref KMC_FILTER_STOPS (2: STOP0-STOP2), @ref KMC_FILTER_INPUTS (3:
 * in-position, IN3-IN6), @ref KMC_FILTER_TRIG (4: the trigger input).
 * @param enable Non-zero (@ref KMC_ON) on, 0 (@ref KMC_OFF) off.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid
 * card, axis or group; a refused call writes nothing.
 * @see set_filter_time
 */
int32_t KMC_API set_input_filter(int32_t card, int32_t axis, int32_t group, int32_t enable);
/**
 * Sets the filter time constant of the axis's filtered inputs.
 *
 * Time code t gives 2 us x 4^(t - 1): from @ref KMC_FILTER_TIME_2US (1, 2 us)
 * to @ref KMC_FILTER_TIME_32MS (8, 32.768 ms). After kmc2615_initial() the code
 * is 1. The filter enables of set_input_filter() are kept.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param time Time code, 1 to 8.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid
 * card, axis or time code; a refused call writes nothing.
 * @see set_input_filter
 */
int32_t KMC_API set_filter_time(int32_t card, int32_t axis, int32_t time);

/** @} */

/**
 * @defgroup params Motion parameters and soft limits
 * Range, speeds, accelerations, jerk, position counters, compare registers and
 * the manual deceleration point of one axis.
 *
 * Units. The range R (set_range()) sets the axis's multiplier M = 8,000,000 / R,
 * from 1 (R = 8,000,000, the default) to 500 (R = 16,000):
 * - start speed, drive speed, homing speed: value x M pulses/s;
 * - acceleration and deceleration: value x 125 x M pulses/s^2;
 * - jerk, from the acceleration rate K of set_acac(): (62,500,000 / K) x M pulses/s^3.
 *
 * So a speed step of dV speed units reached in t seconds needs an acceleration
 * value of dV / t x 0.008, which is what the speed-profile moves compute.
 *
 * Each value is clamped to its bounds, not refused (the call returns 0 with
 * the clamped value in force), and stays on the card for every later drive of
 * the axis until it is set again or kmc2615_initial() resets it to 0 (the range
 * to 8,000,000). Only the range is also kept by the library, because every
 * drive sends it again. The functions return @ref KMC_OK (0), or
 * @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis, which writes
 * nothing.
 *
 * The soft-limit functions are composites: they call the mode settings and
 * set_comp1()/set_comp2(), each of which takes the lock by itself, so they are
 * not atomic and another thread's call may fall between their steps.
 * @{
 */

/**
 * Sets the range of the axis, which fixes its speed multiplier M = 8,000,000 / range.
 *
 * The library keeps the value and sends it again before every drive of the
 * axis (pmove(), continue_move(), the interpolations, manual mode, the
 * triggered moves), so a scaled range that a constant-vector-speed
 * interpolation sent to the axis does not outlast that interpolation.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Range, clamped to @ref KMC_RANGE_MIN .. @ref KMC_RANGE_MAX
 * (16,000 .. 8,000,000; 8,000,000 after initialisation).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_speed, set_vector_speed
 */
int32_t KMC_API set_range(int32_t card, int32_t axis, int32_t value);
/**
 * Sets the acceleration rate K of the axis: the jerk of S-curve drives.
 *
 * Jerk = (62,500,000 / K) x M pulses/s^3, with the multiplier M of set_range():
 * a larger value gives a gentler S-curve. Used only in S-curve mode
 * (set_ad_mode()).
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Acceleration rate, clamped to @ref KMC_ACAC_MIN .. @ref KMC_ACAC_MAX (1 .. 65,535).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_ad_mode, set_acc
 */
int32_t KMC_API set_acac(int32_t card, int32_t axis, int32_t value);
/**
 * Sets the acceleration of the axis: value x 125 x M pulses/s^2.
 *
 * Also the deceleration unless set_dec1_mode() chose the axis's own deceleration.
 * 0 after initialisation.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Acceleration, clamped to @ref KMC_ACC_MIN .. @ref KMC_PARAM_MAX (1 .. 8,000).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_dec, set_dec1_mode, set_range
 */
int32_t KMC_API set_acc(int32_t card, int32_t axis, int32_t value);
/**
 * Sets the deceleration of the axis: value x 125 x M pulses/s^2.
 *
 * Used only while set_dec1_mode() has chosen the axis's own deceleration.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Deceleration, clamped to @ref KMC_ACC_MIN .. @ref KMC_PARAM_MAX (1 .. 8,000).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_dec1_mode, set_acc
 */
int32_t KMC_API set_dec(int32_t card, int32_t axis, int32_t value);
/**
 * Sets the start speed of the axis: value x M pulses/s.
 *
 * A drive starts at this speed, accelerates to the drive speed, and
 * decelerates back to it before it ends. 0 after initialisation.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Start speed, clamped to @ref KMC_STARTV_MIN .. @ref KMC_PARAM_MAX (1 .. 8,000).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_speed, set_range
 */
int32_t KMC_API set_startv(int32_t card, int32_t axis, int32_t value);
/**
 * Sets the drive speed of the axis: value x M pulses/s.
 *
 * A drive whose drive speed is not above its start speed runs at the drive
 * speed throughout. With 0, the value after kmc2615_initial(), a drive outputs
 * no pulse and ends at once.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Drive speed, clamped to @ref KMC_SPEED_MIN .. @ref KMC_PARAM_MAX (0 .. 8,000).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_startv, set_acc, set_range, get_speed
 */
int32_t KMC_API set_speed(int32_t card, int32_t axis, int32_t value);
/**
 * Loads the command (logical) position counter of the axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value New command position in pulses, any 32-bit value.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see get_command_pos, set_actual_pos
 */
int32_t KMC_API set_command_pos(int32_t card, int32_t axis, int32_t value);
/**
 * Loads the actual (encoder) position counter of the axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value New actual position in pulses, any 32-bit value.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see get_actual_pos, set_command_pos
 */
int32_t KMC_API set_actual_pos(int32_t card, int32_t axis, int32_t value);
/**
 * Loads compare register 1 of the axis.
 *
 * Compare register 1 is the plus soft limit (set_softlimit_mode1()), drives
 * the @ref KMC_STATUS_COMP1 bit of get_status() (compared position at or above
 * it), and is the register that a compare-triggered action with
 * @ref KMC_COMPARE_REG1 loads: such an action replaces this value.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Compare value in pulses, any 32-bit value.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_soft_limit, set_comp2, set_comp_pmove1
 */
int32_t KMC_API set_comp1(int32_t card, int32_t axis, int32_t value);
/**
 * Loads compare register 2 of the axis.
 *
 * Compare register 2 is the minus soft limit (set_softlimit_mode2()), drives
 * the @ref KMC_STATUS_COMP2 bit of get_status() (compared position below it),
 * and is the register that a compare-triggered action with
 * @ref KMC_COMPARE_REG2 loads: such an action replaces this value.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Compare value in pulses, any 32-bit value.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_soft_limit, set_comp1, set_comp_pmove1
 */
int32_t KMC_API set_comp2(int32_t card, int32_t axis, int32_t value);
/**
 * Sets the manual deceleration point of the axis.
 *
 * In manual deceleration (set_dec2_mode()), a fixed drive starts to decelerate
 * when the pulses still to go fall to this value.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param value Pulses before the end, 0 or more.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid
 * card or axis or a negative @p value (refused, not clamped); a refused call
 * writes nothing.
 * @see set_dec2_mode
 */
int32_t KMC_API set_dec_pos(int32_t card, int32_t axis, int32_t value);
/**
 * Switches both soft limits of the axis off.
 *
 * A composite: calls set_softlimit_mode1() and set_softlimit_mode2() with 0, in
 * that order. The compare registers keep their values.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see enable_soft_limit, set_soft_limit
 */
int32_t KMC_API disable_soft_limit(int32_t card, int32_t axis);
/**
 * Switches both soft limits of the axis on, and chooses the compared position.
 *
 * A composite: calls set_softlimit_mode1() and set_softlimit_mode2() with 1,
 * then set_softlimit_mode3() with @p mode. The choice of position also holds
 * for the compare-triggered actions and the compare bits of get_status(). Load
 * the limits with set_soft_limit() first.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param mode 0 (@ref KMC_COMPARE_COMMAND) compares the command position,
 * non-zero (@ref KMC_COMPARE_ACTUAL) the actual position.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see disable_soft_limit, set_soft_limit
 */
int32_t KMC_API enable_soft_limit(int32_t card, int32_t axis, int32_t mode);
/**
 * Loads the soft limits of the axis: the plus limit into compare register 1, the minus limit into
 * compare register 2.
 *
 * A composite: calls set_comp1() with @p limit1, then set_comp2() with
 * @p limit2. It does not switch the limits on (enable_soft_limit()).
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param limit1 Plus soft limit, a position in pulses.
 * @param limit2 Minus soft limit, a position in pulses.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see enable_soft_limit, set_comp1, set_comp2
 */
int32_t KMC_API set_soft_limit(int32_t card, int32_t axis, int32_t limit1, int32_t limit2);

/** @} */

/**
 * @defgroup readback Position, speed and status
 * Reading an axis's positions, speed and status, and why its last drive ended.
 *
 * Each function delivers its value through its last argument, a pointer to a
 * 32-bit integer, and changes nothing in the library or on the card. A typical
 * wait for the end of a drive polls get_status() until it delivers 0, then
 * reads get_stopdata() to learn why the drive ended and get_command_pos() for
 * where. The functions return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card or axis or a null pointer; a refused call touches no
 * register and leaves the pointed-to integer as it was.
 * @{
 */

/**
 * Delivers the command (logical) position of the axis: the pulses output, +1 per plus pulse, -1 per
 * minus pulse.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param pos Receives the position in pulses, a 32-bit two's-complement value
 * (the counter wraps from 2,147,483,647 to -2,147,483,648).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see get_actual_pos, set_command_pos
 */
int32_t KMC_API get_command_pos(int32_t card, int32_t axis, int32_t* pos);
/**
 * Delivers the actual (encoder) position of the axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param pos Receives the position in pulses, a 32-bit two's-complement value.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see get_command_pos, set_actual_pos, set_actualcount_mode
 */
int32_t KMC_API get_actual_pos(int32_t card, int32_t axis, int32_t* pos);
/**
 * Delivers the current speed of the axis, in speed units.
 *
 * For an axis of a running interpolation it is the path speed (in steps per
 * second over the multiplier of the group's lowest-numbered axis), the same
 * whichever axis of the group is read; the axis's own pulse rate is lower on
 * an axis that does not step at every step of the path.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param speed Receives the speed in speed units (pulses/s divided by the
 * multiplier M of set_range()), 0 to 65,535; never negative, whatever the
 * direction.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see set_speed, get_ad
 */
int32_t KMC_API get_speed(int32_t card, int32_t axis, int32_t* speed);
/**
 * Delivers the current acceleration of the axis, in acceleration units.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param ad Receives the acceleration in acceleration units (pulses/s^2
 * divided by 125 x M), 0 to 65,535.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see set_acc, get_speed
 */
int32_t KMC_API get_ad(int32_t card, int32_t axis, int32_t* ad);
/**
 * Delivers the status of the axis: 0 while it is not driving, its status bits while it is.
 *
 * An axis drives during a drive, a homing sequence and an interpolation that
 * it belongs to. The status bits are @ref KMC_STATUS_COMP1, @ref KMC_STATUS_COMP2,
 * @ref KMC_STATUS_ACCEL, @ref KMC_STATUS_CONSTANT, @ref KMC_STATUS_DECEL and,
 * in S-curve mode, @ref KMC_STATUS_ACC_RISING, @ref KMC_STATUS_ACC_CONSTANT,
 * @ref KMC_STATUS_ACC_FALLING. The value 0 alone tells an axis at rest: one of
 * the accelerating, constant-speed and decelerating bits is set whenever the
 * card drives the axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param status Receives @ref KMC_STATUS_IDLE (0), or the status byte (1..255)
 * of the driving axis.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see get_stopdata, get_home_status, get_inp_status
 */
int32_t KMC_API get_status(int32_t card, int32_t axis, int32_t* status);
/**
 * Delivers why the axis's last drive ended, and its soft-limit state, as eight bits.
 *
 * Bits 0-5 are end causes, set when a drive ends on a condition and cleared
 * when the next drive starts: @ref KMC_STOPDATA_STOP0, @ref KMC_STOPDATA_STOP1,
 * @ref KMC_STOPDATA_STOP2, @ref KMC_STOPDATA_LMT_PLUS, @ref KMC_STOPDATA_LMT_MINUS,
 * @ref KMC_STOPDATA_ALARM. Bits 6-7 tell whether the position is now at or
 * beyond an enabled soft limit: @ref KMC_STOPDATA_SLMT_PLUS,
 * @ref KMC_STOPDATA_SLMT_MINUS.
 *
 * @note A drive that ended because its pulses were done, or by a stop command
 * (dec_stop(), sudden_stop(), a triggered stop) or the card's emergency input,
 * leaves bits 0-5 at 0: those causes have no bit in this byte. Read the
 * emergency input with read_bit() (@ref KMC_IN_EMG).
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param stopdata Receives the eight bits (0..255).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see get_status, set_limit_mode, set_stop0_mode, set_alarm_mode
 */
int32_t KMC_API get_stopdata(int32_t card, int32_t axis, int32_t* stopdata);
/**
 * Delivers whether an interpolation is in progress on the card.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param status Receives @ref KMC_INP_BUSY (1) while an interpolation runs
 * (also a stepped one), else @ref KMC_INP_IDLE (0).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid
 * card or a null @p status, which stores nothing.
 * @see get_inp_status2, inp_move2
 */
int32_t KMC_API get_inp_status(int32_t card, int32_t* status);
/**
 * Delivers whether a stepped interpolation waits for its next step.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param status Receives @ref KMC_INP_BUSY (1) while a stepped interpolation
 * waits for inp_step_move() or the external step signal, else
 * @ref KMC_INP_IDLE (0).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid
 * card or a null @p status, which stores nothing.
 * @see get_inp_status, inp_step_command2
 */
int32_t KMC_API get_inp_status2(int32_t card, int32_t* status);

/** @} */

/**
 * @defgroup drives Single-axis drives and stops
 * Starting and stopping one axis at a time.
 *
 * A drive runs with the axis's parameters as they are at its start (start
 * speed, drive speed, acceleration, deceleration, jerk, profile modes) and with
 * the range that set_range() last set, which the drive sends again. The
 * functions return as soon as the command is written; watch the drive with
 * get_status() and get_stopdata().
 *
 * @warning A drive command to an axis that is still driving is ignored by the
 * card, and the call still returns 0: wait until get_status() delivers 0, or
 * stop the axis, before the next drive. Likewise, a drive with drive speed 0
 * (the value after kmc2615_initial()) outputs no pulse.
 *
 * Nothing is checked beyond the arguments: the functions return
 * @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or
 * axis, which writes nothing. stop_axis() and stop_all() are composites of
 * dec_stop() and sudden_stop(), each inner stop taking the lock by itself.
 * @{
 */

/**
 * Starts a fixed drive of the axis: |pulses| pulses, plus for a positive count, minus otherwise.
 *
 * The drive accelerates from the start speed to the drive speed and
 * decelerates so as to reach the start speed at its last pulse (automatic
 * deceleration, set_dec2_mode()). It ends early on a stop command, an enabled
 * stop input, a limit in its direction, an enabled soft limit or alarm input,
 * or the emergency input. @p pulses 0 starts a minus drive of 0 pulses, which
 * ends at once.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param pulses Signed pulse count, any 32-bit value (-2,147,483,648 drives
 * 2,147,483,648 pulses minus).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see continue_move, dec_stop, get_status, symmetry_relative_move
 */
int32_t KMC_API pmove(int32_t card, int32_t axis, int32_t pulses);
/**
 * Starts a continuous drive of the axis, which runs until it is stopped.
 *
 * It ends on dec_stop(), sudden_stop(), a triggered stop, an enabled stop input,
 * a limit in its direction, an enabled soft limit or alarm input, or the
 * emergency input.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param direction 0 (@ref KMC_DIR_PLUS) plus, any other value
 * (@ref KMC_DIR_MINUS) minus.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see pmove, dec_stop, sudden_stop
 */
int32_t KMC_API continue_move(int32_t card, int32_t axis, int32_t direction);
/**
 * Stops the axis with deceleration: it slows down to the start speed and ends.
 *
 * In S-curve mode the acceleration is first brought to 0 at the jerk rate. A
 * stop to any axis of a running interpolation ends the whole path.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see sudden_stop, stop_axis, stop_all
 */
int32_t KMC_API dec_stop(int32_t card, int32_t axis);
/**
 * Stops the axis at once, without deceleration.
 *
 * A stop to any axis of a running interpolation ends the whole path.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see dec_stop, stop_axis, stop_all
 */
int32_t KMC_API sudden_stop(int32_t card, int32_t axis);
/**
 * Stops the axis, at once or with deceleration.
 *
 * A composite: calls sudden_stop() or dec_stop().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param stop_mode 0 (@ref KMC_STOP_SUDDEN) stops at once, any other value
 * (@ref KMC_STOP_DECEL) with deceleration.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see stop_all, dec_stop, sudden_stop
 */
int32_t KMC_API stop_axis(int32_t card, int32_t axis, int32_t stop_mode);
/**
 * Stops the four axes of the card, one after the other, at once or with deceleration.
 *
 * A composite: calls sudden_stop() or dec_stop() for axes 1, 2, 3 and 4, each
 * a separate locked call, so it is not atomic: the axes do not stop at the same
 * instant, and another thread's call (a new drive, for example) may fall
 * between two of the stops.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param stop_mode 0 (@ref KMC_STOP_SUDDEN) stops at once, any other value
 * (@ref KMC_STOP_DECEL) with deceleration.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid
 * card, which stops nothing.
 * @see stop_axis
 */
int32_t KMC_API stop_all(int32_t card, int32_t stop_mode);

/** @} */

/**
 * @defgroup interp Interpolation
 * Two- and three-axis straight lines, and circular arcs of two axes.
 *
 * The card moves the axes of the group together along the path. The end point
 * (and the centre of an arc) is given in pulses relative to the start point,
 * each coordinate belonging to the axis in the same argument position. The
 * path speed is set on the group's lowest-numbered axis: its start speed,
 * drive speed, accelerations, jerk and profile modes, in interpolation steps
 * per second (a step moves every axis of the group by at most one pulse, the
 * longest axis by exactly one). The speed-profile moves set them and start
 * these functions in one call.
 *
 * Constant vector speed (set_vector_speed()): the library sends the base
 * range R to the lowest-numbered axis and R x 1.414 and R x 1.732 to the
 * others, so that the speed along the path stays constant when two or three
 * axes step at once. Those scaled ranges exist only on the card: the next
 * drive of such an axis sends its own range again.
 *
 * @note Deceleration at the end of a path is off after kmc2615_initial(): a
 * path then ends at its drive speed. Call inp_dec_enable() to have it
 * decelerate. The speed-profile lines and arcs switch it on for you, except
 * that an unsymmetry one with a deceleration time of 0.001 s or less switches
 * it off, and one whose start speed is not below its drive speed leaves it as
 * it was.
 *
 * The start functions return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which writes
 * nothing. A line whose end points are all 0 is no motion: it returns 0 and
 * writes nothing. A card runs one path at a time: a start while a path runs on
 * the card, or while an axis of the group still drives, is ignored by the
 * card and still returns 0. The axes' own drive commands do not apply to a
 * running path: a stop to any of its axes ends the whole path; watch it with
 * get_inp_status() or get_status() of its axes.
 * @{
 */

/**
 * Starts a straight line of two axes.
 *
 * Every axis reaches exactly its end point; at every step each axis is within
 * one pulse of the ideal line.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to its position now.
 * @param end2 End point of axis2, in pulses relative to its position now.
 * @return @ref KMC_OK (0), also for a line whose end points are all 0 (no motion, nothing
 * written); @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4 or two
 * equal axes, which writes nothing.
 * @see inp_move3, symmetry_relative_line2, get_inp_status
 */
int32_t KMC_API inp_move2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2);
/**
 * Starts a straight line of three axes.
 *
 * Every axis reaches exactly its end point; at every step each axis is within
 * one pulse of the ideal line.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param axis3 Axis number 3 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to its position now.
 * @param end2 End point of axis2, in pulses relative to its position now.
 * @param end3 End point of axis3, in pulses relative to its position now.
 * @return @ref KMC_OK (0), also for a line whose end points are all 0 (no motion, nothing
 * written); @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4 or two
 * equal axes, which writes nothing.
 * @see inp_move2, symmetry_relative_line3, get_inp_status
 */
int32_t KMC_API inp_move3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1,
                          int32_t end2, int32_t end3);
/**
 * Starts a clockwise circular arc of two axes.
 *
 * @p axis1 is x and @p axis2 is y; clockwise as seen with x to the right and y up. Every point lies
 * within one pulse of the circle through the start point around the centre; the arc ends within one
 * pulse of the point of that circle nearest to the given end point. An end point of (0, 0), the
 * start itself, runs a full circle back to it.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number of x, 1 to 4.
 * @param axis2 Axis number of y, 1 to 4, not @p axis1.
 * @param end1 End point x, in pulses relative to the start.
 * @param end2 End point y, in pulses relative to the start.
 * @param center1 Centre x, in pulses relative to the start.
 * @param center2 Centre y, in pulses relative to the start.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4 or two equal axes, which writes nothing.
 * @see inp_ccw_arc, symmetry_relative_arc, get_inp_status
 */
int32_t KMC_API inp_cw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2,
                           int32_t center1, int32_t center2);
/**
 * Starts a counter-clockwise circular arc of two axes.
 *
 * @p axis1 is x and @p axis2 is y; counter-clockwise as seen with x to the right and y up. Every
 * point lies within one pulse of the circle through the start point around the centre; the arc ends
 * within one pulse of the point of that circle nearest to the given end point. An end point of (0,
 * 0), the start itself, runs a full circle back to it.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number of x, 1 to 4.
 * @param axis2 Axis number of y, 1 to 4, not @p axis1.
 * @param end1 End point x, in pulses relative to the start.
 * @param end2 End point y, in pulses relative to the start.
 * @param center1 Centre x, in pulses relative to the start.
 * @param center2 Centre y, in pulses relative to the start.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4 or two equal axes, which writes nothing.
 * @see inp_cw_arc, symmetry_relative_arc, get_inp_status
 */
int32_t KMC_API inp_ccw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2,
                            int32_t center1, int32_t center2);
/**
 * Switches constant vector speed on or off for every later interpolation, on all cards.
 *
 * @note The setting is one for the whole process although the function takes a
 * card: it holds for every card from the next interpolation start on, and
 * kmc2615_initial() does not reset it. No register is written.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1. It is only checked.
 * @param enable Non-zero (@ref KMC_ON) constant vector speed, 0 (@ref KMC_OFF) plain.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card,
 * which leaves the setting as it was.
 * @see inp_move2, set_range
 */
int32_t KMC_API set_vector_speed(int32_t card, int32_t enable);
/**
 * Enables deceleration at the end of interpolated paths on the card.
 *
 * Holds for every later path of the card until inp_dec_disable() or
 * kmc2615_initial() (after which it is off).
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card,
 * which writes nothing.
 * @see inp_dec_disable, symmetry_relative_line2
 */
int32_t KMC_API inp_dec_enable(int32_t card);
/**
 * Disables deceleration at the end of interpolated paths on the card.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card,
 * which writes nothing.
 * @see inp_dec_enable
 */
int32_t KMC_API inp_dec_disable(int32_t card);

/** @} */

/**
 * @defgroup step Single-step interpolation
 * Straight lines that advance one step at a time, by command or by an external signal.
 *
 * The set-up functions take the arguments of inp_move2() and inp_move3() and
 * set the path up the same way (ranges, constant vector speed, end points),
 * but the path does not run: each inp_step_move(), or each rising edge of the
 * card's external step signal, makes one step (every axis of the group moves by
 * at most one pulse). get_inp_status2() tells whether the path waits for a step;
 * inp_step_stop() ends it. There is no stepped arc.
 * @{
 */

/**
 * Sets up a two-axis line stepped by inp_step_move().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to its position now.
 * @param end2 End point of axis2, in pulses relative to its position now.
 * @return @ref KMC_OK (0), also for a path whose end points are all 0 (no motion, nothing
 * written); @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4 or two
 * equal axes, which writes nothing.
 * @see inp_step_move, inp_step_stop, inp_move2
 */
int32_t KMC_API inp_step_command2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                  int32_t end2);
/**
 * Sets up a three-axis line stepped by inp_step_move().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param axis3 Axis number 3 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to its position now.
 * @param end2 End point of axis2, in pulses relative to its position now.
 * @param end3 End point of axis3, in pulses relative to its position now.
 * @return @ref KMC_OK (0), also for a path whose end points are all 0 (no motion, nothing
 * written); @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4 or two
 * equal axes, which writes nothing.
 * @see inp_step_move, inp_step_stop, inp_move3
 */
int32_t KMC_API inp_step_command3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                  int32_t end1, int32_t end2, int32_t end3);
/**
 * Sets up a two-axis line stepped by the card's external step signal.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to its position now.
 * @param end2 End point of axis2, in pulses relative to its position now.
 * @return @ref KMC_OK (0), also for a path whose end points are all 0 (no motion, nothing
 * written); @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4 or two
 * equal axes, which writes nothing.
 * @see inp_step_stop, inp_move2
 */
int32_t KMC_API inp_step_signal2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                 int32_t end2);
/**
 * Sets up a three-axis line stepped by the card's external step signal.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param axis3 Axis number 3 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to its position now.
 * @param end2 End point of axis2, in pulses relative to its position now.
 * @param end3 End point of axis3, in pulses relative to its position now.
 * @return @ref KMC_OK (0), also for a path whose end points are all 0 (no motion, nothing
 * written); @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4 or two
 * equal axes, which writes nothing.
 * @see inp_step_stop, inp_move3
 */
int32_t KMC_API inp_step_signal3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                 int32_t end1, int32_t end2, int32_t end3);
/**
 * Makes one step of a path set up by inp_step_command2() or inp_step_command3().
 *
 * The library keeps no record of a stepped path: the command is written
 * whether or not one waits.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card,
 * which writes nothing.
 * @see inp_step_command2, get_inp_status2
 */
int32_t KMC_API inp_step_move(int32_t card);
/**
 * Ends a stepped interpolation: stops the axis at once and clears the card's interpolation mode.
 *
 * Only the named axis receives a stop command; clearing the interpolation mode
 * ends the stepped path of the whole group.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis An axis of the group, 1 to 4.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see inp_step_command2, inp_step_signal2
 */
int32_t KMC_API inp_step_stop(int32_t card, int32_t axis);

/** @} */

/**
 * @defgroup manual Manual pulse-generator mode
 * An axis driven by a handwheel (manual pulse generator) instead of by drive commands.
 *
 * manual_pmove() and manual_continue() write a fixed value to the axis's mode
 * register 3, without the library's copy of it. Two consequences, kept on
 * purpose:
 * - while manual mode is on, the axis's profile modes (set_ad_mode(),
 *   set_dec1_mode(), set_dec2_mode()) and its four output lines (write_bit()
 *   numbers of the axis) are 0 on the card, although get_out() still reports
 *   the outputs as written;
 * - the next call of one of those functions on the axis writes the register
 *   from the copy again, which restores them and ends manual mode.
 *
 * The functions return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an
 * invalid card or axis, which writes nothing.
 * @{
 */

/**
 * Puts the axis into manual fixed-pulse mode.
 *
 * Each handwheel count starts, while the axis is at rest, a fixed drive of
 * |pulses| pulses in the direction of the count's sign times the handwheel's
 * direction, at the axis's speed parameters. The range is sent again first.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param pulses Signed pulse count of each drive.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see manual_continue, manual_disable
 */
int32_t KMC_API manual_pmove(int32_t card, int32_t axis, int32_t pulses);
/**
 * Puts the axis into manual continuous mode: each handwheel count moves it one pulse.
 *
 * The range is sent again first.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see manual_pmove, manual_disable
 */
int32_t KMC_API manual_continue(int32_t card, int32_t axis);
/**
 * Takes the axis out of manual operation.
 *
 * Writes 0 to the axis's mode register 3, also on an axis that was not in
 * manual mode: the profile modes and output lines of the axis are then 0 on
 * the card until the next set_ad_mode(), set_dec1_mode(),
 * set_dec2_mode() or write_bit() of one of its outputs restores them.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4; any other value is accepted and does nothing.
 * @return @ref KMC_OK (0), also for an axis outside 1..4; @ref KMC_INVALID_ARGUMENT
 * (1) for an invalid card, which writes nothing.
 * @see manual_pmove, manual_continue
 */
int32_t KMC_API manual_disable(int32_t card, int32_t axis);

/** @} */

/**
 * @defgroup profile Speed-profile moves
 * Moves described by a start speed, a drive speed and times in seconds, instead
 * of by the card's acceleration values.
 *
 * Each function is a composite of other exported functions: it sets the profile
 * on one axis, the parameter axis (the axis of a move; the lowest-numbered axis
 * of a line or an arc, which sets the path speed), then starts the motion with
 * pmove(), inp_move2(), inp_move3(), inp_cw_arc() or inp_ccw_arc(). The profile
 * steps, on the parameter axis P:
 * - If @p startv is not below @p speed: set_startv() and set_speed(), both with
 *   @p speed, and nothing else: the profile modes, accelerations and jerk stay
 *   as they were and path deceleration is not touched.
 * - Otherwise: @p acc_time (and @p dec_time) at or below 0.001 s, NaN included,
 *   count as 0.001 s (@ref KMC_TIME_MIN); then set_ad_mode() (1 for a non-zero
 *   @p ad_mode), set_dec1_mode() (0 for symmetry, 1 for unsymmetry),
 *   set_dec2_mode() 0, set_startv(), set_speed(), set_acc() with
 *   (speed - startv) / acc_time x 0.008 truncated toward zero, for unsymmetry
 *   set_dec() with the same from @p dec_time, set_acac() with @p acac; and for
 *   lines and arcs inp_dec_enable(), or for unsymmetry inp_dec_disable() when
 *   @p dec_time is at or below 0.001 s.
 *
 * The acceleration and deceleration are computed from @p startv and @p speed
 * as given, and every value then passes through the clamps of the function
 * that receives it: @p startv 0 with @p speed 1,000 sets the start speed 1 but
 * an acceleration for a step of 1,000; with speeds within their bounds, an
 * acceleration value computed as 0 becomes 1 and one above 8,000 becomes
 * 8,000. Everything set stays in force on the parameter axis after the call,
 * like any setting: a later plain pmove() runs with it, and after an
 * unsymmetry call the axis keeps decelerating with its own deceleration. The
 * other axes of a group receive no profile.
 *
 * The absolute functions first read the command position of each axis
 * (get_command_pos()) and drive the differences; on an axis that is still
 * moving the distance is stale by the time the drive starts. No lock is held
 * across the steps: a composite is not atomic, and another thread's call may
 * fall between any two of them.
 *
 * They return @ref KMC_INVALID_ARGUMENT (1) and call nothing when their drive
 * call would be refused: an invalid card, an axis outside 1..4, or two equal
 * axes of a group. Otherwise they return @ref KMC_OK (0) once the motion is
 * started; a relative line whose end points are all 0 sets the profile and
 * starts nothing.
 *
 * Example, 20,000 pulses/s reached in 0.2 s on axis 1: the range 2,000,000 gives
 * the multiplier 4, so the drive speed is 5,000 speed units and the start speed
 * 25 (100 pulses/s); the acceleration value becomes (5,000 - 25) / 0.2 x 0.008 =
 * 199 (199 x 125 x 4 = 99,500 pulses/s^2):
 * @code
 * set_range(0, KMC_AXIS_1, 2000000);
 * symmetry_relative_move(0, KMC_AXIS_1, 100000, 25, 5000, 0.2, 1, KMC_PROFILE_LINEAR);
 * @endcode
 * @{
 */

/**
 * Sets a symmetric profile on the axis (one rate for acceleration and deceleration) and starts
 * nothing.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4, that receives the profile.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call calls nothing.
 * @see set_unsymmetry_speed, symmetry_relative_move
 */
int32_t KMC_API set_symmetry_speed(int32_t card, int32_t axis, int32_t startv, int32_t speed,
                                   double acc_time, int32_t acac, int32_t ad_mode);
/**
 * Sets an asymmetric profile on the axis (separate acceleration and deceleration times) and starts
 * nothing.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4, that receives the profile.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call calls nothing.
 * @see set_symmetry_speed, unsymmetry_relative_move
 */
int32_t KMC_API set_unsymmetry_speed(int32_t card, int32_t axis, int32_t startv, int32_t speed,
                                     double acc_time, double dec_time, int32_t acac,
                                     int32_t ad_mode);
/**
 * Sets a symmetric profile on the axis, then drives it a relative distance with pmove().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4: it receives the profile and drives.
 * @param pulses Distance in pulses, signed (plus for a positive value), passed to pmove().
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card or an axis outside 1..4, which calls nothing.
 * @see symmetry_absolute_move, unsymmetry_relative_move, set_symmetry_speed, pmove
 */
int32_t KMC_API symmetry_relative_move(int32_t card, int32_t axis, int32_t pulses, int32_t startv,
                                       int32_t speed, double acc_time, int32_t acac,
                                       int32_t ad_mode);
/**
 * Sets a symmetric profile on the axis, then drives it to a command position with pmove().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4: it receives the profile and drives.
 * @param target Target command position in pulses; the axis drives target minus its
 * command position at the start.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card or an axis outside 1..4, which calls nothing.
 * @see symmetry_relative_move, unsymmetry_absolute_move, set_symmetry_speed, pmove
 */
int32_t KMC_API symmetry_absolute_move(int32_t card, int32_t axis, int32_t target, int32_t startv,
                                       int32_t speed, double acc_time, int32_t acac,
                                       int32_t ad_mode);
/**
 * Sets an asymmetric profile on the axis, then drives it a relative distance with pmove().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4: it receives the profile and drives.
 * @param pulses Distance in pulses, signed (plus for a positive value), passed to pmove().
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card or an axis outside 1..4, which calls nothing.
 * @see unsymmetry_absolute_move, symmetry_relative_move, set_unsymmetry_speed, pmove
 */
int32_t KMC_API unsymmetry_relative_move(int32_t card, int32_t axis, int32_t pulses, int32_t startv,
                                         int32_t speed, double acc_time, double dec_time,
                                         int32_t acac, int32_t ad_mode);
/**
 * Sets an asymmetric profile on the axis, then drives it to a command position with pmove().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4: it receives the profile and drives.
 * @param target Target command position in pulses; the axis drives target minus its
 * command position at the start.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card or an axis outside 1..4, which calls nothing.
 * @see unsymmetry_relative_move, symmetry_absolute_move, set_unsymmetry_speed, pmove
 */
int32_t KMC_API unsymmetry_absolute_move(int32_t card, int32_t axis, int32_t target, int32_t startv,
                                         int32_t speed, double acc_time, double dec_time,
                                         int32_t acac, int32_t ad_mode);
/**
 * Sets a symmetric profile on the lowest-numbered axis, then starts a two-axis line to relative end
 * points with inp_move2().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to the start.
 * @param end2 End point of axis2, in pulses relative to the start.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see symmetry_absolute_line2, unsymmetry_relative_line2, inp_move2
 */
int32_t KMC_API symmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t startv, int32_t speed,
                                        double acc_time, int32_t acac, int32_t ad_mode);
/**
 * Sets a symmetric profile on the lowest-numbered axis, then starts a two-axis line to command
 * positions with inp_move2().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, as a command position.
 * @param end2 End point of axis2, as a command position.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see symmetry_relative_line2, unsymmetry_absolute_line2, inp_move2
 */
int32_t KMC_API symmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t startv, int32_t speed,
                                        double acc_time, int32_t acac, int32_t ad_mode);
/**
 * Sets an asymmetric profile on the lowest-numbered axis, then starts a two-axis line to relative
 * end points with inp_move2().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to the start.
 * @param end2 End point of axis2, in pulses relative to the start.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see unsymmetry_absolute_line2, symmetry_relative_line2, inp_move2
 */
int32_t KMC_API unsymmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                          int32_t end2, int32_t startv, int32_t speed,
                                          double acc_time, double dec_time, int32_t acac,
                                          int32_t ad_mode);
/**
 * Sets an asymmetric profile on the lowest-numbered axis, then starts a two-axis line to command
 * positions with inp_move2().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, as a command position.
 * @param end2 End point of axis2, as a command position.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see unsymmetry_relative_line2, symmetry_absolute_line2, inp_move2
 */
int32_t KMC_API unsymmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                          int32_t end2, int32_t startv, int32_t speed,
                                          double acc_time, double dec_time, int32_t acac,
                                          int32_t ad_mode);
/**
 * Sets a symmetric profile on the lowest-numbered axis, then starts a three-axis line to relative
 * end points with inp_move3().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param axis3 Axis number 3 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to the start.
 * @param end2 End point of axis2, in pulses relative to the start.
 * @param end3 End point of axis3, in pulses relative to the start.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see symmetry_absolute_line3, unsymmetry_relative_line3, inp_move3
 */
int32_t KMC_API symmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                        int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                        int32_t speed, double acc_time, int32_t acac,
                                        int32_t ad_mode);
/**
 * Sets a symmetric profile on the lowest-numbered axis, then starts a three-axis line to command
 * positions with inp_move3().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param axis3 Axis number 3 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, as a command position.
 * @param end2 End point of axis2, as a command position.
 * @param end3 End point of axis3, as a command position.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see symmetry_relative_line3, unsymmetry_absolute_line3, inp_move3
 */
int32_t KMC_API symmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                        int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                        int32_t speed, double acc_time, int32_t acac,
                                        int32_t ad_mode);
/**
 * Sets an asymmetric profile on the lowest-numbered axis, then starts a three-axis line to relative
 * end points with inp_move3().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param axis3 Axis number 3 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, in pulses relative to the start.
 * @param end2 End point of axis2, in pulses relative to the start.
 * @param end3 End point of axis3, in pulses relative to the start.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see unsymmetry_absolute_line3, symmetry_relative_line3, inp_move3
 */
int32_t KMC_API unsymmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                          int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                          int32_t speed, double acc_time, double dec_time,
                                          int32_t acac, int32_t ad_mode);
/**
 * Sets an asymmetric profile on the lowest-numbered axis, then starts a three-axis line to command
 * positions with inp_move3().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param axis3 Axis number 3 of the group, 1 to 4, all different.
 * @param end1 End point of axis1, as a command position.
 * @param end2 End point of axis2, as a command position.
 * @param end3 End point of axis3, as a command position.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see unsymmetry_relative_line3, symmetry_absolute_line3, inp_move3
 */
int32_t KMC_API unsymmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                          int32_t end1, int32_t end2, int32_t end3, int32_t startv,
                                          int32_t speed, double acc_time, double dec_time,
                                          int32_t acac, int32_t ad_mode);
/**
 * Sets a symmetric profile on the lower-numbered axis, then starts an arc relative to the start
 * with inp_cw_arc() or inp_ccw_arc().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point x (axis1), in pulses relative to the start.
 * @param end2 End point y (axis2), in pulses relative to the start.
 * @param center1 Centre x (axis1), in pulses relative to the start.
 * @param center2 Centre y (axis2), in pulses relative to the start.
 * @param arc_direction 0 (@ref KMC_ARC_CW) clockwise, any other value (@ref KMC_ARC_CCW)
 * counter-clockwise.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see symmetry_absolute_arc, unsymmetry_relative_arc, inp_cw_arc, inp_ccw_arc
 */
int32_t KMC_API symmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                      int32_t end2, int32_t center1, int32_t center2,
                                      int32_t arc_direction, int32_t startv, int32_t speed,
                                      double acc_time, int32_t acac, int32_t ad_mode);
/**
 * Sets a symmetric profile on the lower-numbered axis, then starts an arc given in command
 * positions with inp_cw_arc() or inp_ccw_arc().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point x (axis1), as a command position.
 * @param end2 End point y (axis2), as a command position.
 * @param center1 Centre x (axis1), as a command position.
 * @param center2 Centre y (axis2), as a command position.
 * @param arc_direction 0 (@ref KMC_ARC_CW) clockwise, any other value (@ref KMC_ARC_CCW)
 * counter-clockwise.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see symmetry_relative_arc, unsymmetry_absolute_arc, inp_cw_arc, inp_ccw_arc
 */
int32_t KMC_API symmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                      int32_t end2, int32_t center1, int32_t center2,
                                      int32_t arc_direction, int32_t startv, int32_t speed,
                                      double acc_time, int32_t acac, int32_t ad_mode);
/**
 * Sets an asymmetric profile on the lower-numbered axis, then starts an arc relative to the start
 * with inp_cw_arc() or inp_ccw_arc().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point x (axis1), in pulses relative to the start.
 * @param end2 End point y (axis2), in pulses relative to the start.
 * @param center1 Centre x (axis1), in pulses relative to the start.
 * @param center2 Centre y (axis2), in pulses relative to the start.
 * @param arc_direction 0 (@ref KMC_ARC_CW) clockwise, any other value (@ref KMC_ARC_CCW)
 * counter-clockwise.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see unsymmetry_absolute_arc, symmetry_relative_arc, inp_cw_arc, inp_ccw_arc
 */
int32_t KMC_API unsymmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t center1, int32_t center2,
                                        int32_t arc_direction, int32_t startv, int32_t speed,
                                        double acc_time, double dec_time, int32_t acac,
                                        int32_t ad_mode);
/**
 * Sets an asymmetric profile on the lower-numbered axis, then starts an arc given in command
 * positions with inp_cw_arc() or inp_ccw_arc().
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis1 Axis number 1 of the group, 1 to 4, all different; the lowest-numbered receives the
 * profile.
 * @param axis2 Axis number 2 of the group, 1 to 4, all different.
 * @param end1 End point x (axis1), as a command position.
 * @param end2 End point y (axis2), as a command position.
 * @param center1 Centre x (axis1), as a command position.
 * @param center2 Centre y (axis2), as a command position.
 * @param arc_direction 0 (@ref KMC_ARC_CW) clockwise, any other value (@ref KMC_ARC_CCW)
 * counter-clockwise.
 * @param startv Start speed in speed units (set_startv() clamps it to 1..8,000).
 * @param speed Drive speed in speed units (0..8,000). When @p startv is not below it,
 * both speeds become @p speed and nothing else is set.
 * @param acc_time Acceleration time in seconds, from @p startv to @p speed; 0.001 or
 * less, and NaN, count as 0.001.
 * @param dec_time Deceleration time in seconds, with the same floor; for lines and arcs
 * 0.001 or less also switches path deceleration off.
 * @param acac Acceleration rate passed to set_acac() (the jerk of S-curve mode).
 * @param ad_mode 0 (@ref KMC_PROFILE_LINEAR) linear, non-zero (@ref KMC_PROFILE_SCURVE)
 * S-curve acceleration.
 * @return @ref KMC_OK (0) once the motion is started; @ref KMC_INVALID_ARGUMENT (1)
 * for an invalid card, an axis outside 1..4 or two equal axes, which calls nothing.
 * @see unsymmetry_relative_arc, symmetry_absolute_arc, inp_cw_arc, inp_ccw_arc
 */
int32_t KMC_API unsymmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                        int32_t end2, int32_t center1, int32_t center2,
                                        int32_t arc_direction, int32_t startv, int32_t speed,
                                        double acc_time, double dec_time, int32_t acac,
                                        int32_t ad_mode);

/** @} */

/**
 * @defgroup intrig Input-triggered actions
 * Moves and stops that the card starts by itself on an edge of the trigger axis's TRIG input.
 *
 * @p input_event chooses the edge: 0 (@ref KMC_EVENT_IN_FALLING) falling,
 * non-zero (@ref KMC_EVENT_IN_RISING) rising. When it comes, each acting axis
 * carries out its action without any call from the host:
 * - a move starts a fixed drive of the axis: |count| pulses, plus for a count
 *   of 0 or more, minus for a negative one, with the count and range last
 *   loaded into the axis (see the warning below) and its speed parameters at
 *   that moment; an acting axis that is still driving ignores the start;
 * - a stop stops the axis at once.
 *
 * Each call loads a setting into every axis it names and replaces that axis's
 * whole setting: an acting axis loses a setting in which it was itself the
 * trigger axis, while the axes not named keep theirs. set_lock_position()
 * replaces the settings of all four axes, and kmc2615_initial() clears them. The
 * card keeps a setting armed after it has fired until it is replaced.
 *
 * @warning A move uses the pulse count last loaded into the acting axis:
 * a pmove(), manual_pmove(), interpolation or set_home_mode() of that axis
 * after the arming call loads another count, which the triggered drive then
 * runs. Arm after such calls.
 *
 * The functions only load settings and return at once: @ref KMC_OK (0), or
 * @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4, two
 * equal axes or, for a move, counts that are all 0; a refused call writes
 * nothing.
 * @{
 */

/**
 * Arms fixed drives of one axis (and of the trigger axis if @p trigger_moves) on an input edge of
 * the trigger axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose TRIG input fires the action, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param trigger_pulses Signed count of the trigger axis's own drive, used only when
 * @p trigger_moves is non-zero (it counts in the all-zero check all the same).
 * @param pulses1 Signed pulse count of @p action_axis1's drive.
 * @param input_event 0 (@ref KMC_EVENT_IN_FALLING) the falling edge, non-zero
 * (@ref KMC_EVENT_IN_RISING) the rising edge.
 * @param trigger_moves Non-zero: the trigger axis drives @p trigger_pulses too; 0: it does
 * not move.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4, two equal axes, or counts that are all 0; a refused call writes nothing.
 * @see set_in_stop1, set_comp_pmove1, set_lock_position
 */
int32_t KMC_API set_in_move1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t trigger_pulses, int32_t pulses1, int32_t input_event,
                             int32_t trigger_moves);
/**
 * Arms fixed drives of two axes (and of the trigger axis if @p trigger_moves) on an input edge of
 * the trigger axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose TRIG input fires the action, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis2 Acting axis, 1 to 4, different from the other axes of the call.
 * @param trigger_pulses Signed count of the trigger axis's own drive, used only when
 * @p trigger_moves is non-zero (it counts in the all-zero check all the same).
 * @param pulses1 Signed pulse count of @p action_axis1's drive.
 * @param pulses2 Signed pulse count of @p action_axis2's drive.
 * @param input_event 0 (@ref KMC_EVENT_IN_FALLING) the falling edge, non-zero
 * (@ref KMC_EVENT_IN_RISING) the rising edge.
 * @param trigger_moves Non-zero: the trigger axis drives @p trigger_pulses too; 0: it does
 * not move.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4, two equal axes, or counts that are all 0; a refused call writes nothing.
 * @see set_in_stop2, set_comp_pmove2, set_lock_position
 */
int32_t KMC_API set_in_move2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t action_axis2, int32_t trigger_pulses, int32_t pulses1,
                             int32_t pulses2, int32_t input_event, int32_t trigger_moves);
/**
 * Arms fixed drives of three axes (and of the trigger axis if @p trigger_moves) on an input edge of
 * the trigger axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose TRIG input fires the action, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis2 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis3 Acting axis, 1 to 4, different from the other axes of the call.
 * @param trigger_pulses Signed count of the trigger axis's own drive, used only when
 * @p trigger_moves is non-zero (it counts in the all-zero check all the same).
 * @param pulses1 Signed pulse count of @p action_axis1's drive.
 * @param pulses2 Signed pulse count of @p action_axis2's drive.
 * @param pulses3 Signed pulse count of @p action_axis3's drive.
 * @param input_event 0 (@ref KMC_EVENT_IN_FALLING) the falling edge, non-zero
 * (@ref KMC_EVENT_IN_RISING) the rising edge.
 * @param trigger_moves Non-zero: the trigger axis drives @p trigger_pulses too; 0: it does
 * not move.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4, two equal axes, or counts that are all 0; a refused call writes nothing.
 * @see set_in_stop3, set_comp_pmove3, set_lock_position
 */
int32_t KMC_API set_in_move3(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t action_axis2, int32_t action_axis3, int32_t trigger_pulses,
                             int32_t pulses1, int32_t pulses2, int32_t pulses3, int32_t input_event,
                             int32_t trigger_moves);
/**
 * Arms a stop of one axis (and of the trigger axis unless @p exclude_trigger) on an input edge of
 * the trigger axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose TRIG input fires the action, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param input_event 0 (@ref KMC_EVENT_IN_FALLING) the falling edge, non-zero
 * (@ref KMC_EVENT_IN_RISING) the rising edge.
 * @param exclude_trigger 0 (@ref KMC_TRIGGER_AXIS_STOPS) the trigger axis stops too;
 * non-zero (@ref KMC_TRIGGER_AXIS_RUNS) it keeps running.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4 or two equal axes; a refused call writes nothing.
 * @see set_in_move1, set_comp_stop1
 */
int32_t KMC_API set_in_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t input_event, int32_t exclude_trigger);
/**
 * Arms a stop of two axes (and of the trigger axis unless @p exclude_trigger) on an input edge of
 * the trigger axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose TRIG input fires the action, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis2 Acting axis, 1 to 4, different from the other axes of the call.
 * @param input_event 0 (@ref KMC_EVENT_IN_FALLING) the falling edge, non-zero
 * (@ref KMC_EVENT_IN_RISING) the rising edge.
 * @param exclude_trigger 0 (@ref KMC_TRIGGER_AXIS_STOPS) the trigger axis stops too;
 * non-zero (@ref KMC_TRIGGER_AXIS_RUNS) it keeps running.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4 or two equal axes; a refused call writes nothing.
 * @see set_in_move2, set_comp_stop2
 */
int32_t KMC_API set_in_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                             int32_t action_axis2, int32_t input_event, int32_t exclude_trigger);
/**
 * Arms a stop of the three other axes (and of the trigger axis unless @p exclude_trigger) on an
 * input edge of the trigger axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose TRIG input fires the action, 1 to 4.
 * @param input_event 0 (@ref KMC_EVENT_IN_FALLING) the falling edge, non-zero
 * (@ref KMC_EVENT_IN_RISING) the rising edge.
 * @param exclude_trigger 0 (@ref KMC_TRIGGER_AXIS_STOPS) the trigger axis stops too;
 * non-zero (@ref KMC_TRIGGER_AXIS_RUNS) it keeps running.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or trigger
 * axis; a refused call writes nothing.
 * @see set_in_move3, set_comp_stop3
 */
int32_t KMC_API set_in_stop3(int32_t card, int32_t trigger_axis, int32_t input_event,
                             int32_t exclude_trigger);

/** @} */

/**
 * @defgroup comptrig Compare-triggered actions
 * Moves and stops that the card starts by itself when the trigger axis's position meets a compare
 * value.
 *
 * Each call loads @p compare_value into one compare register of the trigger
 * axis, chosen by @p compare_register: 0 (@ref KMC_COMPARE_REG1) register 1,
 * non-zero (@ref KMC_COMPARE_REG2) register 2. This replaces the value that
 * set_comp1(), set_comp2() or set_soft_limit() loaded there, and so also moves
 * the soft limit that the register holds. @p compare_event chooses the event:
 * 0 (@ref KMC_COMPARE_REACHED) the compared position becomes equal to or above
 * the value, non-zero (@ref KMC_COMPARE_BELOW) it becomes below it. The
 * compared position is the command position, or the actual one after
 * set_softlimit_mode3() with a non-zero mode.
 *
 * The actions and the rules for replacing settings are those of the
 * input-triggered actions: a move starts a fixed drive of each acting axis
 * (|count| pulses, the sign giving the direction, with the count last loaded
 * into the axis; ignored by an axis that is still driving), a stop stops the axis
 * at once; each call replaces the whole setting of every axis it names. In a
 * compare-triggered move the trigger axis itself never drives.
 *
 * The functions only load settings and return at once: @ref KMC_OK (0), or
 * @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis outside 1..4, two
 * equal axes or, for a move, counts that are all 0; a refused call writes
 * nothing.
 * @{
 */

/**
 * Loads a compare register of the trigger axis and arms fixed drives of one axis on its compare
 * event.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose compare register is loaded and whose compare event fires, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param compare_value Compare value, a position in pulses (any 32-bit value).
 * @param pulses1 Signed pulse count of @p action_axis1's drive.
 * @param compare_register 0 (@ref KMC_COMPARE_REG1) compare register 1, non-zero
 * (@ref KMC_COMPARE_REG2) compare register 2.
 * @param compare_event 0 (@ref KMC_COMPARE_REACHED) the position becomes equal to or above
 * the value, non-zero (@ref KMC_COMPARE_BELOW) it becomes below it.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4, two equal axes, or counts that are all 0 (for one axis: a count of 0); a refused
 * call writes nothing.
 * @see set_comp_stop1, set_in_move1, set_comp1
 */
int32_t KMC_API set_comp_pmove1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                int32_t compare_value, int32_t pulses1, int32_t compare_register,
                                int32_t compare_event);
/**
 * Loads a compare register of the trigger axis and arms fixed drives of two axes on its compare
 * event.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose compare register is loaded and whose compare event fires, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis2 Acting axis, 1 to 4, different from the other axes of the call.
 * @param compare_value Compare value, a position in pulses (any 32-bit value).
 * @param pulses1 Signed pulse count of @p action_axis1's drive.
 * @param pulses2 Signed pulse count of @p action_axis2's drive.
 * @param compare_register 0 (@ref KMC_COMPARE_REG1) compare register 1, non-zero
 * (@ref KMC_COMPARE_REG2) compare register 2.
 * @param compare_event 0 (@ref KMC_COMPARE_REACHED) the position becomes equal to or above
 * the value, non-zero (@ref KMC_COMPARE_BELOW) it becomes below it.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4, two equal axes, or counts that are all 0; a refused call writes nothing.
 * @see set_comp_stop2, set_in_move2, set_comp1
 */
int32_t KMC_API set_comp_pmove2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                int32_t action_axis2, int32_t compare_value, int32_t pulses1,
                                int32_t pulses2, int32_t compare_register, int32_t compare_event);
/**
 * Loads a compare register of the trigger axis and arms fixed drives of three axes on its compare
 * event.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose compare register is loaded and whose compare event fires, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis2 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis3 Acting axis, 1 to 4, different from the other axes of the call.
 * @param compare_value Compare value, a position in pulses (any 32-bit value).
 * @param pulses1 Signed pulse count of @p action_axis1's drive.
 * @param pulses2 Signed pulse count of @p action_axis2's drive.
 * @param pulses3 Signed pulse count of @p action_axis3's drive.
 * @param compare_register 0 (@ref KMC_COMPARE_REG1) compare register 1, non-zero
 * (@ref KMC_COMPARE_REG2) compare register 2.
 * @param compare_event 0 (@ref KMC_COMPARE_REACHED) the position becomes equal to or above
 * the value, non-zero (@ref KMC_COMPARE_BELOW) it becomes below it.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4, two equal axes, or counts that are all 0; a refused call writes nothing.
 * @see set_comp_stop3, set_in_move3, set_comp1
 */
int32_t KMC_API set_comp_pmove3(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                int32_t action_axis2, int32_t action_axis3, int32_t compare_value,
                                int32_t pulses1, int32_t pulses2, int32_t pulses3,
                                int32_t compare_register, int32_t compare_event);
/**
 * Loads a compare register of the trigger axis and arms a stop of one axis (and of the trigger axis
 * unless @p exclude_trigger) on its compare event.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose compare register is loaded and whose compare event fires, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param compare_value Compare value, a position in pulses (any 32-bit value).
 * @param compare_register 0 (@ref KMC_COMPARE_REG1) compare register 1, non-zero
 * (@ref KMC_COMPARE_REG2) compare register 2.
 * @param compare_event 0 (@ref KMC_COMPARE_REACHED) the position becomes equal to or above
 * the value, non-zero (@ref KMC_COMPARE_BELOW) it becomes below it.
 * @param exclude_trigger 0 (@ref KMC_TRIGGER_AXIS_STOPS) the trigger axis stops too;
 * non-zero (@ref KMC_TRIGGER_AXIS_RUNS) it keeps running.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4 or two equal axes; a refused call writes nothing.
 * @see set_comp_pmove1, set_in_stop1
 */
int32_t KMC_API set_comp_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                               int32_t compare_value, int32_t compare_register,
                               int32_t compare_event, int32_t exclude_trigger);
/**
 * Loads a compare register of the trigger axis and arms a stop of two axes (and of the trigger axis
 * unless @p exclude_trigger) on its compare event.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose compare register is loaded and whose compare event fires, 1 to 4.
 * @param action_axis1 Acting axis, 1 to 4, different from the other axes of the call.
 * @param action_axis2 Acting axis, 1 to 4, different from the other axes of the call.
 * @param compare_value Compare value, a position in pulses (any 32-bit value).
 * @param compare_register 0 (@ref KMC_COMPARE_REG1) compare register 1, non-zero
 * (@ref KMC_COMPARE_REG2) compare register 2.
 * @param compare_event 0 (@ref KMC_COMPARE_REACHED) the position becomes equal to or above
 * the value, non-zero (@ref KMC_COMPARE_BELOW) it becomes below it.
 * @param exclude_trigger 0 (@ref KMC_TRIGGER_AXIS_STOPS) the trigger axis stops too;
 * non-zero (@ref KMC_TRIGGER_AXIS_RUNS) it keeps running.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card, an axis
 * outside 1..4 or two equal axes; a refused call writes nothing.
 * @see set_comp_pmove2, set_in_stop2
 */
int32_t KMC_API set_comp_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                               int32_t action_axis2, int32_t compare_value,
                               int32_t compare_register, int32_t compare_event,
                               int32_t exclude_trigger);
/**
 * Loads a compare register of the trigger axis and arms a stop of the three other axes (and of the
 * trigger axis unless @p exclude_trigger) on its compare event.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param trigger_axis Axis whose compare register is loaded and whose compare event fires, 1 to 4.
 * @param compare_value Compare value, a position in pulses (any 32-bit value).
 * @param compare_register 0 (@ref KMC_COMPARE_REG1) compare register 1, non-zero
 * (@ref KMC_COMPARE_REG2) compare register 2.
 * @param compare_event 0 (@ref KMC_COMPARE_REACHED) the position becomes equal to or above
 * the value, non-zero (@ref KMC_COMPARE_BELOW) it becomes below it.
 * @param exclude_trigger 0 (@ref KMC_TRIGGER_AXIS_STOPS) the trigger axis stops too;
 * non-zero (@ref KMC_TRIGGER_AXIS_RUNS) it keeps running.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or trigger
 * axis; a refused call writes nothing.
 * @see set_comp_pmove3, set_in_stop3
 */
int32_t KMC_API set_comp_stop3(int32_t card, int32_t trigger_axis, int32_t compare_value,
                               int32_t compare_register, int32_t compare_event,
                               int32_t exclude_trigger);

/** @} */

/**
 * @defgroup latch Position latch
 * Capturing the positions of all four axes on an input edge of one axis.
 *
 * set_lock_position() arms the latch; when the edge comes, every axis of the
 * card stores its position, and get_lock_status() and get_lock_position() read
 * the result per axis whenever the application asks. The latch captures once:
 * the first edge's positions are kept until the latch is armed again.
 * @{
 */

/**
 * Arms all four axes of the card to latch their positions on an input edge of the named axis.
 *
 * @note This loads the trigger settings of all four axes, so it replaces every
 * input- or compare-triggered action armed on the card; a later triggered
 * action in turn replaces the latch setting of the axes it names.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis whose TRIG input fires the latch, 1 to 4.
 * @param latch_select 0 (@ref KMC_LATCH_COMMAND) latches the command positions, non-zero
 * (@ref KMC_LATCH_ACTUAL) the actual positions.
 * @param input_event 0 (@ref KMC_EVENT_IN_FALLING) the falling edge, non-zero
 * (@ref KMC_EVENT_IN_RISING) the rising edge.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see get_lock_position, get_lock_status
 */
int32_t KMC_API set_lock_position(int32_t card, int32_t axis, int32_t latch_select,
                                  int32_t input_event);
/**
 * Delivers the latched position of the axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param pos Receives the latched position in pulses, a 32-bit two's-complement value.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see set_lock_position, get_lock_status
 */
int32_t KMC_API get_lock_position(int32_t card, int32_t axis, int32_t* pos);
/**
 * Delivers whether the axis has latched a position since the latch was armed.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param status Receives @ref KMC_LATCH_DONE (1) after a capture, else @ref KMC_LATCH_NONE (0).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see set_lock_position, get_lock_position
 */
int32_t KMC_API get_lock_status(int32_t card, int32_t axis, int32_t* status);

/** @} */

/**
 * @defgroup homing Hardware homing
 * A homing sequence that the card runs by itself, in up to four steps.
 *
 * set_home_mode() configures the steps, home() starts them, get_home_status()
 * and get_home_error() tell how it went. The steps, each in its own direction:
 * 1. at the drive speed until input STOP0 is at the step's level;
 * 2. at the homing speed until STOP1 is at its level;
 * 3. at the homing speed until STOP2 is at its level;
 * 4. a fixed drive of |@p step4_pulses| pulses at the drive speed (an offset);
 *    a negative count turns the step's direction.
 *
 * A step whose input is already at its level completes at once. A limit in the
 * direction of travel ends the sequence with an error (get_home_status() and
 * @ref KMC_HOMEERR_LIMIT); a stop command (dec_stop(), sudden_stop()) ends it
 * too, with the error of get_home_status() but without the limit bit. The axis
 * stays where the sequence ended; clear_home_error() or the next successful
 * homing clears the error. Set the start speed, drive speed and acceleration first; the
 * homing speed is the @p home_value of set_home_mode().
 *
 * set_home_mode() writes mode register 1 and the extended configuration
 * register directly, not through the library's copies of them. On the card it
 * therefore replaces the stop-input settings (the three stop inputs no longer
 * stop drives) and the filter, count-input and circle settings, until the next
 * call of set_stop0_mode() .. set_stop2_mode(), set_input_filter(),
 * set_filter_time(), set_actualcount_mode() or set_circle_mode() writes them
 * back, which in turn ends the homing set-up on the card. Call set_home_mode()
 * after those settings, and again after changing one of them.
 *
 * The functions return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an
 * invalid card or axis (or a null pointer), which touches nothing.
 * @{
 */

/**
 * Configures the homing sequence of the axis.
 *
 * Besides the steps, the set-up switches every input filter of the axis on,
 * at 32 us, on the card (see the group description for what it replaces).
 * Nothing checks that the axis is at rest.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param home_value Homing speed of steps 2 and 3, in speed units; its low 16 bits are sent.
 * @param step1_input Step 1: @ref KMC_HOME_STEP_UNUSED (-1) leaves it out; otherwise the
 * active level of STOP0 that ends it, 0 (@ref KMC_HOME_LEVEL_LOW) or non-zero
 * (@ref KMC_HOME_LEVEL_HIGH).
 * @param step2_input Step 2, the same with STOP1.
 * @param step3_input Step 3, the same with STOP2.
 * @param step4_enable Non-zero uses step 4 and loads @p step4_pulses; 0 leaves it out.
 * @param step1_dir Direction of step 1: 0 (@ref KMC_HOME_DIR_PLUS) plus, non-zero
 * (@ref KMC_HOME_DIR_MINUS) minus; ignored for a step left out.
 * @param step2_dir Direction of step 2, the same way.
 * @param step3_dir Direction of step 3, the same way.
 * @param step4_dir Direction of step 4, the same way.
 * @param home_option 0 (@ref KMC_HOME_CLEAR_POS) clears the command and actual positions at
 * the end of the sequence; non-zero (@ref KMC_HOME_KEEP_POS) keeps them.
 * @param step4_pulses Pulse count of step 4 (a 32-bit value), used when @p step4_enable is
 * non-zero; a negative count drives the other way than @p step4_dir says.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or
 * when @p step1_input, @p step2_input and @p step3_input are all -1; a refused call
 * writes nothing.
 * @see home, get_home_status, set_stop0_mode
 */
int32_t KMC_API set_home_mode(int32_t card, int32_t axis, int32_t home_value, int32_t step1_input,
                              int32_t step2_input, int32_t step3_input, int32_t step4_enable,
                              int32_t step1_dir, int32_t step2_dir, int32_t step3_dir,
                              int32_t step4_dir, int32_t home_option, int32_t step4_pulses);
/**
 * Starts the homing sequence that set_home_mode() configured on the axis.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see set_home_mode, get_home_status
 */
int32_t KMC_API home(int32_t card, int32_t axis);
/**
 * Delivers whether the axis is still driving and, once it is at rest, whether its last homing ended
 * in error.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param driving Receives 1 while the axis drives, else 0.
 * @param home_state Receives 1 while the axis drives; at rest @ref KMC_HOME_STATE_ERROR (1)
 * when its last homing ended in error, else @ref KMC_HOME_STATE_OK (0).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or
 * a null pointer; a refused call touches no register and stores nothing.
 * @see get_home_error, clear_home_error
 */
int32_t KMC_API get_home_status(int32_t card, int32_t axis, int32_t* driving, int32_t* home_state);
/**
 * Delivers the axis's homing error bit together with its soft-limit states and raw input levels.
 *
 * @note Only @ref KMC_HOMEERR_LIMIT (bit 6) is a homing error. Bits 0-1 are the
 * soft-limit states (@ref KMC_HOMEERR_SLMT_PLUS, @ref KMC_HOMEERR_SLMT_MINUS)
 * and bits 2-5 the raw levels of the limit, alarm and emergency inputs
 * (@ref KMC_HOMEERR_LMT_MINUS, @ref KMC_HOMEERR_LMT_PLUS, @ref KMC_HOMEERR_ALARM,
 * @ref KMC_HOMEERR_EMG), which are 1 for inputs at a high level: with every input
 * high and no error the value is 0x3C. Test the bit, not the whole value.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @param error_bits Receives the seven bits (0..0x7F).
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis or a null
 * pointer; a refused call touches no register and leaves the integer as it was.
 * @see get_home_status, clear_home_error
 */
int32_t KMC_API get_home_error(int32_t card, int32_t axis, int32_t* error_bits);
/**
 * Clears the homing error of the axis.
 *
 * @warning The clear is followed by a write of 0 to the axis's mode register 2,
 * without the library's copy of it: on the card the pulse output, limit,
 * soft-limit, in-position, alarm and count settings of the axis are 0 (limits
 * active low, soft limits off) until the next call of set_pulse_mode(),
 * set_limit_mode(), set_softlimit_mode1() .. set_softlimit_mode3(),
 * set_inpos_mode(), set_alarm_mode() or set_actualcount_mode() on the axis
 * writes them all back. Repeat one of those settings after clearing.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param axis Axis number, 1 to 4.
 * @return @ref KMC_OK (0), or @ref KMC_INVALID_ARGUMENT (1) for an invalid card or axis; a refused
 * call writes nothing and changes no setting.
 * @see get_home_error, set_limit_mode
 */
int32_t KMC_API clear_home_error(int32_t card, int32_t axis);

/** @} */

/**
 * @defgroup dio Digital I/O
 * The card's numbered inputs and outputs.
 *
 * read_bit() reads one of 35 input numbers (@ref KMC_IN_LMT_PLUS_1 ..
 * @ref KMC_IN_EMG), write_bit() sets one of 32 output numbers
 * (@ref KMC_OUT_GEN0 .. @ref KMC_OUT3_4), get_out() reports what was last
 * written. The numbers are not in the order of the card's lines: use the
 * names of kmc2615const.h. Inputs 0-23 are six per axis (plus limit, minus
 * limit, STOP0, STOP1, STOP2, TRIG), 24-31 IN3 and IN6 of each axis, 32-33 IN4
 * and IN5 of axis 1, 34 the emergency input. Outputs are the sixteen lines of
 * the card's general output register and four lines of each axis.
 *
 * Unlike the rest of the library these functions report an invalid argument
 * as @ref KMC_IO_INVALID (-1).
 * @{
 */

/**
 * Reads one numbered input of the card.
 *
 * The limit inputs deliver 1 while the limit is active, at the level that
 * set_limit_mode() chose (active low after initialisation); the emergency input
 * @ref KMC_IN_EMG delivers 1 while it is active (the input is low); every other
 * input delivers its raw level, 1 for high.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param bit Input number, 0 to 34 (@ref KMC_INPUT_COUNT - 1).
 * @return 0 or 1, the state of the input; @ref KMC_IO_INVALID (-1) for an invalid
 * card or input number, which reads nothing.
 * @see write_bit, set_limit_mode
 */
int32_t KMC_API read_bit(int32_t card, int32_t bit);
/**
 * Switches one numbered output of the card on or off.
 *
 * The other outputs keep their state. An axis's four output lines
 * (@ref KMC_OUT0_1 .. @ref KMC_OUT3_4) share mode register 3 with its profile
 * modes, which are written with them from the library's copy: writing one also
 * ends manual mode on that axis (manual_pmove(), manual_continue()) and brings
 * its output lines back on the card.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param bit Output number, 0 to 31 (@ref KMC_OUTPUT_COUNT - 1).
 * @param value 0 switches the output off, any other value on; the value itself is
 * kept for get_out().
 * @return @ref KMC_OK (0), or @ref KMC_IO_INVALID (-1) for an invalid card or output
 * number, which writes nothing and keeps the recorded value.
 * @see get_out, read_bit
 */
int32_t KMC_API write_bit(int32_t card, int32_t bit, int32_t value);
/**
 * Returns the value last passed to write_bit() for an output, from the library's record: the card
 * is not read.
 *
 * @note The record is what the library last wrote, not what the card holds:
 * kmc2615_initial() switches every output off on the card but keeps the
 * record, and manual mode turns an axis's output lines off on the card while
 * the record still shows them on. The value is returned as it was written (7
 * stays 7), so a recorded -1 looks like the invalid-argument result.
 *
 * @param card Card index, 0 to the count kmc2615_initial() returned minus 1.
 * @param bit Output number, 0 to 31.
 * @return The value last written (0 if never written since the library was loaded);
 * @ref KMC_IO_INVALID (-1) for an invalid card or output number.
 * @see write_bit
 */
int32_t KMC_API get_out(int32_t card, int32_t bit);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* KMC2615_H */
