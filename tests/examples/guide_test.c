/*
 * What docs/guide.md tells about the card and the library, run on the
 * simulated card on its manual clock: units and the worked example, the
 * surprises the guide names, and how an end cause reads.
 */
#include <stdio.h>

#include "kmc2615.h"
#include "kmc2615sim.h"

static int failures = 0;

/* A failed check is only counted, so the remaining checks still run; main turns the count into the
   exit code. */
static void expect(int ok, const char* what) {
    printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

/* Each group of checks starts here, so that no speed, trigger or position carries over from the
   one before. The card has to be on the bus before kmc2615_initial, which finds and resets it; the
   manual clock stands at 0 again. */
static void fresh_card(void) {
    kmcsim_reset();
    kmcsim_add_card(1, 0, 0, 0x0000E001);
    kmc2615_initial();
}

/* Works for each getter that takes card, axis and an output pointer. The getter's return code is
   dropped; if it stores nothing, -12345 comes back, a value that no equality check here expects. */
static int32_t value(int32_t(KMC_API* get)(int32_t, int32_t, int32_t*), int32_t axis) {
    int32_t v = -12345;
    get(0, axis, &v);
    return v;
}

/* The worked example: range 800,000 (multiplier 10), start 1,000 pulses/s,
   20,000 pulses/s reached in 0.2 s. */
static void worked_example(void) {
    fresh_card();
    set_range(0, 1, 800000);
    set_startv(0, 1, 100);
    set_speed(0, 1, 2000);
    /* One acceleration unit is 125 speed units per second: 76 x 125 x 10 = 95,000 pulses/s per
       second, so the 19,000 pulses/s from start to drive speed take 0.2 s. The ramp averages
       10,500 pulses/s, which gives 2,100 pulses. */
    set_acc(0, 1, 76);
    pmove(0, 1, 20000);
    kmcsim_advance(0.1);
    expect(value(get_ad, 1) == 76, "linear: acceleration 76 while ramping");
    expect(value(get_speed, 1) == 1050, "linear: 10,500 pulses/s halfway");
    kmcsim_advance(0.1);
    expect(value(get_speed, 1) == 2000, "linear: 20,000 pulses/s after 0.2 s");
    expect(value(get_command_pos, 1) == 2100, "linear: 2,100 pulses of ramp");

    fresh_card();
    set_range(0, 1, 800000);
    set_startv(0, 1, 100);
    set_speed(0, 1, 2000);
    set_ad_mode(0, 1, KMC_PROFILE_SCURVE);
    /* The acceleration rises to its peak and falls back to 0 within the same 0.2 s, so the peak
       must be twice the linear value: 190,000 x 0.2 / 2 = 19,000 pulses/s gained. */
    set_acc(0, 1, 152);
    set_acac(0, 1, 329);
    pmove(0, 1, 20000);
    kmcsim_advance(0.1);
    expect(value(get_ad, 1) == 152, "S-curve: peak acceleration 152 after 0.1 s");
    kmcsim_advance(0.1);
    expect(value(get_speed, 1) == 2000 && value(get_ad, 1) == 0,
           "S-curve: 20,000 pulses/s and no acceleration after 0.2 s");

    /* The speed-profile functions compute A from the time as for a linear
       ramp: an S-curve then takes A / jerk longer (0.05 s here). */
    fresh_card();
    set_range(0, 1, 800000);
    /* From 100 to 2000 in 0.2 s gives acceleration 76, reached after 95,000 / 1,900,000 = 0.05 s.
       The ramp lasts that much longer than the time passed in, hence the checks at 0.2 s and 0.25
       s. */
    symmetry_relative_move(0, 1, 20000, 100, 2000, 0.2, 329, KMC_PROFILE_SCURVE);
    kmcsim_advance(0.1);
    expect(value(get_ad, 1) == 76, "symmetry_relative_move: acceleration 76");
    kmcsim_advance(0.1);
    expect(value(get_speed, 1) < 2000, "its S-curve still accelerates after 0.2 s");
    kmcsim_advance(0.05);
    expect(value(get_speed, 1) == 2000, "and reaches 20,000 pulses/s after 0.25 s");

    /* Times under 1 ms count as 1 ms: (1100 - 100) / 0.001 x 0.008 = 8000. */
    fresh_card();
    symmetry_relative_move(0, 1, 20000, 100, 1100, 0.0, 1, KMC_PROFILE_LINEAR);
    /* Halfway through the 1 ms ramp, while the axis still accelerates. */
    kmcsim_advance(0.0005);
    expect(value(get_ad, 1) == 8000, "acc_time 0 acts as 1 ms: acceleration 8000");
}

static void surprises(void) {
    int32_t wr4 = -1, axis_bits = -1;

    fresh_card();
    expect(pmove(0, 1, 1000) == KMC_OK, "a first pmove is accepted");
    expect(value(get_status, 1) == KMC_STATUS_IDLE && value(get_command_pos, 1) == 0,
           "but outputs nothing: the speed is 0 after initialisation");

    set_startv(0, 1, 100);
    set_speed(0, 1, 1000);
    pmove(0, 1, 1000);
    /* A ramp from 100 would barely have begun after 1 ms, so reading 1000 shows that the start
       speed was skipped. */
    kmcsim_advance(0.001);
    expect(value(get_speed, 1) == 1000, "with no acceleration set, a drive starts at its speed");
    /* Now at 0.5 s, with about half of the 1000 pulses output, the second pmove meets an axis that
       is still driving. */
    kmcsim_advance(0.499);
    expect(pmove(0, 1, -5000) == KMC_OK, "a drive command to a driving axis returns 0");
    kmcsim_advance(2.0);
    expect(value(get_command_pos, 1) == 1000, "and is ignored: the first drive ends at 1000");

    write_bit(0, KMC_OUT_GEN0, KMC_ON);
    kmc2615_initial();
    kmcsim_get_outputs(0, &wr4, &axis_bits);
    expect(wr4 == 0, "kmc2615_initial clears the card's outputs");
    /* The card's outputs are off, yet get_out answers from the value write_bit stored in the
       library, which the rescan leaves alone. */
    expect(get_out(0, KMC_OUT_GEN0) == KMC_ON, "get_out still reports what was written");
}

/* A compare trigger stays armed: it fires again at the next crossing. */
static void triggers(void) {
    fresh_card();
    set_startv(0, 1, 1000);
    set_speed(0, 1, 1000);
    set_startv(0, 2, 1000);
    set_speed(0, 2, 1000);
    set_comp_pmove1(0, 1, 2, 500, 100, KMC_COMPARE_REG1, KMC_COMPARE_REACHED);
    pmove(0, 1, 1000);
    kmcsim_advance(2.0);
    expect(value(get_command_pos, 2) == 100, "axis 1 passing 500 drives axis 2 once");
    /* Going back to 0 passes 500 downwards, which does not fire the trigger: axis 2 ends at 200
       after two upward crossings, not at 300. */
    pmove(0, 1, -1000);
    kmcsim_advance(2.0);
    pmove(0, 1, 1000);
    kmcsim_advance(2.0);
    expect(value(get_command_pos, 2) == 200, "and again at its next crossing");

    /* The same for an edge, and a driving acting axis ignores its trigger. */
    set_in_move1(0, 3, 4, 0, 100, KMC_EVENT_IN_FALLING, KMC_OFF);
    set_startv(0, 4, 1000);
    set_speed(0, 4, 1000);
    kmcsim_set_input(0, 3, KMCSIM_IN_TRIG, 0);
    kmcsim_advance(1.0);
    /* The input has to return high before it can fall again; only the falling edges count, two of
       them for 2 x 100 pulses. */
    kmcsim_set_input(0, 3, KMCSIM_IN_TRIG, 1);
    kmcsim_set_input(0, 3, KMCSIM_IN_TRIG, 0);
    kmcsim_advance(1.0);
    expect(value(get_command_pos, 4) == 200, "a TRIG edge fires its move at every edge");
    /* Axis 4 needs 1 s for these 1000 pulses, so the edge that follows at once finds it driving
       and adds nothing: 200 + 1000 = 1200. */
    pmove(0, 4, 1000);
    kmcsim_set_input(0, 3, KMCSIM_IN_TRIG, 1);
    kmcsim_set_input(0, 3, KMCSIM_IN_TRIG, 0);
    kmcsim_advance(2.0);
    expect(value(get_command_pos, 4) == 1200, "a driving acting axis ignores its trigger");
    kmcsim_set_input(0, 3, KMCSIM_IN_TRIG, 1);
    kmcsim_set_input(0, 3, KMCSIM_IN_TRIG, 0);
    kmcsim_advance(2.0);
    expect(value(get_command_pos, 4) == 2200,
           "a triggered move runs the count last loaded: pmove's 1000, not the armed 100");
}

/* An interpolation drives every axis of its group. */
static void paths(void) {
    fresh_card();
    /* Only axis 1 gets speeds, because a path runs on the parameters of its lowest-numbered axis.
       The longer axis needs 1000 steps at 1000 pulses/s, so the line is half done at 0.5 s and
       over before 1.5 s. */
    set_startv(0, 1, 1000);
    set_speed(0, 1, 1000);
    inp_move2(0, 1, 2, 500, 1000);
    kmcsim_advance(0.5);
    expect(value(get_status, 1) != 0 && value(get_status, 2) != 0,
           "both axes of a line report driving");
    kmcsim_advance(1.0);
    expect(value(get_status, 1) == 0 && value(get_status, 2) == 0 &&
               value(get_command_pos, 1) == 500 && value(get_command_pos, 2) == 1000,
           "until the line has ended on its end point");
}

/* The homing timeline of the guide (examples/home_axis.c's set-up). */
static void homing(void) {
    int32_t driving = -1, state = -1;
    fresh_card();
    set_range(0, 1, 800000);
    set_startv(0, 1, 50);
    set_speed(0, 1, 2000);
    set_acc(0, 1, 76);
    set_home_mode(0, 1, 50, KMC_HOME_LEVEL_LOW, KMC_HOME_LEVEL_LOW, KMC_HOME_STEP_UNUSED, KMC_ON,
                  KMC_HOME_DIR_MINUS, KMC_HOME_DIR_PLUS, KMC_HOME_DIR_PLUS, KMC_HOME_DIR_PLUS,
                  KMC_HOME_CLEAR_POS, 500);
    /* Input times are absolute on the manual clock, so both are planned before home starts at 0. */
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, 0.4);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP1, 0, 0.7);
    home(0, 1);
    kmcsim_advance(0.4);
    /* The ramp from 500 to 20,000 pulses/s takes 0.205 s and 2,104 pulses; the other 0.195 s at
       full speed add 3,895, together 5,998 whole pulses. */
    expect(value(get_speed, 1) == 2000 && value(get_command_pos, 1) == -5998,
           "homing: step 1 at 20,000 pulses/s when STOP0 closes");
    kmcsim_advance(0.21);
    {
        const int32_t at = value(get_command_pos, 1);
        /* Slowing down costs another 2,104 pulses and ends near 0.605 s at -8,103. Step 2 has then
           crept back for about 5 ms, two or three pulses. */
        expect(value(get_speed, 1) == 50 && at > -8103 && at <= -8100,
               "homing: step 2 at 500 pulses/s after 0.61 s, back from -8,103");
    }
    /* Step 4 starts when STOP1 closes at 0.7 s. Its 500 pulses are too few to reach full speed:
       250 speeding up and 250 slowing down take about 0.0675 s each, so it ends near 0.835 s,
       between the two checks. */
    kmcsim_advance(0.22);
    get_home_status(0, 1, &driving, &state);
    expect(driving == 1, "homing: step 4 still runs at 0.83 s");
    kmcsim_advance(0.01);
    get_home_status(0, 1, &driving, &state);
    expect(driving == 0 && state == KMC_HOME_STATE_OK && value(get_command_pos, 1) == 0,
           "homing: ended well by 0.84 s, the counters cleared");
}

static void end_causes(void) {
    fresh_card();
    set_startv(0, 1, 1000);
    set_speed(0, 1, 1000);
    set_limit_mode(0, 1, KMC_LIMIT_SUDDEN, KMC_LOGIC_LOW);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_LMT_PLUS, 0, 0.1);
    continue_move(0, 1, KMC_DIR_PLUS);
    kmcsim_advance(0.2);
    expect(value(get_stopdata, 1) == KMC_STOPDATA_LMT_PLUS, "a limit leaves its end cause");
    expect(read_bit(0, KMC_IN_LMT_PLUS_1) == 1, "and read_bit reports it active");
    /* The limit is opened again so that the next plus drive can run. */
    kmcsim_set_input(0, 1, KMCSIM_IN_LMT_PLUS, 1);

    continue_move(0, 1, KMC_DIR_PLUS);
    kmcsim_advance(0.1);
    expect(value(get_stopdata, 1) == 0, "the next drive clears it");
    dec_stop(0, 1);
    kmcsim_advance(0.1);
    expect(value(get_status, 1) == 0 && value(get_stopdata, 1) == 0,
           "a stop command leaves no end cause");

    continue_move(0, 1, KMC_DIR_PLUS);
    /* The input is active when low, while read_bit reports 1 for active. */
    kmcsim_set_input(0, 1, KMCSIM_IN_EMG, 0);
    kmcsim_advance(0.1);
    expect(value(get_status, 1) == 0 && value(get_stopdata, 1) == 0, "nor does the emergency stop");
    expect(read_bit(0, KMC_IN_EMG) == 1, "which read_bit reports as active");
}

int main(void) {
    worked_example();
    surprises();
    triggers();
    paths();
    homing();
    end_causes();
    return failures == 0 ? 0 : 1;
}
