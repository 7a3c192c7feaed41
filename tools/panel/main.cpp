// kmc2615-panel: a web page for the cards (or the simulated card) of the
// library it loads, served to a browser on this machine, or with a token on
// a network.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "library.h"
#include "machine.h"
#include "panel.h"
#include "platform.h"
#include "server.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Turns the command line into settings, binds the server, loads the library and opens the cards,
// then lets the server run one Panel until it is told to leave. Two threads can meet here on
// Windows: main, and the console handler, which reaches the server through g_server and learns
// through g_left that main is done. After the server returns, main stops the axes the panel
// started and waits for them before it reports and exits. A start that fails ends with status 2
// and a message on stderr.
constexpr const char* USAGE =
    "Usage: kmc2615-panel [OPTIONS]\n"
    "Serves a web page that shows every axis of the cards and drives them: jog,\n"
    "move, home, stop, outputs; on the simulated card also its inputs. Open the\n"
    "address it prints in a browser.\n"
    "\n"
    "%s"
    "  --listen HOST:PORT   the address to serve on (127.0.0.1:8615); an address\n"
    "                       that is not loopback needs --token-file or --new-token\n"
    "  --token-file FILE    every request needs the token in FILE (16 to 256\n"
    "                       letters, digits or - . _ ~ + / =)\n"
    "  --new-token          make a token and print the link that carries it, once\n"
    "  --host NAME          a name the browser may use for this machine (the Host\n"
    "                       header); the address itself and localhost always work\n"
    "  --lease-ms N         a jog stops N ms after its last renewal (300; 50-5000)\n"
    "  --on-disconnect stop|keep\n"
    "                       when the page in control goes away: stop its moves\n"
    "                       (stop, the default) or let them end (keep); its jogs\n"
    "                       always stop\n"
    "  -h, --help           this text\n"
    "\n"
    "Leaving (Ctrl-C, SIGTERM, closing its window) stops every axis it started.\n"
    "Exit status: 0 after leaving; 2 when it could not start.\n";

// g_leaving is set by whoever begins the leaving first, g_left by main once its last message is
// out. They are atomic because the console handler uses them from a thread other than main's.
std::atomic<bool> g_leaving{false}, g_left{false};
kmc::panel::Server* g_server = nullptr;

// std::exit does not unwind main, so main's local objects are not destroyed. Every caller before
// the jogs and moves begin can therefore use it, but code after server->run should not.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "kmc2615-panel: %s\n", message.c_str());
    std::exit(2);
}

bool parse_port(const std::string& s, uint16_t& port) {
    // Five digits at most keep std::stol from throwing: "99999" converts and then fails the range
    // check, "123456" never gets that far. Port 0 passes, and port is left as it was on failure.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long v = std::stol(s);
    if (v > 65535) return false;
    port = static_cast<uint16_t>(v);
    return true;
}

// A token goes into a link, a cookie and a header as it is: letters,
// digits and - . _ ~ + / = only.
bool usable_token(const std::string& t) {
    if (t.size() < 16 || t.size() > 256) return false;
    return t.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
               "0123456789-._~+/=") == std::string::npos;
}

// The 32 characters and this alphabet lie within what usable_token accepts, which matters because
// main does not check a generated token again.
std::string new_token() {
    std::random_device device;
    std::string t;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 32; ++i) t += digits[device() % 36];
    return t;
}

#ifdef _WIN32
// Ctrl-C, Ctrl-Break, closing the console window, logging off: the axes
// the panel started stop before the process ends (Windows ends it when
// this returns from a close).
BOOL WINAPI on_console_event(DWORD) {
    // The exchange lets the first event alone post the stop; a second Ctrl-C just waits below. The
    // stop is posted because Windows calls this handler on a thread of its own.
    if (!g_leaving.exchange(true) && g_server)
        g_server->post([] {
            if (g_server) g_server->stop();
        });
    // Up to 400 waits of 10 ms, so four seconds, cut short as soon as main sets g_left.
    for (int i = 0; i < 400 && !g_left; ++i) Sleep(10);
    return TRUE;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace kmc;
    bool hardware = false, generate = false;
    std::string library, listen = "127.0.0.1:8615", token_file;
    panel::Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the value, so the loop does not read it as an option. It takes the next
        // argument whatever it looks like, and fails when there is none.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) fail(a + " needs " + what);
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::printf(USAGE, console::LIBRARY_USAGE);
            return 0;
        } else if (a == "--hardware") {
            hardware = true;
        } else if (a == "--library") {
            library = value("a file");
        } else if (a == "--listen") {
            listen = value("HOST:PORT");
        } else if (a == "--token-file") {
            token_file = value("a file");
        } else if (a == "--new-token") {
            generate = true;
        } else if (a == "--host") {
            const std::string h = value("a name");
            if (h.empty() || h.find_first_of(" /\\\"'<>") != std::string::npos)
                fail("--host: '" + h + "' is not a host name");
            settings.hosts.push_back(h);
        } else if (a == "--lease-ms") {
            const std::string v = value("a number of milliseconds");
            uint16_t ms = 0;
            // parse_port serves here as a digits-only parser up to 65535; the narrower range is
            // checked after it.
            if (!parse_port(v, ms) || ms < 50 || ms > 5000)
                fail("--lease-ms: '" + v + "' is not a number from 50 to 5000");
            settings.lease = std::chrono::milliseconds(ms);
        } else if (a == "--on-disconnect") {
            const std::string v = value("stop or keep");
            if (v != "stop" && v != "keep")
                fail("--on-disconnect: '" + v + "' is not stop or keep");
            settings.keep_moves = v == "keep";
        } else {
            std::fprintf(stderr, "kmc2615-panel: unknown argument '%s'\n", a.c_str());
            std::fprintf(stderr, USAGE, console::LIBRARY_USAGE);
            return 2;
        }
    }
    // Checked after the loop, so that the order of the two options does not matter.
    if (generate && !token_file.empty()) fail("--token-file or --new-token, not both");

    // HOST:PORT, with an IPv6 address in brackets.
    std::string host;
    uint16_t port = 0;
    {
        // The last colon separates the port, because an IPv6 host has colons of its own:
        // "[::1]:8615" gives "[::1]" and 8615.
        const auto colon = listen.rfind(':');
        if (colon == std::string::npos || !parse_port(listen.substr(colon + 1), port))
            fail("--listen: '" + listen + "' is not HOST:PORT");
        host = listen.substr(0, colon);
        // The server gets the address without brackets; host_of puts them back for the printed
        // link.
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        if (host.empty()) fail("--listen: '" + listen + "' names no host");
    }
    if (!token_file.empty()) {
        std::ifstream in(token_file, std::ios::binary);
        if (!in) fail("--token-file: cannot read '" + token_file + "'");
        std::stringstream ss;
        ss << in.rdbuf();
        std::string t = ss.str();
        // Text files usually end in a newline, which is not part of the token. White space
        // elsewhere stays and makes usable_token refuse it.
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
            t.pop_back();
        if (!usable_token(t)) {
            fail("--token-file: the token in '" + token_file +
                 "' must be 16 to 256 letters, digits or - . _ ~ + / =");
        }
        settings.token = t;
    }
    if (generate) settings.token = new_token();

    // Bind first: a busy port or a missing token is said before the cards
    // are touched.
    std::unique_ptr<panel::Server> server;
    try {
        server = std::make_unique<panel::Server>(host, port);
    } catch (const std::exception& e) {
        fail(std::string("--listen: ") + e.what());
    }
    if (!server->loopback() && settings.token.empty()) {
        fail("--listen " + listen +
             " is reachable from other machines: give --token-file FILE or --new-token (every "
             "request then needs the token)");
    }
    // Taken from the server and not from the option: the Host check, the cookie names and the
    // printed address are built from it.
    settings.port = server->port();

    console::Library lib;
    std::string error, loaded;
    if (!console::load_library(lib, library, hardware, error, loaded)) fail(error);
    if (!loaded.empty()) std::fprintf(stderr, "kmc2615-panel: %s\n", loaded.c_str());
    settings.library = lib.file();
    auto machine = panel::library_machine(lib, error);
    if (!machine) fail(error);
    const int cards = machine->initial();
    // Zero cards ends the start as a negative result does, since Panel needs at least one card to
    // drive.
    if (cards <= 0) {
        fail("kmc2615_initial() = " + std::to_string(cards) + ": no card to drive" +
             (cards < 0 ? " (no port access)" : ""));
    }

    // The panel refers to the machine without owning it. Being declared later, it is destroyed
    // first.
    panel::Panel p(*machine, cards, settings);
    // The wildcard addresses mean every interface and are nothing a browser can open, so a
    // placeholder is printed for them.
    const std::string shown = host == "0.0.0.0" || host == "::" ? "THIS-MACHINE" : host;
    const std::string address = "http://" + panel::host_of(shown, settings.port) + "/";
    std::printf("kmc2615-panel: %d %s%s of %s\n", cards, machine->simulator() ? "simulated " : "",
                cards == 1 ? "card" : "cards", lib.file().c_str());
    if (generate) {
        std::printf("kmc2615-panel: open %s?token=%s\n", address.c_str(), settings.token.c_str());
    } else if (!settings.token.empty()) {
        std::printf("kmc2615-panel: open %s?token=TOKEN (the token of %s)\n", address.c_str(),
                    token_file.c_str());
    } else {
        std::printf("kmc2615-panel: open %s\n", address.c_str());
    }
    if (shown != host)
        std::printf("kmc2615-panel: THIS-MACHINE: an address of this machine, or a --host name\n");
    std::printf("kmc2615-panel: Ctrl-C stops every axis it started and leaves\n");
    // run blocks until leaving, and stdout is buffered when it goes to a pipe or a file, so
    // without this the address could stay unseen.
    std::fflush(stdout);

    // Set before the handler is registered, because the handler posts nothing while this is null.
    g_server = server.get();
#ifdef _WIN32
    SetConsoleCtrlHandler(on_console_event, TRUE);
#endif
    // Setting g_leaving here keeps a later console event from posting a second stop.
    server->run(p, [&server] {
        g_leaving = true;
        server->stop();
    });

    // Leaving: a decelerating stop of what the panel started, and a wait
    // of up to five seconds for it to end.
    p.stop_started();
    for (int i = 0; i < 500 && p.started_driving(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool still = p.started_driving();
    std::printf("kmc2615-panel: %s\n",
                still ? "left; an axis it stopped still decelerates" : "stopped and left");
    std::fflush(stdout);
    // Releases a waiting console handler. It comes after the last message is flushed, because
    // Windows may end the process as soon as that handler returns.
    g_left = true;
    g_server = nullptr;
    return 0;
}
