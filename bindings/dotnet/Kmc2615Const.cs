// The named values of the library's arguments and results for .NET, as
// include/kmc2615const.h defines them in C, by the same names:
// Kmc.KMC_AXIS_1, Kmc.KMC_STATUS_IDLE, Kmc.KMC_OUT0_1 and so on.
namespace Kmc2615
{
    public static partial class Kmc
    {
        // ---- Library version (what get_lib_vision delivers)
        /// <summary>Major version of the library.</summary>
        public const int KMC_VERSION_MAJOR = 10;
        /// <summary>Minor version of the library (0..99).</summary>
        public const int KMC_VERSION_MINOR = 10;
        /// <summary>
        /// The version number that get_lib_vision() delivers: major * 100 + minor, 1010.
        /// </summary>
        public const int KMC_LIB_VERSION = KMC_VERSION_MAJOR * 100 + KMC_VERSION_MINOR;

        // ---- Results
        /// <summary>success</summary>
        public const int KMC_OK = 0;
        /// <summary>invalid card, axis or other argument; nothing done</summary>
        public const int KMC_INVALID_ARGUMENT = 1;
        /// <summary>read_bit, write_bit, get_out: invalid card or bit number</summary>
        public const int KMC_IO_INVALID = -1;
        /// <summary>kmc2615_initial: no port access, or a base above 0xFFFF</summary>
        public const int KMC_INIT_NO_ACCESS = -1;
        /// <summary>kmc2615_initial: a card reports an I/O base of 0</summary>
        public const int KMC_INIT_ZERO_BASE = -2;

        // ---- Cards and axes
        /// <summary>cards 0..15, in PCI scan order</summary>
        public const int KMC_MAX_CARDS = 16;
        /// <summary>axes of a card, numbered 1..4</summary>
        public const int KMC_AXIS_COUNT = 4;
        /// <summary>first axis</summary>
        public const int KMC_AXIS_1 = 1;
        /// <summary>second axis</summary>
        public const int KMC_AXIS_2 = 2;
        /// <summary>third axis</summary>
        public const int KMC_AXIS_3 = 3;
        /// <summary>fourth axis</summary>
        public const int KMC_AXIS_4 = 4;

        // ---- Flags and levels (every flag argument: 0 or non-zero)
        /// <summary>flag cleared: disabled, not used</summary>
        public const int KMC_OFF = 0;
        /// <summary>flag set: enabled, used</summary>
        public const int KMC_ON = 1;
        /// <summary>input active when low</summary>
        public const int KMC_LOGIC_LOW = 0;
        /// <summary>input active when high</summary>
        public const int KMC_LOGIC_HIGH = 1;

        // ---- Motion parameters: bounds (values outside are clamped)
        /// <summary>set_range: lowest range (multiplier 500)</summary>
        public const int KMC_RANGE_MIN = 16000;
        /// <summary>set_range: highest range (multiplier 1), the default</summary>
        public const int KMC_RANGE_MAX = 8000000;
        /// <summary>set_speed: 0 drives no pulse</summary>
        public const int KMC_SPEED_MIN = 0;
        /// <summary>set_startv: lowest start speed</summary>
        public const int KMC_STARTV_MIN = 1;
        /// <summary>set_startv, set_speed, set_acc, set_dec: highest value</summary>
        public const int KMC_PARAM_MAX = 8000;
        /// <summary>set_acc, set_dec: lowest value</summary>
        public const int KMC_ACC_MIN = 1;
        /// <summary>set_acac: lowest acceleration rate</summary>
        public const int KMC_ACAC_MIN = 1;
        /// <summary>set_acac: highest acceleration rate</summary>
        public const int KMC_ACAC_MAX = 65535;
        /// <summary>speed-profile functions: shortest time, in seconds</summary>
        public const double KMC_TIME_MIN = 0.001;

        // ---- Drives and stops
        /// <summary>continue_move: plus direction</summary>
        public const int KMC_DIR_PLUS = 0;
        /// <summary>continue_move: minus direction (any non-zero value)</summary>
        public const int KMC_DIR_MINUS = 1;
        /// <summary>stop_axis, stop_all: stop at once</summary>
        public const int KMC_STOP_SUDDEN = 0;
        /// <summary>stop_axis, stop_all: stop with deceleration</summary>
        public const int KMC_STOP_DECEL = 1;
        /// <summary>speed-profile arcs: clockwise</summary>
        public const int KMC_ARC_CW = 0;
        /// <summary>speed-profile arcs: counter-clockwise (any non-zero)</summary>
        public const int KMC_ARC_CCW = 1;

        // ---- Mode settings
        // set_stop0_mode, set_stop1_mode, set_stop2_mode, set_alarm_mode,
        // set_inpos_mode: setting1 KMC_OFF/KMC_ON, setting2 KMC_LOGIC_LOW/HIGH.
        /// <summary>set_pulse_mode setting1 after initialisation</summary>
        public const int KMC_PULSE_MODE_DEFAULT = 1;
        /// <summary>set_pulse_mode setting2 after initialisation</summary>
        public const int KMC_PULSE_LOGIC_DEFAULT = 0;
        /// <summary>set_pulse_mode setting3 after initialisation</summary>
        public const int KMC_DIR_LOGIC_DEFAULT = 0;
        /// <summary>set_pulse_mode setting1: WR2 bit 6 clear</summary>
        public const int KMC_PULSE_MODE_0 = 0;
        /// <summary>set_pulse_mode setting1: WR2 bit 6 set (default)</summary>
        public const int KMC_PULSE_MODE_1 = 1;
        /// <summary>set_pulse_mode setting2: WR2 bit 7 clear (default)</summary>
        public const int KMC_PULSE_LOGIC_0 = 0;
        /// <summary>set_pulse_mode setting2: WR2 bit 7 set</summary>
        public const int KMC_PULSE_LOGIC_1 = 1;
        /// <summary>set_pulse_mode setting3: WR2 bit 8 clear (default)</summary>
        public const int KMC_DIR_LOGIC_0 = 0;
        /// <summary>set_pulse_mode setting3: WR2 bit 8 set</summary>
        public const int KMC_DIR_LOGIC_1 = 1;
        /// <summary>set_limit_mode setting1: a limit stops at once</summary>
        public const int KMC_LIMIT_SUDDEN = 0;
        /// <summary>set_limit_mode setting1: a limit stops decelerating</summary>
        public const int KMC_LIMIT_DECEL = 1;
        /// <summary>set_softlimit_mode3: compare the command position</summary>
        public const int KMC_COMPARE_COMMAND = 0;
        /// <summary>set_softlimit_mode3: compare the actual position</summary>
        public const int KMC_COMPARE_ACTUAL = 1;
        /// <summary>set_actualcount_mode setting1: count as driven</summary>
        public const int KMC_COUNT_NORMAL = 0;
        /// <summary>set_actualcount_mode setting1: count reversed</summary>
        public const int KMC_COUNT_REVERSE = 1;
        /// <summary>set_actualcount_mode setting3: count-input field 00</summary>
        public const int KMC_COUNT_MODE_0 = 0;
        /// <summary>set_actualcount_mode setting3: count-input field 01</summary>
        public const int KMC_COUNT_MODE_1 = 1;
        /// <summary>set_actualcount_mode setting3: count-input field 10</summary>
        public const int KMC_COUNT_MODE_2 = 2;
        /// <summary>set_ad_mode: linear acceleration</summary>
        public const int KMC_PROFILE_LINEAR = 0;
        /// <summary>set_ad_mode: S-curve (jerk-limited) acceleration</summary>
        public const int KMC_PROFILE_SCURVE = 1;
        /// <summary>set_dec1_mode: decelerate with the acceleration</summary>
        public const int KMC_DEC_SYMMETRIC = 0;
        /// <summary>set_dec1_mode: decelerate with set_dec's value</summary>
        public const int KMC_DEC_OWN = 1;
        /// <summary>set_dec2_mode: deceleration point computed</summary>
        public const int KMC_DEC_AUTO = 0;
        /// <summary>set_dec2_mode: deceleration at set_dec_pos's point</summary>
        public const int KMC_DEC_MANUAL = 1;

        // ---- Input filters
        /// <summary>set_input_filter group: limits, EMG, ALARM</summary>
        public const int KMC_FILTER_LIMITS = 1;
        /// <summary>set_input_filter group: STOP0-STOP2</summary>
        public const int KMC_FILTER_STOPS = 2;
        /// <summary>set_input_filter group: INPOS, IN3-IN6</summary>
        public const int KMC_FILTER_INPUTS = 3;
        /// <summary>set_input_filter group: TRIG</summary>
        public const int KMC_FILTER_TRIG = 4;
        /// <summary>set_filter_time: 2 us</summary>
        public const int KMC_FILTER_TIME_2US = 1;
        /// <summary>set_filter_time: 8 us</summary>
        public const int KMC_FILTER_TIME_8US = 2;
        /// <summary>set_filter_time: 32 us</summary>
        public const int KMC_FILTER_TIME_32US = 3;
        /// <summary>set_filter_time: 128 us</summary>
        public const int KMC_FILTER_TIME_128US = 4;
        /// <summary>set_filter_time: 512 us</summary>
        public const int KMC_FILTER_TIME_512US = 5;
        /// <summary>set_filter_time: 2.048 ms</summary>
        public const int KMC_FILTER_TIME_2MS = 6;
        /// <summary>set_filter_time: 8.192 ms</summary>
        public const int KMC_FILTER_TIME_8MS = 7;
        /// <summary>set_filter_time: 32.768 ms</summary>
        public const int KMC_FILTER_TIME_32MS = 8;

        // ---- get_status: status byte of a driving axis
        /// <summary>the axis is not driving</summary>
        public const int KMC_STATUS_IDLE = 0x00;
        /// <summary>compared position &gt;= compare register 1</summary>
        public const int KMC_STATUS_COMP1 = 0x01;
        /// <summary>compared position &lt; compare register 2</summary>
        public const int KMC_STATUS_COMP2 = 0x02;
        /// <summary>accelerating</summary>
        public const int KMC_STATUS_ACCEL = 0x04;
        /// <summary>at constant speed</summary>
        public const int KMC_STATUS_CONSTANT = 0x08;
        /// <summary>decelerating</summary>
        public const int KMC_STATUS_DECEL = 0x10;
        /// <summary>S-curve: acceleration rising</summary>
        public const int KMC_STATUS_ACC_RISING = 0x20;
        /// <summary>S-curve: acceleration constant</summary>
        public const int KMC_STATUS_ACC_CONSTANT = 0x40;
        /// <summary>S-curve: acceleration falling</summary>
        public const int KMC_STATUS_ACC_FALLING = 0x80;

        // ---- get_stopdata: why the last drive ended
        /// <summary>ended by input STOP0</summary>
        public const int KMC_STOPDATA_STOP0 = 0x01;
        /// <summary>ended by input STOP1</summary>
        public const int KMC_STOPDATA_STOP1 = 0x02;
        /// <summary>ended by input STOP2</summary>
        public const int KMC_STOPDATA_STOP2 = 0x04;
        /// <summary>ended by the plus limit input</summary>
        public const int KMC_STOPDATA_LMT_PLUS = 0x08;
        /// <summary>ended by the minus limit input</summary>
        public const int KMC_STOPDATA_LMT_MINUS = 0x10;
        /// <summary>ended by the alarm input</summary>
        public const int KMC_STOPDATA_ALARM = 0x20;
        /// <summary>now at or beyond the plus soft limit</summary>
        public const int KMC_STOPDATA_SLMT_PLUS = 0x40;
        /// <summary>now at or beyond the minus soft limit</summary>
        public const int KMC_STOPDATA_SLMT_MINUS = 0x80;

        // ---- Interpolation status (get_inp_status, get_inp_status2)
        /// <summary>no interpolation in progress / no step awaited</summary>
        public const int KMC_INP_IDLE = 0;
        /// <summary>interpolation in progress / stepped path awaits a step</summary>
        public const int KMC_INP_BUSY = 1;

        // ---- Input-triggered actions and the latch
        /// <summary>input_event: falling edge of the axis's TRIG input</summary>
        public const int KMC_EVENT_IN_FALLING = 0;
        /// <summary>input_event: rising edge of the axis's TRIG input</summary>
        public const int KMC_EVENT_IN_RISING = 1;
        /// <summary>exclude_trigger: the trigger axis stops too</summary>
        public const int KMC_TRIGGER_AXIS_STOPS = 0;
        /// <summary>exclude_trigger: the trigger axis keeps running</summary>
        public const int KMC_TRIGGER_AXIS_RUNS = 1;
        /// <summary>latch_select: latch the command positions</summary>
        public const int KMC_LATCH_COMMAND = 0;
        /// <summary>latch_select: latch the actual positions</summary>
        public const int KMC_LATCH_ACTUAL = 1;
        /// <summary>get_lock_status: nothing latched</summary>
        public const int KMC_LATCH_NONE = 0;
        /// <summary>get_lock_status: a position has been latched</summary>
        public const int KMC_LATCH_DONE = 1;

        // ---- Compare-triggered actions
        /// <summary>compare_register: compare register 1</summary>
        public const int KMC_COMPARE_REG1 = 0;
        /// <summary>compare_register: compare register 2 (any non-zero)</summary>
        public const int KMC_COMPARE_REG2 = 1;
        /// <summary>compare_event: compared position becomes &gt;= the value</summary>
        public const int KMC_COMPARE_REACHED = 0;
        /// <summary>compare_event: compared position becomes &lt; the value</summary>
        public const int KMC_COMPARE_BELOW = 1;

        // ---- Homing (set_home_mode, get_home_status, get_home_error)
        /// <summary>step1_input..step3_input: the step is left out</summary>
        public const int KMC_HOME_STEP_UNUSED = -1;
        /// <summary>step1_input..step3_input: STOPn active when low</summary>
        public const int KMC_HOME_LEVEL_LOW = 0;
        /// <summary>step1_input..step3_input: STOPn active when high</summary>
        public const int KMC_HOME_LEVEL_HIGH = 1;
        /// <summary>step1_dir..step4_dir: plus direction</summary>
        public const int KMC_HOME_DIR_PLUS = 0;
        /// <summary>step1_dir..step4_dir: minus direction</summary>
        public const int KMC_HOME_DIR_MINUS = 1;
        /// <summary>home_option: clear both positions at the end</summary>
        public const int KMC_HOME_CLEAR_POS = 0;
        /// <summary>home_option: keep the positions</summary>
        public const int KMC_HOME_KEEP_POS = 1;
        /// <summary>get_home_status home_state: last homing ended well</summary>
        public const int KMC_HOME_STATE_OK = 0;
        /// <summary>get_home_status home_state: error, or still driving</summary>
        public const int KMC_HOME_STATE_ERROR = 1;
        /// <summary>get_home_error: at or beyond the plus soft limit</summary>
        public const int KMC_HOMEERR_SLMT_PLUS = 0x01;
        /// <summary>get_home_error: at or beyond the minus soft limit</summary>
        public const int KMC_HOMEERR_SLMT_MINUS = 0x02;
        /// <summary>get_home_error: raw level of the minus limit input</summary>
        public const int KMC_HOMEERR_LMT_MINUS = 0x04;
        /// <summary>get_home_error: raw level of the plus limit input</summary>
        public const int KMC_HOMEERR_LMT_PLUS = 0x08;
        /// <summary>get_home_error: raw level of the alarm input</summary>
        public const int KMC_HOMEERR_ALARM = 0x10;
        /// <summary>get_home_error: raw EMG level (1 = released)</summary>
        public const int KMC_HOMEERR_EMG = 0x20;
        /// <summary>get_home_error: homing stopped on a limit</summary>
        public const int KMC_HOMEERR_LIMIT = 0x40;

        // ---- read_bit: input numbers
        /// <summary>input numbers 0..34</summary>
        public const int KMC_INPUT_COUNT = 35;
        /// <summary>axis 1 plus limit, 1 = active (set_limit_mode's logic)</summary>
        public const int KMC_IN_LMT_PLUS_1 = 0;
        /// <summary>axis 1 minus limit, 1 = active</summary>
        public const int KMC_IN_LMT_MINUS_1 = 1;
        /// <summary>axis 1 STOP0, raw level</summary>
        public const int KMC_IN_STOP0_1 = 2;
        /// <summary>axis 1 STOP1, raw level</summary>
        public const int KMC_IN_STOP1_1 = 3;
        /// <summary>axis 1 STOP2, raw level</summary>
        public const int KMC_IN_STOP2_1 = 4;
        /// <summary>axis 1 TRIG, raw level</summary>
        public const int KMC_IN_TRIG_1 = 5;
        /// <summary>axis 2 plus limit, 1 = active</summary>
        public const int KMC_IN_LMT_PLUS_2 = 6;
        /// <summary>axis 2 minus limit, 1 = active</summary>
        public const int KMC_IN_LMT_MINUS_2 = 7;
        /// <summary>axis 2 STOP0, raw level</summary>
        public const int KMC_IN_STOP0_2 = 8;
        /// <summary>axis 2 STOP1, raw level</summary>
        public const int KMC_IN_STOP1_2 = 9;
        /// <summary>axis 2 STOP2, raw level</summary>
        public const int KMC_IN_STOP2_2 = 10;
        /// <summary>axis 2 TRIG, raw level</summary>
        public const int KMC_IN_TRIG_2 = 11;
        /// <summary>axis 3 plus limit, 1 = active</summary>
        public const int KMC_IN_LMT_PLUS_3 = 12;
        /// <summary>axis 3 minus limit, 1 = active</summary>
        public const int KMC_IN_LMT_MINUS_3 = 13;
        /// <summary>axis 3 STOP0, raw level</summary>
        public const int KMC_IN_STOP0_3 = 14;
        /// <summary>axis 3 STOP1, raw level</summary>
        public const int KMC_IN_STOP1_3 = 15;
        /// <summary>axis 3 STOP2, raw level</summary>
        public const int KMC_IN_STOP2_3 = 16;
        /// <summary>axis 3 TRIG, raw level</summary>
        public const int KMC_IN_TRIG_3 = 17;
        /// <summary>axis 4 plus limit, 1 = active</summary>
        public const int KMC_IN_LMT_PLUS_4 = 18;
        /// <summary>axis 4 minus limit, 1 = active</summary>
        public const int KMC_IN_LMT_MINUS_4 = 19;
        /// <summary>axis 4 STOP0, raw level</summary>
        public const int KMC_IN_STOP0_4 = 20;
        /// <summary>axis 4 STOP1, raw level</summary>
        public const int KMC_IN_STOP1_4 = 21;
        /// <summary>axis 4 STOP2, raw level</summary>
        public const int KMC_IN_STOP2_4 = 22;
        /// <summary>axis 4 TRIG, raw level</summary>
        public const int KMC_IN_TRIG_4 = 23;
        /// <summary>axis 1 IN3, raw level</summary>
        public const int KMC_IN_IN3_1 = 24;
        /// <summary>axis 1 IN6, raw level</summary>
        public const int KMC_IN_IN6_1 = 25;
        /// <summary>axis 2 IN3, raw level</summary>
        public const int KMC_IN_IN3_2 = 26;
        /// <summary>axis 2 IN6, raw level</summary>
        public const int KMC_IN_IN6_2 = 27;
        /// <summary>axis 3 IN3, raw level</summary>
        public const int KMC_IN_IN3_3 = 28;
        /// <summary>axis 3 IN6, raw level</summary>
        public const int KMC_IN_IN6_3 = 29;
        /// <summary>axis 4 IN3, raw level</summary>
        public const int KMC_IN_IN3_4 = 30;
        /// <summary>axis 4 IN6, raw level</summary>
        public const int KMC_IN_IN6_4 = 31;
        /// <summary>axis 1 IN4, raw level</summary>
        public const int KMC_IN_IN4_1 = 32;
        /// <summary>axis 1 IN5, raw level</summary>
        public const int KMC_IN_IN5_1 = 33;
        /// <summary>emergency input of the card, 1 = active (input low)</summary>
        public const int KMC_IN_EMG = 34;

        // ---- write_bit, get_out: output numbers
        /// <summary>output numbers 0..31</summary>
        public const int KMC_OUTPUT_COUNT = 32;
        /// <summary>general output register bit 0</summary>
        public const int KMC_OUT_GEN0 = 0;
        /// <summary>general output register bit 1</summary>
        public const int KMC_OUT_GEN1 = 1;
        /// <summary>general output register bit 2</summary>
        public const int KMC_OUT_GEN2 = 2;
        /// <summary>general output register bit 4</summary>
        public const int KMC_OUT_GEN4 = 3;
        /// <summary>general output register bit 5</summary>
        public const int KMC_OUT_GEN5 = 4;
        /// <summary>general output register bit 6</summary>
        public const int KMC_OUT_GEN6 = 5;
        /// <summary>general output register bit 8</summary>
        public const int KMC_OUT_GEN8 = 6;
        /// <summary>general output register bit 9</summary>
        public const int KMC_OUT_GEN9 = 7;
        /// <summary>general output register bit 10</summary>
        public const int KMC_OUT_GEN10 = 8;
        /// <summary>general output register bit 12</summary>
        public const int KMC_OUT_GEN12 = 9;
        /// <summary>general output register bit 13</summary>
        public const int KMC_OUT_GEN13 = 10;
        /// <summary>general output register bit 14</summary>
        public const int KMC_OUT_GEN14 = 11;
        /// <summary>general output register bit 3</summary>
        public const int KMC_OUT_GEN3 = 12;
        /// <summary>axis 1 output line 0</summary>
        public const int KMC_OUT0_1 = 13;
        /// <summary>axis 1 output line 1</summary>
        public const int KMC_OUT1_1 = 14;
        /// <summary>axis 1 output line 2</summary>
        public const int KMC_OUT2_1 = 15;
        /// <summary>axis 1 output line 3</summary>
        public const int KMC_OUT3_1 = 16;
        /// <summary>general output register bit 7</summary>
        public const int KMC_OUT_GEN7 = 17;
        /// <summary>axis 2 output line 0</summary>
        public const int KMC_OUT0_2 = 18;
        /// <summary>axis 2 output line 1</summary>
        public const int KMC_OUT1_2 = 19;
        /// <summary>axis 2 output line 2</summary>
        public const int KMC_OUT2_2 = 20;
        /// <summary>axis 2 output line 3</summary>
        public const int KMC_OUT3_2 = 21;
        /// <summary>general output register bit 11</summary>
        public const int KMC_OUT_GEN11 = 22;
        /// <summary>axis 3 output line 0</summary>
        public const int KMC_OUT0_3 = 23;
        /// <summary>axis 3 output line 1</summary>
        public const int KMC_OUT1_3 = 24;
        /// <summary>axis 3 output line 2</summary>
        public const int KMC_OUT2_3 = 25;
        /// <summary>axis 3 output line 3</summary>
        public const int KMC_OUT3_3 = 26;
        /// <summary>general output register bit 15</summary>
        public const int KMC_OUT_GEN15 = 27;
        /// <summary>axis 4 output line 0</summary>
        public const int KMC_OUT0_4 = 28;
        /// <summary>axis 4 output line 1</summary>
        public const int KMC_OUT1_4 = 29;
        /// <summary>axis 4 output line 2</summary>
        public const int KMC_OUT2_4 = 30;
        /// <summary>axis 4 output line 3</summary>
        public const int KMC_OUT3_4 = 31;
        /// <summary>@}</summary>
    }
}
