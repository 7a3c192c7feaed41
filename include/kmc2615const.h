/*
 * KMC2615 host library: named values of the arguments and results of the
 * exported functions declared in kmc2615.h, which includes this header.
 *
 * Plain C preprocessor constants, usable from C89 on, from C++, and easy to
 * mirror in other languages: one constant per line, "#define KMC_NAME value"
 * followed by a short comment. A flag argument of the library distinguishes
 * only 0 from non-zero; the constants give 0 and 1.
 */
#ifndef KMC2615CONST_H
#define KMC2615CONST_H

/**
 * @defgroup constants Named constants
 * @brief The values of the library's arguments and results, by family.
 * @{
 */

/** @name Library version (what get_lib_vision delivers) */
/** @{ */

/** Major version of the library. */
#define KMC_VERSION_MAJOR 10
/** Minor version of the library (0..99). */
#define KMC_VERSION_MINOR 10
/** The version number that get_lib_vision() delivers: major * 100 + minor, 1010. */
#define KMC_LIB_VERSION (KMC_VERSION_MAJOR * 100 + KMC_VERSION_MINOR)
/** @} */

/** @name Results */
/** @{ */

#define KMC_OK 0                /**< success */
#define KMC_INVALID_ARGUMENT 1  /**< invalid card, axis or other argument; nothing done */
#define KMC_IO_INVALID (-1)     /**< read_bit, write_bit, get_out: invalid card or bit number */
#define KMC_INIT_NO_ACCESS (-1) /**< kmc2615_initial: no port access, or a card window unusable */
#define KMC_INIT_ZERO_BASE (-2) /**< kmc2615_initial: a card reports an I/O base of 0 */
/** @} */

/** @name Cards and axes */
/** @{ */

#define KMC_MAX_CARDS 16 /**< cards 0..15, in PCI scan order */
#define KMC_AXIS_COUNT 4 /**< axes of a card, numbered 1..4 */
#define KMC_AXIS_1 1     /**< first axis */
#define KMC_AXIS_2 2     /**< second axis */
#define KMC_AXIS_3 3     /**< third axis */
#define KMC_AXIS_4 4     /**< fourth axis */
/** @} */

/** @name Flags and levels (every flag argument: 0 or non-zero) */
/** @{ */

#define KMC_OFF 0        /**< flag cleared: disabled, not used */
#define KMC_ON 1         /**< flag set: enabled, used */
#define KMC_LOGIC_LOW 0  /**< input active when low */
#define KMC_LOGIC_HIGH 1 /**< input active when high */
/** @} */

/** @name Motion parameters: bounds (values outside are clamped) */
/** @{ */

#define KMC_RANGE_MIN 16000   /**< set_range: lowest range (multiplier 500) */
#define KMC_RANGE_MAX 8000000 /**< set_range: highest range (multiplier 1), the default */
#define KMC_SPEED_MIN 0       /**< set_speed: 0 drives no pulse */
#define KMC_STARTV_MIN 1      /**< set_startv: lowest start speed */
#define KMC_PARAM_MAX 8000    /**< set_startv, set_speed, set_acc, set_dec: highest value */
#define KMC_ACC_MIN 1         /**< set_acc, set_dec: lowest value */
#define KMC_ACAC_MIN 1        /**< set_acac: lowest acceleration rate */
#define KMC_ACAC_MAX 65535    /**< set_acac: highest acceleration rate */
#define KMC_TIME_MIN 0.001    /**< speed-profile functions: shortest time, in seconds */
/** @} */

/** @name Drives and stops */
/** @{ */

#define KMC_DIR_PLUS 0    /**< continue_move: plus direction */
#define KMC_DIR_MINUS 1   /**< continue_move: minus direction (any non-zero value) */
#define KMC_STOP_SUDDEN 0 /**< stop_axis, stop_all: stop at once */
#define KMC_STOP_DECEL 1  /**< stop_axis, stop_all: stop with deceleration */
#define KMC_ARC_CW 0      /**< speed-profile arcs: clockwise */
#define KMC_ARC_CCW 1     /**< speed-profile arcs: counter-clockwise (any non-zero) */
/** @} */

/** @name Mode settings */
/** @{ */

/* set_stop0_mode, set_stop1_mode, set_stop2_mode, set_alarm_mode,
   set_inpos_mode: setting1 KMC_OFF/KMC_ON, setting2 KMC_LOGIC_LOW/HIGH. */
#define KMC_PULSE_MODE_DEFAULT 1  /**< set_pulse_mode setting1 after initialisation */
#define KMC_PULSE_LOGIC_DEFAULT 0 /**< set_pulse_mode setting2 after initialisation */
#define KMC_DIR_LOGIC_DEFAULT 0   /**< set_pulse_mode setting3 after initialisation */
#define KMC_PULSE_MODE_0 0        /**< set_pulse_mode setting1: WR2 bit 6 clear */
#define KMC_PULSE_MODE_1 1        /**< set_pulse_mode setting1: WR2 bit 6 set (default) */
#define KMC_PULSE_LOGIC_0 0       /**< set_pulse_mode setting2: WR2 bit 7 clear (default) */
#define KMC_PULSE_LOGIC_1 1       /**< set_pulse_mode setting2: WR2 bit 7 set */
#define KMC_DIR_LOGIC_0 0         /**< set_pulse_mode setting3: WR2 bit 8 clear (default) */
#define KMC_DIR_LOGIC_1 1         /**< set_pulse_mode setting3: WR2 bit 8 set */
#define KMC_LIMIT_SUDDEN 0        /**< set_limit_mode setting1: a limit stops at once */
#define KMC_LIMIT_DECEL 1         /**< set_limit_mode setting1: a limit stops decelerating */
#define KMC_COMPARE_COMMAND 0     /**< set_softlimit_mode3: compare the command position */
#define KMC_COMPARE_ACTUAL 1      /**< set_softlimit_mode3: compare the actual position */
#define KMC_COUNT_NORMAL 0        /**< set_actualcount_mode setting1: count as driven */
#define KMC_COUNT_REVERSE 1       /**< set_actualcount_mode setting1: count reversed */
#define KMC_COUNT_MODE_0 0        /**< set_actualcount_mode setting3: count-input field 00 */
#define KMC_COUNT_MODE_1 1        /**< set_actualcount_mode setting3: count-input field 01 */
#define KMC_COUNT_MODE_2 2        /**< set_actualcount_mode setting3: count-input field 10 */
#define KMC_PROFILE_LINEAR 0      /**< set_ad_mode: linear acceleration */
#define KMC_PROFILE_SCURVE 1      /**< set_ad_mode: S-curve (jerk-limited) acceleration */
#define KMC_DEC_SYMMETRIC 0       /**< set_dec1_mode: decelerate with the acceleration */
#define KMC_DEC_OWN 1             /**< set_dec1_mode: decelerate with set_dec's value */
#define KMC_DEC_AUTO 0            /**< set_dec2_mode: deceleration point computed */
#define KMC_DEC_MANUAL 1          /**< set_dec2_mode: deceleration at set_dec_pos's point */
/** @} */

/** @name Input filters */
/** @{ */

#define KMC_FILTER_LIMITS 1     /**< set_input_filter group: limits, EMG, ALARM */
#define KMC_FILTER_STOPS 2      /**< set_input_filter group: STOP0-STOP2 */
#define KMC_FILTER_INPUTS 3     /**< set_input_filter group: INPOS, IN3-IN6 */
#define KMC_FILTER_TRIG 4       /**< set_input_filter group: TRIG */
#define KMC_FILTER_TIME_2US 1   /**< set_filter_time: 2 us */
#define KMC_FILTER_TIME_8US 2   /**< set_filter_time: 8 us */
#define KMC_FILTER_TIME_32US 3  /**< set_filter_time: 32 us */
#define KMC_FILTER_TIME_128US 4 /**< set_filter_time: 128 us */
#define KMC_FILTER_TIME_512US 5 /**< set_filter_time: 512 us */
#define KMC_FILTER_TIME_2MS 6   /**< set_filter_time: 2.048 ms */
#define KMC_FILTER_TIME_8MS 7   /**< set_filter_time: 8.192 ms */
#define KMC_FILTER_TIME_32MS 8  /**< set_filter_time: 32.768 ms */
/** @} */

/** @name get_status: status byte of a driving axis */
/** @{ */

#define KMC_STATUS_IDLE 0x00         /**< the axis is not driving */
#define KMC_STATUS_COMP1 0x01        /**< compared position >= compare register 1 */
#define KMC_STATUS_COMP2 0x02        /**< compared position < compare register 2 */
#define KMC_STATUS_ACCEL 0x04        /**< accelerating */
#define KMC_STATUS_CONSTANT 0x08     /**< at constant speed */
#define KMC_STATUS_DECEL 0x10        /**< decelerating */
#define KMC_STATUS_ACC_RISING 0x20   /**< S-curve: acceleration rising */
#define KMC_STATUS_ACC_CONSTANT 0x40 /**< S-curve: acceleration constant */
#define KMC_STATUS_ACC_FALLING 0x80  /**< S-curve: acceleration falling */
/** @} */

/** @name get_stopdata: why the last drive ended */
/** @{ */

#define KMC_STOPDATA_STOP0 0x01      /**< ended by input STOP0 */
#define KMC_STOPDATA_STOP1 0x02      /**< ended by input STOP1 */
#define KMC_STOPDATA_STOP2 0x04      /**< ended by input STOP2 */
#define KMC_STOPDATA_LMT_PLUS 0x08   /**< ended by the plus limit input */
#define KMC_STOPDATA_LMT_MINUS 0x10  /**< ended by the minus limit input */
#define KMC_STOPDATA_ALARM 0x20      /**< ended by the alarm input */
#define KMC_STOPDATA_SLMT_PLUS 0x40  /**< now at or beyond the plus soft limit */
#define KMC_STOPDATA_SLMT_MINUS 0x80 /**< now at or beyond the minus soft limit */
/** @} */

/** @name Interpolation status (get_inp_status, get_inp_status2) */
/** @{ */

#define KMC_INP_IDLE 0 /**< no interpolation in progress / no step awaited */
#define KMC_INP_BUSY 1 /**< interpolation in progress / stepped path awaits a step */
/** @} */

/** @name Input-triggered actions and the latch */
/** @{ */

#define KMC_EVENT_IN_FALLING 0   /**< input_event: falling edge of the axis's TRIG input */
#define KMC_EVENT_IN_RISING 1    /**< input_event: rising edge of the axis's TRIG input */
#define KMC_TRIGGER_AXIS_STOPS 0 /**< exclude_trigger: the trigger axis stops too */
#define KMC_TRIGGER_AXIS_RUNS 1  /**< exclude_trigger: the trigger axis keeps running */
#define KMC_LATCH_COMMAND 0      /**< latch_select: latch the command positions */
#define KMC_LATCH_ACTUAL 1       /**< latch_select: latch the actual positions */
#define KMC_LATCH_NONE 0         /**< get_lock_status: nothing latched */
#define KMC_LATCH_DONE 1         /**< get_lock_status: a position has been latched */
/** @} */

/** @name Compare-triggered actions */
/** @{ */

#define KMC_COMPARE_REG1 0    /**< compare_register: compare register 1 */
#define KMC_COMPARE_REG2 1    /**< compare_register: compare register 2 (any non-zero) */
#define KMC_COMPARE_REACHED 0 /**< compare_event: compared position becomes >= the value */
#define KMC_COMPARE_BELOW 1   /**< compare_event: compared position becomes < the value */
/** @} */

/** @name Homing (set_home_mode, get_home_status, get_home_error) */
/** @{ */

#define KMC_HOME_STEP_UNUSED (-1)   /**< step1_input..step3_input: the step is left out */
#define KMC_HOME_LEVEL_LOW 0        /**< step1_input..step3_input: STOPn active when low */
#define KMC_HOME_LEVEL_HIGH 1       /**< step1_input..step3_input: STOPn active when high */
#define KMC_HOME_DIR_PLUS 0         /**< step1_dir..step4_dir: plus direction */
#define KMC_HOME_DIR_MINUS 1        /**< step1_dir..step4_dir: minus direction */
#define KMC_HOME_CLEAR_POS 0        /**< home_option: clear both positions at the end */
#define KMC_HOME_KEEP_POS 1         /**< home_option: keep the positions */
#define KMC_HOME_STATE_OK 0         /**< get_home_status home_state: last homing ended well */
#define KMC_HOME_STATE_ERROR 1      /**< get_home_status home_state: error, or still driving */
#define KMC_HOMEERR_SLMT_PLUS 0x01  /**< get_home_error: at or beyond the plus soft limit */
#define KMC_HOMEERR_SLMT_MINUS 0x02 /**< get_home_error: at or beyond the minus soft limit */
#define KMC_HOMEERR_LMT_MINUS 0x04  /**< get_home_error: raw level of the minus limit input */
#define KMC_HOMEERR_LMT_PLUS 0x08   /**< get_home_error: raw level of the plus limit input */
#define KMC_HOMEERR_ALARM 0x10      /**< get_home_error: raw level of the alarm input */
#define KMC_HOMEERR_EMG 0x20        /**< get_home_error: raw EMG level (1 = released) */
#define KMC_HOMEERR_LIMIT 0x40      /**< get_home_error: homing stopped on a limit */
/** @} */

/** @name read_bit: input numbers */
/** @{ */

#define KMC_INPUT_COUNT 35    /**< input numbers 0..34 */
#define KMC_IN_LMT_PLUS_1 0   /**< axis 1 plus limit, 1 = active (set_limit_mode's logic) */
#define KMC_IN_LMT_MINUS_1 1  /**< axis 1 minus limit, 1 = active */
#define KMC_IN_STOP0_1 2      /**< axis 1 STOP0, raw level */
#define KMC_IN_STOP1_1 3      /**< axis 1 STOP1, raw level */
#define KMC_IN_STOP2_1 4      /**< axis 1 STOP2, raw level */
#define KMC_IN_TRIG_1 5       /**< axis 1 TRIG, raw level */
#define KMC_IN_LMT_PLUS_2 6   /**< axis 2 plus limit, 1 = active */
#define KMC_IN_LMT_MINUS_2 7  /**< axis 2 minus limit, 1 = active */
#define KMC_IN_STOP0_2 8      /**< axis 2 STOP0, raw level */
#define KMC_IN_STOP1_2 9      /**< axis 2 STOP1, raw level */
#define KMC_IN_STOP2_2 10     /**< axis 2 STOP2, raw level */
#define KMC_IN_TRIG_2 11      /**< axis 2 TRIG, raw level */
#define KMC_IN_LMT_PLUS_3 12  /**< axis 3 plus limit, 1 = active */
#define KMC_IN_LMT_MINUS_3 13 /**< axis 3 minus limit, 1 = active */
#define KMC_IN_STOP0_3 14     /**< axis 3 STOP0, raw level */
#define KMC_IN_STOP1_3 15     /**< axis 3 STOP1, raw level */
#define KMC_IN_STOP2_3 16     /**< axis 3 STOP2, raw level */
#define KMC_IN_TRIG_3 17      /**< axis 3 TRIG, raw level */
#define KMC_IN_LMT_PLUS_4 18  /**< axis 4 plus limit, 1 = active */
#define KMC_IN_LMT_MINUS_4 19 /**< axis 4 minus limit, 1 = active */
#define KMC_IN_STOP0_4 20     /**< axis 4 STOP0, raw level */
#define KMC_IN_STOP1_4 21     /**< axis 4 STOP1, raw level */
#define KMC_IN_STOP2_4 22     /**< axis 4 STOP2, raw level */
#define KMC_IN_TRIG_4 23      /**< axis 4 TRIG, raw level */
#define KMC_IN_IN3_1 24       /**< axis 1 IN3, raw level */
#define KMC_IN_IN6_1 25       /**< axis 1 IN6, raw level */
#define KMC_IN_IN3_2 26       /**< axis 2 IN3, raw level */
#define KMC_IN_IN6_2 27       /**< axis 2 IN6, raw level */
#define KMC_IN_IN3_3 28       /**< axis 3 IN3, raw level */
#define KMC_IN_IN6_3 29       /**< axis 3 IN6, raw level */
#define KMC_IN_IN3_4 30       /**< axis 4 IN3, raw level */
#define KMC_IN_IN6_4 31       /**< axis 4 IN6, raw level */
#define KMC_IN_IN4_1 32       /**< axis 1 IN4, raw level */
#define KMC_IN_IN5_1 33       /**< axis 1 IN5, raw level */
#define KMC_IN_EMG 34         /**< emergency input of the card, 1 = active (input low) */
/** @} */

/** @name write_bit, get_out: output numbers */
/** @{ */

#define KMC_OUTPUT_COUNT 32 /**< output numbers 0..31 */
#define KMC_OUT_GEN0 0      /**< general output register bit 0 */
#define KMC_OUT_GEN1 1      /**< general output register bit 1 */
#define KMC_OUT_GEN2 2      /**< general output register bit 2 */
#define KMC_OUT_GEN4 3      /**< general output register bit 4 */
#define KMC_OUT_GEN5 4      /**< general output register bit 5 */
#define KMC_OUT_GEN6 5      /**< general output register bit 6 */
#define KMC_OUT_GEN8 6      /**< general output register bit 8 */
#define KMC_OUT_GEN9 7      /**< general output register bit 9 */
#define KMC_OUT_GEN10 8     /**< general output register bit 10 */
#define KMC_OUT_GEN12 9     /**< general output register bit 12 */
#define KMC_OUT_GEN13 10    /**< general output register bit 13 */
#define KMC_OUT_GEN14 11    /**< general output register bit 14 */
#define KMC_OUT_GEN3 12     /**< general output register bit 3 */
#define KMC_OUT0_1 13       /**< axis 1 output line 0 */
#define KMC_OUT1_1 14       /**< axis 1 output line 1 */
#define KMC_OUT2_1 15       /**< axis 1 output line 2 */
#define KMC_OUT3_1 16       /**< axis 1 output line 3 */
#define KMC_OUT_GEN7 17     /**< general output register bit 7 */
#define KMC_OUT0_2 18       /**< axis 2 output line 0 */
#define KMC_OUT1_2 19       /**< axis 2 output line 1 */
#define KMC_OUT2_2 20       /**< axis 2 output line 2 */
#define KMC_OUT3_2 21       /**< axis 2 output line 3 */
#define KMC_OUT_GEN11 22    /**< general output register bit 11 */
#define KMC_OUT0_3 23       /**< axis 3 output line 0 */
#define KMC_OUT1_3 24       /**< axis 3 output line 1 */
#define KMC_OUT2_3 25       /**< axis 3 output line 2 */
#define KMC_OUT3_3 26       /**< axis 3 output line 3 */
#define KMC_OUT_GEN15 27    /**< general output register bit 15 */
#define KMC_OUT0_4 28       /**< axis 4 output line 0 */
#define KMC_OUT1_4 29       /**< axis 4 output line 1 */
#define KMC_OUT2_4 30       /**< axis 4 output line 2 */
#define KMC_OUT3_4 31       /**< axis 4 output line 3 */
/** @} */

/** @} */

#endif /* KMC2615CONST_H */
