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

#include "console.h"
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

// What the monitor shows of one axis.
struct AxisView {
    int32_t command = 0, actual = 0;
    double speed = 0;
    bool driving = false;
    std::string doing, ended;
    // Inputs: the read_bit inputs of the axis, and ALARM and INPOS on the
    // simulated card (-1: not known).
    struct Lamp {
        std::string_view name;
        int level;
    };
    std::vector<Lamp> lamps;
    std::vector<Lamp> lines;  // the output lines OUT0-3
};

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

}  // namespace

Console::Outcome Console::monitor(const Words& w, std::string& error) {
    if (w.size() > 2) {
        error =
            cat("monitor: expects at most 1 argument (CARD), got ", std::to_string(w.size() - 1));
        return Outcome::Error;
    }
    int64_t first = 0;
    if (w.size() == 2) {
        if (auto e = parse_int(w[1], 0, MAX_CARDS - 1, first)) {
            error = "monitor: CARD: " + *e;
            return Outcome::Error;
        }
    }
    const auto get_command_pos = KMC_LIB(lib_, get_command_pos);
    const auto get_actual_pos = KMC_LIB(lib_, get_actual_pos);
    const auto get_speed = KMC_LIB(lib_, get_speed);
    const auto get_status = KMC_LIB(lib_, get_status);
    const auto get_stopdata = KMC_LIB(lib_, get_stopdata);
    const auto get_inp_status = KMC_LIB(lib_, get_inp_status);
    const auto read_bit = KMC_LIB(lib_, read_bit);
    const auto write_bit = KMC_LIB(lib_, write_bit);
    const auto get_out = KMC_LIB(lib_, get_out);
    const auto continue_move = KMC_LIB(lib_, continue_move);
    const auto dec_stop = KMC_LIB(lib_, dec_stop);
    const auto stop_all = KMC_LIB(lib_, stop_all);
    if (!get_command_pos || !get_actual_pos || !get_speed || !get_status || !get_stopdata ||
        !get_inp_status || !read_bit || !write_bit || !get_out || !continue_move || !dec_stop ||
        !stop_all) {
        error = "monitor: the library lacks a function it needs";
        return Outcome::Error;
    }
    auto answers = [&](int card) {
        int32_t p = 0;
        return get_command_pos(card, 1, &p) == 0;
    };
    int card = static_cast<int>(first);
    if (!answers(card)) {
        error = cat("monitor: card ", std::to_string(card),
                    " does not answer (kmc2615_initial finds the cards)");
        return Outcome::Error;
    }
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

    auto read_view = [&](int c, int a) {
        AxisView v;
        get_command_pos(c, a, &v.command);
        get_actual_pos(c, a, &v.actual);
        int32_t status = 0, stopdata = 0, speed = 0, inp = 0;
        get_status(c, a, &status);
        get_stopdata(c, a, &stopdata);
        get_inp_status(c, &inp);
        get_speed(c, a, &speed);
        v.speed = speed;
        v.driving = status != KMC_STATUS_IDLE;
        kmcsim_axis s{};
        const bool simulated = sim_ != nullptr && sim_->get_axis(c, a, &s) == 0;
        if (simulated) {
            v.speed = s.speed;
            v.driving = s.driving != 0;
            status = s.rr1 & 0xFF;
        }
        const std::string_view by =
            started_by_[static_cast<std::size_t>(c)][static_cast<std::size_t>(a - 1)];
        if (!v.driving) {
            v.doing = "idle";
        } else if (by == "home") {
            v.doing = "homing";
        } else if (inp != 0 &&
                   (by.starts_with("inp_") || by.find("line") != std::string_view::npos ||
                    by.find("arc") != std::string_view::npos)) {
            v.doing = "interpolating";
        } else if ((status & KMC_STATUS_ACCEL) != 0) {
            v.doing = "accelerating";
        } else if ((status & KMC_STATUS_CONSTANT) != 0) {
            v.doing = "cruising";
        } else if ((status & KMC_STATUS_DECEL) != 0) {
            v.doing = "decelerating";
        } else {
            v.doing = "driving";
        }
        if (v.driving) {
            v.ended = "";
        } else if (simulated) {
            const std::string causes = bit_names(static_cast<uint32_t>(s.rr1) & 0xFF00, rr1_bits());
            v.ended = causes;
        } else {
            const std::string causes =
                bit_names(static_cast<uint32_t>(stopdata) & 0x3F, stopdata_bits());
            v.ended = causes.empty() ? "" : "ended on " + causes;
        }
        for (const Input& in : inputs()) {
            if (in.axis != a) continue;
            v.lamps.push_back({in.signal, read_bit(c, in.bit)});
        }
        // The card's ALARM and INPOS levels have no read_bit number.
        v.lamps.push_back({"ALARM", simulated ? (s.rr2 >> 4 & 1) : -1});
        v.lamps.push_back({"INPOS", simulated ? (s.rr2 >> 6 & 1) : -1});
        return v;
    };

    int axis = 1, out_cursor = 0;
    bool toggle_jog = false;
    int jog_dir = 0;  // +1, -1 while a jog drives
    int jog_axis = 1;
    double jog_until = 0;
    bool repeated = false;
    const std::string keys = "1-4 axis +/- jog t hold/toggle s stop a all </>o output c card q";
    std::string message;
    double last = machine_seconds();
    Outcome result = Outcome::Ok;
    auto stop_jog = [&] {
        if (jog_dir != 0) dec_stop(card, jog_axis);
        jog_dir = 0;
    };
    for (;;) {
        if (interrupt_pending()) {
            jog_dir = 0;  // every axis is stopped below
            result = Outcome::Error;
            break;
        }
        const double t = machine_seconds();
        // The manual clock runs with the machine's while the monitor is open.
        if (sim_ && options_.manual_clock) pass_time(std::min(t - last, 1.0));
        last = t;
        if (jog_dir != 0 && !toggle_jog && t > jog_until) stop_jog();

        erase();
        int rows = 0, cols = 0;
        getmaxyx(stdscr, rows, cols);
        Screen scr(rows, cols);
        std::string title = cat("KMC2615 monitor: card ", std::to_string(card));
        title += sim_ ? (options_.manual_clock ? ", simulated (its clock runs)" : ", simulated")
                      : ", real";
        if (sim_) title += number(", t %.3f s", now());
        title += toggle_jog ? ", jog toggles" : ", jog while held";
        scr.text(title, A_BOLD);
        scr.next();
        scr.text(sim_ ? " axis     command      actual    speed p/s  doing"
                      : " axis     command      actual  speed units  doing",
                 A_UNDERLINE);
        scr.next();
        std::array<AxisView, 4> views;
        for (int a = 1; a <= AXES; ++a) {
            AxisView& v = views[static_cast<std::size_t>(a - 1)];
            v = read_view(card, a);
            char buf[96];
            std::snprintf(buf, sizeof buf, "%c %d %12" PRId32 " %12" PRId32 " %12.0f  ",
                          a == axis ? '>' : ' ', a, v.command, v.actual, v.speed);
            scr.text(buf, a == axis ? A_BOLD : A_NORMAL);
            scr.text(v.doing);
            if (!v.ended.empty()) scr.text("  " + v.ended);
            scr.next();
        }
        scr.next();
        for (int a = 1; a <= AXES; ++a) {
            scr.text(cat("  ", std::to_string(a), " in:"));
            for (const auto& l : views[static_cast<std::size_t>(a - 1)].lamps)
                scr.lamp(l.name, l.level);
            scr.next();
        }
        // The card's inputs, then its outputs by name with the cursor of
        // the one 'o' toggles.
        scr.text("  card in:");
        for (const Input& in : inputs())
            if (in.axis == 0) scr.lamp(in.signal, read_bit(card, in.bit));
        scr.next();
        int32_t wr4 = 0, axis_bits = 0;
        const bool sim_outputs = sim_ != nullptr && sim_->get_outputs(card, &wr4, &axis_bits) == 0;
        auto level_of = [&](const Output& o) {
            return sim_outputs ? output_level(o, wr4, axis_bits)
                               : (get_out(card, o.bit) != 0 ? 1 : 0);
        };
        // The general outputs GEN0-15 in two rows, then the four lines of
        // each axis, two axes a row.
        auto output_lamp = [&](int axis_no, int line) {
            for (const Output& o : outputs()) {
                if (o.axis != axis_no || o.line != line) continue;
                const std::string name =
                    axis_no == 0 ? output_name(o) : cat("OUT", std::to_string(line));
                scr.lamp(name, level_of(o), o.bit == out_cursor);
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
        scr.bottom(message, keys);
        refresh();

        const int key = getch();
        if (key == ERR) continue;
        repeated = jog_dir != 0 && !toggle_jog;
        if (key >= '1' && key <= '4') {
            stop_jog();
            axis = key - '0';
        } else if (key == KEY_UP || key == KEY_DOWN) {
            stop_jog();
            axis = (axis + (key == KEY_UP ? 2 : 0)) % AXES + 1;
        } else if (key == '+' || key == '=' || key == KEY_RIGHT || key == '-' || key == KEY_LEFT) {
            const int dir = key == '-' || key == KEY_LEFT ? -1 : 1;
            if (jog_dir != 0 && (toggle_jog || jog_dir != dir)) {
                stop_jog();  // a toggled jog ends; the other way stops first
            } else if (jog_dir == dir) {
                jog_until = t + (repeated ? NEXT_REPEAT : FIRST_REPEAT);
            } else if (!views[static_cast<std::size_t>(axis - 1)].driving) {
                continue_move(card, axis, dir > 0 ? KMC_DIR_PLUS : KMC_DIR_MINUS);
                jog_dir = dir;
                jog_axis = axis;
                jog_until = t + FIRST_REPEAT;
                message = cat("jog axis ", std::to_string(axis), dir > 0 ? " plus" : " minus");
            } else {
                message = cat("axis ", std::to_string(axis), " drives: s stops it first");
            }
        } else if (key == 't') {
            stop_jog();
            toggle_jog = !toggle_jog;
        } else if (key == 's' || key == ' ') {
            jog_dir = 0;
            dec_stop(card, axis);
            message = cat("decelerating stop of axis ", std::to_string(axis));
        } else if (key == 'a') {
            jog_dir = 0;
            stop_everything(false);
            message = "decelerating stop of every axis";
        } else if (key == '<' || key == '>') {
            out_cursor = (out_cursor + (key == '>' ? 1 : KMC_OUTPUT_COUNT - 1)) % KMC_OUTPUT_COUNT;
        } else if (key == 'o') {
            const Output& o = outputs()[static_cast<std::size_t>(out_cursor)];
            const int to = level_of(o) != 0 ? 0 : 1;
            write_bit(card, o.bit, to);
            message = output_name(o) + (to != 0 ? " set" : " cleared");
        } else if (key == 'c') {
            for (int next = card + 1; next <= card + MAX_CARDS; ++next) {
                if (answers(next % MAX_CARDS)) {
                    stop_jog();
                    card = next % MAX_CARDS;
                    break;
                }
            }
        } else if (key == 'q' || key == 27) {
            break;
        }
    }
    stop_jog();
    endwin();
    delscreen(screen);
    std::fflush(stdout);
    // The stop is said once the screen is back.
    if (result == Outcome::Error && interrupted(error)) error = "monitor: interrupted";
    return result;
}

}  // namespace kmc::console
