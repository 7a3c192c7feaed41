// Moves axis 1 of card 0 by 10000 pulses and reads its position back: the
// .NET declarations at work, on a real card or on the simulator's DLL.
//   Windows: csc /platform:x86 MoveAxis.cs Kmc2615.cs Kmc2615Const.cs
//            (KMC2615.dll beside MoveAxis.exe)
//   Mono:    mcs MoveAxis.cs Kmc2615.cs Kmc2615Const.cs
using System;
using System.Diagnostics;
using System.Threading;
using Kmc2615;

static class MoveAxis
{
    static int Main()
    {
        int version;
        Kmc.get_lib_vision(out version);
        Console.WriteLine("KMC2615 library version {0}", version);

        int cards = Kmc.kmc2615_initial();
        if (cards == Kmc.KMC_INIT_NO_ACCESS)
        {
            Console.Error.WriteLine("no access to the card's ports: run as an administrator, " +
                                    "with the driver file installed (see README.txt)");
            return 1;
        }
        if (cards == Kmc.KMC_INIT_ZERO_BASE)
        {
            Console.Error.WriteLine("a card reports an I/O base of 0");
            return 1;
        }
        if (cards == 0)
        {
            Console.Error.WriteLine("no KMC2615 card found");
            return 1;
        }
        Console.WriteLine("{0} card(s) found", cards);

        const int card = 0, axis = Kmc.KMC_AXIS_1, pulses = 10000;
        // Range 800000: speed values count 10 pulses/s, so the drive starts
        // at 1000 pulses/s and runs at 20000 pulses/s.
        Kmc.set_range(card, axis, 800000);
        Kmc.set_startv(card, axis, 100);
        Kmc.set_speed(card, axis, 2000);
        Kmc.set_acc(card, axis, 80);

        int start, end, status = Kmc.KMC_STATUS_ACCEL;
        Kmc.get_command_pos(card, axis, out start);
        if (Kmc.pmove(card, axis, pulses) != Kmc.KMC_OK)
        {
            Console.Error.WriteLine("pmove refused the move");
            return 1;
        }
        Stopwatch watch = Stopwatch.StartNew();
        while (status != Kmc.KMC_STATUS_IDLE && watch.Elapsed.TotalSeconds < 10)
        {
            Thread.Sleep(10);
            Kmc.get_status(card, axis, out status);
        }
        Kmc.get_command_pos(card, axis, out end);
        Console.WriteLine("axis {0} moved from {1} to {2} in {3:F2} s", axis, start, end,
                          watch.Elapsed.TotalSeconds);
        return status == Kmc.KMC_STATUS_IDLE && unchecked(end - start) == pulses ? 0 : 1;
    }
}
