/*
 * Turns card rates into a speed profile built segment by segment, then reads pulses, times and
 * speeds back from it. Profile keeps a running end state (time, position, speed, acceleration)
 * from which the next segment starts, so the order of builder calls matters. Drive plans its
 * profile once. Stops that change the plan cut the profile and append to it, after which close
 * settles the end time and pulse count afresh. Queries before that end go to the profile, while
 * queries from it on see the stored result.
 */
#include "profile.h"

#include <algorithm>
#include <cmath>

#include "core/card_facts.h"

namespace kmc::sim {
namespace {

constexpr double RANGE_BASE = RANGE_MAX;  // as a double, for the quotient
constexpr double ACC_SCALE = ACC_UNIT;
constexpr double JERK_BASE = 62500000.0;

Kinematics eval(const Segment& s, double dt) {
    Kinematics k;
    k.x = s.x0 + dt * (s.v0 + dt * (s.a0 / 2 + dt * s.j / 6));
    // Rounding at the foot of a ramp down to 0 could give a tiny negative speed, hence the floor
    // at 0.
    k.v = std::max(0.0, s.v0 + dt * (s.a0 + dt * s.j / 2));
    k.a = s.a0 + dt * s.j;
    k.motion = s.motion;
    k.curve = s.curve;
    return k;
}

// The time within a segment at which it has moved dx further, 0 <= dx <=
// its length. The position is non-decreasing in the segment, so Newton's
// method kept inside a shrinking bracket converges to the root.
double solve(const Segment& s, double dx) {
    if (dx <= 0) return 0;
    if (s.j == 0) {
        if (s.a0 == 0) return s.v0 > 0 ? std::min(dx / s.v0, s.dur) : s.dur;
        // (a0/2) t^2 + v0 t - dx = 0, in the form without cancellation.
        const double disc = std::max(0.0, s.v0 * s.v0 + 2 * s.a0 * dx);
        // With v0 = 0, a0 = 200 and dx = 100, disc is 40,000 and the result 2 * 100 / 200 = 1 s.
        // Both terms of the sum are non-negative, so nothing cancels even when a0 is small.
        const double den = s.v0 + std::sqrt(disc);
        return den > 0 ? std::clamp(2 * dx / den, 0.0, s.dur) : s.dur;
    }
    double lo = 0;
    double hi = s.dur;
    double t = s.v0 > 0 ? std::min(dx / s.v0, hi) : hi / 2;
    // The root stays between lo and hi. A Newton step that leaves the bracket, or a speed of 0
    // that allows none, is replaced by halving, and the loop ends early once no further progress
    // is possible.
    for (int i = 0; i < 200; ++i) {
        const double f = t * (s.v0 + t * (s.a0 / 2 + t * s.j / 6)) - dx;
        if (f == 0) break;
        if (f < 0) {
            lo = t;
        } else {
            hi = t;
        }
        const double fp = s.v0 + t * (s.a0 + t * s.j / 2);
        double next = fp > 0 ? t - f / fp : lo + (hi - lo) / 2;
        if (!(next > lo && next < hi)) next = lo + (hi - lo) / 2;
        if (next == t || next <= lo || next >= hi) break;
        t = next;
    }
    return t;
}

// Peak speed of a short automatically decelerated drive: the highest speed
// from which the two ramps together stay within n pulses.
double lowered_peak(const Rates& r, double n) {
    if (r.jerk == INF) {
        // Solves (p^2 - start^2) / 2 * (1/acc + 1/dec) = n for the peak p. With start 0, both
        // rates 1000 and n = 1000, inv is 0.002 and p is 1000, each ramp taking 500 pulses. An
        // infinite rate contributes no distance; if both are infinite the quotient is infinite and
        // the minimum gives the full speed.
        const double inv = (r.acc == INF ? 0 : 1 / r.acc) + (r.dec == INF ? 0 : 1 / r.dec);
        return std::min(r.speed, std::sqrt(r.start * r.start + 2 * n / inv));
    }
    double lo = r.start;
    double hi = r.speed;
    // S ramps are solved by bisection, as their distance grows with the peak. The ramps to lo
    // always fit within n, starting from no ramp at all, so returning lo never overshoots the
    // count.
    for (int i = 0; i < 200; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) break;
        const double d =
            ramp_distance(r.start, mid, r.acc, r.jerk) + ramp_distance(mid, r.start, r.dec, r.jerk);
        if (d <= n) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

double multiplier(int32_t range) {
    return RANGE_BASE / std::clamp(range, RANGE_MIN, RANGE_MAX);
}

Rates card_rates(const AxisParams& p) {
    // With M = 10, a speed of 2000 becomes 20,000 pulses/s, an acc of 100 becomes 125,000
    // pulses/s^2 and an acac of 625 a jerk of 1,000,000 pulses/s^3.
    const double m = multiplier(p.range);
    Rates r;
    r.start = p.start * m;
    r.speed = p.speed * m;
    r.acc = p.acc == 0 ? INF : p.acc * ACC_SCALE * m;
    r.dec = !p.own_dec ? r.acc : p.dec == 0 ? INF : p.dec * ACC_SCALE * m;
    r.jerk = p.s_curve && p.acac != 0 ? JERK_BASE / p.acac * m : INF;
    return r;
}

double ramp_time(double u, double w, double rate, double jerk) {
    const double dv = std::fabs(w - u);
    if (dv == 0 || rate == INF) return 0;
    if (jerk == INF) return dv / rate;
    // The two jerk phases alone change the speed by rate^2 / jerk. If dv is at least that, the
    // peak rate is reached: dv = 1000, rate = 1000, jerk = 2000 takes 1 + 0.5 = 1.5 s. Otherwise
    // the acceleration peaks lower, at sqrt(dv * jerk): a jerk of 250 takes 2 * sqrt(4) = 4 s.
    // These cases must match those of ramp_to.
    if (dv * jerk >= rate * rate) return dv / rate + rate / jerk;
    return 2 * std::sqrt(dv / jerk);
}

double ramp_distance(double u, double w, double rate, double jerk) {
    return (u + w) / 2 * ramp_time(u, w, rate, jerk);
}

// ---------------------------------------------------------------------------
// Profile
// ---------------------------------------------------------------------------

void Profile::add(double dur, double a0, double j, Motion motion, Curve curve) {
    // Written so that a NaN duration is dropped along with zero and negative ones; callers may
    // pass an empty middle phase or cruise.
    if (!(dur > 0) || n_ == MAX_SEGMENTS) return;
    Segment& s = seg_[n_++];
    s = Segment{t_end_, dur, x_end_, v_end_, a0, j, motion, curve};
    const Kinematics k = eval(s, dur);
    t_end_ += dur;
    x_end_ = k.x;
    v_end_ = k.v;
    a_end_ = k.a;
}

void Profile::ramp_to(double w, double rate, double jerk) {
    const double u = v_end_;
    // An infinite rate adds no segment: the speed simply jumps to w below.
    if (w != u && rate != INF && rate > 0) {
        const double s = w > u ? 1 : -1;
        const Motion m = w > u ? Motion::accelerating : Motion::decelerating;
        const double dv = std::fabs(w - u);
        if (jerk == INF) {
            add(dv / rate, s * rate, 0, m, Curve::none);
        } else if (dv * jerk >= rate * rate) {
            // For dv = 1000, rate = 1000 and jerk = 2000 the three phases last 0.5 s each and add
            // 250, 500 and 250 pulses/s.
            const double t1 = rate / jerk;
            add(t1, 0, s * jerk, m, Curve::rising);
            add(dv / rate - t1, s * rate, 0, m, Curve::constant);
            add(t1, s * rate, -s * jerk, m, Curve::falling);
        } else {
            const double t1 = std::sqrt(dv / jerk);
            add(t1, 0, s * jerk, m, Curve::rising);
            add(t1, s * jerk * t1, -s * jerk, m, Curve::falling);
        }
    }
    // The ramp ends on w exactly, whatever the rounding of its segments.
    v_end_ = w;
    a_end_ = 0;
}

void Profile::cruise(double dur) {
    add(dur, 0, 0, Motion::constant, Curve::none);
}

void Profile::relax(double jerk) {
    if (a_end_ != 0 && jerk != INF) {
        const double a = a_end_;
        // The speed still changes by a^2 / (2 jerk) meanwhile: from a = 500 with a jerk of 1000 it
        // rises another 125 pulses/s over 0.5 s.
        add(std::fabs(a) / jerk, a, a > 0 ? -jerk : jerk,
            a > 0 ? Motion::accelerating : Motion::decelerating, Curve::falling);
    }
    a_end_ = 0;
}

void Profile::truncate(double t) {
    if (t >= t_end_) {
        // Past the last segment the tail is made a real segment, so that what is appended next
        // starts at t.
        cruise(t - t_end_);
        a_end_ = 0;
        return;
    }
    const int i = find(std::max(t, 0.0));
    // A copy, because the shortened segment is written back into the same slot.
    const Segment s = seg_[i];
    const double dt = std::max(t, 0.0) - s.t0;
    n_ = i;
    t_end_ = s.t0;
    x_end_ = s.x0;
    v_end_ = s.v0;
    a_end_ = s.a0;
    if (dt > 0) {
        seg_[n_++] = Segment{s.t0, dt, s.x0, s.v0, s.a0, s.j, s.motion, s.curve};
        const Kinematics k = eval(s, dt);
        t_end_ = s.t0 + dt;
        x_end_ = k.x;
        v_end_ = k.v;
        a_end_ = k.a;
    }
}

int Profile::find(double t) const {
    for (int i = 0; i < n_; ++i) {
        // A time on a seam belongs to the later segment.
        if (t < seg_[i].t0 + seg_[i].dur) return i;
    }
    return n_;
}

Kinematics Profile::at(double t) const {
    t = std::max(t, 0.0);
    const int i = find(t);
    if (i < n_) return eval(seg_[i], t - seg_[i].t0);
    Kinematics k;
    k.x = x_end_ + v_end_ * (t - t_end_);
    k.v = v_end_;
    return k;
}

double Profile::x_at(double t) const {
    return at(t).x;
}

double Profile::time_of(double x) const {
    if (x <= 0) return 0;
    for (int i = 0; i < n_; ++i) {
        // Uses the stored start of the next segment, so a position on a seam resolves to the end
        // of the earlier one.
        const double x_next = i + 1 < n_ ? seg_[i + 1].x0 : x_end_;
        if (x <= x_next) return seg_[i].t0 + solve(seg_[i], x - seg_[i].x0);
    }
    if (!(v_end_ > 0)) return INF;
    return t_end_ + (x - x_end_) / v_end_;
}

double Profile::deceleration_end(double t) const {
    int i = find(t);
    if (i == n_ || seg_[i].motion != Motion::decelerating) return t;
    while (i + 1 < n_ && seg_[i + 1].motion == Motion::decelerating) ++i;
    return seg_[i].t0 + seg_[i].dur;
}

// ---------------------------------------------------------------------------
// Drive
// ---------------------------------------------------------------------------

Drive Drive::fixed(const Rates& r, uint64_t count, bool manual_dec, uint64_t dec_pos) {
    Drive d(r);
    d.continuous_ = false;
    d.count_ = count;
    if (count == 0 || !(r.speed > 0)) return d;  // no pulse: ended at once
    d.open_ = true;
    if (r.speed <= r.start) {
        d.p_ = Profile(r.speed);  // at V throughout
    } else if (manual_dec) {
        // Up to speed; deceleration once dec_pos pulses remain. With the
        // point already behind, the drive stays at the start speed.
        if (count > dec_pos) {
            d.p_.ramp_to(r.speed, r.acc, r.jerk);
            // With count 1000 and dec_pos 300 the cut falls at pulse 700, whether the drive is by
            // then at speed or still accelerating.
            d.decelerate_from(d.p_.time_of(static_cast<double>(count - dec_pos)));
        }
    } else {
        const auto n = static_cast<double>(count);
        const double up = ramp_distance(r.start, r.speed, r.acc, r.jerk);
        const double down = ramp_distance(r.speed, r.start, r.dec, r.jerk);
        if (up + down <= n) {
            d.p_.ramp_to(r.speed, r.acc, r.jerk);
            // With 300 pulses for each ramp, n = 1000 and a speed of 1000, the cruise covers 400
            // pulses in 0.4 s.
            d.p_.cruise((n - up - down) / r.speed);
        } else {
            d.p_.ramp_to(lowered_peak(r, n), r.acc, r.jerk);
        }
        d.p_.ramp_to(r.start, r.dec, r.jerk);
        // The end is taken from the plan and not from the position: rounding may leave the profile
        // a hair short of count, and with a start speed of 0 the tail would never get there.
        d.planned_end_ = d.p_.end_time();
    }
    d.close();
    return d;
}

Drive Drive::continuous(const Rates& r) {
    Drive d(r);
    d.continuous_ = true;
    if (!(r.speed > 0)) return d;
    d.open_ = true;
    if (r.speed <= r.start) {
        d.p_ = Profile(r.speed);
    } else {
        d.p_.ramp_to(r.speed, r.acc, r.jerk);
    }
    d.close();
    return d;
}

void Drive::decelerate_from(double t) {
    p_.truncate(t);
    // ramp_to assumes zero acceleration at its start, so relax has to come first. A drive cut
    // while accelerating therefore gains a little more speed before it slows.
    p_.relax(r_.jerk);
    if (p_.tail_speed() > r_.start) p_.ramp_to(r_.start, r_.dec, r_.jerk);
}

void Drive::close() {
    if (!open_) return;
    double tc = INF;
    uint64_t nc = count_;
    if (!continuous_)
        tc = planned_end_ < INF ? planned_end_ : p_.time_of(static_cast<double>(count_));
    // tc is when the last permitted pulse comes, tr below when a stop ramp ends or the profile
    // stands still. The earlier one ends the drive, and a tie goes to the pulse.
    if (limited_ && (continuous_ || limit_ < count_)) {
        tc = p_.time_of(static_cast<double>(limit_));
        nc = limit_;
    }
    double tr = stop_end_;
    if (tr == INF && !(p_.tail_speed() > 0)) tr = p_.end_time();  // standing still
    if (tc <= tr && tc < INF) {
        end_t_ = tc;
        end_n_ = nc;
        end_on_pulse_ = true;
    } else if (tr < INF) {
        const double x = std::max(0.0, std::floor(p_.x_at(tr)));
        // Converting a double beyond the range of uint64_t is undefined, so huge positions
        // saturate.
        uint64_t n = x < 1.8e19 ? static_cast<uint64_t>(x) : UINT64_MAX;
        if (!continuous_ || limited_) n = std::min(n, nc);
        end_t_ = tr;
        end_n_ = n;
        end_on_pulse_ = false;
    } else {
        end_t_ = INF;
        end_n_ = 0;
        end_on_pulse_ = false;
    }
}

void Drive::dec_stop(double t) {
    if (ended(t)) return;
    const Kinematics k = p_.at(t);
    if (k.motion == Motion::decelerating) {
        // On the ramp of an automatic plan this equals planned_end_, and the tie in close still
        // ends the drive on its full count.
        stop_end_ = p_.deceleration_end(t);  // already on its way down
    } else if (k.v <= r_.start) {
        sudden_stop(t);
        return;
    } else {
        decelerate_from(t);
        stop_end_ = p_.end_time();
        // The old plan no longer holds. close then looks for the count on the new profile, which
        // may reach it before the ramp is over.
        planned_end_ = INF;
    }
    close();
}

void Drive::sudden_stop(double t) {
    if (ended(t)) return;
    // Must precede the change of end_t_, since pulses returns the stored end_n_ from that time on.
    end_n_ = pulses(t);
    end_t_ = t;
    end_on_pulse_ = false;
    open_ = false;
}

void Drive::stop_at_pulse(uint64_t k) {
    const double tk = pulse_time(k);
    // Also leaves the drive alone when it never reaches k, as both times may be INF. A pulse
    // accepted here comes before any earlier limit, so limit_ can only go down.
    if (!(tk < end_t_)) return;
    if (open_) {
        // The end follows the profile up to pulse k at the latest, so that
        // a later decelerating stop still ends the drive on its ramp.
        limited_ = true;
        limit_ = k;
        close();
        return;
    }
    end_t_ = tk;
    end_n_ = k;
    end_on_pulse_ = true;
    open_ = false;
}

uint64_t Drive::pulses(double t) const {
    if (t >= end_t_) return end_n_;
    const double x = std::floor(p_.x_at(t));
    uint64_t n = x > 0 ? (x < 1.8e19 ? static_cast<uint64_t>(x) : UINT64_MAX) : 0;
    if (end_t_ < INF) {
        // Rounding may put the position on the last pulse slightly early. A drive ending on pulse
        // 100 reports at most 99 until end_t_.
        const uint64_t cap = end_on_pulse_ ? (end_n_ > 0 ? end_n_ - 1 : 0) : end_n_;
        n = std::min(n, cap);
    }
    return n;
}

double Drive::pulse_time(uint64_t k) const {
    if (k == 0) return 0;
    if (end_t_ < INF) {
        if (k > end_n_) return INF;
        if (k == end_n_ && end_on_pulse_) return end_t_;
    }
    // Capped so that rounding cannot place a pulse after the end of the drive.
    return std::min(p_.time_of(static_cast<double>(k)), end_t_);
}

Kinematics Drive::at(double t) const {
    if (t >= end_t_) {
        Kinematics k;
        k.x = static_cast<double>(end_n_);
        return k;
    }
    return p_.at(t);
}

}  // namespace kmc::sim
