// The table of the library's exported functions as the console sees them:
// name, argument names and types, and which arguments are results delivered
// through a pointer. The types come from the declarations in kmc2615.h, so
// the table cannot drift from the header; the parser, the argument checks
// and the help listing all read this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kmc::console {

// Argument types of the exported functions.
enum class Type : uint8_t {
    I32,     // int32_t
    U32,     // uint32_t
    U16,     // uint16_t (port number)
    U8,      // uint8_t (access size)
    F64,     // double (seconds)
    OutI32,  // int32_t*, a result
    OutU32,  // uint32_t*, a result
};

constexpr bool is_output(Type t) {
    return t == Type::OutI32 || t == Type::OutU32;
}

// One argument or result slot of a call.
struct Value {
    int64_t integer = 0;        // I32 (two's complement of the low 32 bits), U32, U16, U8
    double real = 0.0;          // F64
    int32_t out_i32 = 0;        // what an OutI32 pointer received
    uint32_t out_u32 = 0;       // what an OutU32 pointer received
    bool null_pointer = false;  // an OutI32 or OutU32 passed as a null pointer
};

inline constexpr std::size_t MAX_PARAMS = 16;

// Calls the function at `entry` with the arguments in `args` (one slot per
// parameter, outputs included) and returns its result widened to 64 bits.
using Invoker = int64_t (*)(void* entry, Value* args);

struct Function {
    std::string_view name;
    std::string_view family;   // the section of the help listing
    std::string_view summary;  // one line for the help listing
    std::string_view param_text;
    std::array<std::string_view, MAX_PARAMS> params{};
    std::array<Type, MAX_PARAMS> types{};
    uint8_t arity = 0;
    bool returns_bool = false;  // a one-byte boolean result instead of a status
    Invoker invoke = nullptr;

    // Arguments typed by the user: every parameter that is not a result.
    std::size_t inputs() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < arity; ++i) n += is_output(types[i]) ? 0 : 1;
        return n;
    }
    // Index of the parameter called `param`, or -1.
    int index_of(std::string_view param) const {
        for (std::size_t i = 0; i < arity; ++i)
            if (params[i] == param) return static_cast<int>(i);
        return -1;
    }
};

// Every exported function, grouped by family in the order of kmc2615.h.
std::span<const Function> functions();

// The function called `name`, or nullptr.
const Function* find_function(std::string_view name);

// The position of `f` in functions().
std::size_t index_of(const Function& f);

const char* type_name(Type t);

}  // namespace kmc::console
