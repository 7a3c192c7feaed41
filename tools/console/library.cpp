/*
 * Loads one shared library at run time and turns its exports into pointers the console calls
 * through. Loading comes first, then a table slot is filled for each known function, null where
 * the name is absent. For the simulator build a second set of pointers follows, which must be
 * complete. The list of missing names is read from those slots, so it needs a load that succeeded.
 */
#include "library.h"

#include "platform.h"

namespace kmc::console {

Library::~Library() {
    if (handle_) close_module(handle_);
}

bool Library::open(const std::string& file, bool simulator, std::string& error) {
    if (handle_) close_module(handle_);
    std::string why;
    handle_ = open_module(file, why);
    if (!handle_) {
        error = "cannot load " + file + ": " + why;
        return false;
    }
    file_ = file;
    entries_.assign(functions().size(), nullptr);
    for (const Function& f : functions())
        entries_[index_of(f)] = module_symbol(handle_, std::string(f.name).c_str());
    simulator_ = simulator;
    if (!simulator) return true;
    std::string absent;
// The pointer's bits are copied because each member has its own function type. Absent names are
// gathered so that one message lists them all.
#define KMC_SIM_RESOLVE(name)                                                          \
    {                                                                                  \
        void* p = module_symbol(handle_, "kmcsim_" #name);                             \
        if (!p) absent += (absent.empty() ? "" : ", ") + std::string("kmcsim_" #name); \
        std::memcpy(&sim_.name, &p, sizeof p);                                         \
    }
    KMC_SIM_FUNCTIONS(KMC_SIM_RESOLVE)
#undef KMC_SIM_RESOLVE
    if (!absent.empty()) {
        error = file + " is not the simulator build: it lacks " + absent;
        return false;
    }
    return true;
}

std::vector<std::string_view> Library::missing() const {
    std::vector<std::string_view> names;
    for (const Function& f : functions())
        if (!entries_[index_of(f)]) names.push_back(f.name);
    return names;
}

}  // namespace kmc::console
