// The library the console drives, loaded at start: the simulator build
// (libkmc2615sim.so) by default, the build for a real card
// (libkmc2615.so) with --hardware. Both export the same 108 names, so one
// process cannot link both; the console links neither and looks every
// function of its table up by name in the one it loaded.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "functions.h"
#include "kmc2615.h"
#include "kmc2615sim.h"

namespace kmc::console {

// The simulator's own interface, resolved from the simulator build only.
#define KMC_SIM_FUNCTIONS(X) \
    X(reset)                 \
    X(add_card)              \
    X(use_manual_clock)      \
    X(use_real_clock)        \
    X(advance)               \
    X(time)                  \
    X(next_event)            \
    X(set_input)             \
    X(set_input_at)          \
    X(set_actual_pos)        \
    X(handwheel)             \
    X(step_signal)           \
    X(get_axis)              \
    X(get_outputs)           \
    X(trace_enable)          \
    X(trace_read)            \
    X(trace_dropped)

struct SimApi {
#define KMC_SIM_MEMBER(name) decltype(&::kmcsim_##name) name = nullptr;
    KMC_SIM_FUNCTIONS(KMC_SIM_MEMBER)
#undef KMC_SIM_MEMBER
};

class Library {
public:
    Library() = default;
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads `file` (a path, or a name the dynamic loader searches for) and
    // resolves the table; with `simulator` also the simulator's interface,
    // all of which must be there. Returns false with the reason.
    bool open(const std::string& file, bool simulator, std::string& error);

    const std::string& file() const { return file_; }
    // The entry point of `f`, or nullptr when the library does not export it.
    void* entry(const Function& f) const { return entries_[index_of(f)]; }
    // Names of the table that the library does not export.
    std::vector<std::string_view> missing() const;
    // The simulator's interface, or nullptr on a real card.
    const SimApi* sim() const { return simulator_ ? &sim_ : nullptr; }

    // A library function for the console's own use, typed by its declaration.
    template <class F>
    F get(std::string_view name) const {
        const Function* f = find_function(name);
        void* p = f ? entry(*f) : nullptr;
        F fn = nullptr;
        static_assert(sizeof fn == sizeof p);
        std::memcpy(&fn, &p, sizeof fn);
        return fn;
    }

private:
    void* handle_ = nullptr;
    std::string file_;
    std::vector<void*> entries_;
    bool simulator_ = false;
    SimApi sim_;
};

// KMC_LIB(lib, get_status) is the library's get_status, or nullptr.
#define KMC_LIB(lib, name) (lib).get<decltype(&::name)>(#name)

}  // namespace kmc::console
