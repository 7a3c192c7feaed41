#include "functions.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "kmc2615.h"

namespace kmc::console {
namespace {

template <class A>
constexpr Type type_of() {
    if constexpr (std::is_same_v<A, int32_t>) {
        return Type::I32;
    } else if constexpr (std::is_same_v<A, uint32_t>) {
        return Type::U32;
    } else if constexpr (std::is_same_v<A, uint16_t>) {
        return Type::U16;
    } else if constexpr (std::is_same_v<A, uint8_t>) {
        return Type::U8;
    } else if constexpr (std::is_same_v<A, double>) {
        return Type::F64;
    } else if constexpr (std::is_same_v<A, int32_t*>) {
        return Type::OutI32;
    } else if constexpr (std::is_same_v<A, uint32_t*>) {
        return Type::OutU32;
    } else {
        static_assert(sizeof(A) == 0, "an argument type the console cannot pass");
    }
}

template <class A>
A pass(Value& v) {
    if constexpr (std::is_same_v<A, double>) {
        return v.real;
    } else if constexpr (std::is_same_v<A, int32_t*>) {
        return v.null_pointer ? nullptr : &v.out_i32;
    } else if constexpr (std::is_same_v<A, uint32_t*>) {
        return v.null_pointer ? nullptr : &v.out_u32;
    } else {
        // Integers are stored widened; the low bits are the argument (two's
        // complement for int32_t, as the C conversion gives since C++20).
        return static_cast<A>(static_cast<uint64_t>(v.integer));
    }
}

// The argument and result types of an export, and how to call it through
// a pointer of its own type `Fn`, calling convention included.
template <class Fn, class R, class... A>
struct SignatureOf {
    static_assert(std::is_same_v<R, int32_t> || std::is_same_v<R, uint8_t>,
                  "a result type the console cannot show");
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr bool returns_bool = std::is_same_v<R, uint8_t>;
    static constexpr std::array<Type, sizeof...(A)> types{type_of<A>()...};

    template <std::size_t... I>
    static int64_t call(Fn fn, Value* args, std::index_sequence<I...>) {
        return static_cast<int64_t>(fn(pass<A>(args[I])...));
    }
    static int64_t invoke(void* entry, Value* args) {
        Fn fn;
        static_assert(sizeof fn == sizeof entry);
        std::memcpy(&fn, &entry, sizeof fn);
        return call(fn, args, std::index_sequence_for<A...>{});
    }
};

template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> : SignatureOf<R (*)(A...), R, A...> {};

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the stdcall convention of the exports is part of their type.
template <class R, class... A>
struct Signature<R(KMC_API*)(A...)> : SignatureOf<R(KMC_API*)(A...), R, A...> {};
#endif

// A row: the argument names are checked against the declaration's arity
// while the table is compiled.
template <class F>
consteval Function row(std::string_view family, std::string_view name, std::string_view params,
                       std::string_view summary) {
    using S = Signature<F>;
    Function f;
    f.name = name;
    f.family = family;
    f.summary = summary;
    f.param_text = params;
    std::size_t n = 0, i = 0;
    while (i < params.size()) {
        while (i < params.size() && params[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < params.size() && params[i] != ' ') ++i;
        if (i > start) {
            if (n == MAX_PARAMS) throw "too many parameters";
            f.params[n++] = params.substr(start, i - start);
        }
    }
    if (n != S::arity) throw "the parameter names do not match the declaration";
    for (std::size_t k = 0; k < S::arity; ++k) f.types[k] = S::types[k];
    f.arity = static_cast<uint8_t>(S::arity);
    f.returns_bool = S::returns_bool;
    f.invoke = &S::invoke;
    return f;
}

// One row for each function of kmc2615.h, in the header's order, from the
// list written from the header (kmc2615_functions.inc): the family is the
// function's documentation group, the summary the first sentence of its
// reference comment.
#define KMC_FUNCTION(name, exported, group, family, params, letters, summary) \
    row<decltype(&::name)>(family, #name, params, summary),

constexpr Function TABLE[] = {
#include "kmc2615_functions.inc"
};

#undef KMC_FUNCTION

static_assert(std::size(TABLE) == 108, "the library exports 108 functions");

}  // namespace

std::span<const Function> functions() {
    return TABLE;
}

const Function* find_function(std::string_view name) {
    for (const Function& f : TABLE)
        if (f.name == name) return &f;
    return nullptr;
}

std::size_t index_of(const Function& f) {
    return static_cast<std::size_t>(&f - TABLE);
}

const char* type_name(Type t) {
    switch (t) {
    case Type::I32:
        return "int32";
    case Type::U32:
        return "uint32";
    case Type::U16:
        return "uint16";
    case Type::U8:
        return "uint8";
    case Type::F64:
        return "double";
    case Type::OutI32:
        return "int32 result";
    case Type::OutU32:
        return "uint32 result";
    }
    return "?";
}

}  // namespace kmc::console
