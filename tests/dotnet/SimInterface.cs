// The simulator's interface through the .NET declarations, on the manual
// clock: the record of port accesses (an array of structures), an S-curve
// move whose acceleration time is a double, read back as a structure with a
// double in it, and the port primitives under their Windows export names.
using System;
using Kmc2615;

static class SimInterface
{
    static int failures;

    static void Check(bool ok, string what)
    {
        if (!ok)
        {
            Console.WriteLine("FAILED: " + what);
            ++failures;
        }
    }

    static int Main()
    {
        Check(KmcSim.kmcsim_use_manual_clock() == 0, "manual clock");
        Check(KmcSim.kmcsim_trace_enable(1) == 0, "recording started");
        Check(Kmc.kmc2615_initial() == 1, "kmc2615_initial finds the card");
        Check(KmcSim.kmcsim_trace_enable(0) == 0, "recording stopped");
        // The scan's first access: the configuration address of bus 0,
        // device 0, function 0 written to port 0xCF8.
        kmcsim_access[] first = new kmcsim_access[2];
        Check(KmcSim.kmcsim_trace_read(first, first.Length) == 2, "two accesses read back");
        Check(first[0].port == 0xCF8 && first[0].value == 0x80000000u && first[0].width == 4 &&
                  first[0].write == 1,
              "the scan starts with port 0xCF8 <- 0x80000000");
        Check(first[1].port == 0xCFC && first[1].width == 4 && first[1].write == 0,
              "then reads port 0xCFC");

        int at;
        Check(Kmc.get_address(0, out at) == 0 && at == 0xE000, "card 0 at 0xE000");
        // The card's identity, at bus 1, device 0, function 0.
        uint value;
        Check(Kmc.SetPortVal(0xCF8, 0x80010000u, 4) == 1, "SetPortVal");
        Check(Kmc.GetPortVal(0xCFC, out value, 4) == 1 && value == 0x261510B5u,
              "GetPortVal reads the card's vendor and device ID");

        Check(Kmc.symmetry_relative_move(0, 2, 20000, 100, 2000, 0.2, 1500, 1) == 0,
              "S-curve move started");
        Check(KmcSim.kmcsim_advance(0.2) == 0, "0.2 s on");
        kmcsim_axis state;
        Check(KmcSim.kmcsim_get_axis(0, 2, out state) == 0 && state.driving == 1 &&
                  state.speed > 700 && state.speed < 1200,
              "halfway up to speed after 0.2 s (" + state.speed + " pulses/s)");
        Check(KmcSim.kmcsim_advance(20.0) == 0, "20 s on");
        int pos;
        Check(Kmc.get_command_pos(0, 2, out pos) == 0 && pos == 20000, "axis 2 at 20000");
        Check(KmcSim.kmcsim_get_axis(0, 2, out state) == 0 && state.driving == 0 &&
                  state.command_pos == 20000,
              "the card holds the axis at rest at 20000");
        double now;
        Check(KmcSim.kmcsim_time(out now) == 0 && Math.Abs(now - 20.2) < 1e-6, "virtual time 20.2 s");
        Check(Kmc.set_speed(99, 1, 10) == 1 && Kmc.get_out(99, 0) == -1, "invalid cards refused");

        Console.WriteLine(failures == 0 ? "simulator interface: all checks passed" : "failed");
        return failures == 0 ? 0 : 1;
    }
}
