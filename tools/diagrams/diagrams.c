/*
 * Draws the speed diagrams of docs/ from runs on the simulated card: the
 * card's clock moves in steps of 1 ms and each step's speed is one point.
 *   kmc2615-diagrams DIR    writes DIR/speed-profiles.svg, DIR/homing.svg and
 *                           DIR/io-layout.svg (the I/O numbers, from the
 *                           named constants)
 * scripts/diagrams.sh runs it on docs/; a test checks that they are current.
 */
#include <stdio.h>
#include <string.h>

#include "kmc2615.h"
#include "kmc2615const.h"
#include "kmc2615sim.h"

/* Together with STEP this bounds a run: 2000 points of 0.001 s are 2 s. Raising one without the
   other changes the longest run that sample() can hold. */
#define MAX_POINTS 2000
#define STEP 0.001 /* seconds per point */

/* One run's speeds, signed by direction. No times are stored: point i belongs to i * STEP seconds,
   which curve() and homing_timeline() rely on. */
typedef struct {
    double v[MAX_POINTS]; /* pulses/s */
    int n;
} Curve;

/* Samples axis 1 of card 0 every STEP until it has stopped (at most 2 s). */
static void sample(Curve* c) {
    /* The start from 0 lets a Curve be used again. Each pass reads first and advances afterwards,
       so point 0 is the state at the moment of the call. */
    c->n = 0;
    while (c->n < MAX_POINTS) {
        kmcsim_axis a;
        kmcsim_get_axis(0, 1, &a);
        c->v[c->n++] = a.speed;
        /* The stopped point is kept, so the curve reaches its end. The first point cannot end the
           run, which leaves at least two points even if the axis does not yet report driving. */
        if (!a.driving && c->n > 1) break;
        kmcsim_advance(STEP);
    }
}

/* A card of its own, on the manual clock at 0, with axis 1 set up as in the
   guide's worked example: range 800,000 (speeds in 10 pulses/s), 1,000 to
   20,000 pulses/s. */
static void fresh_card(void) {
    /* The reset comes first so that nothing of the run before carries over, and the card has to be
       on the bus before kmc2615_initial() looks for it. Both profiles and the homing run thus
       start from the same state at time 0. */
    kmcsim_reset();
    kmcsim_add_card(1, 0, 0, 0x0000E001);
    kmc2615_initial();
    set_range(0, 1, 800000);
    set_startv(0, 1, 100);
    set_speed(0, 1, 2000);
}

/* The chart: x from 0 to t_max seconds, y from v_min to v_max pulses/s. */
typedef struct {
    /* The caller sets this after open_in() has succeeded; the chart functions write to it
       unchecked. px() and py() use the other fields alone. */
    FILE* f;
    double x0, y0, w, h; /* plot area */
    double t_max, v_min, v_max;
} Chart;

/* Seconds to pixels. In the speed chart, 80 wide margin and 520 wide plot for 1.2 s, t = 0.6 lands
   at 80 + 0.5 * 520 = 340. t_max must not be 0. */
static double px(const Chart* c, double t) {
    return c->x0 + t / c->t_max * c->w;
}
/* Speed to pixels, turned over because y grows downwards in SVG: v_min lies at y0 + h, v_max at
   y0. With 0 to 22,000 on a plot of 240 from y 40, a speed of 11,000 lands at 280 - 120 = 160.
   v_min and v_max must differ. */
static double py(const Chart* c, double v) {
    return c->y0 + c->h - (v - c->v_min) / (c->v_max - c->v_min) * c->h;
}

/* Opens the svg element and leaves it open; the caller writes the closing tag and closes the file.
   The title goes in as it is, so it must not hold characters that XML reserves, such as < or &. A
   doubled percent sign prints one. */
static void begin(Chart* c, double width, double height, const char* title) {
    fprintf(c->f,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
            "viewBox=\"0 0 %.0f %.0f\">\n"
            "<style>text { font-family: sans-serif; font-size: 12px; fill: #222; }\n"
            ".grid { stroke: #ddd; } .frame { fill: none; stroke: #444; }\n"
            ".mark { stroke: #888; stroke-dasharray: 4 3; }\n"
            "path { fill: none; stroke-width: 2; }</style>\n"
            "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
            "<text x=\"%.0f\" y=\"20\" font-size=\"14\" font-weight=\"bold\">%s</text>\n",
            width, height, width, height, c->x0, title);
}

/* Call it before curve(): SVG paints in the order of the file, so the curves then lie over the
   grid. Both ticks must be above 0 or the loops do not end. */
static void axes(Chart* c, double t_tick, double v_tick, const char* v_label) {
    double t, v;
    /* The margin of 1e-9 saves the last grid line: sums of 0.1 or 0.2 are not exact in binary and
       can come out a hair above t_max. */
    for (t = 0; t <= c->t_max + 1e-9; t += t_tick) {
        fprintf(c->f,
                "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>\n"
                "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%.1f</text>\n",
                px(c, t), c->y0, px(c, t), c->y0 + c->h, px(c, t), c->y0 + c->h + 16, t);
    }
    /* Counts up from v_min, so 0 gets a line when v_min is a multiple of the tick: -25,000 in
       steps of 5,000 passes it, and eight lines reach 10,000. */
    for (v = c->v_min; v <= c->v_max + 1e-9; v += v_tick) {
        fprintf(c->f,
                "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>\n"
                "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%.0f</text>\n",
                c->x0, py(c, v), c->x0 + c->w, py(c, v), c->x0 - 6, py(c, v) + 4, v);
    }
    /* Drawn after the grid so that the frame covers the ends of its lines. The speed label turns
       about its own anchor point, which is why the same coordinates appear in x, y and rotate(). */
    fprintf(c->f,
            "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" class=\"frame\"/>\n"
            "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">time (s)</text>\n"
            "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" "
            "transform=\"rotate(-90 %.1f %.1f)\">%s</text>\n",
            c->x0, c->y0, c->w, c->h, c->x0 + c->w / 2, c->y0 + c->h + 34, c->x0 - 58,
            c->y0 + c->h / 2, c->x0 - 58, c->y0 + c->h / 2, v_label);
}

/* One path: M moves to the first point, L draws a line to each later one. Nothing clips it to the
   frame, so t_max and the speed limits of the chart have to cover the whole run. */
static void curve(Chart* c, const Curve* k, const char* colour) {
    int i;
    fprintf(c->f, "<path stroke=\"%s\" d=\"", colour);
    for (i = 0; i < k->n; ++i) {
        fprintf(c->f, "%c%.1f %.1f", i == 0 ? 'M' : 'L', px(c, i * STEP), py(c, k->v[i]));
    }
    fprintf(c->f, "\"/>\n");
}

/* Takes pixels, not seconds and speeds, so callers convert with px() and py() and can add a shift
   in pixels, such as 14 for the next line of text. The string is written without escaping. */
static void text(Chart* c, double x, double y, const char* anchor, const char* s) {
    fprintf(c->f, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\">%s</text>\n", x, y, anchor, s);
}

/* A dashed line over the full height of the plot; t is in seconds, unlike the coordinates of
   text(). */
static void vmark(Chart* c, double t) {
    fprintf(c->f, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"mark\"/>\n",
            px(c, t), c->y0, px(c, t), c->y0 + c->h);
}

/* Says on stderr what it could not open and returns NULL, so the callers just return 1. An
   existing file is emptied; a missing folder is not created. The caller closes the file. */
static FILE* open_in(const char* dir, const char* name) {
    char path[1024];
    FILE* f;
    snprintf(path, sizeof path, "%s/%s", dir, name);
    f = fopen(path, "w");
    if (f == NULL) fprintf(stderr, "kmc2615-diagrams: cannot write %s\n", path);
    return f;
}

/* Static, as each holds 2000 doubles, about 16 KB, which would be much for the stack. sample()
   fills them anew. */
static Curve linear, scurve, homing;

/* 20,000 pulses with linear acceleration (A 76) and as an S-curve (A 152,
   K 329), both reaching 20,000 pulses/s 0.2 s after the start. */
static int speed_profiles(const char* dir) {
    /* 1.2 s covers the run. The linear one speeds up for 0.2 s at 10,500 pulses/s on average,
       2,100 pulses; with a slowing that mirrors it 15,800 remain, 0.79 s at full speed, 1.19 s in
       all. The 22,000 leaves room for the label above the curves. */
    Chart c = {NULL, 80, 40, 520, 240, 1.2, 0, 22000};
    fresh_card();
    set_acc(0, 1, 76);
    pmove(0, 1, 20000);
    sample(&linear);
    /* A new card puts the clock back to 0, so that both curves start at the left edge, and drops
       the linear run's settings. */
    fresh_card();
    set_ad_mode(0, 1, 1);
    set_acc(0, 1, 152);
    set_acac(0, 1, 329);
    pmove(0, 1, 20000);
    sample(&scurve);

    c.f = open_in(dir, "speed-profiles.svg");
    if (c.f == NULL) return 1;
    begin(&c, 640, 330, "pmove(0, 1, 20000): range 800000, start speed 100, speed 2000");
    axes(&c, 0.2, 4000, "speed (pulses/s)");
    vmark(&c, 0.2);
    curve(&c, &linear, "#1f77b4");
    curve(&c, &scurve, "#d62728");
    text(&c, px(&c, 0.21), py(&c, 21000), "start", "20,000 pulses/s after 0.2 s");
    text(&c, px(&c, 0.45), py(&c, 14000), "start", "linear: acceleration 76");
    /* The key to the colours: a short line from 0.38 to 0.44 s beside the text at 0.45 s. It lies
       300 pulses/s above the text's baseline, 300 / 22,000 * 240 or about 3 pixels, which brings
       it to the middle of the letters. */
    fprintf(c.f,
            "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#1f77b4\" "
            "stroke-width=\"2\"/>\n",
            px(&c, 0.38), py(&c, 14300), px(&c, 0.44), py(&c, 14300));
    text(&c, px(&c, 0.45), py(&c, 11000), "start", "S-curve: acceleration 152, rate 329");
    fprintf(c.f,
            "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#d62728\" "
            "stroke-width=\"2\"/>\n",
            px(&c, 0.38), py(&c, 11300), px(&c, 0.44), py(&c, 11300));
    /* The shift of 6 is in pixels, taken off after the conversion, and lifts the text above the
       level of 1,000 pulses/s. */
    text(&c, px(&c, 0.01), py(&c, 1000) - 6, "start", "start speed 1,000");
    fprintf(c.f, "</svg>\n");
    fclose(c.f);
    return 0;
}

/* The homing sequence of examples/home_axis.c: the home switch (STOP0)
   closes 0.4 s after the start, the index (STOP1) 0.7 s after it. */
static int homing_timeline(const char* dir) {
    const double stop0_at = 0.4, stop1_at = 0.7;
    /* The range reaches below 0 because sample() records the minus direction as negative speed; 0
       lies at 280 - 25,000 / 35,000 * 240, about y 109. */
    Chart c = {NULL, 80, 40, 560, 240, 0.9, -25000, 10000};
    double plus_from = 0, end;
    int i;
    fresh_card();
    /* Replaces the 100 of fresh_card(). Speeds count in tens here, so the start speed is 500
       pulses/s, and so is the homing speed of 50 in set_home_mode(). */
    set_startv(0, 1, 50);
    set_acc(0, 1, 76);
    set_home_mode(0, 1, 50, 0, 0, -1, 1, 1, 0, 0, 0, 0, 500);
    /* Both closings are set on the card's clock before the start. The clock stands still until
       sample() advances it, so the times count from the call of home(). */
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, stop0_at);
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP1, 0, stop1_at);
    home(0, 1);
    sample(&homing);
    /* Walks over the leading points that are negative or 0 and ends at the time of the first plus
       speed: if points 0 to 449 are not above 0, plus_from is 450 * 0.001 = 0.45 s. */
    for (i = 0; i < homing.n && homing.v[i] <= 0; ++i) plus_from = (i + 1) * STEP;
    /* The time of the last point, one less than the count: 861 points end at 0.86 s. */
    end = (homing.n - 1) * STEP;

    c.f = open_in(dir, "homing.svg");
    if (c.f == NULL) return 1;
    begin(&c, 680, 410, "home(0, 1): steps 1, 2 and 4 of examples/home_axis.c");
    axes(&c, 0.1, 5000, "speed (pulses/s)");
    curve(&c, &homing, "#1f77b4");
    vmark(&c, stop0_at);
    vmark(&c, plus_from);
    vmark(&c, stop1_at);
    vmark(&c, end);
    /* The labels of step 1 stand above the zero line, where the curve runs below it, and those of
       the plus steps stand below it, so text and curve keep apart. Each is centred between the two
       marks of its step. */
    text(&c, px(&c, plus_from / 2), py(&c, 6000), "middle", "step 1: minus at the drive");
    text(&c, px(&c, plus_from / 2), py(&c, 6000) + 14, "middle",
         "speed until STOP0 closes, then slowing down");
    text(&c, px(&c, (plus_from + stop1_at) / 2), py(&c, -5000), "middle", "step 2:");
    text(&c, px(&c, (plus_from + stop1_at) / 2), py(&c, -5000) + 14, "middle", "plus,");
    text(&c, px(&c, (plus_from + stop1_at) / 2), py(&c, -5000) + 28, "middle", "homing");
    text(&c, px(&c, (plus_from + stop1_at) / 2), py(&c, -5000) + 42, "middle", "speed");
    text(&c, px(&c, (stop1_at + end) / 2), py(&c, -5000), "middle", "step 4:");
    text(&c, px(&c, (stop1_at + end) / 2), py(&c, -5000) + 14, "middle", "500");
    text(&c, px(&c, (stop1_at + end) / 2), py(&c, -5000) + 28, "middle", "pulses");
    text(&c, px(&c, (stop1_at + end) / 2), py(&c, -5000) + 42, "middle", "plus");
    text(&c, px(&c, end) + 4, py(&c, 8000), "start", "counters");
    text(&c, px(&c, end) + 4, py(&c, 8000) + 14, "start", "cleared");
    /* The two inputs, high (open) until they close. */
    {
        const double at[2] = {stop0_at, stop1_at};
        const char* name[2] = {"STOP0 (home switch)", "STOP1 (index)"};
        int k;
        for (k = 0; k < 2; ++k) {
            /* The traces lie under the time label at y 314: STOP0 at 326 high and 342 low, STOP1
               at 366 and 382. Their x values go through px(), which keeps each falling edge under
               its dashed mark. */
            const double hi = 326 + k * 40, lo = hi + 16;
            fprintf(c.f,
                    "<path stroke=\"#444\" d=\"M%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f\"/>\n",
                    px(&c, 0), hi, px(&c, at[k]), hi, px(&c, at[k]), lo, px(&c, c.t_max), lo);
            text(&c, c.x0, hi - 4, "start", name[k]);
        }
    }
    fprintf(c.f, "</svg>\n");
    fclose(c.f);
    return 0;
}

/* The input and output numbers of read_bit and write_bit, by where the
   signals sit on the card: one column per axis, then the card-wide ones. */
static int io_layout(const char* dir) {
    /* The order here is the order of the columns in inputs below; the two are paired by index
       alone, so change them together. */
    static const char* const signals[8] = {"LMT+",  "LMT-", "STOP0", "STOP1",
                                           "STOP2", "TRIG", "IN3",   "IN6"};
    static const int inputs[4][8] = {
        {KMC_IN_LMT_PLUS_1, KMC_IN_LMT_MINUS_1, KMC_IN_STOP0_1, KMC_IN_STOP1_1, KMC_IN_STOP2_1,
         KMC_IN_TRIG_1, KMC_IN_IN3_1, KMC_IN_IN6_1},
        {KMC_IN_LMT_PLUS_2, KMC_IN_LMT_MINUS_2, KMC_IN_STOP0_2, KMC_IN_STOP1_2, KMC_IN_STOP2_2,
         KMC_IN_TRIG_2, KMC_IN_IN3_2, KMC_IN_IN6_2},
        {KMC_IN_LMT_PLUS_3, KMC_IN_LMT_MINUS_3, KMC_IN_STOP0_3, KMC_IN_STOP1_3, KMC_IN_STOP2_3,
         KMC_IN_TRIG_3, KMC_IN_IN3_3, KMC_IN_IN6_3},
        {KMC_IN_LMT_PLUS_4, KMC_IN_LMT_MINUS_4, KMC_IN_STOP0_4, KMC_IN_STOP1_4, KMC_IN_STOP2_4,
         KMC_IN_TRIG_4, KMC_IN_IN3_4, KMC_IN_IN6_4},
    };
    static const int outputs[4][4] = {
        {KMC_OUT0_1, KMC_OUT1_1, KMC_OUT2_1, KMC_OUT3_1},
        {KMC_OUT0_2, KMC_OUT1_2, KMC_OUT2_2, KMC_OUT3_2},
        {KMC_OUT0_3, KMC_OUT1_3, KMC_OUT2_3, KMC_OUT3_3},
        {KMC_OUT0_4, KMC_OUT1_4, KMC_OUT2_4, KMC_OUT3_4},
    };
    /* Output numbers of the general output register, by bit. */
    static const int general[16] = {
        KMC_OUT_GEN0,  KMC_OUT_GEN1,  KMC_OUT_GEN2,  KMC_OUT_GEN3,  KMC_OUT_GEN4,  KMC_OUT_GEN5,
        KMC_OUT_GEN6,  KMC_OUT_GEN7,  KMC_OUT_GEN8,  KMC_OUT_GEN9,  KMC_OUT_GEN10, KMC_OUT_GEN11,
        KMC_OUT_GEN12, KMC_OUT_GEN13, KMC_OUT_GEN14, KMC_OUT_GEN15,
    };
    /* Needs no simulated run: the numbers come from the constants, so a changed constant shows up
       in the drawing. */
    FILE* f = open_in(dir, "io-layout.svg");
    int a, i;
    if (f == NULL) return 1;
    fprintf(f,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"680\" height=\"470\" "
            "viewBox=\"0 0 680 470\">\n"
            "<style>text { font-family: sans-serif; font-size: 12px; fill: #222; }\n"
            ".box { fill: #f4f7fb; stroke: #445; } .head { font-weight: bold; }\n"
            ".in { fill: #1f5fa8; } .out { fill: #b03a2e; }</style>\n"
            "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
            "<text x=\"20\" y=\"24\" font-size=\"14\" class=\"head\">Input numbers "
            "(read_bit, blue) and output numbers (write_bit, red) of a card</text>\n");
    for (a = 0; a < 4; ++a) {
        /* Columns of 150 with gaps of 12. The fourth starts at 506 and ends at 656, the right edge
           of the card's box below (20 + 636). */
        const double x = 20 + a * 162;
        fprintf(f, "<rect x=\"%.0f\" y=\"40\" width=\"150\" height=\"268\" class=\"box\"/>\n", x);
        fprintf(f, "<text x=\"%.0f\" y=\"60\" class=\"head\">axis %d</text>\n", x + 10, a + 1);
        for (i = 0; i < 8; ++i) {
            fprintf(f,
                    "<text x=\"%.0f\" y=\"%d\">%s</text>"
                    "<text x=\"%.0f\" y=\"%d\" text-anchor=\"end\" class=\"in\">%d</text>\n",
                    x + 10, 84 + i * 18, signals[i], x + 140, 84 + i * 18, inputs[a][i]);
        }
        /* Only the first column has these two. Their rows go on in the spacing of 18 from the
           eighth signal at 84 + 7 * 18 = 210, to 228 and 246. */
        if (a == 0) {
            fprintf(f,
                    "<text x=\"%.0f\" y=\"228\">IN4</text>"
                    "<text x=\"%.0f\" y=\"228\" text-anchor=\"end\" class=\"in\">%d</text>\n"
                    "<text x=\"%.0f\" y=\"246\">IN5</text>"
                    "<text x=\"%.0f\" y=\"246\" text-anchor=\"end\" class=\"in\">%d</text>\n",
                    x + 10, x + 140, KMC_IN_IN4_1, x + 10, x + 140, KMC_IN_IN5_1);
        }
        fprintf(f, "<text x=\"%.0f\" y=\"274\">output lines 0-3</text>\n", x + 10);
        fprintf(f, "<text x=\"%.0f\" y=\"294\" class=\"out\">%d  %d  %d  %d</text>\n", x + 10,
                outputs[a][0], outputs[a][1], outputs[a][2], outputs[a][3]);
    }
    fprintf(f,
            "<rect x=\"20\" y=\"322\" width=\"636\" height=\"128\" class=\"box\"/>\n"
            "<text x=\"30\" y=\"342\" class=\"head\">the card</text>\n"
            "<text x=\"30\" y=\"364\">EMG (emergency input)</text>"
            "<text x=\"200\" y=\"364\" class=\"in\">%d</text>\n"
            "<text x=\"30\" y=\"388\">general output register, bits 0-15:</text>\n",
            KMC_IN_EMG);
    /* The bit number above, the number for write_bit under it. Steps of 38 put bit 15 at 620,
       still inside the box. */
    for (i = 0; i < 16; ++i) {
        fprintf(f,
                "<text x=\"%d\" y=\"412\" text-anchor=\"middle\">%d</text>"
                "<text x=\"%d\" y=\"432\" text-anchor=\"middle\" class=\"out\">%d</text>\n",
                50 + i * 38, i, 50 + i * 38, general[i]);
    }
    fprintf(f, "</svg>\n");
    fclose(f);
    return 0;
}

int main(int argc, char** argv) {
    /* The two options are matched ahead of the check below, which turns away other arguments that
       begin with a dash. */
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("kmc2615-diagrams %d.%d\n", KMC_VERSION_MAJOR, KMC_VERSION_MINOR);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        printf(
            "usage: kmc2615-diagrams DIR | --version | --help\n"
            "Draws the guide's diagrams from the simulated card into DIR.\n");
        return 0;
    }
    /* An option it does not know is not a folder to write into. */
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: kmc2615-diagrams DIR | --version | --help\n");
        return 2;
    }
    /* Stops at the first diagram that fails, and the || turns the result into an exit status of 0
       or 1; 2 is kept for wrong usage. */
    return speed_profiles(argv[1]) || homing_timeline(argv[1]) || io_layout(argv[1]);
}
