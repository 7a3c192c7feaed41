// `monitor`: a live, full-screen view of one card, drawn with curses. On a
// real card it reads everything through the library's functions; on the
// simulated card it adds what the simulator tells (speeds in pulses per
// second, the ALARM and INPOS levels, the output lines as the card drives
// them, the full end cause). Keys jog the selected axis, stop axes and
// toggle outputs.
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <string>
#include <vector>

#include "commands.h"
#include "interrupt.h"
#include "kmc2615const.h"
#include "names.h"
#include "parse.h"
#include "text.h"

namespace kmc::console {
namespace {

constexpr int REFRESH_MS = 100;
// Holding a jog key: the first repeat of a held key comes after the
// terminal's repeat delay, the next ones quickly.
constexpr double FIRST_REPEAT = 0.7, NEXT_REPEAT = 0.25;

// Lines of text with the spans to draw highlighted.
class Screen {
public:
    explicit Screen(int rows, int cols) : rows_(rows), cols_(cols) {}
    int row() const { return row_; }
    bool full() const { return row_ >= rows_ - 2; }
    void text(std::string_view s, attr_t a = A_NORMAL) {
        if (full() || col_ >= cols_) return;
        const int n = std::min(static_cast<int>(s.size()), cols_ - col_);
        attrset(a);
        mvaddnstr(row_, col_, s.data(), n);
        attrset(A_NORMAL);
        col_ += n;
    }
    // A lamp: its name, lit (reverse video and '*') or dark.
    void lamp(std::string_view name, int level, bool selected = false) {
        const std::string mark = level < 0 ? "?" : level != 0 ? "*" : " ";
        text(" ");
        text(std::string(name) + mark,
             (level > 0 ? A_REVERSE : A_NORMAL) | (selected ? A_UNDERLINE | A_BOLD : A_NORMAL));
    }
    void next() {
        if (!full()) ++row_;
        col_ = 0;
    }
    // The last two rows: what the last key did, and the keys.
    void bottom(std::string_view said, std::string_view keys) const {
        if (rows_ >= 2)
            mvaddnstr(rows_ - 2, 0, said.data(), std::min(static_cast<int>(said.size()), cols_));
        attrset(A_BOLD);
        mvaddnstr(rows_ - 1, 0, keys.data(), std::min(static_cast<int>(keys.size()), cols_));
        attrset(A_NORMAL);
    }

private:
    int rows_, cols_, row_ = 0, col_ = 0;
};

std::string number(const char* format, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The library's functions the monitor calls beyond the watch's readings.
struct Calls {
    decltype(&::read_bit) read_bit;
    decltype(&::write_bit) write_bit;
    decltype(&::get_out) get_out;
    decltype(&::continue_move) continue_move;
    decltype(&::dec_stop) dec_stop;
    bool complete() const {
        return read_bit != nullptr && write_bit != nullptr && get_out != nullptr &&
               continue_move != nullptr && dec_stop != nullptr;
    }
};

Calls calls_of(const Library& lib) {
    return {KMC_LIB(lib, read_bit), KMC_LIB(lib, write_bit), KMC_LIB(lib, get_out),
            KMC_LIB(lib, continue_move), KMC_LIB(lib, dec_stop)};
}

unsigned bit(int axis) {
    return 1u << (axis - 1);
}

// The live view of one card and what its keys do.
class Monitor {
public:
    Monitor(Context& ctx, const Calls& calls, int card) : ctx_(ctx), f_(calls), card_(card) {}

    // Until q, Escape or Ctrl-C: Error after Ctrl-C.
    Outcome run();

private:
    void draw();
    void draw_axes(Screen& scr);
    void draw_inputs(Screen& scr);
    void draw_outputs(Screen& scr);
    int level_of(const Output& o) const;
    // A key; false when it leaves.
    bool key(int k, double t);
    void jog(int dir, double t);
    void stop_jog();
    void next_card();

    Context& ctx_;
    Calls f_;
    int card_;
    int axis_ = 1, out_cursor_ = 0;
    bool toggle_jog_ = false;
    int jog_dir_ = 0;  // +1, -1 while a jog drives
    int jog_axis_ = 1;
    double jog_until_ = 0;
    bool repeated_ = false;
    std::string message_;
    watch::CardView view_;
    int32_t wr4_ = 0, axis_bits_ = 0;
    bool sim_outputs_ = false;
};

Outcome Monitor::run() {
    double last = machine_seconds();
    Outcome result = Outcome::Ok;
    for (;;) {
        if (interrupt_pending(ctx_)) {
            jog_dir_ = 0;  // every axis is stopped below
            result = Outcome::Error;
            break;
        }
        const double t = machine_seconds();
        // The manual clock runs with the machine's while the monitor is open.
        if (ctx_.sim && ctx_.options.manual_clock) pass_time(ctx_, std::min(t - last, 1.0));
        last = t;
        if (jog_dir_ != 0 && !toggle_jog_ && t > jog_until_) stop_jog();
        draw();
        const int k = getch();
        if (k != ERR && !key(k, t)) break;
    }
    stop_jog();
    return result;
}

void Monitor::draw() {
    erase();
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    Screen scr(rows, cols);
    std::string title = cat("KMC2615 monitor: card ", std::to_string(card_));
    title += ctx_.sim ? (ctx_.options.manual_clock ? ", simulated (its clock runs)" : ", simulated")
                      : ", real";
    if (ctx_.sim) title += number(", t %.3f s", now(ctx_));
    title += toggle_jog_ ? ", jog toggles" : ", jog while held";
    scr.text(title, A_BOLD);
    scr.next();
    view_ = ctx_.watch.view(card_);
    draw_axes(scr);
    draw_inputs(scr);
    draw_outputs(scr);
    scr.bottom(message_, "1-4 axis +/- jog t hold/toggle s stop a all </>o output c card q");
    refresh();
}

void Monitor::draw_axes(Screen& scr) {
    scr.text(ctx_.sim ? " axis     command      actual    speed p/s  doing"
                      : " axis     command      actual  speed units  doing",
             A_UNDERLINE);
    scr.next();
    for (int a = 1; a <= AXES; ++a) {
        const watch::AxisView& v = view_.axes[static_cast<std::size_t>(a - 1)];
        char buf[96];
        std::snprintf(buf, sizeof buf, "%c %d %12" PRId32 " %12" PRId32 " %12.0f  ",
                      a == axis_ ? '>' : ' ', a, v.reading.command_pos, v.reading.actual_pos,
                      v.reading.speed);
        scr.text(buf, a == axis_ ? A_BOLD : A_NORMAL);
        scr.text(v.doing);
        if (!v.ended.empty()) scr.text("  " + v.ended);
        scr.next();
    }
    scr.next();
}

void Monitor::draw_inputs(Screen& scr) {
    for (int a = 1; a <= AXES; ++a) {
        scr.text(cat("  ", std::to_string(a), " in:"));
        for (const Input& in : inputs())
            if (in.axis == a) scr.lamp(in.signal, f_.read_bit(card_, in.bit));
        // The card's ALARM and INPOS levels have no read_bit number.
        const watch::AxisReading& r = view_.axes[static_cast<std::size_t>(a - 1)].reading;
        scr.lamp("ALARM", r.simulated ? static_cast<int>((r.rr2 & KMCSIM_RR2_ALARM) != 0) : -1);
        scr.lamp("INPOS", r.simulated ? static_cast<int>((r.rr2 & KMCSIM_RR2_INPOS) != 0) : -1);
        scr.next();
    }
    scr.text("  card in:");
    for (const Input& in : inputs())
        if (in.axis == 0) scr.lamp(in.signal, f_.read_bit(card_, in.bit));
    scr.next();
}

int Monitor::level_of(const Output& o) const {
    return sim_outputs_ ? output_level(o, wr4_, axis_bits_)
                        : (f_.get_out(card_, o.bit) != 0 ? 1 : 0);
}

// The card's outputs by name with the cursor of the one 'o' toggles: the
// general outputs GEN0-15 in two rows, then the four lines of each axis,
// two axes a row.
void Monitor::draw_outputs(Screen& scr) {
    sim_outputs_ = ctx_.sim != nullptr && ctx_.sim->get_outputs(card_, &wr4_, &axis_bits_) == 0;
    auto output_lamp = [&](int axis_no, int line) {
        for (const Output& o : outputs()) {
            if (o.axis != axis_no || o.line != line) continue;
            const std::string name =
                axis_no == 0 ? output_name(o) : cat("OUT", std::to_string(line));
            scr.lamp(name, level_of(o), o.bit == out_cursor_);
        }
    };
    for (int half = 0; half < 2; ++half) {
        scr.text("  out:");
        for (int line = half * 8; line < half * 8 + 8; ++line) output_lamp(0, line);
        scr.next();
    }
    for (int a = 1; a <= AXES; ++a) {
        scr.text(cat("  ", std::to_string(a), " out:"));
        for (int line = 0; line < 4; ++line) output_lamp(a, line);
        if (a % 2 == 0) {
            scr.next();
        } else {
            scr.text("   ");
        }
    }
}

void Monitor::stop_jog() {
    if (jog_dir_ != 0) {
        ctx_.watch.stopping(card_, bit(jog_axis_), "monitor jog");
        f_.dec_stop(card_, jog_axis_);
    }
    jog_dir_ = 0;
}

// A jog key: a held key drives while it repeats; in toggle mode a press
// starts the drive and the next stops it.
void Monitor::jog(int dir, double t) {
    const std::string axis = std::to_string(axis_);
    if (jog_dir_ != 0 && (toggle_jog_ || jog_dir_ != dir)) {
        stop_jog();  // a toggled jog ends; the other way stops first
        return;
    }
    if (jog_dir_ == dir) {
        jog_until_ = t + (repeated_ ? NEXT_REPEAT : FIRST_REPEAT);
        return;
    }
    if (view_.axes[static_cast<std::size_t>(axis_ - 1)].reading.driving) {
        message_ = cat("axis ", axis, " drives: s stops it first");
        return;
    }
    const auto before = ctx_.watch.before(card_);
    f_.continue_move(card_, axis_, dir > 0 ? KMC_DIR_PLUS : KMC_DIR_MINUS);
    watch::Move m;
    m.who = "monitor jog";
    m.kind = watch::MoveKind::Continuous;
    if (ctx_.watch.started(before, m) == 0) {
        // Nothing drives: a limit or a stop input ended it at once, or the
        // axis has no speed to drive at.
        const std::string ended =
            watch::ended_words(watch::read_axis(ctx_.watch.api(), card_, axis_));
        message_ = ended.empty()
                       ? cat("jog axis ", axis, ": it did not start; set its speed first ",
                             "(set_startv, set_speed)")
                       : cat("jog axis ", axis, ": it did not start (", ended, ")");
        return;
    }
    jog_dir_ = dir;
    jog_axis_ = axis_;
    jog_until_ = t + FIRST_REPEAT;
    message_ = cat("jog axis ", axis, dir > 0 ? " plus" : " minus");
}

void Monitor::next_card() {
    for (int next = card_ + 1; next <= card_ + MAX_CARDS; ++next) {
        if (watch::answers(ctx_.watch.api(), next % MAX_CARDS)) {
            stop_jog();
            card_ = next % MAX_CARDS;
            return;
        }
    }
}

bool Monitor::key(int k, double t) {
    repeated_ = jog_dir_ != 0 && !toggle_jog_;
    if (k >= '1' && k <= '4') {
        stop_jog();
        axis_ = k - '0';
    } else if (k == KEY_UP || k == KEY_DOWN) {
        stop_jog();
        axis_ = (axis_ + (k == KEY_UP ? 2 : 0)) % AXES + 1;
    } else if (k == '+' || k == '=' || k == KEY_RIGHT || k == '-' || k == KEY_LEFT) {
        jog(k == '-' || k == KEY_LEFT ? -1 : 1, t);
    } else if (k == 't') {
        stop_jog();
        toggle_jog_ = !toggle_jog_;
    } else if (k == 's' || k == ' ') {
        jog_dir_ = 0;
        ctx_.watch.stopping(card_, bit(axis_), "monitor stop");
        f_.dec_stop(card_, axis_);
        message_ = cat("decelerating stop of axis ", std::to_string(axis_));
    } else if (k == 'a') {
        jog_dir_ = 0;
        stop_everything(ctx_, false);
        message_ = "decelerating stop of every axis";
    } else if (k == '<' || k == '>') {
        out_cursor_ = (out_cursor_ + (k == '>' ? 1 : KMC_OUTPUT_COUNT - 1)) % KMC_OUTPUT_COUNT;
    } else if (k == 'o') {
        const Output& o = outputs()[static_cast<std::size_t>(out_cursor_)];
        const int to = level_of(o) != 0 ? 0 : 1;
        f_.write_bit(card_, o.bit, to);
        message_ = output_name(o) + (to != 0 ? " set" : " cleared");
    } else if (k == 'c') {
        next_card();
    } else if (k == 'q' || k == 27) {
        return false;
    }
    return true;
}

// The card of the arguments; false with the reason.
bool monitor_card(const Context& ctx, const Words& w, int& card, std::string& error) {
    if (w.size() > 2) {
        error =
            cat("monitor: expects at most 1 argument (CARD), got ", std::to_string(w.size() - 1));
        return false;
    }
    int64_t first = 0;
    if (w.size() == 2) {
        if (auto e = parse_int(w[1], 0, MAX_CARDS - 1, first)) {
            error = "monitor: CARD: " + *e;
            return false;
        }
    }
    card = static_cast<int>(first);
    if (!watch::answers(ctx.watch.api(), card)) {
        error = cat("monitor: card ", std::to_string(card),
                    " does not answer (kmc2615_initial finds the cards)");
        return false;
    }
    return true;
}

}  // namespace

Outcome monitor_command(Context& ctx, const Words& w, std::string& error) {
    const Calls calls = calls_of(ctx.lib);
    if (!calls.complete() || !ctx.watch.api().complete() || !KMC_LIB(ctx.lib, stop_all)) {
        error = "monitor: the library lacks a function it needs";
        return Outcome::Error;
    }
    int card = 0;
    if (!monitor_card(ctx, w, card, error)) return Outcome::Error;
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        error = "monitor: needs a terminal";
        return Outcome::Error;
    }
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        error = "monitor: cannot use this terminal";
        return Outcome::Error;
    }
    cbreak();  // Ctrl-C still interrupts
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    timeout(REFRESH_MS);
    Monitor monitor(ctx, calls, card);
    const Outcome result = monitor.run();
    endwin();
    delscreen(screen);
    std::fflush(stdout);
    // The stop is said once the screen is back.
    if (result == Outcome::Error && interrupted(ctx, error)) error = "monitor: interrupted";
    return result;
}

}  // namespace kmc::console
