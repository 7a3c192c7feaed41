// `expect`: a check in a script. The expression is a comparison of two
// operands, each a number, a name or a reading of the card, in a small
// fixed grammar; nothing in it is evaluated beyond these readings:
//
//   expect OPERAND OP OPERAND [+- TOLERANCE]
//   OPERAND  pos CARD AXIS | actual CARD AXIS | speed CARD AXIS
//            | status CARD AXIS | stopdata CARD AXIS | driving CARD AXIS
//            | home CARD AXIS | homeerror CARD AXIS | latch CARD AXIS
//            | latchpos CARD AXIS | inp CARD | inpstep CARD
//            | input CARD BIT | input CARD [AXIS] SIGNAL
//            | output CARD BIT | output CARD GENn | output CARD AXIS OUTn
//            | result | time | NUMBER | NAME[|NAME...]
//   OP       == != < <= > >= has lacks
//
// A NAME reads in the light of the other operand: bit names of the stop
// data or the status (LMT+, SOFT-, decelerating), a state (ok, error of
// home; none, done of latch; idle, busy of inp and inpstep), or a level
// (high, low, active, inactive, on, off; 1 or 0). `has` and `lacks` test
// bits.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "names.h"

namespace kmc::console {

struct Operand {
    enum class Kind {
        Number,     // `number`, or a name resolved against the other side
        Name,       // `text`, until resolved
        Pos,        // get_command_pos
        Actual,     // get_actual_pos
        Speed,      // get_speed
        Status,     // get_status
        Stopdata,   // get_stopdata
        Driving,    // the axis's drive bit, from get_home_status
        Home,       // get_home_status's home_state: 0 ok, 1 error (or driving)
        HomeError,  // get_home_error
        Latch,      // get_lock_status
        LatchPos,   // get_lock_position
        Inp,        // get_inp_status of the card
        InpStep,    // get_inp_status2 of the card
        Input,      // read_bit
        Output,     // get_out
        Result,     // the last call's result
        Time,       // seconds: the simulator's virtual time, else since the console started
    };
    Kind kind = Kind::Number;
    int card = 0, axis = 0, bit = 0;
    double number = 0.0;
    std::string text;  // as written, for the failure line
};

enum class Compare { Eq, Ne, Lt, Le, Gt, Ge, Has, Lacks };

struct Expectation {
    Operand left, right;
    Compare op = Compare::Eq;
    double tolerance = 0.0;
};

// Reads the words after `expect`. Names are resolved here, so a word that
// is neither a reading, a number nor a name that fits is an error.
std::optional<std::string> parse_expectation(std::span<const std::string_view> words,
                                             Expectation& out);

// Whether `left op right` holds for the values read.
bool holds(const Expectation& e, double left, double right);

// A value read for an operand, as the failure line shows it: "0x0010
// (LMT-)" for the stop data, "1 (active)" for a limit input.
std::string show_operand_value(const Operand& o, double value);

const char* compare_text(Compare c);

// The grammar as `help expect` tells it, a line each.
std::span<const std::string_view> expect_help();

}  // namespace kmc::console
