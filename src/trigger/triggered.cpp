// Triggered moves and stops: settings that make the card start or stop
// axes by itself when an input event or a compare event occurs on a trigger
// axis. Each call only loads ranges, counts, a compare value and sync words;
// the twelve exported functions differ only in the data they pass to
// arm_move or arm_stop.
#include "core/frame.h"
#include "kmc2615.h"
#include "motion/drive.h"
#include "trigger/sync.h"

namespace kmc {
namespace {

constexpr int32_t MAX_ACTING = AXES - 1;

// What fires the trigger: an input event of the trigger axis, or a compare
// event of one of its compare registers (loaded with the compare value).
struct Trigger {
    int32_t axis;
    uint32_t event;  // the event bit of the trigger axis's word
    bool compare;
    Cmd compare_load;
    int32_t compare_value;
};

struct CompareRegister {
    Cmd load;
    uint32_t event_0;  // compare_event 0
    uint32_t event_1;  // compare_event non-zero
};
constexpr CompareRegister COMPARE_REGISTERS[] = {
    {CMD_COMP1, SYNC_EV_C1_0, SYNC_EV_C1_1},
    {CMD_COMP2, SYNC_EV_C2_0, SYNC_EV_C2_1},
};

Trigger on_input(int32_t axis, int32_t input_event) {
    return Trigger{axis, sync::input_event(input_event), false, CMD_COMP1, 0};
}

Trigger on_compare(int32_t axis, int32_t value, int32_t compare_register, int32_t compare_event) {
    const CompareRegister& r = COMPARE_REGISTERS[compare_register != 0 ? 1 : 0];
    return Trigger{axis, compare_event != 0 ? r.event_1 : r.event_0, true, r.load, value};
}

// The acting axes named by a call, in argument order; none named means the
// three axes other than the trigger axis.
struct Acting {
    int32_t count;
    int32_t axis[MAX_ACTING];
};
constexpr Acting OTHER_THREE{0, {}};

struct Move {
    Trigger trigger;
    bool trigger_drives;
    int32_t trigger_pulses;  // in the count check even when the trigger axis does not drive
    Acting acting;
    int32_t pulses[MAX_ACTING];
};

// How a stop's acting axes receive their stop word.
enum class StopWords : uint8_t { one_for_all, one_per_axis };

struct Stop {
    Trigger trigger;
    bool trigger_stops;
    Acting acting;
    StopWords words;
};

// The trigger axis and every named acting axis in 1..4, no two equal.
bool axes_valid(int32_t trigger, const Acting& acting) {
    if (!valid_axis(trigger)) return false;
    unsigned seen = 1u << trigger;
    for (int32_t i = 0; i < acting.count; ++i) {
        const int32_t a = acting.axis[i];
        if (!valid_axis(a) || (seen & (1u << a)) != 0) return false;
        seen |= 1u << a;
    }
    return true;
}

AxisMask acting_mask(Axis trigger, const Acting& acting) {
    if (acting.count == 0) return sync::others(trigger);
    uint16_t bits = 0;
    for (int32_t i = 0; i < acting.count; ++i) bits |= Axis(acting.axis[i]).mask();
    return AxisMask(bits);
}

void load_compare(const LockedCard& c, const Trigger& t) {
    if (t.compare) c.io.command_with_data(Axis(t.axis), t.compare_load, t.compare_value);
}

void load_sync(const LockedCard& c, AxisMask axes, uint32_t word) {
    c.io.command_with_data(axes, CMD_SYNC_CONFIG, word);
}

// Ranges of the driving axes, the compare value, their counts, the trigger
// axis's word, then the acting axes' words. The trigger axis drives first.
int32_t arm_move(int32_t card, const Move& m) {
    bool any_count = m.trigger_pulses != 0;
    for (int32_t i = 0; i < m.acting.count; ++i) any_count = any_count || m.pulses[i] != 0;
    const bool ok = axes_valid(m.trigger.axis, m.acting) && any_count;

    return card_call(card, ok, RESULT_INVALID, [&](LockedCard& c) {
        struct Drive {
            int32_t axis;
            int32_t count;
        };
        Drive drives[AXES]{};
        int32_t n = 0;
        if (m.trigger_drives) drives[n++] = {m.trigger.axis, m.trigger_pulses};
        for (int32_t i = 0; i < m.acting.count; ++i) drives[n++] = {m.acting.axis[i], m.pulses[i]};

        for (int32_t i = 0; i < n; ++i) resend_range(c, Axis(drives[i].axis));
        load_compare(c, m.trigger);
        for (int32_t i = 0; i < n; ++i) {
            c.io.command_with_data(Axis(drives[i].axis), CMD_PULSES,
                                   sync::magnitude(drives[i].count));
        }
        const Axis t(m.trigger.axis);
        const uint32_t own = m.trigger_drives ? sync::direction(m.trigger_pulses) : 0;
        load_sync(c, t, sync::word(m.trigger.event, t, acting_mask(t, m.acting), own));
        for (int32_t i = 0; i < m.acting.count; ++i) {
            load_sync(c, Axis(m.acting.axis[i]), sync::acting(sync::direction(m.pulses[i])));
        }
        return RESULT_OK;
    });
}

// The compare value, the trigger axis's word, then the stop word of the
// acting axes: in one command word naming them all, or one per axis.
int32_t arm_stop(int32_t card, const Stop& s) {
    const bool ok = axes_valid(s.trigger.axis, s.acting);
    return card_call(card, ok, RESULT_INVALID, [&](LockedCard& c) {
        const Axis t(s.trigger.axis);
        const AxisMask acting = acting_mask(t, s.acting);
        load_compare(c, s.trigger);
        const uint32_t own = s.trigger_stops ? SYNC_ACT_STOP : 0;
        load_sync(c, t, sync::word(s.trigger.event, t, acting, own));
        const uint32_t stop = sync::acting(SYNC_ACT_STOP);
        if (s.words == StopWords::one_for_all) {
            load_sync(c, acting, stop);
        } else {
            for (int32_t i = 0; i < s.acting.count; ++i) load_sync(c, Axis(s.acting.axis[i]), stop);
        }
        return RESULT_OK;
    });
}

}  // namespace
}  // namespace kmc

using namespace kmc;

// ---- Input-triggered actions

extern "C" int32_t KMC_API set_in_move1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                        int32_t trigger_pulses, int32_t pulses1,
                                        int32_t input_event, int32_t trigger_moves) {
    return arm_move(card, Move{on_input(trigger_axis, input_event),
                               trigger_moves != 0,
                               trigger_pulses,
                               Acting{1, {action_axis1}},
                               {pulses1}});
}

extern "C" int32_t KMC_API set_in_move2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                        int32_t action_axis2, int32_t trigger_pulses,
                                        int32_t pulses1, int32_t pulses2, int32_t input_event,
                                        int32_t trigger_moves) {
    return arm_move(card, Move{on_input(trigger_axis, input_event),
                               trigger_moves != 0,
                               trigger_pulses,
                               Acting{2, {action_axis1, action_axis2}},
                               {pulses1, pulses2}});
}

extern "C" int32_t KMC_API set_in_move3(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                        int32_t action_axis2, int32_t action_axis3,
                                        int32_t trigger_pulses, int32_t pulses1, int32_t pulses2,
                                        int32_t pulses3, int32_t input_event,
                                        int32_t trigger_moves) {
    return arm_move(card, Move{on_input(trigger_axis, input_event),
                               trigger_moves != 0,
                               trigger_pulses,
                               Acting{3, {action_axis1, action_axis2, action_axis3}},
                               {pulses1, pulses2, pulses3}});
}

extern "C" int32_t KMC_API set_in_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                        int32_t input_event, int32_t exclude_trigger) {
    return arm_stop(card, Stop{on_input(trigger_axis, input_event), exclude_trigger == 0,
                               Acting{1, {action_axis1}}, StopWords::one_for_all});
}

extern "C" int32_t KMC_API set_in_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                        int32_t action_axis2, int32_t input_event,
                                        int32_t exclude_trigger) {
    return arm_stop(card, Stop{on_input(trigger_axis, input_event), exclude_trigger == 0,
                               Acting{2, {action_axis1, action_axis2}}, StopWords::one_for_all});
}

extern "C" int32_t KMC_API set_in_stop3(int32_t card, int32_t trigger_axis, int32_t input_event,
                                        int32_t exclude_trigger) {
    return arm_stop(card, Stop{on_input(trigger_axis, input_event), exclude_trigger == 0,
                               OTHER_THREE, StopWords::one_for_all});
}

// ---- Compare-triggered actions: the trigger axis never drives.

extern "C" int32_t KMC_API set_comp_pmove1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                           int32_t compare_value, int32_t pulses1,
                                           int32_t compare_register, int32_t compare_event) {
    return arm_move(card,
                    Move{on_compare(trigger_axis, compare_value, compare_register, compare_event),
                         false,
                         0,
                         Acting{1, {action_axis1}},
                         {pulses1}});
}

extern "C" int32_t KMC_API set_comp_pmove2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                           int32_t action_axis2, int32_t compare_value,
                                           int32_t pulses1, int32_t pulses2,
                                           int32_t compare_register, int32_t compare_event) {
    return arm_move(card,
                    Move{on_compare(trigger_axis, compare_value, compare_register, compare_event),
                         false,
                         0,
                         Acting{2, {action_axis1, action_axis2}},
                         {pulses1, pulses2}});
}

extern "C" int32_t KMC_API set_comp_pmove3(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                           int32_t action_axis2, int32_t action_axis3,
                                           int32_t compare_value, int32_t pulses1, int32_t pulses2,
                                           int32_t pulses3, int32_t compare_register,
                                           int32_t compare_event) {
    return arm_move(card,
                    Move{on_compare(trigger_axis, compare_value, compare_register, compare_event),
                         false,
                         0,
                         Acting{3, {action_axis1, action_axis2, action_axis3}},
                         {pulses1, pulses2, pulses3}});
}

// Named acting axes get one stop word each; the three other axes one together.
extern "C" int32_t KMC_API set_comp_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                          int32_t compare_value, int32_t compare_register,
                                          int32_t compare_event, int32_t exclude_trigger) {
    return arm_stop(card,
                    Stop{on_compare(trigger_axis, compare_value, compare_register, compare_event),
                         exclude_trigger == 0, Acting{1, {action_axis1}}, StopWords::one_per_axis});
}

extern "C" int32_t KMC_API set_comp_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1,
                                          int32_t action_axis2, int32_t compare_value,
                                          int32_t compare_register, int32_t compare_event,
                                          int32_t exclude_trigger) {
    return arm_stop(card,
                    Stop{on_compare(trigger_axis, compare_value, compare_register, compare_event),
                         exclude_trigger == 0, Acting{2, {action_axis1, action_axis2}},
                         StopWords::one_per_axis});
}

extern "C" int32_t KMC_API set_comp_stop3(int32_t card, int32_t trigger_axis, int32_t compare_value,
                                          int32_t compare_register, int32_t compare_event,
                                          int32_t exclude_trigger) {
    return arm_stop(card,
                    Stop{on_compare(trigger_axis, compare_value, compare_register, compare_event),
                         exclude_trigger == 0, OTHER_THREE, StopWords::one_for_all});
}
