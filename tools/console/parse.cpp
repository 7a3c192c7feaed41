/*
 * Splits a command line into words and turns a word into a number within the range its use allows.
 * read_integer takes the sign, notation and digits, and parse_int and parse_value then apply the
 * limits; reals go through strtod. The parsing functions return the text of the problem, or
 * nothing on success, and write to out only on success.
 */
#include "parse.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kmc::console {
namespace {

bool separator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '(' || c == ')';
}

std::string quoted(std::string_view w) {
    std::string q(1, '\'');
    q += w;
    q += '\'';
    return q;
}

struct Integer {
    bool negative = false;
    bool hex = false;
    uint64_t magnitude = 0;  // saturates above 2^33, far beyond every range
};

// An empty word, a lone sign and a bare 0x leave no digits and are not numbers. A leading zero
// does not mean octal: 010 is 10.
std::optional<Integer> read_integer(std::string_view w) {
    Integer v;
    std::size_t i = 0;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) v.negative = w[i++] == '-';
    if (i + 1 < w.size() && w[i] == '0' && (w[i + 1] == 'x' || w[i + 1] == 'X')) {
        v.hex = true;
        i += 2;
    }
    if (i == w.size()) return std::nullopt;
    // Capping after each digit keeps the product from wrapping round to a small number that would
    // pass a range test. It also lets the callers cast to int64_t and negate without overflow.
    constexpr uint64_t CAP = uint64_t{1} << 33;
    for (; i < w.size(); ++i) {
        const char c = w[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (v.hex && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (v.hex && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        v.magnitude = v.magnitude * (v.hex ? 16 : 10) + digit;
        if (v.magnitude > CAP) v.magnitude = CAP;
    }
    return v;
}

std::string range_error(std::string_view w, int bits, int64_t min, int64_t max) {
    return quoted(w) + " is out of the " + std::to_string(bits) + "-bit range (" +
           std::to_string(min) + ".." + std::to_string(max) + ")";
}

}  // namespace

// The words are views into line, so its text has to outlive them.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        // A '#' counts only at the start of a word: a#b stays one word.
        if (i == line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && !separator(line[i])) ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<std::string> parse_int(std::string_view w, int64_t min, int64_t max, int64_t& out) {
    const auto v = read_integer(w);
    if (!v) return quoted(w) + " is not a number";
    const auto m = static_cast<int64_t>(v->magnitude);
    const int64_t value = v->negative ? -m : m;
    if (value < min || value > max) {
        return quoted(w) + " is out of range (" + std::to_string(min) + ".." + std::to_string(max) +
               ")";
    }
    out = value;
    return std::nullopt;
}

std::optional<std::string> parse_real(std::string_view w, double& out) {
    const std::string s(w);
    if (s.empty()) return quoted(w) + " is not a number";
    char* end = nullptr;
    // strtod sets errno but never clears it. Underflow can set ERANGE too, so the test below also
    // asks for an infinite result and lets a tiny value pass.
    errno = 0;
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return quoted(w) + " is not a number";
    if (errno == ERANGE && std::isinf(d)) return quoted(w) + " is out of the double range";
    out = d;
    return std::nullopt;
}

std::optional<std::string> parse_value(std::string_view w, Type t, Value& out) {
    if (t == Type::F64) return parse_real(w, out.real);
    const auto v = read_integer(w);
    if (!v) return quoted(w) + " is not a number";
    const auto m = static_cast<int64_t>(v->magnitude);
    const int64_t value = v->negative ? -m : m;
    int bits = 32;
    // min stays 0 for the unsigned types, which is what refuses -1 for them.
    int64_t min = 0, max = 0;
    switch (t) {
    case Type::I32:
        bits = 32;
        min = std::numeric_limits<int32_t>::min();
        max = std::numeric_limits<int32_t>::max();
        // A bit pattern written in hexadecimal, as 0x80000000 for INT32_MIN.
        if (v->hex && !v->negative && value <= 0xFFFFFFFF) {
            // The pattern is stored unsigned: 0xFFFFFFFF is kept as 4294967295, which arg_i32 and
            // as_i32 cast to -1. The same number in decimal fails the range test.
            out.integer = value;
            return std::nullopt;
        }
        break;
    case Type::U32:
        bits = 32, max = 0xFFFFFFFF;
        break;
    case Type::U16:
        bits = 16, max = 0xFFFF;
        break;
    case Type::U8:
        bits = 8, max = 0xFF;
        break;
    default:
        return "not an argument one types";
    }
    if (value < min || value > max) return range_error(w, bits, min, max);
    out.integer = value;
    return std::nullopt;
}

}  // namespace kmc::console
