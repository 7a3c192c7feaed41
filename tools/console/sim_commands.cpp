// The `sim` commands: the simulated card's inputs, clock, state and port
// trace.
#include <cinttypes>
#include <string>

#include "commands.h"
#include "help.h"
#include "names.h"
#include "parse.h"
#include "text.h"

namespace kmc::console {
namespace {

// Declared ahead because SIM_COMMANDS takes their addresses, while sim_help in turn reads the
// table.
Outcome sim_help(Context& ctx, const Words& w, std::string& error);
Outcome sim_time(Context& ctx, const Words& w, std::string& error);
Outcome sim_advance(Context& ctx, const Words& w, std::string& error);
Outcome sim_run(Context& ctx, const Words& w, std::string& error);
Outcome sim_manual(Context& ctx, const Words& w, std::string& error);
Outcome sim_input(Context& ctx, const Words& w, std::string& error);
Outcome sim_encoder(Context& ctx, const Words& w, std::string& error);
Outcome sim_handwheel(Context& ctx, const Words& w, std::string& error);
Outcome sim_step(Context& ctx, const Words& w, std::string& error);
Outcome sim_axis(Context& ctx, const Words& w, std::string& error);
Outcome sim_outputs(Context& ctx, const Words& w, std::string& error);
Outcome sim_trace(Context& ctx, const Words& w, std::string& error);
Outcome sim_sample(Context& ctx, const Words& w, std::string& error);
Outcome sim_reset(Context& ctx, const Words& w, std::string& error);
Outcome sim_card(Context& ctx, const Words& w, std::string& error);

// One row per command. min_args and max_args count the words after the command's name. A handler
// gets that name as w[0] and may read w[1] up to w[min_args] without a check of its own; anything
// beyond that needs a look at w.size().
struct SimCommand {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    std::size_t min_args, max_args;
    Command run;
};

// Dispatch, the help text and the completion names all read this table, so a new command needs a
// row here and a handler. A range cannot express a gap: sim input takes 4 or 6 arguments, and its
// handler refuses 5.
constexpr SimCommand SIM_COMMANDS[] = {
    {"help", "sim help", "these commands", 0, 0, &sim_help},
    {"time", "sim time", "the virtual time and the clock", 0, 0, &sim_time},
    {"advance", "sim advance SECONDS",
     "let virtual time pass (the manual clock moves on; the real one is waited for)", 1, 1,
     &sim_advance},
    {"run", "sim run [RATE]", "virtual time follows the machine's clock, RATE times as fast", 0, 1,
     &sim_run},
    {"manual", "sim manual", "time moves only with sim advance, sleep and wait", 0, 0, &sim_manual},
    {"input", "sim input CARD AXIS INPUT LEVEL [at TIME | after SECONDS]",
     "set an input's raw level, now or later (the inputs are listed below)", 4, 6, &sim_input},
    {"encoder", "sim encoder CARD AXIS VALUE", "drive the actual position directly", 3, 3,
     &sim_encoder},
    {"handwheel", "sim handwheel CARD AXIS COUNTS", "turn the manual pulse generator", 3, 3,
     &sim_handwheel},
    {"step", "sim step CARD", "one rising edge of the external step signal", 1, 1, &sim_step},
    {"axis", "sim axis CARD AXIS", "the axis as the card holds it: positions, speed, RR1, RR2", 2,
     2, &sim_axis},
    {"outputs", "sim outputs CARD", "the levels of the card's output lines", 1, 1, &sim_outputs},
    {"trace", "sim trace on|off|dump", "record port accesses; dump prints and empties the record",
     1, 1, &sim_trace},
    {"sample", "sim sample SECONDS", "virtual time between the samples of plot (0.001)", 1, 1,
     &sim_sample},
    {"reset", "sim reset", "an empty bus on the manual clock at 0 (then sim card)", 0, 0,
     &sim_reset},
    {"card", "sim card BUS DEVICE FUNCTION BAR3", "add a card to the bus", 4, 4, &sim_card},
};

}  // namespace

std::vector<std::string> sim_command_names() {
    std::vector<std::string> names;
    for (const SimCommand& c : SIM_COMMANDS) names.emplace_back(c.name);
    return names;
}

namespace {

// Parses a whole number within limits and puts the command and the argument in front of the error,
// as in "sim card: BUS: ...".
bool int_word(std::string_view cmd, std::string_view what, std::string_view word, int64_t min,
              int64_t max, int64_t& out, std::string& error) {
    if (auto e = parse_int(word, min, max, out)) {
        error = std::string(cmd) + ": " + std::string(what) + ": " + *e;
        return false;
    }
    return true;
}

// Like int_word for real numbers, but with a lower limit only; a caller that needs an upper one
// must check it separately.
bool real_word(std::string_view cmd, std::string_view what, std::string_view word, double min,
               double& out, std::string& error) {
    if (auto e = parse_real(word, out)) {
        error = std::string(cmd) + ": " + std::string(what) + ": " + *e;
        return false;
    }
    // Written as a negated comparison so that NaN is refused too: each comparison with NaN is
    // false, and out < min would let it through.
    if (!(out >= min)) {
        error = std::string(cmd) + ": " + std::string(what) + ": '" + std::string(word) +
                "' is below " + std::to_string(min);
        return false;
    }
    return true;
}

// The card and axis words of a sim command, checked against the bus.
bool card_axis(const SimApi& sim, std::string_view cmd, const std::vector<std::string_view>& w,
               std::size_t at, bool with_axis, int& card, int& axis, std::string& error) {
    // The axis starts at 1, so commands that name only a card still get a valid axis number back.
    int64_t c = 0, a = 1;
    if (!int_word(cmd, "CARD", w[at], 0, MAX_CARDS - 1, c, error)) return false;
    if (with_axis && !int_word(cmd, "AXIS", w[at + 1], 1, AXES, a, error)) return false;
    kmcsim_axis probe{};
    // A number below MAX_CARDS may still have no card behind it. Reading axis 1 finds out, as a
    // result other than 0 means that no such card is there. The caller's card and axis are written
    // only after this test.
    if (sim.get_axis(static_cast<int>(c), 1, &probe) != 0) {
        error =
            std::string(cmd) + ": there is no card " + std::to_string(c) + " on the simulated bus";
        return false;
    }
    card = static_cast<int>(c);
    axis = static_cast<int>(a);
    return true;
}

}  // namespace

// Finds the row, checks the number of arguments and runs the handler. The test for a simulator
// here is what lets the handlers use ctx.sim without one.
Outcome sim_command(Context& ctx, const Words& w, std::string& error) {
    if (!ctx.sim) {
        error = "sim: needs the simulated card (the console runs on a real card)";
        return Outcome::Error;
    }
    if (w.size() < 2) {
        error = "sim: expects a command (sim help lists them)";
        return Outcome::Error;
    }
    for (const SimCommand& c : SIM_COMMANDS) {
        if (c.name != w[1]) continue;
        // Drops the word "sim", so the command's name becomes word 0 and is left out of the count:
        // "sim input 0 1 EMG low" has 6 words, rest has 5 and got is 4.
        const Words rest(w.begin() + 1, w.end());
        const std::size_t got = rest.size() - 1;
        if (got < c.min_args || got > c.max_args) {
            error = "sim " + std::string(c.name) + ": expects " +
                    (c.min_args == c.max_args
                         ? std::to_string(c.min_args)
                         : std::to_string(c.min_args) + " to " + std::to_string(c.max_args)) +
                    " arguments (" + std::string(c.usage) + "), got " + std::to_string(got);
            return Outcome::Error;
        }
        return c.run(ctx, rest, error);
    }
    error = "sim: unknown command '" + std::string(w[1]) + "' (sim help lists them)";
    return Outcome::Error;
}

namespace {

Outcome sim_help(Context& ctx, const Words&, std::string&) {
    std::fprintf(ctx.out, "Commands of the simulated card\n");
    // Printed from the table that dispatch uses, so the help cannot list a command that
    // sim_command does not find.
    for (const SimCommand& c : SIM_COMMANDS) help_command(ctx.out, {c.name, c.usage, c.summary});
    std::fprintf(ctx.out, "Inputs:");
    for (const Signal& i : signals())
        std::fprintf(ctx.out, " %.*s", static_cast<int>(i.name.size()), i.name.data());
    std::fprintf(ctx.out, "\n  (EMG is one per card; any case); LEVEL 0/low or 1/high\n");
    return Outcome::Ok;
}

Outcome sim_time(Context& ctx, const Words&, std::string&) {
    // The mode comes from the options, not from the simulator, so whatever switches the clock must
    // update the options too, as sim_run, sim_manual and sim_reset do.
    if (ctx.options.manual_clock) {
        std::fprintf(ctx.out, "t = %.6f s (manual clock)\n", now(ctx));
    } else {
        std::fprintf(ctx.out, "t = %.6f s (real clock, rate %g)\n", now(ctx), ctx.options.rate);
    }
    return Outcome::Ok;
}

Outcome sim_advance(Context& ctx, const Words& w, std::string& error) {
    double seconds = 0;
    if (!clock_seconds("sim advance", "SECONDS", w[1], seconds, error)) return Outcome::Error;
    // The end time is checked before any time passes, so a refused advance leaves the clock alone:
    // at 10 s, "sim advance 5" is judged by 15.
    if (now(ctx) + seconds > CLOCK_LIMIT) {
        error = "sim advance: SECONDS: the virtual clock would pass what it holds (" +
                std::to_string(static_cast<long long>(CLOCK_LIMIT)) + " s)";
        return Outcome::Error;
    }
    // False means that the wait was broken off, which is reported as an error so that a script
    // stops here.
    if (!pass_time(ctx, seconds)) {
        error = "sim advance: interrupted";
        return Outcome::Error;
    }
    return Outcome::Ok;
}

Outcome sim_run(Context& ctx, const Words& w, std::string& error) {
    double rate = 1.0;
    // Without an argument the rate is 1, even if an earlier sim run set another. The lower limit
    // keeps out zero and negative rates, with which time would stand still or run backwards.
    if (w.size() == 2 && !real_word("sim run", "RATE", w[1], 1e-6, rate, error))
        return Outcome::Error;
    // The options change only once the rate has been accepted; apply_clock then puts them into
    // effect. With "sim run 2", two virtual seconds pass for each second of the machine.
    ctx.options.manual_clock = false;
    ctx.options.rate = rate;
    apply_clock(ctx);
    return Outcome::Ok;
}

Outcome sim_manual(Context& ctx, const Words&, std::string&) {
    // The rate stays in the options but has no say on the manual clock, and the next sim run
    // overwrites it.
    ctx.options.manual_clock = true;
    apply_clock(ctx);
    return Outcome::Ok;
}

// Has two forms: with 4 arguments the level changes now, with 6 it is scheduled. The card, input
// and level are checked before the forms part, so both obey the same rules.
Outcome sim_input(Context& ctx, const Words& w, std::string& error) {
    int card = 0, axis = 0;
    if (!card_axis(*ctx.sim, "sim input", w, 1, true, card, axis, error)) return Outcome::Error;
    const Signal* input = find_signal(w[3]);
    if (!input) {
        error = "sim input: INPUT: unknown input '" + std::string(w[3]) + "' (sim help lists them)";
        return Outcome::Error;
    }
    int64_t level = 0;
    if (w[4] == "high") {
        // The level already starts at 0, so "low" needs no branch of its own; other words must be
        // 0 or 1.
        level = 1;
    } else if (w[4] != "low" && !int_word("sim input", "LEVEL", w[4], 0, 1, level, error)) {
        return Outcome::Error;
    }
    if (w.size() == 5) {
        ctx.sim->set_input(card, axis, input->sim_input, static_cast<int>(level));
        // Sampled at once so that the record shows the effect of the change at the time it was
        // made. The scheduled form takes no sample, as nothing has changed yet.
        if (ctx.recorder) ctx.recorder->sample();
        return Outcome::Ok;
    }
    // Also catches 5 arguments, such as "at" without a time, which the table's range of 4 to 6
    // lets through. The size is tested first, so w[6] below is there to read.
    if (w.size() != 7 || (w[5] != "at" && w[5] != "after")) {
        error = "sim input: expects 'at TIME' or 'after SECONDS' after the level";
        return Outcome::Error;
    }
    double t = 0;
    if (!clock_seconds("sim input", w[5] == "at" ? "TIME" : "SECONDS", w[6], t, error))
        return Outcome::Error;
    // The simulator takes an absolute time, so a delay is added to the present: "after 0.5" at 2.5
    // s becomes 3.0.
    if (w[5] == "after") t += now(ctx);
    // Checked after the addition, because a delay that fits on its own may pass the limit once the
    // present time is added.
    if (t > CLOCK_LIMIT) {
        error = "sim input: the time is beyond what the virtual clock holds";
        return Outcome::Error;
    }
    // The simulator has the last word on whether the time has passed, since on the real clock time
    // moves on while the line is being parsed.
    if (ctx.sim->set_input_at(card, axis, input->sim_input, static_cast<int>(level), t) != 0) {
        error = "sim input: the time " + std::to_string(t) + " s has passed (now " +
                std::to_string(now(ctx)) + " s)";
        return Outcome::Error;
    }
    return Outcome::Ok;
}

Outcome sim_encoder(Context& ctx, const Words& w, std::string& error) {
    int card = 0, axis = 0;
    Value v;
    if (!card_axis(*ctx.sim, "sim encoder", w, 1, true, card, axis, error)) return Outcome::Error;
    if (auto e = parse_value(w[3], Type::I32, v)) {
        error = "sim encoder: VALUE: " + *e;
        return Outcome::Error;
    }
    // The cast through uint32_t keeps the low 32 bits as a pattern, so 0xFFFFFFFF becomes -1.
    ctx.sim->set_actual_pos(card, axis, static_cast<int32_t>(static_cast<uint32_t>(v.integer)));
    if (ctx.recorder) ctx.recorder->sample();
    return Outcome::Ok;
}

Outcome sim_handwheel(Context& ctx, const Words& w, std::string& error) {
    int card = 0, axis = 0;
    int64_t counts = 0;
    // The limits are those of a 32-bit integer, so the cast to int below loses nothing. Counts may
    // be negative.
    if (!card_axis(*ctx.sim, "sim handwheel", w, 1, true, card, axis, error) ||
        !int_word("sim handwheel", "COUNTS", w[3], INT32_MIN, INT32_MAX, counts, error))
        return Outcome::Error;
    ctx.sim->handwheel(card, axis, static_cast<int>(counts));
    if (ctx.recorder) ctx.recorder->sample();
    return Outcome::Ok;
}

Outcome sim_step(Context& ctx, const Words& w, std::string& error) {
    int card = 0, axis = 0;
    // The step signal belongs to the card and not to one axis, so no axis word is read, and the
    // axis variable only fills the parameter.
    if (!card_axis(*ctx.sim, "sim step", w, 1, false, card, axis, error)) return Outcome::Error;
    ctx.sim->step_signal(card);
    if (ctx.recorder) ctx.recorder->sample();
    return Outcome::Ok;
}

Outcome sim_axis(Context& ctx, const Words& w, std::string& error) {
    int card = 0, axis = 0;
    if (!card_axis(*ctx.sim, "sim axis", w, 1, true, card, axis, error)) return Outcome::Error;
    kmcsim_axis a{};
    // The result needs no check: card_axis has just read this card, and the axis lies between 1
    // and AXES.
    ctx.sim->get_axis(card, axis, &a);
    std::fprintf(
        ctx.out, "card %d axis %d: command %" PRId32 ", actual %" PRId32 ", speed %.6g p/s, %s\n",
        card, axis, a.command_pos, a.actual_pos, a.speed, a.driving != 0 ? "driving" : "idle");
    const std::string rr1 = bit_names(static_cast<uint32_t>(a.rr1), rr1_bits());
    std::fprintf(ctx.out, "  RR1 0x%04" PRIX32 "%s%s\n", static_cast<uint32_t>(a.rr1) & 0xFFFF,
                 rr1.empty() ? "" : ": ", rr1.c_str());
    // The raw levels of the inputs that RR2 carries, by their names.
    std::string levels;
    // find_signal is used without a test for null, so these five names must stay in the signal
    // table. Each mask picks the bit of RR2 that holds the level of that input.
    for (const auto& [mask, signal] :
         {std::pair{KMCSIM_RR2_LMT_PLUS, "LMT+"}, std::pair{KMCSIM_RR2_LMT_MINUS, "LMT-"},
          std::pair{KMCSIM_RR2_ALARM, "ALARM"}, std::pair{KMCSIM_RR2_EMG, "EMG"},
          std::pair{KMCSIM_RR2_INPOS, "INPOS"}}) {
        levels += cat(levels.empty() ? "" : ", ", find_signal(signal)->name, " ",
                      (a.rr2 & mask) != 0 ? "high" : "low");
    }
    const std::string rr2 = bit_names(static_cast<uint32_t>(a.rr2), rr2_bits());
    std::fprintf(ctx.out, "  RR2 0x%04" PRIX32 ": %s%s%s\n", static_cast<uint32_t>(a.rr2) & 0xFFFF,
                 levels.c_str(), rr2.empty() ? "" : "; ", rr2.c_str());
    return Outcome::Ok;
}

Outcome sim_outputs(Context& ctx, const Words& w, std::string& error) {
    int card = 0, axis = 0;
    if (!card_axis(*ctx.sim, "sim outputs", w, 1, false, card, axis, error)) return Outcome::Error;
    // WR4 is one register for the card, while axis_bits packs four bits for each axis, with axis 1
    // in the lowest four.
    int32_t wr4 = 0, axis_bits = 0;
    ctx.sim->get_outputs(card, &wr4, &axis_bits);
    int32_t level[32] = {};
    // The bit number of an output is its index, so it must lie between 0 and 31; entries without
    // an output stay 0.
    for (const Output& o : outputs()) level[o.bit] = output_level(o, wr4, axis_bits);
    print_outputs(ctx, card, level, "the lines' levels");
    std::fprintf(ctx.out, "registers: WR4 0x%04" PRIX32 "; WR3 bits 8-11 of axes 1-4:",
                 static_cast<uint32_t>(wr4) & 0xFFFF);
    // The shift binds tighter than the mask, so each turn picks one group of four bits: 0x0210
    // prints 0x0 0x1 0x2 0x0 for axes 1 to 4.
    for (int a = 0; a < AXES; ++a)
        std::fprintf(ctx.out, " 0x%X", static_cast<unsigned>(axis_bits) >> (4 * a) & 0xF);
    std::fprintf(ctx.out, "\n");
    return Outcome::Ok;
}

Outcome sim_trace(Context& ctx, const Words& w, std::string& error) {
    if (w[1] == "on" || w[1] == "off") {
        ctx.sim->trace_enable(w[1] == "on" ? 1 : 0);
        return Outcome::Ok;
    }
    if (w[1] != "dump") {
        error = "sim trace: expects on, off or dump, got '" + std::string(w[1]) + "'";
        return Outcome::Error;
    }
    // Card windows by the bases the library found.
    uint32_t bases[MAX_CARDS] = {};
    int windows = 0;
    // If the library does not offer this call, the bases stay 0 and the accesses are printed by
    // port number alone.
    if (auto get_address = KMC_LIB(ctx.lib, get_address)) {
        for (int c = 0; c < MAX_CARDS; ++c) {
            int32_t base = 0;
            get_address(c, &base);
            bases[c] = static_cast<uint32_t>(base);
            // Counts the cards with a base, because the card number is worth printing only when
            // there is more than one.
            windows += static_cast<int>(base != 0);
        }
    }
    std::vector<kmcsim_access> chunk(4096);
    long total = 0;
    for (;;) {
        // Reads up to 4096 accesses at a time until none are left, which also empties the record,
        // so a second dump shows only what came later.
        const int n = ctx.sim->trace_read(chunk.data(), static_cast<int>(chunk.size()));
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            const kmcsim_access& a = chunk[static_cast<std::size_t>(i)];
            int card = -1;
            // A card's window is 16 ports wide: base 0x300 covers 0x300 to 0x30F. The first card
            // that matches is taken, and -1 means that the port belongs to none.
            for (int c = 0; c < MAX_CARDS && card < 0; ++c)
                if ((bases[c] != 0u) && a.port >= bases[c] && a.port < bases[c] + 16) card = c;
            const char* arrow = a.write != 0u ? "<-" : "->";
            // Only 16-bit accesses at even offsets fall on whole registers. With base 0x300, port
            // 0x306 is register 3, shown as WR3 when written and RR3 when read.
            if (card >= 0 && a.width == 2 && (a.port - bases[card]) % 2 == 0) {
                const unsigned reg = (a.port - bases[card]) / 2;
                std::string where = windows > 1 ? "card " + std::to_string(card) + " " : "";
                std::fprintf(ctx.out, "%12.6f  %s%s%u %s 0x%04" PRIX32 "\n", a.time, where.c_str(),
                             a.write != 0u ? "WR" : "RR", reg, arrow, a.value & 0xFFFF);
            } else {
                // The width is in bytes, so it gives two hex digits and eight bits for each: a
                // one-byte access prints two digits and "(8-bit)".
                std::fprintf(ctx.out, "%12.6f  port 0x%04X %s 0x%0*" PRIX32 " (%u-bit)\n", a.time,
                             a.port, arrow, a.width * 2, a.value, a.width * 8u);
            }
        }
        total += n;
    }
    // Reported apart from the total, which counts only the accesses that were read out.
    const int dropped = ctx.sim->trace_dropped();
    std::fprintf(ctx.out, "trace: %ld accesses", total);
    if (dropped > 0) std::fprintf(ctx.out, ", %d more not recorded (the record was full)", dropped);
    std::fprintf(ctx.out, "\n");
    return Outcome::Ok;
}

Outcome sim_sample(Context& ctx, const Words& w, std::string& error) {
    double t = 0;
    // The same word passes two tests: real_word keeps the period at a microsecond or more, never
    // zero, and clock_seconds applies the rules for times on the virtual clock.
    if (!real_word("sim sample", "SECONDS", w[1], 1e-6, t, error) ||
        !clock_seconds("sim sample", "SECONDS", w[1], t, error))
        return Outcome::Error;
    ctx.sample_period = t;
    // The new period is only stored above; applying the clock again brings it into use.
    apply_clock(ctx);
    return Outcome::Ok;
}

Outcome sim_reset(Context& ctx, const Words&, std::string&) {
    ctx.sim->reset();
    // Brings the options in line with the reset simulator, which is back on the manual clock,
    // before apply_clock and sim time read them.
    ctx.options.manual_clock = true;
    // The recorder needs no test here, as the Console creates one whenever there is a simulator.
    // The rescan follows the reset so that it counts the emptied bus.
    ctx.recorder->rescan();
    apply_clock(ctx);
    // What the watch remembers concerns cards that are gone, so it is dropped as well.
    ctx.watch.forget();
    return Outcome::Ok;
}

Outcome sim_card(Context& ctx, const Words& w, std::string& error) {
    int64_t bus = 0, device = 0, function = 0, bar3 = 0;
    // The limits are those of a PCI address: 8 bits of bus, 5 of device and 3 of function. BAR3
    // may be any 32-bit value.
    if (!int_word("sim card", "BUS", w[1], 0, 255, bus, error) ||
        !int_word("sim card", "DEVICE", w[2], 0, 31, device, error) ||
        !int_word("sim card", "FUNCTION", w[3], 0, 7, function, error) ||
        !int_word("sim card", "BAR3", w[4], 0, 0xFFFFFFFF, bar3, error))
        return Outcome::Error;
    const int n = ctx.sim->add_card(static_cast<int>(bus), static_cast<int>(device),
                                    static_cast<int>(function), static_cast<uint32_t>(bar3));
    if (n < 0) {
        error = "sim card: the bus refused the card (place taken or out of range)";
        return Outcome::Error;
    }
    // A record has one card count for all its samples and uses it to find each state, so it cannot
    // grow by a card midway. The rescan starts an empty one, and samples not yet taken are lost.
    ctx.recorder->rescan();
    // The low two bits of a PCI I/O base register are not part of the address, so the base is
    // printed without them: BAR3 0x301 shows as 0x0300.
    std::fprintf(ctx.out,
                 "sim card %d: bus %" PRId64 " device %" PRId64 " function %" PRId64
                 ", base 0x%04" PRIX64 "\n",
                 n, bus, device, function, bar3 & 0xFFFFFFFC);
    return Outcome::Ok;
}

}  // namespace
}  // namespace kmc::console
