// The simulator's interface for .NET: the functions that only the
// simulator's KMC2615.dll (and libkmc2615sim.so) exports, declared as
// include/kmc2615sim.h declares them in C. They drive the simulated cards'
// inputs and clock and read back what the cards do, for tests of an
// application. Every function returns 0, or -1 for a bad argument, which
// changes nothing.
using System.Runtime.InteropServices;

namespace Kmc2615
{
    /// <summary>One port access as the virtual bus saw it.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct kmcsim_access
    {
        /// <summary>Virtual seconds.</summary>
        public double time;
        /// <summary>Written, or read back.</summary>
        public uint value;
        public ushort port;
        /// <summary>1, 2 or 4 bytes.</summary>
        public byte width;
        /// <summary>1 for a write, 0 for a read.</summary>
        public byte write;
    }

    /// <summary>One axis as the simulated card holds it.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct kmcsim_axis
    {
        public int command_pos;
        public int actual_pos;
        /// <summary>Pulses per second, negative moving minus.</summary>
        public double speed;
        /// <summary>0 or 1.</summary>
        public int driving;
        /// <summary>The axis's RR1 as the card would report it now.</summary>
        public int rr1;
        /// <summary>Its RR2.</summary>
        public int rr2;
    }

    /// <summary>The simulator's own functions.</summary>
    public static class KmcSim
    {
        // Inputs of kmcsim_set_input; EMG is per card, its axis ignored.
        public const int KMCSIM_IN_LMT_PLUS = 0;
        public const int KMCSIM_IN_LMT_MINUS = 1;
        public const int KMCSIM_IN_STOP0 = 2;
        public const int KMCSIM_IN_STOP1 = 3;
        public const int KMCSIM_IN_STOP2 = 4;
        public const int KMCSIM_IN_ALARM = 5;
        public const int KMCSIM_IN_INPOS = 6;
        public const int KMCSIM_IN_TRIG = 7;
        public const int KMCSIM_IN_IN3 = 8;
        public const int KMCSIM_IN_IN4 = 9;
        public const int KMCSIM_IN_IN5 = 10;
        public const int KMCSIM_IN_IN6 = 11;
        public const int KMCSIM_IN_EMG = 12;

        // ---- The bus

        /// <summary>
        /// Empties the bus, sets the manual clock to 0, stops and empties the record.
        /// </summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_reset();

        /// <summary>
        /// Adds a card at a free place (bus 0-255, device 0-31, function 0-7): its card number,
        /// or -1.
        /// </summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_add_card(int bus, int device, int function, uint bar3);

        // ---- Virtual time

        /// <summary>Time moves only through kmcsim_advance.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_use_manual_clock();

        /// <summary>
        /// Time follows the monotonic clock times rate (rate > 0); the default, at rate 1.
        /// </summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_use_real_clock(double rate);

        /// <summary>Moves virtual time on by seconds (>= 0).</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_advance(double seconds);

        /// <summary>Delivers the virtual time in seconds.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_time(out double seconds);

        /// <summary>
        /// Delivers the virtual time of the next event that any card has planned (a drive's
        /// or a path's end, a planned stop, an input change still to come, a filtered input
        /// taking its level, a compare output or a soft limit), or -1 when none is planned.
        /// Between now and that time the cards only move on along their profiles.
        /// </summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_next_event(out double seconds);

        // ---- The card's inputs

        /// <summary>Sets an input's raw level (0 low, otherwise high) now.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_set_input(int card, int axis, int input, int level);

        /// <summary>The same at a virtual time still to come.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_set_input_at(int card, int axis, int input, int level,
                                                     double at);

        /// <summary>Drives the actual position (encoder) directly.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_set_actual_pos(int card, int axis, int value);

        /// <summary>Manual-mode handwheel counts (signed).</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_handwheel(int card, int axis, int counts);

        /// <summary>One rising edge of the external step input.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_step_signal(int card);

        // ---- The card's state

        /// <summary>The axis as the card holds it now.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_get_axis(int card, int axis, out kmcsim_axis state);

        /// <summary>
        /// Output levels: WR4, and WR3 bits 8-11 of axes 1-4 as bits 0-3, 4-7, 8-11, 12-15.
        /// </summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_get_outputs(int card, out int wr4, out int axis_bits);

        // ---- The record of port accesses

        /// <summary>Starts (emptying the record) or stops recording.</summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_trace_enable(int on);

        /// <summary>
        /// Moves up to max recorded accesses, oldest first, into records: how many.
        /// </summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_trace_read([Out] kmcsim_access[] records, int max);

        /// <summary>
        /// Accesses not recorded because the record was full (it holds 1,048,576).
        /// </summary>
        [DllImport(Kmc.Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int kmcsim_trace_dropped();
    }
}
