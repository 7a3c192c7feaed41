// Tab at the console's prompt, through a tmux session: what it completes
// depends on the words before the cursor.
#include <gtest/gtest.h>

#include "terminal.h"

namespace kmc::console::test {
namespace {

struct TabCase {
    const char* typed;
    const char* shown;  // the prompt's line after Tab, or a row of the listing
};

TEST(ConsoleTerminal, TabCompletesByContext) {
    Terminal t({"--manual"}, 80, 24, {{"demo.kmc", "echo demo\n"}, {"pair.svg", ""}});
    ASSERT_TRUE(t.wait_for("kmc>")) << joined(t.screen());
    const TabCase cases[] = {
        {"get_sta", "kmc> get_status"},
        {"sim adv", "kmc> sim advance"},
        {"sim input 0 1 lmt", "kmc> sim input 0 1 LMT"},  // the names, in any case
        {"expect input 0 1 ST", "kmc> expect input 0 1 STOP"},
        {"set_limit_mode 0 1 KMC_LIMIT_D", "kmc> set_limit_mode 0 1 KMC_LIMIT_DECEL"},
        {"run de", "kmc> run demo.kmc"},
        {"plot p", "kmc> plot pair.svg"},  // an .svg file for plot
    };
    for (const TabCase& c : cases) {
        t.text(c.typed);
        t.keys({"Tab"});
        EXPECT_TRUE(t.wait_for(c.shown, 10)) << c.typed << "\n" << joined(t.screen());
        t.keys({"C-u"});
    }
    // Two Tabs list what fits: the three stop inputs.
    t.text("sim input 0 1 stop");
    t.keys({"Tab", "Tab"});
    EXPECT_TRUE(t.wait_for("STOP0  STOP1  STOP2", 10)) << joined(t.screen());
    t.keys({"C-u"});
    // A completed line runs as typed.
    t.text("run de");
    t.keys({"Tab", "Enter"});
    EXPECT_TRUE(t.wait_for("demo", 10)) << joined(t.screen());
}

}  // namespace
}  // namespace kmc::console::test
