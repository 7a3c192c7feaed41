/*
 * Pairs the console's function rows with library entry points by name, and turns fuzz input bytes
 * into argument values for calling them. The table is built once, on the first call of table(),
 * and any mismatch between the two lists ends the process through fail(). Decoding draws from a
 * Reader, whose position moves on with each byte, so the order of reads decides what a given input
 * means. Two atomic counters gather the tally until exit.
 */
#include "fuzz/vocabulary.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "kmc2615.h"

namespace kmc::fuzz {
namespace {

// ---------------------------------------------------------------------------
// Entry points by name, from the module definition; bound to the console's
// table of the same functions, which knows their argument types.
// ---------------------------------------------------------------------------

struct Export {
    const char* name;
    void* entry;
};

// Copies the pointer's bytes, since C++ has no static_cast from a function pointer to void*. The
// caller must restore the true function type before calling.
template <class F>
void* entry_of(F* f) {
    void* p = nullptr;
    static_assert(sizeof p == sizeof f);
    std::memcpy(&p, &f, sizeof p);
    return p;
}

#define KMC_EXPORT(name) Export{#name, entry_of(&::name)},
const Export EXPORTS[] = {
#include "fuzz_exports.inc"
};
#undef KMC_EXPORT

bool names_card(std::string_view param) {
    return param == "card";
}
// Matches axis1, x_axis and x_axis_no, but not xaxis.
bool names_axis(std::string_view param) {
    return param.starts_with("axis") || param.ends_with("_axis") ||
           param.find("_axis") != std::string_view::npos;
}

std::atomic<uint64_t> g_programs{0}, g_calls{0};

void write_tally() {
    const char* path = std::getenv("KMC_FUZZ_TALLY");
    if (path == nullptr) return;
    // Append mode keeps the lines of earlier processes.
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%" PRIu64 " %" PRIu64 "\n", g_programs.load(), g_calls.load());
        std::fclose(f);
    }
}

}  // namespace

void tally(uint64_t calls) {
    // The static registers the exit handler once, on the first tally. A run that ends in abort()
    // skips exit handlers and so adds no line.
    static const bool registered = std::atexit(write_tally) == 0;
    (void)registered;
    g_programs.fetch_add(1);
    g_calls.fetch_add(calls);
}

void fail(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "fuzz oracle: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

const Table& table() {
    static const Table t = [] {
        Table out;
        const auto functions = console::functions();
        static_assert(count_of(EXPORTS) <= Table::CAPACITY);
        // Equal sizes, together with the lookup by name below, also catch an export that has no
        // console row.
        if (functions.size() != count_of(EXPORTS)) fail("the console table and the exports differ");
        // kmc2615_initial scans 65,536 functions: last, so that the zeros
        // inputs are padded with do not pick it.
        const Function* initial = nullptr;
        const auto bind = [&](const Function& f) {
            void* entry = nullptr;
            for (const Export& e : EXPORTS) {
                if (f.name == e.name) entry = e.entry;
            }
            if (entry == nullptr) fail("a function of the console table is not exported");
            out.rows[out.count++] = Bound{&f, entry};
        };
        for (const Function& f : functions) {
            if (f.name == "kmc2615_initial") {
                initial = &f;
            } else {
                bind(f);
            }
        }
        if (initial == nullptr) fail("kmc2615_initial is not in the console table");
        bind(*initial);
        return out;
    }();
    return t;
}
void decode_arg(Reader& in, Type t, std::string_view param, Value& v) {
    const auto raw_i32 = [&] { return static_cast<int32_t>(in.u32()); };
    switch (t) {
    case Type::I32:
        if (names_card(param)) {
            // pick() spends one byte on the choice. With the 8 CARDS, byte 3 gives card 0, byte 8
            // reads four more bytes as a raw value, and byte 9 wraps to the first entry. An
            // exhausted reader yields zeros, hence the first entry.
            v.integer = in.pick(CARDS, raw_i32);
        } else if (names_axis(param)) {
            v.integer = in.pick(AXES, raw_i32);
        } else {
            v.integer = in.pick(I32S, raw_i32);
        }
        break;
    case Type::U32:
        // The outer cast makes a picked -1 into 4294967295 before it is stored.
        v.integer =
            static_cast<uint32_t>(in.pick(I32S, [&] { return static_cast<int32_t>(in.u32()); }));
        break;
    case Type::U16:
        // A raw port uses up four bytes but keeps the low 16 bits: 34 12 56 78 gives 0x1234.
        v.integer = in.pick(PORTS, [&] { return static_cast<uint16_t>(in.u32()); });
        break;
    case Type::U8:
        v.integer = in.pick(SIZES, [&] { return in.byte(); });
        break;
    case Type::F64:
        v.real = in.pick(F64S, [&] {
            const uint64_t bits = in.u64();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        });
        break;
    case Type::OutI32:
    case Type::OutU32:
        // One byte value in four, such as 3 or 7, asks for a null pointer; exhausted input does
        // not.
        v.null_pointer = in.byte() % 4 == 3;
        // Both presets have the same 32-bit pattern.
        v.out_i32 = -7;
        v.out_u32 = 0xFFFFFFF9u;
        break;
    }
}

}  // namespace kmc::fuzz
