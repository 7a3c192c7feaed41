// Speed-profile moves: a profile given as start speed, drive speed and
// times, applied to one axis through the mode and parameter functions, then
// a move started through the drive or interpolation functions. Every
// exported function here is a composite of other exported calls: it holds
// no lock, touches no register, and ignores the inner calls' results. It
// checks up front what its drive call would refuse (the card, the axes, a
// group with an axis twice), so that a move that cannot start sets no
// profile and reports the failure. One implementation serves all eighteen;
// a Member says which they are.
#include "motion/profile.h"
#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

// Packs the arguments of each exported call into a Member, a Target and a Profile and sends them
// down one shared path. For a move, profile_move checks the arguments, turns absolute positions
// into distances, has apply_profile load the speeds and rates into one axis, and lets start_motion
// issue the drive. The two set_*_speed functions go through set_profile instead, which loads the
// profile and starts nothing. The order matters: the drive functions take no speed arguments, so
// the profile has to be in place before the start. Nothing is remembered here between calls.
enum class Motion { none, move, line2, line3, arc };

// Filled by position in braces at each exported function, so the field order is part of every call
// there. The two bools have the same type, and the compiler would accept them exchanged.
struct Member {
    bool asymmetric;  // its own deceleration time, set_dec1_mode 1
    Motion motion;
    bool absolute;  // target positions, read against the command positions
};

// Also filled by position: acac and ad_mode are both int32_t, so exchanging them would compile
// without complaint.
struct Profile {
    // Compared with speed to decide whether there is a ramp at all; see apply_profile.
    int32_t startv;
    int32_t speed;
    double acc_time;
    double dec_time;  // asymmetric members only
    // Handed to set_acac unchanged, but only when there is a ramp.
    int32_t acac;
    // Any nonzero value is passed on as 1.
    int32_t ad_mode;
};

// The motion's axes in argument order; point[i] belongs to axis[i] (the
// pulse count or target of a move, the end points of a line or an arc),
// center[i] likewise.
struct Target {
    // Entries past the motion's axis count are zero, since the braces at the callers leave them
    // out. Loops must stop at axes_of(motion), as 0 is no axis number.
    int32_t axis[3];
    int32_t point[3];
    // Read for arcs only; the other motions leave it zero.
    int32_t center[2];
    int32_t arc_direction;  // 0 clockwise, any other value counter-clockwise
};

// Bounds the group check, the choice of the parameter axis and the conversion of absolute targets.
// A new interpolated kind must be listed here: left out, it would count as one axis, and its other
// axes would be neither checked nor converted.
constexpr int32_t axes_of(Motion motion) {
    switch (motion) {
    case Motion::line2:
    case Motion::arc:
        return 2;
    case Motion::line3:
        return 3;
    case Motion::none:
    case Motion::move:
        break;
    }
    return 1;
}

// Decides whether apply_profile touches the interpolation deceleration switch, which belongs to
// the card and not to an axis.
constexpr bool interpolated(Motion motion) {
    return motion == Motion::line2 || motion == Motion::line3 || motion == Motion::arc;
}

// The axis that receives the profile: the lowest-numbered of the motion.
int32_t parameter_axis(Motion motion, const Target& t) {
    // Axes 3, 1, 2 give 1. For a two-axis motion on 3 and 2 the array is {3, 2, 0}, and the loop
    // ends before the unused 0, which would otherwise win as the lowest. This is the same axis
    // that send_ranges takes as its base at constant vector speed.
    int32_t axis = t.axis[0];
    for (int32_t i = 1; i < axes_of(motion); ++i) {
        if (t.axis[i] < axis) axis = t.axis[i];
    }
    return axis;
}

// Subtracts in unsigned arithmetic, because signed overflow is undefined behaviour in C++, while
// this wraps modulo 2^32. Target 100 at position -2147483600 is 2147483700 apart, which wraps to
// -2147483596.
int32_t difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Writes to the one axis it is given; the other axes of a group keep their own speeds and rates.
// The caller must have checked card and axis, because a refused inner call goes unnoticed here.
void apply_profile(const Member& m, int32_t card, int32_t axis, const Profile& p) {
    // Equal speeds count as no ramp too, so below this branch speed is greater than startv. With
    // startv 5000 and speed 3000, both are set to 3000 and the 5000 is never sent.
    if (p.startv >= p.speed) {
        // No ramp: both speeds are the drive speed; nothing else changes.
        set_startv(card, axis, p.speed);
        set_speed(card, axis, p.speed);
        // Leaving here also skips the interpolation deceleration switch, so a line or an arc
        // without a ramp runs with whatever an earlier call set.
        return;
    }
    // Both times are floored before they reach profile_rate, and the floored dec_time is also what
    // the comparison with TIME_FLOOR below looks at.
    const double acc_time = floored_time(p.acc_time);
    const double dec_time = floored_time(p.dec_time);
    set_ad_mode(card, axis, p.ad_mode != 0 ? 1 : 0);
    // Set on every ramped profile, to 0 as well as to 1, so that a symmetric move does not inherit
    // the separate deceleration of an asymmetric one before it.
    set_dec1_mode(card, axis, m.asymmetric ? 1 : 0);
    // Written as 0 for all members, which replaces any value the caller set through set_dec2_mode
    // earlier.
    set_dec2_mode(card, axis, 0);
    set_startv(card, axis, p.startv);
    set_speed(card, axis, p.speed);
    // The speed change shared by both ramps: startv 1000 and speed 8000 give 7000, and the two
    // rates then differ only through their times.
    const int32_t d = difference(p.speed, p.startv);
    set_acc(card, axis, profile_rate(d, acc_time));
    // A symmetric member leaves the axis's deceleration value as it was; with dec1 mode 0 set
    // above, it has no time of its own to derive one from.
    if (m.asymmetric) set_dec(card, axis, profile_rate(d, dec_time));
    set_acac(card, axis, p.acac);
    if (interpolated(m.motion)) {
        // Symmetric members always enable deceleration. Asymmetric ones do so only if the floored
        // time is above TIME_FLOOR; a dec_time that comes out equal to the floor turns it off. One
        // of the two calls is made every time, so no setting from an earlier interpolation
        // survives a ramped one.
        if (!m.asymmetric || dec_time > TIME_FLOOR) {
            inp_dec_enable(card);
        } else {
            inp_dec_disable(card);
        }
    }
}

// Expects distances, not positions: absolute targets must have been converted before this call.
// The results of the drive functions are dropped, so a refusal there is not visible to the caller.
void start_motion(Motion motion, int32_t card, const Target& t) {
    switch (motion) {
    case Motion::none:
        break;
    case Motion::move:
        // The sign of the distance carries the direction: -500 makes pmove load the count 500 and
        // drive minus.
        pmove(card, t.axis[0], t.point[0]);
        break;
    case Motion::line2:
        // If both distances are 0, inp_move2 returns without reaching the card. The profile has
        // been applied by then and stays in place.
        inp_move2(card, t.axis[0], t.axis[1], t.point[0], t.point[1]);
        break;
    case Motion::line3:
        inp_move3(card, t.axis[0], t.axis[1], t.axis[2], t.point[0], t.point[1], t.point[2]);
        break;
    // Both arc functions have the same signature, so the conditional picks the function and one
    // argument list serves both.
    case Motion::arc:
        (t.arc_direction == 0 ? inp_cw_arc : inp_ccw_arc)(card, t.axis[0], t.axis[1], t.point[0],
                                                          t.point[1], t.center[0], t.center[1]);
        break;
    }
}

// Takes the Target by value, because the absolute case overwrites its points and centres with
// distances.
int32_t profile_move(const Member& m, int32_t card, Target t, const Profile& p) {
    // The card is tested first and the group only if the card is valid. Both tests come before the
    // first inner call, so a refused move changes nothing.
    if (!valid_card(card) || !valid_axis_group(t.axis, axes_of(m.motion))) return RESULT_INVALID;
    // The distances come from a single reading of each axis, and no lock is held from there to the
    // start. They lead to the target only if the axes stand still in between.
    if (m.absolute) {
        // Positions first, in argument order.
        for (int32_t i = 0; i < axes_of(m.motion); ++i) {
            // Declared inside the loop, so one axis's reading cannot carry over to the next.
            int32_t pos = 0;
            get_command_pos(card, t.axis[i], &pos);
            // Target 1000 read at position 1500 becomes -500, a move in the minus direction.
            t.point[i] = difference(t.point[i], pos);
            // The centre uses the same reading as the end point, so the two stay consistent. With
            // the axis at 200, end 1200 and centre 700 become 1000 and 500.
            if (m.motion == Motion::arc) t.center[i] = difference(t.center[i], pos);
        }
    }
    apply_profile(m, card, parameter_axis(m.motion, t), p);
    start_motion(m.motion, card, t);
    // Means that the arguments passed the checks and the calls were made; it does not say that the
    // motion started or has finished.
    return RESULT_OK;
}

// The axis is the caller's own choice here, not the lowest of a group. To prepare an interpolation
// by hand, a caller would name the axis that parameter_axis would pick.
int32_t set_profile(const Member& m, int32_t card, int32_t axis, const Profile& p) {
    if (!valid_card_axis(card, axis)) return RESULT_INVALID;
    apply_profile(m, card, axis, p);
    return RESULT_OK;
}

// Names for the two bools of Member, so that the braces below can be read. SYMMETRIC and RELATIVE
// are both false, and only their position tells them apart.
constexpr bool SYMMETRIC = false;
constexpr bool ASYMMETRIC = true;
constexpr bool RELATIVE = false;
constexpr bool ABSOLUTE = true;
// Still passes through floored_time, but the result is not used: for a symmetric member neither
// set_dec nor the test against TIME_FLOOR depends on it.
constexpr double NO_TIME = 0.0;  // the deceleration time of a symmetric member

}  // namespace
}  // namespace kmc

using namespace kmc;

// Motion::none keeps the interpolation deceleration switch untouched, unlike the line and arc
// members below.
extern "C" int32_t KMC_API set_symmetry_speed(int32_t card, int32_t axis, int32_t startv,
                                              int32_t speed, double acc_time, int32_t acac,
                                              int32_t ad_mode) {
    return set_profile({SYMMETRIC, Motion::none, RELATIVE}, card, axis,
                       {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

// Here dec_time affects only the axis's deceleration rate; a time at the floor does not disable
// interpolation deceleration, because no interpolation is named.
extern "C" int32_t KMC_API set_unsymmetry_speed(int32_t card, int32_t axis, int32_t startv,
                                                int32_t speed, double acc_time, double dec_time,
                                                int32_t acac, int32_t ad_mode) {
    return set_profile({ASYMMETRIC, Motion::none, RELATIVE}, card, axis,
                       {startv, speed, acc_time, dec_time, acac, ad_mode});
}

extern "C" int32_t KMC_API symmetry_relative_move(int32_t card, int32_t axis, int32_t pulses,
                                                  int32_t startv, int32_t speed, double acc_time,
                                                  int32_t acac, int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::move, RELATIVE}, card, {{axis}, {pulses}, {}, 0},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

// The target is converted to a distance before the profile is applied, so the setting calls fall
// between the reading and the start.
extern "C" int32_t KMC_API symmetry_absolute_move(int32_t card, int32_t axis, int32_t target,
                                                  int32_t startv, int32_t speed, double acc_time,
                                                  int32_t acac, int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::move, ABSOLUTE}, card, {{axis}, {target}, {}, 0},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

extern "C" int32_t KMC_API unsymmetry_relative_move(int32_t card, int32_t axis, int32_t pulses,
                                                    int32_t startv, int32_t speed, double acc_time,
                                                    double dec_time, int32_t acac,
                                                    int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::move, RELATIVE}, card, {{axis}, {pulses}, {}, 0},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}

extern "C" int32_t KMC_API unsymmetry_absolute_move(int32_t card, int32_t axis, int32_t target,
                                                    int32_t startv, int32_t speed, double acc_time,
                                                    double dec_time, int32_t acac,
                                                    int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::move, ABSOLUTE}, card, {{axis}, {target}, {}, 0},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}

// With axis1 4 and axis2 2, axis 2 receives the profile, while end1 still belongs to axis 4:
// choosing the parameter axis does not reorder the arguments.
extern "C" int32_t KMC_API symmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2,
                                                   int32_t end1, int32_t end2, int32_t startv,
                                                   int32_t speed, double acc_time, int32_t acac,
                                                   int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::line2, RELATIVE}, card,
                        {{axis1, axis2}, {end1, end2}, {}, 0},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

// A target equal to both current positions gives two zero distances: no motion, yet the profile is
// set and the call reports success.
extern "C" int32_t KMC_API symmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2,
                                                   int32_t end1, int32_t end2, int32_t startv,
                                                   int32_t speed, double acc_time, int32_t acac,
                                                   int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::line2, ABSOLUTE}, card,
                        {{axis1, axis2}, {end1, end2}, {}, 0},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

extern "C" int32_t KMC_API unsymmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2,
                                                     int32_t end1, int32_t end2, int32_t startv,
                                                     int32_t speed, double acc_time,
                                                     double dec_time, int32_t acac,
                                                     int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::line2, RELATIVE}, card,
                        {{axis1, axis2}, {end1, end2}, {}, 0},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}

extern "C" int32_t KMC_API unsymmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2,
                                                     int32_t end1, int32_t end2, int32_t startv,
                                                     int32_t speed, double acc_time,
                                                     double dec_time, int32_t acac,
                                                     int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::line2, ABSOLUTE}, card,
                        {{axis1, axis2}, {end1, end2}, {}, 0},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}

// The three axes must differ, in any order; a repeated one is refused before any profile is set.
extern "C" int32_t KMC_API symmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2,
                                                   int32_t axis3, int32_t end1, int32_t end2,
                                                   int32_t end3, int32_t startv, int32_t speed,
                                                   double acc_time, int32_t acac, int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::line3, RELATIVE}, card,
                        {{axis1, axis2, axis3}, {end1, end2, end3}, {}, 0},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

extern "C" int32_t KMC_API symmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2,
                                                   int32_t axis3, int32_t end1, int32_t end2,
                                                   int32_t end3, int32_t startv, int32_t speed,
                                                   double acc_time, int32_t acac, int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::line3, ABSOLUTE}, card,
                        {{axis1, axis2, axis3}, {end1, end2, end3}, {}, 0},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

extern "C" int32_t KMC_API unsymmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2,
                                                     int32_t axis3, int32_t end1, int32_t end2,
                                                     int32_t end3, int32_t startv, int32_t speed,
                                                     double acc_time, double dec_time, int32_t acac,
                                                     int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::line3, RELATIVE}, card,
                        {{axis1, axis2, axis3}, {end1, end2, end3}, {}, 0},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}

// Makes three position readings, one per axis in argument order, before the first speed is set.
extern "C" int32_t KMC_API unsymmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2,
                                                     int32_t axis3, int32_t end1, int32_t end2,
                                                     int32_t end3, int32_t startv, int32_t speed,
                                                     double acc_time, double dec_time, int32_t acac,
                                                     int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::line3, ABSOLUTE}, card,
                        {{axis1, axis2, axis3}, {end1, end2, end3}, {}, 0},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}

// The centre is a distance from the starting point, as the end point is. An arc whose ends are
// both 0 is still sent to the card, since start_path skips only lines.
extern "C" int32_t KMC_API symmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2,
                                                 int32_t end1, int32_t end2, int32_t center1,
                                                 int32_t center2, int32_t arc_direction,
                                                 int32_t startv, int32_t speed, double acc_time,
                                                 int32_t acac, int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::arc, RELATIVE}, card,
                        {{axis1, axis2}, {end1, end2}, {center1, center2}, arc_direction},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

// End point and centre are both given as positions; passing a centre relative to the start here
// would shift it by the current position.
extern "C" int32_t KMC_API symmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2,
                                                 int32_t end1, int32_t end2, int32_t center1,
                                                 int32_t center2, int32_t arc_direction,
                                                 int32_t startv, int32_t speed, double acc_time,
                                                 int32_t acac, int32_t ad_mode) {
    return profile_move({SYMMETRIC, Motion::arc, ABSOLUTE}, card,
                        {{axis1, axis2}, {end1, end2}, {center1, center2}, arc_direction},
                        {startv, speed, acc_time, NO_TIME, acac, ad_mode});
}

extern "C" int32_t KMC_API unsymmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2,
                                                   int32_t end1, int32_t end2, int32_t center1,
                                                   int32_t center2, int32_t arc_direction,
                                                   int32_t startv, int32_t speed, double acc_time,
                                                   double dec_time, int32_t acac, int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::arc, RELATIVE}, card,
                        {{axis1, axis2}, {end1, end2}, {center1, center2}, arc_direction},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}

extern "C" int32_t KMC_API unsymmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2,
                                                   int32_t end1, int32_t end2, int32_t center1,
                                                   int32_t center2, int32_t arc_direction,
                                                   int32_t startv, int32_t speed, double acc_time,
                                                   double dec_time, int32_t acac, int32_t ad_mode) {
    return profile_move({ASYMMETRIC, Motion::arc, ABSOLUTE}, card,
                        {{axis1, axis2}, {end1, end2}, {center1, center2}, arc_direction},
                        {startv, speed, acc_time, dec_time, acac, ad_mode});
}
