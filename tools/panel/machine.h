// The cards as the panel sees them: what it reads of each axis (through the
// motion watch that the console shares, so both say the same of an axis),
// and the few library calls it makes to move, stop and switch. Everything
// goes through the library the console's loader loaded (the card's or the
// simulator's).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kmc2615const.h"
#include "names.h"

namespace kmc::console {
class Library;
}

namespace kmc::panel {

// One axis at one instant.
struct AxisReading {
    int32_t command = 0, actual = 0;
    double speed = 0;  // pulses per second, negative moving minus
    bool driving = false;
    int32_t status = 0;    // get_status
    int32_t stopdata = 0;  // get_stopdata
    // The motion watch's words: "idle", "driving", "homing",
    // "interpolating", "stopping"; why the last drive ended ("ended on
    // LMT+"), or "" when the card does not tell.
    std::string activity = "idle", ended;
    // The lamps: 1 lit, 0 dark, -1 not known on this card. The limits as
    // read_bit delivers them (1 = active), the others raw levels (1 = high).
    std::array<int, LAMPS> lamps{};
};

struct CardReading {
    bool emg = false;  // the emergency input is active
    std::array<AxisReading, AXES> axes{};
    std::array<int32_t, KMC_OUTPUT_COUNT> outputs{};  // get_out
};

// Reads the state of a card: the panel's one way to see the cards.
class StateReader {
public:
    virtual ~StateReader() = default;
    virtual CardReading read(int card) = 0;
};

// The drive parameters the panel sends before each drive, in the library's
// units (set_startv, set_speed, set_acc).
struct Profile {
    int32_t startv = 100;
    int32_t speed = 2000;
    int32_t acc = 100;
};

struct HomeSetup {
    bool minus = true;         // the direction of every step
    int32_t home_speed = 200;  // speed units of steps 2 and 3
    bool index = false;        // step 3: STOP2 (the encoder's index) too
};

class Machine {
public:
    virtual ~Machine() = default;
    virtual bool simulator() const = 0;
    // kmc2615_initial: the number of cards, or a negative result.
    virtual int initial() = 0;
    virtual StateReader& reader() = 0;
    virtual int32_t command_pos(int card, int axis) = 0;
    virtual bool driving(int card, int axis) = 0;

    // Each returns the library's result (0 done).
    virtual int jog(int card, int axis, bool minus, const Profile& p) = 0;
    virtual int move(int card, int axis, int32_t pulses, const Profile& p) = 0;
    virtual int home(int card, int axis, const Profile& p, const HomeSetup& h) = 0;
    virtual int stop(int card, int axis, bool sudden) = 0;
    virtual int write_output(int card, int bit, bool on) = 0;
    // The simulator only.
    virtual int sim_input(int card, int axis, int input, bool high) = 0;
};

// The machine of a loaded library; nullptr and the reason when the library
// lacks a function the panel calls.
std::unique_ptr<Machine> library_machine(const console::Library& lib, std::string& error);

}  // namespace kmc::panel
