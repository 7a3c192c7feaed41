// KMC2615 host library for .NET: the exported functions of KMC2615.dll,
// declared for platform invoke as include/kmc2615.h declares them in C.
//
// Every function but kmc2615_initial and kmc2615_end uses the Windows
// standard calling convention (StdCall); those two use the C convention.
// Arguments are 32-bit integers, the times of the speed-profile moves are
// doubles in seconds, and a value the card delivers comes back through an
// `out int`. Each function returns 0 on success and 1 for an invalid
// argument (-1 for the digital I/O functions). KMC2615.dll is 32-bit: build
// the application for x86, not AnyCPU.
//
// The simulator's KMC2615.dll exports the same functions and the simulator's
// interface of Kmc2615Sim.cs; an application runs on it unchanged.
using System.Runtime.InteropServices;

namespace Kmc2615
{
    /// <summary>The exported functions of KMC2615.dll.</summary>
    public static partial class Kmc
    {
        /// <summary>The library's file, looked for beside the application first.</summary>
        public const string Dll = "KMC2615.dll";

        // ---- Initialisation (C calling convention)

        /// <summary>
        /// Finds and resets the cards: the number found, -1 without port access, -2 on a zero
        /// I/O base.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int kmc2615_initial();

        /// <summary>Does nothing and returns 0; cards keep running.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int kmc2615_end();

        // ---- Card address and library version

        /// <summary>Delivers the I/O base port of a card found by the last scan.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_address(int card, out int @base);

        /// <summary>Delivers the library version number, 1010.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_lib_vision(out int version);

        // ---- Port primitives (exported as "_GetPortVal@12", "_SetPortVal@12")

        /// <summary>
        /// Reads a port of 1, 2 or (any other size) 4 bytes; 8-bit reads are sign-extended.
        /// Returns 1.
        /// </summary>
        [DllImport(Dll, EntryPoint = "_GetPortVal@12",
            CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern byte GetPortVal(ushort port, out uint value, byte size);

        /// <summary>Writes a port of 1, 2 or (any other size) 4 bytes. Returns 1.</summary>
        [DllImport(Dll, EntryPoint = "_SetPortVal@12",
            CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern byte SetPortVal(ushort port, uint value, byte size);

        // ---- Mode settings

        /// <summary>Stop input 0: setting1 enables it, setting2 picks its active level.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_stop0_mode(int card, int axis, int setting1, int setting2);

        /// <summary>Stop input 1: setting1 enables it, setting2 picks its active level.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_stop1_mode(int card, int axis, int setting1, int setting2);

        /// <summary>Stop input 2: setting1 enables it, setting2 picks its active level.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_stop2_mode(int card, int axis, int setting1, int setting2);

        /// <summary>
        /// Pulse output: setting1 pulse mode, setting2 pulse logic, setting3 direction logic.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_pulse_mode(int card, int axis, int setting1, int setting2,
                                                int setting3);

        /// <summary>
        /// Limit inputs: setting1 decelerating stop, logic the level of both inputs.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_limit_mode(int card, int axis, int setting1, int logic);

        /// <summary>Plus soft limit on (non-zero) or off.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_softlimit_mode1(int card, int axis, int mode);

        /// <summary>Minus soft limit on (non-zero) or off.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_softlimit_mode2(int card, int axis, int mode);

        /// <summary>Soft limits compare the actual (non-zero) or the command position.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_softlimit_mode3(int card, int axis, int mode);

        /// <summary>
        /// In-position input: setting1 enables it, setting2 picks its active level.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_inpos_mode(int card, int axis, int setting1, int setting2);

        /// <summary>Alarm input: setting1 enables it, setting2 picks its active level.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_alarm_mode(int card, int axis, int setting1, int setting2);

        /// <summary>
        /// Encoder count: setting1 reverses, setting2 input, setting3 mode 0, 1 or 2 (others
        /// keep it).
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_actualcount_mode(int card, int axis, int setting1,
                                                      int setting2, int setting3);

        /// <summary>S-curve (non-zero) or linear acceleration.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_ad_mode(int card, int axis, int mode);

        /// <summary>Own deceleration rate (non-zero) or the acceleration's.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_dec1_mode(int card, int axis, int mode);

        /// <summary>Manual (non-zero) or automatic deceleration point.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_dec2_mode(int card, int axis, int mode);

        /// <summary>Circle setting of the axis on (non-zero) or off.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_circle_mode(int card, int axis, int mode);

        // ---- Input filters

        /// <summary>
        /// Filter of input group 1..4 on (enable non-zero) or off; 1 for another group.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_input_filter(int card, int axis, int group, int enable);

        /// <summary>Filter time constant 1..8; 1 for another time.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_filter_time(int card, int axis, int time);

        // ---- Motion parameters and soft limits

        /// <summary>Range, clamped to 16000..8000000; kept and resent before every drive.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_range(int card, int axis, int value);

        /// <summary>Acceleration rate, clamped to 1..65535.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_acac(int card, int axis, int value);

        /// <summary>Acceleration, clamped to 1..8000.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_acc(int card, int axis, int value);

        /// <summary>Deceleration, clamped to 1..8000.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_dec(int card, int axis, int value);

        /// <summary>Start speed, clamped to 1..8000.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_startv(int card, int axis, int value);

        /// <summary>Drive speed, clamped to 0..8000.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_speed(int card, int axis, int value);

        /// <summary>Loads the command position counter.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_command_pos(int card, int axis, int value);

        /// <summary>Loads the actual position counter.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_actual_pos(int card, int axis, int value);

        /// <summary>Loads compare register 1.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp1(int card, int axis, int value);

        /// <summary>Loads compare register 2.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp2(int card, int axis, int value);

        /// <summary>Manual deceleration point; 1 for a negative value.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_dec_pos(int card, int axis, int value);

        /// <summary>Turns both soft limits off.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int disable_soft_limit(int card, int axis);

        /// <summary>
        /// Turns both soft limits on, comparing the actual (mode non-zero) or command position.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int enable_soft_limit(int card, int axis, int mode);

        /// <summary>
        /// Plus soft limit into compare register 1, minus into compare register 2.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_soft_limit(int card, int axis, int limit1, int limit2);

        // ---- Position, speed and status readback

        /// <summary>Delivers the command position.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_command_pos(int card, int axis, out int pos);

        /// <summary>Delivers the actual (encoder) position.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_actual_pos(int card, int axis, out int pos);

        /// <summary>Delivers the current speed, 0..65535.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_speed(int card, int axis, out int speed);

        /// <summary>Delivers the current acceleration, 0..65535.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_ad(int card, int axis, out int ad);

        /// <summary>Delivers the status byte of a driving axis, 0 for an idle one.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_status(int card, int axis, out int status);

        /// <summary>Delivers the axis's end causes and soft-limit states as eight bits.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_stopdata(int card, int axis, out int stopdata);

        /// <summary>Delivers 1 while an interpolation is in progress, else 0.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_inp_status(int card, out int status);

        /// <summary>
        /// Delivers 1 while a stepped interpolation waits for its next step, else 0.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_inp_status2(int card, out int status);

        // ---- Single-axis drives and stops

        /// <summary>Drives |pulses| pulses: plus for pulses &gt; 0, minus otherwise.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int pmove(int card, int axis, int pulses);

        /// <summary>Drives until stopped: plus for direction 0, minus otherwise.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int continue_move(int card, int axis, int direction);

        /// <summary>Stops the axis with deceleration.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int dec_stop(int card, int axis);

        /// <summary>Stops the axis at once.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int sudden_stop(int card, int axis);

        /// <summary>Stops the axis: at once for stop_mode 0, with deceleration otherwise.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int stop_axis(int card, int axis, int stop_mode);

        /// <summary>
        /// Stops axes 1-4 one after another: at once for stop_mode 0, with deceleration
        /// otherwise.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int stop_all(int card, int stop_mode);

        // ---- Interpolation and vector speed

        /// <summary>
        /// Starts a two-axis line to end points relative to the start; all end points 0 does
        /// nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_move2(int card, int axis1, int axis2, int end1, int end2);

        /// <summary>
        /// Starts a three-axis line to end points relative to the start; all 0 does nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_move3(int card, int axis1, int axis2, int axis3, int end1,
                                           int end2, int end3);

        /// <summary>
        /// Starts a clockwise arc to an end point around a centre, both relative to the start.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_cw_arc(int card, int axis1, int axis2, int end1, int end2,
                                            int center1, int center2);

        /// <summary>
        /// Starts a counter-clockwise arc to an end point around a centre, both relative to the
        /// start.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_ccw_arc(int card, int axis1, int axis2, int end1, int end2,
                                             int center1, int center2);

        /// <summary>
        /// Switches every later interpolation, on all cards, to constant vector speed (non-
        /// zero) or not.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_vector_speed(int card, int enable);

        /// <summary>Enables deceleration of interpolated motions on a card.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_dec_enable(int card);

        /// <summary>Disables deceleration of interpolated motions on a card.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_dec_disable(int card);

        // ---- Single-step interpolation

        /// <summary>
        /// Sets up a two-axis line stepped by inp_step_move; all end points 0 does nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_step_command2(int card, int axis1, int axis2, int end1,
                                                   int end2);

        /// <summary>
        /// Sets up a three-axis line stepped by inp_step_move; all end points 0 does nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_step_command3(int card, int axis1, int axis2, int axis3,
                                                   int end1, int end2, int end3);

        /// <summary>
        /// Sets up a two-axis line stepped by an external signal; all end points 0 does
        /// nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_step_signal2(int card, int axis1, int axis2, int end1,
                                                  int end2);

        /// <summary>
        /// Sets up a three-axis line stepped by an external signal; all end points 0 does
        /// nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_step_signal3(int card, int axis1, int axis2, int axis3,
                                                  int end1, int end2, int end3);

        /// <summary>Advances a command-stepped interpolation by one step.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_step_move(int card);

        /// <summary>Stops the axis at once and clears the interpolation mode of the card.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int inp_step_stop(int card, int axis);

        // ---- Manual pulse-generator mode

        /// <summary>Puts the axis into manual fixed-pulse mode with a pulse count.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int manual_pmove(int card, int axis, int pulses);

        /// <summary>Puts the axis into manual continuous mode.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int manual_continue(int card, int axis);

        /// <summary>
        /// Takes the axis out of manual operation; an axis outside 1..4 is ignored.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int manual_disable(int card, int axis);

        // ---- Speed-profile moves

        /// <summary>
        /// Sets a profile with one rate for acceleration and deceleration; starts nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_symmetry_speed(int card, int axis, int startv, int speed,
                                                    double acc_time, int acac, int ad_mode);

        /// <summary>
        /// Sets a profile with separate acceleration and deceleration times; starts nothing.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_unsymmetry_speed(int card, int axis, int startv, int speed,
                                                      double acc_time, double dec_time, int acac,
                                                      int ad_mode);

        /// <summary>Sets a symmetric profile, then drives the axis a relative distance.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_relative_move(int card, int axis, int pulses, int startv,
                                                        int speed, double acc_time, int acac,
                                                        int ad_mode);

        /// <summary>Sets a symmetric profile, then drives the axis to a command position.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_absolute_move(int card, int axis, int target, int startv,
                                                        int speed, double acc_time, int acac,
                                                        int ad_mode);

        /// <summary>Sets an asymmetric profile, then drives the axis a relative distance.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_relative_move(int card, int axis, int pulses,
                                                          int startv, int speed, double acc_time,
                                                          double dec_time, int acac, int ad_mode);

        /// <summary>
        /// Sets an asymmetric profile, then drives the axis to a command position.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_absolute_move(int card, int axis, int target,
                                                          int startv, int speed, double acc_time,
                                                          double dec_time, int acac, int ad_mode);

        /// <summary>
        /// Symmetric profile on the lower axis, then a two-axis line to relative end points.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_relative_line2(int card, int axis1, int axis2, int end1,
                                                         int end2, int startv, int speed,
                                                         double acc_time, int acac, int ad_mode);

        /// <summary>
        /// Symmetric profile on the lower axis, then a two-axis line to command positions.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_absolute_line2(int card, int axis1, int axis2, int end1,
                                                         int end2, int startv, int speed,
                                                         double acc_time, int acac, int ad_mode);

        /// <summary>
        /// Asymmetric profile on the lower axis, then a two-axis line to relative end points.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_relative_line2(int card, int axis1, int axis2,
                                                           int end1, int end2, int startv,
                                                           int speed, double acc_time,
                                                           double dec_time, int acac, int ad_mode);

        /// <summary>
        /// Asymmetric profile on the lower axis, then a two-axis line to command positions.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_absolute_line2(int card, int axis1, int axis2,
                                                           int end1, int end2, int startv,
                                                           int speed, double acc_time,
                                                           double dec_time, int acac, int ad_mode);

        /// <summary>
        /// Symmetric profile on the lowest axis, then a three-axis line to relative end points.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_relative_line3(int card, int axis1, int axis2, int axis3,
                                                         int end1, int end2, int end3, int startv,
                                                         int speed, double acc_time, int acac,
                                                         int ad_mode);

        /// <summary>
        /// Symmetric profile on the lowest axis, then a three-axis line to command positions.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_absolute_line3(int card, int axis1, int axis2, int axis3,
                                                         int end1, int end2, int end3, int startv,
                                                         int speed, double acc_time, int acac,
                                                         int ad_mode);

        /// <summary>
        /// Asymmetric profile on the lowest axis, then a three-axis line to relative end
        /// points.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_relative_line3(int card, int axis1, int axis2,
                                                           int axis3, int end1, int end2, int end3,
                                                           int startv, int speed, double acc_time,
                                                           double dec_time, int acac, int ad_mode);

        /// <summary>
        /// Asymmetric profile on the lowest axis, then a three-axis line to command positions.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_absolute_line3(int card, int axis1, int axis2,
                                                           int axis3, int end1, int end2, int end3,
                                                           int startv, int speed, double acc_time,
                                                           double dec_time, int acac, int ad_mode);

        /// <summary>
        /// Symmetric profile on the lower axis, then an arc (0 clockwise) relative to the
        /// start.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_relative_arc(int card, int axis1, int axis2, int end1,
                                                       int end2, int center1, int center2,
                                                       int arc_direction, int startv, int speed,
                                                       double acc_time, int acac, int ad_mode);

        /// <summary>
        /// Symmetric profile on the lower axis, then an arc (0 clockwise) in command positions.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int symmetry_absolute_arc(int card, int axis1, int axis2, int end1,
                                                       int end2, int center1, int center2,
                                                       int arc_direction, int startv, int speed,
                                                       double acc_time, int acac, int ad_mode);

        /// <summary>
        /// Asymmetric profile on the lower axis, then an arc (0 clockwise) relative to the
        /// start.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_relative_arc(int card, int axis1, int axis2, int end1,
                                                         int end2, int center1, int center2,
                                                         int arc_direction, int startv, int speed,
                                                         double acc_time, double dec_time,
                                                         int acac, int ad_mode);

        /// <summary>
        /// Asymmetric profile on the lower axis, then an arc (0 clockwise) in command
        /// positions.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int unsymmetry_absolute_arc(int card, int axis1, int axis2, int end1,
                                                         int end2, int center1, int center2,
                                                         int arc_direction, int startv, int speed,
                                                         double acc_time, double dec_time,
                                                         int acac, int ad_mode);

        // ---- Input-triggered actions

        /// <summary>
        /// Arms a move of one axis (and of trigger_axis if trigger_moves) on an input event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_in_move1(int card, int trigger_axis, int action_axis1,
                                              int trigger_pulses, int pulses1, int input_event,
                                              int trigger_moves);

        /// <summary>
        /// Arms moves of two axes (and of trigger_axis if trigger_moves) on an input event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_in_move2(int card, int trigger_axis, int action_axis1,
                                              int action_axis2, int trigger_pulses, int pulses1,
                                              int pulses2, int input_event, int trigger_moves);

        /// <summary>
        /// Arms moves of three axes (and of trigger_axis if trigger_moves) on an input event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_in_move3(int card, int trigger_axis, int action_axis1,
                                              int action_axis2, int action_axis3,
                                              int trigger_pulses, int pulses1, int pulses2,
                                              int pulses3, int input_event, int trigger_moves);

        /// <summary>
        /// Arms a stop of one axis (and of trigger_axis unless exclude_trigger) on an input
        /// event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_in_stop1(int card, int trigger_axis, int action_axis1,
                                              int input_event, int exclude_trigger);

        /// <summary>
        /// Arms a stop of two axes (and of trigger_axis unless exclude_trigger) on an input
        /// event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_in_stop2(int card, int trigger_axis, int action_axis1,
                                              int action_axis2, int input_event,
                                              int exclude_trigger);

        /// <summary>
        /// Arms a stop of the other three axes (and of trigger_axis unless exclude_trigger) on
        /// an input.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_in_stop3(int card, int trigger_axis, int input_event,
                                              int exclude_trigger);

        // ---- Compare-triggered actions

        /// <summary>
        /// Loads a compare register of trigger_axis; arms a move of one axis on its compare
        /// event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp_pmove1(int card, int trigger_axis, int action_axis1,
                                                 int compare_value, int pulses1,
                                                 int compare_register, int compare_event);

        /// <summary>
        /// Loads a compare register of trigger_axis; arms moves of two axes on its compare
        /// event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp_pmove2(int card, int trigger_axis, int action_axis1,
                                                 int action_axis2, int compare_value, int pulses1,
                                                 int pulses2, int compare_register,
                                                 int compare_event);

        /// <summary>
        /// Loads a compare register of trigger_axis; arms moves of three axes on its compare
        /// event.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp_pmove3(int card, int trigger_axis, int action_axis1,
                                                 int action_axis2, int action_axis3,
                                                 int compare_value, int pulses1, int pulses2,
                                                 int pulses3, int compare_register,
                                                 int compare_event);

        /// <summary>
        /// Loads a compare register; arms a stop of one axis (and trigger_axis unless
        /// exclude_trigger).
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp_stop1(int card, int trigger_axis, int action_axis1,
                                                int compare_value, int compare_register,
                                                int compare_event, int exclude_trigger);

        /// <summary>
        /// Loads a compare register; arms a stop of two axes (and trigger_axis unless
        /// exclude_trigger).
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp_stop2(int card, int trigger_axis, int action_axis1,
                                                int action_axis2, int compare_value,
                                                int compare_register, int compare_event,
                                                int exclude_trigger);

        /// <summary>
        /// Loads a compare register; arms a stop of the other three axes (and trigger_axis, as
        /// above).
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_comp_stop3(int card, int trigger_axis, int compare_value,
                                                int compare_register, int compare_event,
                                                int exclude_trigger);

        // ---- Position latch

        /// <summary>
        /// Arms all four axes to latch a position on an input event of axis (replaces all
        /// triggers).
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_lock_position(int card, int axis, int latch_select,
                                                   int input_event);

        /// <summary>Delivers the latched position of an axis.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_lock_position(int card, int axis, out int pos);

        /// <summary>Delivers 1 when the axis has latched a position, else 0.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_lock_status(int card, int axis, out int status);

        // ---- Hardware homing

        /// <summary>
        /// Configures the homing steps of an axis; 1 when step1_input..step3_input are all -1.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int set_home_mode(int card, int axis, int home_value, int step1_input,
                                               int step2_input, int step3_input, int step4_enable,
                                               int step1_dir, int step2_dir, int step3_dir,
                                               int step4_dir, int home_option, int step4_pulses);

        /// <summary>Starts the homing sequence of an axis.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int home(int card, int axis);

        /// <summary>
        /// Delivers 1, 1 while the axis drives, else 0 and the axis's homing state bit.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_home_status(int card, int axis, out int driving,
                                                 out int home_state);

        /// <summary>Delivers the error bits of the axis (bits 0-6).</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_home_error(int card, int axis, out int error_bits);

        /// <summary>Clears the homing error of an axis.</summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int clear_home_error(int card, int axis);

        // ---- Digital I/O

        /// <summary>
        /// The state (0 or 1) of input number bit (0..34); -1 for an invalid card or bit.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int read_bit(int card, int bit);

        /// <summary>
        /// Sets (value non-zero) or clears output number bit (0..31): 0; -1 for an invalid card
        /// or bit.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int write_bit(int card, int bit, int value);

        /// <summary>
        /// The value last passed to write_bit for output bit (0 if never); -1 for an invalid
        /// card or bit.
        /// </summary>
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int get_out(int card, int bit);
    }
}
