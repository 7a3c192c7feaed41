// The panel itself, apart from the network: who may do what (the one
// controller, the token, Host and Origin), the JSON API, the jog leases, and
// the state it samples and sends to every watcher. The HTTP server hands it
// each request and each event stream; everything runs on one thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets.h"
#include "machine.h"

namespace kmc::panel {

using Clock = std::chrono::steady_clock;

struct Settings {
    std::chrono::milliseconds lease{300};  // a jog stops this long after its last renewal
    bool keep_moves = false;               // --on-disconnect keep
    std::string token;                     // needed by every request when not empty
    uint16_t port = 8615;                  // the port the panel listens on
    std::vector<std::string> hosts;        // further names the Host header may give
    std::string library;                   // the file loaded, for the page
};

// A request as the server read it: only what the panel looks at.
struct Request {
    std::string method, target;
    std::string host, origin, content_type, cookie, authorization, if_none_match;
    bool has_host = false, has_origin = false;
    std::string body;
    std::string local;            // the address the client connected to, "127.0.0.1:8615"
    bool local_loopback = false;  // ... and whether it is a loopback address
};

struct Reply {
    int status = 200;
    std::string type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    const Asset* asset = nullptr;  // the body is this file
    bool stream = false;           // open an event stream for `session`
    std::string session;
};

// An open event stream, as the server keeps it.
class StreamSink {
public:
    virtual ~StreamSink() = default;
    // The newest state frame; an older one not yet sent may be dropped.
    virtual void state(std::shared_ptr<const std::string> frame) = 0;
    // A frame that must arrive (control changes, notices).
    virtual void event(std::string frame) = 0;
};

class Panel {
public:
    Panel(Machine& machine, int cards, Settings settings);

    Reply handle(const Request& r);
    void stream_opened(const std::string& session, StreamSink* sink);
    void stream_closed(StreamSink* sink);
    // Every sampling period: reads the cards, ends expired jogs, sends the
    // state to every stream.
    void tick();
    // Leaving: a decelerating stop of every axis the panel set going that
    // still drives; true while one of them still drives.
    void stop_started();
    bool started_driving();

    std::chrono::milliseconds period() const { return std::chrono::milliseconds(30); }

private:
    enum class Kind : uint8_t { None, Jog, Move, Home };
    struct Run {
        Kind kind = Kind::None;
        std::string session;  // who started it
        uint64_t lease = 0;
        Clock::time_point until{};
        bool minus = false;
        bool stop_requested = false;
        bool was_driving = false;
        bool started = false;  // the panel set this axis going since it started
        std::string ended;
        Profile profile;
    };
    struct Session {
        int streams = 0;
        Clock::time_point seen{};
    };

    Reply api(const Request& r, const std::string& session, const std::string& path);
    Reply control(const std::string& session, const std::string& body);
    Reply jog(const std::string& session, const std::string& body);
    Reply move(const std::string& session, const std::string& body);
    Reply home(const std::string& session, const std::string& body);
    Reply stop(const std::string& body);
    Reply output(const std::string& session, const std::string& body);
    Reply sim_input(const std::string& session, const std::string& body);
    std::string state_json(const std::string& session) const;

    Run& run(int card, int axis) {
        return runs_[static_cast<std::size_t>(card)][static_cast<std::size_t>(axis - 1)];
    }
    void end_jog(int card, int axis, const std::string& why);
    void stop_axis(int card, int axis, bool sudden);
    void session_lost(const std::string& session);
    void notice(const std::string& text);
    void send_control();
    std::string control_frame(const std::string& session) const;

    Machine& machine_;
    int cards_;
    Settings settings_;
    Clock::time_point start_;
    std::vector<std::array<Run, AXES>> runs_;
    std::vector<CardReading> readings_;
    std::map<std::string, Session> sessions_;
    std::map<StreamSink*, std::string> streams_;
    std::string controller_;
    uint64_t next_lease_ = 1;
    uint64_t seq_ = 0;
    std::string last_state_;  // the JSON of the last sample
    std::shared_ptr<const std::string> last_frame_;
    Clock::time_point next_prune_{};
};

// The address as the Host header names it: "127.0.0.1:8615", "[::1]:8615".
std::string host_of(const std::string& address, uint16_t port);

}  // namespace kmc::panel
