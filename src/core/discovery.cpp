// Card discovery and initialisation: the PCI scan through configuration
// mechanism #1, the reset and default configuration of every card found.
#include "core/discovery.h"

#include "core/card_facts.h"
#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

constexpr int32_t LIB_VERSION = KMC_LIB_VERSION;
constexpr int32_t RESULT_ZERO_BASE = KMC_INIT_ZERO_BASE;

uint32_t read_config(uint32_t bus, uint32_t device, uint32_t function, uint8_t reg) {
    SetPortVal(PCI_CONFIG_ADDRESS, pci_config_address(bus, device, function, reg), 4);
    uint32_t value = 0;
    GetPortVal(PCI_CONFIG_DATA, &value, 4);
    return value;
}

struct ScanResult {
    int32_t status;  // >= 0: the number of cards; otherwise the failure
    uint32_t base[MAX_CARDS];
};

// Scans bus, then device, then function. The first matching function of a
// device with an I/O base is the card; the rest of the device is skipped.
// Matches after the sixteenth card are ignored, a zero base among them too.
void scan(ScanResult& out) {
    int32_t count = 0;
    for (uint32_t bus = 0; bus < PCI_BUSES; ++bus) {
        for (uint32_t device = 0; device < PCI_DEVICES; ++device) {
            for (uint32_t function = 0; function < PCI_FUNCTIONS; ++function) {
                if (read_config(bus, device, function, PCI_REG_ID) != KMC2615_PCI_ID) continue;
                if (count == MAX_CARDS) continue;
                const uint32_t bar3 = read_config(bus, device, function, PCI_REG_BAR3);
                if ((bar3 & PCI_BAR_IO_SPACE) == 0) continue;
                const uint32_t base = bar3 & PCI_BAR_IO_MASK;
                if (base == 0) {
                    out.status = RESULT_ZERO_BASE;
                    return;
                }
                out.base[count++] = base;
                break;
            }
        }
    }
    out.status = count;
}

// Reset word, then the defaults of all four axes at once through the
// all-axes selection, and the card's outputs.
void reset_card(int32_t card) {
    CardShadow& shadow = g_state.cards[card];
    for (int32_t i = 0; i < AXES; ++i) {
        shadow.axis[i] = AxisShadow{DEFAULT_RANGE, DEFAULT_WR1,    DEFAULT_WR2,
                                    DEFAULT_WR3,   DEFAULT_EXT_LO, DEFAULT_EXT_HI};
        shadow.limit_logic[i] = LimitLogic{0, 0};
    }
    shadow.out_reg = DEFAULT_WR4;

    const CardIo io(g_state.card_base[card].load(std::memory_order_relaxed));
    io.write(WR0, WR0_RESET);
    io.select_axis(ALL_AXES);
    const AxisShadow& first = shadow.axis[0];
    io.write(WR1, first.wr1);
    io.write(WR2, first.wr2);
    io.write(WR3, first.wr3);
    io.write(WR4, shadow.out_reg);
    io.write_ext_config(ALL_AXES, first.ext_lo, first.ext_hi);
}

}  // namespace

int32_t install_cards(const uint32_t* bases, int32_t count) {
    // From the commit to the last reset the lock keeps every other call
    // out: none sees a half-reset card, interleaves its sequence with a
    // reset, or reaches a window before the old ones are retired.
    const CardLock lock;
    for (int32_t i = 0; i < count; ++i) {
        g_state.card_base[i].store(bases[i], std::memory_order_relaxed);
    }
    platform::commit_windows();
    for (int32_t i = 0; i < count; ++i) reset_card(i);
    g_state.card_count.store(count, std::memory_order_release);
    platform::release_windows();
    return count;
}

}  // namespace kmc

using namespace kmc;

extern "C" int32_t KMC_CDECL kmc2615_initial(void) {
    const int access = platform::enable_port_access();
    if (access < 0) return access;

    ScanResult found{};
    scan(found);
    if (found.status < 0) return found.status;
    const int32_t count = found.status;
    // A base above the port space would be truncated onto another card's
    // window: such a card is as unusable as one whose window cannot open.
    for (int32_t i = 0; i < count; ++i) {
        if (found.base[i] > IO_PORT_MAX || !platform::window_usable(found.base[i])) {
            platform::release_windows();
            return RESULT_IO_INVALID;
        }
    }

    // Commit the new tables only now, so a failed scan leaves the old ones whole.
    return install_cards(found.base, count);
}

extern "C" int32_t KMC_CDECL kmc2615_end(void) {
    return RESULT_OK;
}

extern "C" int32_t KMC_API get_address(int32_t card, int32_t* base) {
    if (card < 0 || card >= MAX_CARDS || base == nullptr) return RESULT_INVALID;
    *base = static_cast<int32_t>(g_state.card_base[card].load(std::memory_order_relaxed));
    return RESULT_OK;
}

extern "C" int32_t KMC_API get_lib_vision(int32_t* version) {
    if (version == nullptr) return RESULT_INVALID;
    const CardLock lock;
    *version = LIB_VERSION;
    return RESULT_OK;
}
