// The vocabulary of the fuzz targets: the library's exported functions
// bound to the console's table of them (which knows their argument types),
// the interesting values of each argument type, and the decoding of a
// program's bytes into calls. Shared by the single-thread and the threaded
// target, so that both speak the same list of functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "functions.h"

namespace kmc::fuzz {

using console::Function;
using console::Type;
using console::Value;

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double INF = std::numeric_limits<double>::infinity();

inline constexpr int32_t I32S[] = {-1,    0,     1,         2,         3,     4,        5,
                                   15,    16,    INT32_MAX, INT32_MIN, 100,   1000,     8000,
                                   16000, 65535, 65536,     8000000,   -1000, 534489600};
// Cards and axes first of all: calls of several axes get past their checks.
inline constexpr int32_t CARDS[] = {0, 1, 2, 0, -1, 3, 16, INT32_MIN};
inline constexpr int32_t AXES[] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 5, -1, INT32_MAX};
inline constexpr double F64S[] = {NaN,     INF,   -INF,   0.0, -0.0, 5e-324, 1e-300, 1e300,
                                  1.7e308, 0.001, 0.0011, 0.1, 0.5,  1.0,    -1.0};
inline constexpr uint16_t PORTS[] = {0xE000, 0xE002, 0xE004, 0xE006, 0xE008, 0xE00A, 0xE00C,
                                     0xE00E, 0xD000, 0xD00C, 0xCF8,  0xCFC,  0x0000, 0xFFFF};
inline constexpr uint8_t SIZES[] = {0, 1, 2, 3, 4, 255};
inline constexpr uint64_t SMALL_NS[] = {1, 7, 1000, 12345, 1000000, 10000000, 100000000, 500000000};
inline constexpr uint64_t HUGE_NS[] = {1000000000, 10000000000, 3600000000000, 86400000000000,
                                       1000000000000000};
inline constexpr uint32_t BAR3S[] = {0xB001,     0xE001,     0xE005, 0x0001E001,
                                     0x00000001, 0xF0000000, 0xFFF1, 0xFFFFFFF1};
inline constexpr uint32_t START_BAR3S[] = {0xE001, 0xD001, 0xC001};

template <class T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
    return N;
}

// A failed oracle: prints what failed and aborts, which the fuzzer reports
// as a crash.
[[noreturn]] void fail(const char* what);

// An exported function and its row of the console's table.
struct Bound {
    const Function* function;
    void* entry;
};

// Every export, kmc2615_initial last (see vocabulary.cpp).
struct Table {
    static constexpr size_t CAPACITY = 128;
    Bound rows[CAPACITY];
    size_t count = 0;
};
const Table& table();

// Counts a program run and the library calls it made. With KMC_FUZZ_TALLY
// naming a file, the process adds "programs calls" to it when it exits
// (scripts/fuzz.sh sums them over a campaign).
void tally(uint64_t calls);

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (unsigned i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    uint64_t u64() { return u32() | static_cast<uint64_t>(u32()) << 32; }

    // One of the values, or (the last choice) a raw one.
    template <class T, size_t N, class Raw>
    T pick(const T (&values)[N], Raw raw) {
        const size_t choice = byte() % (N + 1);
        return choice < N ? values[choice] : raw();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// One argument of type `t` for the parameter named `param`: mostly
// interesting values, cards and axes mostly valid ones.
void decode_arg(Reader& in, Type t, std::string_view param, Value& v);

// A 64-bit hash of a sequence of values, one multiply per value.
class Hash {
public:
    void add(uint64_t v) { h_ = (h_ ^ v) * 0x100000001B3ull + (h_ >> 29); }
    void add(int64_t v) { add(static_cast<uint64_t>(v)); }
    void add(int32_t v) { add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    void add(uint32_t v) { add(static_cast<uint64_t>(v)); }
    void add(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace kmc::fuzz
