/*
 * Answers the page's HTTP requests and keeps, for each axis, a record of the drive the panel
 * started on it. A request passes the Host, token and session checks in handle, then api picks a
 * handler, which checks the body and, except for a stop, control before it makes the library act.
 * At intervals tick ends jogs whose lease ran out, reads the cards, notes which drives have ended
 * and sends one state frame to the open event streams. Control belongs to one session at a time,
 * and losing it or its last stream ends that session's jogs. No locking is done here, so calls
 * into Panel must not overlap.
 */
#include "panel.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kmc2615const.h"
#include "kmc2615sim.h"

namespace kmc::panel {
namespace {

using json = nlohmann::ordered_json;

// A request the panel refuses, with what is wrong.
struct Refusal {
    // The HTTP status of the error reply that api makes of this.
    int status;
    std::string error;
};

// Leaves the handler by an exception that api catches, so the field helpers need no error result.
// Call it only from code that runs inside api's try block.
[[noreturn]] void refuse(std::string error, int status = 400) {
    throw Refusal{status, std::move(error)};
}

// Text of the client's shown back in a message: printable ASCII, short.
std::string quote(std::string_view s) {
    std::string q = "'";
    for (std::size_t i = 0; i < s.size() && i < 40; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        q += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (s.size() > 40) q += "...";
    return q + "'";
}

// With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
// default handler would throw, and a state holding such a library path could not be sent.
std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

Reply json_reply(int status, const json& j) {
    Reply r;
    r.status = status;
    r.body = dump(j);
    return r;
}

Reply error_reply(int status, const std::string& error) {
    return json_reply(status, json{{"error", error}});
}

// The body of a call: a JSON object whose fields each appear once.
json parse_object(const std::string& body) {
    // Refused here even for calls without required fields; stop, which allows an empty body,
    // passes "{}" instead.
    if (body.empty()) refuse("the body must be a JSON object ({} when there is nothing to say)");
    // One set of keys for each object still open, innermost last. So {"a":{"a":1}} is accepted, as
    // the two names are in different objects, and {"a":1,"a":2} is not.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    json j;
    try {
        // The callback is there to watch the keys go by, since the finished object holds a
        // repeated field just once. It returns true throughout, which keeps every value.
        j = json::parse(body, [&](int, json::parse_event_t e, json& parsed) {
            if (e == json::parse_event_t::object_start) {
                keys.emplace_back();
            } else if (e == json::parse_event_t::object_end) {
                if (!keys.empty()) keys.pop_back();
            } else if (e == json::parse_event_t::key && !keys.empty() && parsed.is_string()) {
                // insert reports false for a key that this object already had. The first such name
                // is kept for the message.
                if (!keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
                    duplicate = parsed.get<std::string>();
            }
            return true;
        });
    } catch (const json::exception& e) {
        refuse(std::string("malformed JSON: ") + e.what());
    }
    if (!j.is_object()) refuse("the body must be a JSON object, not " + std::string(j.type_name()));
    // Thrown after the parse and not in the callback, so malformed JSON and a body that is no
    // object are reported first.
    if (!duplicate.empty()) refuse("field " + quote(duplicate) + " is given twice");
    return j;
}

// Refuses a field that the call does not take.
void only(const json& j, std::initializer_list<std::string_view> names) {
    for (const auto& item : j.items()) {
        if (std::find(names.begin(), names.end(), item.key()) != names.end()) continue;
        std::string list;
        // Adds the separator, empty before the first name, and then the name: "card, axis,
        // sudden".
        for (auto n : names) (list += list.empty() ? "" : ", ") += n;
        refuse("unknown field " + quote(item.key()) + " (this call takes " +
               (list.empty() ? "no field" : list) + ")");
    }
}

std::string what_is(const json& v) {
    // A fraction is shown with its value, as "a number" would not explain why 1.5 was turned down.
    // Other values are named by type: "a string", "an array".
    if (v.is_number_float()) return "the number " + dump(v);
    return std::string(v.type_name() == std::string_view("array") ? "an " : "a ") + v.type_name();
}

// An integer field within [lo, hi]; nothing when it is absent and not
// required.
std::optional<int64_t> integer(const json& j, const char* name, int64_t lo, int64_t hi,
                               bool required, const std::string& range = "") {
    const auto it = j.find(name);
    if (it == j.end()) {
        if (required) refuse(std::string("field '") + name + "' is missing");
        return std::nullopt;
    }
    // Used in messages alone. A caller's own wording replaces the numbers there, while lo and hi
    // still decide.
    const std::string bounds =
        range.empty() ? std::to_string(lo) + " to " + std::to_string(hi) : range;
    // The test is on the JSON type, so 1.0 is refused although its value is whole.
    if (!it->is_number_integer())
        refuse(std::string(name) + " must be an integer (" + bounds + "), not " + what_is(*it));
    int64_t v = 0;
    // The parser stores numbers without a minus sign as unsigned. Comparing before the cast
    // matters: 18446744073709551615 would turn into -1 and could pass a range that allows
    // negatives. hi must not be negative for this.
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(hi))
            refuse(std::string(name) + " " + dump(*it) + " is out of range: " + bounds);
        v = static_cast<int64_t>(u);
    } else {
        v = it->get<int64_t>();
    }
    if (v < lo || v > hi)
        refuse(std::string(name) + " " + std::to_string(v) + " is out of range: " + bounds);
    return v;
}

// With required set the result holds a value whenever the function returns, so callers may
// dereference it at once. Without it, absent gives nullopt, but a wrong type is still refused.
std::optional<std::string> text(const json& j, const char* name, bool required) {
    const auto it = j.find(name);
    if (it == j.end()) {
        if (required) refuse(std::string("field '") + name + "' is missing");
        return std::nullopt;
    }
    if (!it->is_string()) refuse(std::string(name) + " must be a string, not " + what_is(*it));
    return it->get<std::string>();
}

// Takes JSON's true and false alone; 1 or "true" is refused and not converted.
std::optional<bool> boolean(const json& j, const char* name) {
    const auto it = j.find(name);
    if (it == j.end()) return std::nullopt;
    if (!it->is_boolean())
        refuse(std::string(name) + " must be true or false, not " + what_is(*it));
    return it->get<bool>();
}

// "plus" or "minus": true for minus.
std::optional<bool> direction(const json& j, const char* name, bool required) {
    const auto d = text(j, name, required);
    if (!d) return std::nullopt;
    if (*d == "plus") return false;
    if (*d == "minus") return true;
    refuse(std::string(name) + " must be \"plus\" or \"minus\", not " + quote(*d));
}

std::string cards_text(int cards) {
    if (cards == 1) return "the panel has 1 card (0)";
    return "the panel has " + std::to_string(cards) + " cards (0 to " + std::to_string(cards - 1) +
           ")";
}

// A wrong type is a 400, while a number beyond the cards is a 404, as the card is the thing
// addressed. The result can index runs_ and readings_ without a further check.
int card_field(const json& j, int cards) {
    const auto it = j.find("card");
    if (it == j.end()) refuse("field 'card' is missing");
    if (!it->is_number_integer())
        refuse("card must be an integer (" + cards_text(cards) + "), not " + what_is(*it));
    // The unsigned branch compares before any narrowing, so a huge number cannot wrap round into a
    // valid card; the signed branch catches negatives.
    if (it->is_number_unsigned() ? it->get<uint64_t>() >= static_cast<uint64_t>(cards)
                                 : (it->get<int64_t>() < 0 || it->get<int64_t>() >= cards))
        refuse("card " + dump(*it) + " does not exist: " + cards_text(cards), 404);
    return static_cast<int>(it->get<int64_t>());
}

int axis_field(const json& j) {
    // The dereference is sound because a required field is either returned or refused.
    return static_cast<int>(*integer(j, "axis", 1, AXES, true, "an axis is 1 to 4"));
}

// The speed fields a drive may carry; given ones become the axis's profile.
void profile_fields(const json& j, Profile& p) {
    // The callers pass a copy of the axis's profile and store it after the library has accepted
    // the drive. If speed is good and acc is out of range, the changed speed is thrown away with
    // the copy.
    if (auto v = integer(j, "startv", KMC_STARTV_MIN, KMC_PARAM_MAX, false))
        p.startv = static_cast<int32_t>(*v);
    if (auto v = integer(j, "speed", KMC_SPEED_MIN, KMC_PARAM_MAX, false))
        p.speed = static_cast<int32_t>(*v);
    if (auto v = integer(j, "acc", KMC_ACC_MIN, KMC_PARAM_MAX, false))
        p.acc = static_cast<int32_t>(*v);
}

// Each draw gives eight hex digits, thus four bytes, and the surplus is cut off: 16 bytes take
// four draws and give 32 digits, 6 bytes take two draws and keep 12 of 16.
std::string random_hex(std::size_t bytes) {
    static std::random_device device;
    std::string s;
    for (std::size_t i = 0; i < bytes; i += 4) {
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(device()));
        s += buf;
    }
    return s.substr(0, bytes * 2);
}

// Compares secrets in a time that does not tell where they differ.
bool same_secret(std::string_view a, std::string_view b) {
    // Unequal lengths are answered at once; for equal ones the loop goes through all bytes,
    // gathering differences in diff. Two empty strings count as equal, so handle compares only
    // when a token is set.
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned>(static_cast<unsigned char>(a[i]) ^
                                      static_cast<unsigned char>(b[i]));
    }
    return diff == 0;
}

// The value of cookie `name` in a Cookie header.
std::string cookie_value(std::string_view header, std::string_view name) {
    // Takes one "name=value" part per turn, and the first match wins. The value runs from the
    // first '=' to the semicolon, so a token with '=' in it comes back whole. An absent cookie
    // gives the same empty string as an empty one.
    while (!header.empty()) {
        const auto semi = header.find(';');
        std::string_view part = header.substr(0, semi);
        header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        const auto eq = part.find('=');
        if (eq != std::string_view::npos && part.substr(0, eq) == name)
            return std::string(part.substr(eq + 1));
    }
    return {};
}

bool lower_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters alone, so the result does not depend on the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_json_type(std::string_view type) {
    // Drops parameters: "application/json; charset=utf-8" is compared as "application/json".
    const auto semi = type.find(';');
    std::string_view t = type.substr(0, semi);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return lower_equal(t, "application/json");
}

// The callers cast a Run's kind to int, so the cases must keep in step with the values of Kind.
// Kind::None has no word.
std::string_view kind_word(int kind) {
    switch (kind) {
    case 1:
        return "jog";
    case 2:
        return "move";
    case 3:
        return "home";
    default:
        return "";
    }
}

}  // namespace

std::string host_of(const std::string& address, uint16_t port) {
    // A colon inside the address marks IPv6, which needs brackets to keep its colons apart from
    // the port's: "::1" and 8615 give "[::1]:8615".
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

Panel::Panel(Machine& machine, int cards, Settings settings)
    : machine_(machine),
      cards_(cards),
      settings_(std::move(settings)),
      start_(Clock::now()),
      runs_(static_cast<std::size_t>(cards)),
      readings_(static_cast<std::size_t>(cards)) {
    // A first reading now, so that a state asked for before the first tick shows the cards and not
    // the zeros of an empty CardReading.
    for (int c = 0; c < cards_; ++c)
        readings_[static_cast<std::size_t>(c)] = machine_.reader().read(c);
}

// The order of the checks matters: a request turned away for its Host or token returns before a
// session is made for it, and so takes no place in sessions_.
Reply Panel::handle(const Request& r) {
    // Host: the address the client connected to, localhost on a loopback
    // address, or a name given with --host. Anything else may be a page
    // of another site reaching this port through its own DNS name.
    const std::string port = ":" + std::to_string(settings_.port);
    bool host_ok = r.has_host && (r.host == r.local ||
                                  (r.local_loopback && lower_equal(r.host, "localhost" + port)));
    // A name matches with or without the port and in either case: "panel" admits "panel", "Panel"
    // and, on port 8615, "panel:8615".
    for (const auto& h : settings_.hosts)
        if (r.has_host && (lower_equal(r.host, h) || lower_equal(r.host, h + port))) host_ok = true;
    if (!host_ok) {
        return error_reply(403, r.has_host
                                    ? "Host " + quote(r.host) + " is not this panel's address (" +
                                          r.local + "): see --host"
                                    : "the request names no Host");
    }

    const auto q = r.target.find('?');
    const std::string path = r.target.substr(0, q);
    const std::string query = q == std::string::npos ? "" : r.target.substr(q + 1);

    // The token: a bearer header, or the cookie that opening the printed
    // link set.
    const std::string token_cookie = "kmc2615_token_" + std::to_string(settings_.port);
    // An empty token setting means the panel asks for none; main allows that on a loopback address
    // alone.
    if (!settings_.token.empty()) {
        bool ok = false;
        const std::string_view auth = r.authorization;
        if (auth.size() > 7 && lower_equal(auth.substr(0, 7), "bearer "))
            ok = same_secret(auth.substr(7), settings_.token);
        // The cookie is tried even after a wrong bearer header; one valid proof is enough.
        if (!ok) ok = same_secret(cookie_value(r.cookie, token_cookie), settings_.token);
        // Handled before the refusal below, because a browser opening the link for the first time
        // has no cookie yet. A wrong token in the link is refused even when the cookie is good.
        if (r.method == "GET" && path == "/" && query.rfind("token=", 0) == 0) {
            // Everything after "token=" counts as the token, so a link with a further parameter
            // added does not match.
            if (!same_secret(query.substr(6), settings_.token))
                return error_reply(401, "this link's token is not the panel's");
            // The link's token becomes a cookie; the address bar loses it.
            Reply to;
            to.status = 303;
            to.type = "text/plain; charset=utf-8";
            to.body = "See /\n";
            to.headers.emplace_back("Location", "/");
            // HttpOnly keeps the cookie from scripts, and SameSite=Strict keeps browsers from
            // sending it along with requests that other sites cause.
            to.headers.emplace_back("Set-Cookie", token_cookie + "=" + settings_.token +
                                                      "; Path=/; HttpOnly; SameSite=Strict");
            return to;
        }
        if (!ok) {
            return error_reply(401,
                               "this panel needs its token: open the link it printed, or send "
                               "Authorization: Bearer TOKEN");
        }
    }

    // The session: who is asking, kept in a cookie named for the port
    // (cookies do not tell ports apart).
    const std::string session_cookie = "kmc2615_session_" + std::to_string(settings_.port);
    std::string session = cookie_value(r.cookie, session_cookie);
    bool fresh = false;
    // An id the panel does not know, such as one from before a restart, is replaced and not
    // adopted, so ids come from random_hex alone.
    if (session.empty() || sessions_.find(session) == sessions_.end()) {
        // A client that never returns its cookie gets a new session on each request, so the map
        // needs a bound. If no session qualifies for removal, the new one is added all the same.
        if (sessions_.size() >= 4096) {
            // Forget the longest-unseen session that watches nothing and
            // controls nothing.
            auto oldest = sessions_.end();
            for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
                if (it->second.streams == 0 && it->first != controller_ &&
                    (oldest == sessions_.end() || it->second.seen < oldest->second.seen))
                    oldest = it;
            }
            if (oldest != sessions_.end()) sessions_.erase(oldest);
        }
        session = random_hex(16);
        sessions_[session] = Session{};
        fresh = true;
    }
    // The time of the last request, which the removal above and the pruning in tick go by.
    sessions_[session].seen = Clock::now();

    Reply reply;
    if (path.rfind("/api/", 0) == 0) {
        reply = api(r, session, path);
    } else if (r.method != "GET") {
        reply = error_reply(405, "the page's files are read with GET");
        reply.headers.emplace_back("Allow", "GET");
    } else {
        const std::string file = path == "/" ? "/index.html" : path;
        const auto all = assets();
        // Compares whole paths with a fixed list, so the request's path never becomes a file name.
        const auto it =
            std::find_if(all.begin(), all.end(), [&](const Asset& a) { return a.path == file; });
        if (it == all.end()) {
            reply = error_reply(404, "no such page: " + quote(path));
        } else {
            reply.type = std::string(it->type);
            reply.headers.emplace_back("ETag", std::string(it->etag));
            reply.headers.emplace_back("Cache-Control", "no-cache");
            // With "no-cache" the browser keeps its copy but asks each time; a matching ETag saves
            // sending the body again.
            if (r.if_none_match == it->etag) {
                reply.status = 304;
            } else {
                // The reply holds a pointer and no copy, so the asset must outlive it.
                reply.asset = &*it;
            }
        }
    }
    if (fresh) {
        reply.headers.emplace_back(
            "Set-Cookie", session_cookie + "=" + session + "; Path=/; HttpOnly; SameSite=Strict");
    }
    return reply;
}

Reply Panel::api(const Request& r, const std::string& session, const std::string& path) {
    // These sets decide between 404 and 405, and the chain below picks the handler. Its last else
    // takes whatever is left, now sim_input, so a new call needs a branch of its own as well as an
    // entry here.
    static const std::set<std::string> reads = {"/api/state", "/api/events"};
    static const std::set<std::string> calls = {"/api/control",  "/api/jog",  "/api/move",
                                                "/api/home",     "/api/stop", "/api/output",
                                                "/api/sim/input"};
    Reply reply;
    if (reads.count(path) != 0) {
        if (r.method != "GET") {
            reply = error_reply(405, path + " is read with GET");
            reply.headers.emplace_back("Allow", "GET");
        } else if (path == "/api/events") {
            // Opens nothing yet: it marks the reply as a stream and names the session that the
            // stream belongs to.
            reply.stream = true;
            reply.session = session;
        } else {
            reply.body = state_json(session);
        }
    } else if (calls.count(path) != 0) {
        if (r.method != "POST") {
            reply = error_reply(405, path + " takes a POST with a JSON body");
            // The Host was checked in handle, so it can stand for the panel's own origin. Clients
            // that send no Origin, such as command-line tools, pass.
            reply.headers.emplace_back("Allow", "POST");
        } else if (r.has_origin && r.origin != "http://" + r.host) {
            // A page of another origin: a browser always says where it
            // comes from on a POST.
            reply = error_reply(403, "Origin " + quote(r.origin) + " is not this panel's");
        } else if (path != "/api/stop" && !is_json_type(r.content_type)) {
            // A stop may come as a beacon of any type from a closing page.
            reply = error_reply(415, path + " takes Content-Type: application/json");
        } else {
            // Turns refusals from any depth of the handlers into replies. Other exceptions are not
            // caught here.
            try {
                if (path == "/api/control") {
                    reply = control(session, r.body);
                } else if (path == "/api/jog") {
                    reply = jog(session, r.body);
                } else if (path == "/api/move") {
                    reply = move(session, r.body);
                } else if (path == "/api/home") {
                    reply = home(session, r.body);
                } else if (path == "/api/stop") {
                    reply = stop(r.body);
                } else if (path == "/api/output") {
                    reply = output(session, r.body);
                } else {
                    reply = sim_input(session, r.body);
                }
            } catch (const Refusal& e) {
                reply = error_reply(e.status, e.error);
            }
        }
    } else {
        reply = error_reply(404, "no such call: " + quote(path));
    }
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

namespace {

// Session ids are not empty, so an empty controller matches nobody. Handlers call this after
// reading their fields, so a malformed call is a 400 even from a client without control.
void need_control(const std::string& session, const std::string& controller) {
    if (controller == session) return;
    refuse(controller.empty()
               ? "no client has control: take control first (the page's Take control, POST "
                 "/api/control)"
               : "another client has control: take control first (the page's Take control, POST "
                 "/api/control)",
           403);
}

}  // namespace

Reply Panel::control(const std::string& session, const std::string& body) {
    const json j = parse_object(body);
    only(j, {"release"});
    const bool release = boolean(j, "release").value_or(false);
    // A release by a client without control changes nothing and gets the same answer. The jogs end
    // before control is cleared; moves and homing run on.
    if (release) {
        if (controller_ == session) {
            for (int c = 0; c < cards_; ++c) {
                for (int a = 1; a <= AXES; ++a) {
                    if (run(c, a).kind == Kind::Jog && run(c, a).session == session)
                        end_jog(c, a, "control given up");
                }
            }
            controller_.clear();
            send_control();
        }
        return json_reply(200, json{{"controller", false}});
    }
    if (controller_ != session) {
        // The one who had control loses its jogs; its moves run on, for
        // the new controller to stop.
        const std::string old = controller_;
        // Runs while controller_ still names the old client. Asking again as the controller skips
        // this whole block, so its own jogs are not disturbed.
        if (!old.empty()) {
            for (int c = 0; c < cards_; ++c) {
                for (int a = 1; a <= AXES; ++a) {
                    if (run(c, a).kind == Kind::Jog && run(c, a).session == old)
                        end_jog(c, a, "another client took control");
                }
            }
        }
        controller_ = session;
        // After the assignment, because control_frame reads controller_ to tell each page where it
        // stands.
        send_control();
        notice(old.empty() ? "a client took control" : "a client took control from another");
    }
    return json_reply(200, json{{"controller", true}});
}

// Without a lease the call starts a jog and returns a new lease number; with one it extends that
// jog. The page has to renew within the lease time, or tick stops the axis.
Reply Panel::jog(const std::string& session, const std::string& body) {
    const json j = parse_object(body);
    only(j, {"card", "axis", "direction", "lease", "startv", "speed", "acc"});
    const int card = card_field(j, cards_);
    const int axis = axis_field(j);
    // Starts at 1 because 0 in a Run means that there is no lease to renew.
    const auto lease = integer(j, "lease", 1, INT64_MAX, false);
    const auto minus = direction(j, "direction", !lease);
    Profile p = run(card, axis).profile;
    // On a renewal these fields are checked but have no effect, as the copy is dropped at the
    // return.
    profile_fields(j, p);
    need_control(session, controller_);
    Run& x = run(card, axis);
    if (lease) {
        // A renewal: only of the jog this lease started, while it runs.
        if (x.kind != Kind::Jog || x.lease != static_cast<uint64_t>(*lease) ||
            x.session != session) {
            // stop_axis sets the lease to 0, so a jog that is still decelerating is refused here
            // too and cannot be revived.
            refuse("lease " + std::to_string(*lease) +
                       " is not a running jog of this axis: it has ended (press again)",
                   409);
        }
        if (minus && *minus != x.minus) refuse("a renewal cannot turn the jog's direction", 409);
        // Counted from the renewal and not added to the old deadline: with 300 ms, one that
        // arrives at 200 ms moves the end to 500 ms.
        x.until = Clock::now() + settings_.lease;
        return json_reply(200, json{{"lease", x.lease}, {"lease_ms", settings_.lease.count()}});
    }
    // Asks the library now, as the reading of the last tick may be out of date. It also catches
    // drives that the panel did not start.
    if (machine_.driving(card, axis)) {
        refuse("axis " + std::to_string(axis) + " of card " + std::to_string(card) +
                   " is driving: wait until it stops, or stop it",
               409);
    }
    // Any result but 0 is a refusal, and the old Run stays as it was, profile included.
    if (const int e = machine_.jog(card, axis, *minus, p))
        return error_reply(500, "the library refused the jog (" + std::to_string(e) + ")");
    // The number is fresh for each jog, so a late renewal of an earlier one cannot extend this
    // one. was_driving starts as true, so that tick notices the end of a drive that finished
    // before its first reading.
    x = Run{Kind::Jog, session, next_lease_++, Clock::now() + settings_.lease,
            *minus,    false,   true,          true,
            "",        p};
    return json_reply(200, json{{"lease", x.lease}, {"lease_ms", settings_.lease.count()}});
}

Reply Panel::move(const std::string& session, const std::string& body) {
    const json j = parse_object(body);
    only(j, {"card", "axis", "pulses", "target", "startv", "speed", "acc"});
    const int card = card_field(j, cards_);
    const int axis = axis_field(j);
    const auto pulses = integer(j, "pulses", INT32_MIN, INT32_MAX, false);
    const auto target = integer(j, "target", INT32_MIN, INT32_MAX, false);
    // Equal means both or neither; exactly one must be given.
    if (pulses.has_value() == target.has_value())
        refuse("a move takes either 'pulses' (relative) or 'target' (absolute)");
    Profile p = run(card, axis).profile;
    profile_fields(j, p);
    need_control(session, controller_);
    if (machine_.driving(card, axis)) {
        refuse("axis " + std::to_string(axis) + " of card " + std::to_string(card) +
                   " is driving: wait until it stops, or stop it",
               409);
    }
    // The library moves by a distance, so a target is converted with the present command position.
    // In 64 bits, from -2,000,000,000 to 2,000,000,000 gives 4,000,000,000, which the next test
    // refuses; 32 bits would overflow.
    int64_t distance = pulses ? *pulses : *target - int64_t{machine_.command_pos(card, axis)};
    // Only a target can fail here, as pulses was already held to 32 bits; that is why the message
    // may dereference target.
    if (distance < INT32_MIN || distance > INT32_MAX) {
        refuse("target " + std::to_string(*target) + " is " + std::to_string(distance) +
               " pulses away: more than one drive can go (2,147,483,647)");
    }
    if (const int e = machine_.move(card, axis, static_cast<int32_t>(distance), p))
        return error_reply(500, "the library refused the move (" + std::to_string(e) + ")");
    // A move has lease 0 and no deadline, so it needs no renewals and the expiry check in tick
    // passes it by.
    run(card, axis) = Run{Kind::Move, session, 0, {}, distance < 0, false, true, true, "", p};
    return json_reply(200, json{{"pulses", distance}});
}

Reply Panel::home(const std::string& session, const std::string& body) {
    const json j = parse_object(body);
    only(j, {"card", "axis", "direction", "home_speed", "index", "startv", "speed", "acc"});
    const int card = card_field(j, cards_);
    const int axis = axis_field(j);
    // Fields left out keep HomeSetup's defaults: minus direction, home speed 200, no index.
    HomeSetup h;
    if (auto m = direction(j, "direction", false)) h.minus = *m;
    if (auto v = integer(j, "home_speed", 1, KMC_PARAM_MAX, false))
        h.home_speed = static_cast<int32_t>(*v);
    if (auto i = boolean(j, "index")) h.index = *i;
    Profile p = run(card, axis).profile;
    profile_fields(j, p);
    need_control(session, controller_);
    if (machine_.driving(card, axis)) {
        refuse("axis " + std::to_string(axis) + " of card " + std::to_string(card) +
                   " is driving: wait until it stops, or stop it",
               409);
    }
    if (const int e = machine_.home(card, axis, p, h))
        return error_reply(500, "the library refused the homing (" + std::to_string(e) + ")");
    // The lease is 0 as for a move. The kind matters later: session_lost stops a homing even where
    // the settings let moves run on.
    run(card, axis) = Run{Kind::Home, session, 0, {}, h.minus, false, true, true, "", p};
    return json_reply(200, json{{"homing", true}});
}

// An empty body stops all axes of all cards, a card alone its four axes, a card and an axis just
// that one. The whole body is checked before the first stop goes out.
Reply Panel::stop(const std::string& body) {
    // Anyone may stop, whoever has control.
    const json j = parse_object(body.empty() ? std::string("{}") : body);
    only(j, {"card", "axis", "sudden"});
    const bool sudden = boolean(j, "sudden").value_or(false);
    std::optional<int> card;
    if (j.contains("card")) card = card_field(j, cards_);
    std::optional<int> axis;
    if (j.contains("axis")) {
        if (!card) refuse("an axis needs its card");
        axis = axis_field(j);
    }
    json stopped = json::array();
    for (int c = 0; c < cards_; ++c) {
        if (card && c != *card) continue;
        for (int a = 1; a <= AXES; ++a) {
            if (axis && a != *axis) continue;
            // Sent without asking whether the axis drives, so the reply lists the axes addressed,
            // idle ones among them.
            stop_axis(c, a, sudden);
            stopped.push_back(json{{"card", c}, {"axis", a}});
        }
    }
    return json_reply(200, json{{"stopped", stopped}});
}

Reply Panel::output(const std::string& session, const std::string& body) {
    const json j = parse_object(body);
    only(j, {"card", "output", "value"});
    const int card = card_field(j, cards_);
    const std::string name = *text(j, "output", true);
    const OutputName* o = find_output(name);
    if (!o) {
        refuse("no output " + quote(name) +
                   ": outputs are named as in kmc2615const.h (KMC_OUT_GEN0 .. KMC_OUT3_4)",
               404);
    }
    const int value = static_cast<int>(*integer(j, "value", 0, 1, true, "0 (off) or 1 (on)"));
    need_control(session, controller_);
    // The reading is not touched, so the state shows the new level after the next tick has read
    // the card.
    if (const int e = machine_.write_output(card, o->bit, value != 0))
        return error_reply(500, "the library refused the output (" + std::to_string(e) + ")");
    return json_reply(200, json{{"output", o->name}, {"value", value}});
}

Reply Panel::sim_input(const std::string& session, const std::string& body) {
    // Comes before the body is read, so on a real card the answer is 404 whatever was sent.
    if (!machine_.simulator()) {
        return error_reply(404,
                           "the panel drives a real card: /api/sim/input is for the simulator");
    }
    const json j = parse_object(body);
    only(j, {"card", "axis", "input", "level"});
    const int card = card_field(j, cards_);
    const std::string name = *text(j, "input", true);
    const SimInputName* in = find_sim_input(name);
    if (!in) {
        refuse("no input " + quote(name) +
                   ": inputs are named as in kmc2615sim.h (KMCSIM_IN_LMT_PLUS .. KMCSIM_IN_EMG)",
               404);
    }
    // The machine's call wants an axis in any case; for the card-wide EMG it gets 1.
    int axis = 1;
    if (in->per_card) {
        if (j.contains("axis")) refuse("KMCSIM_IN_EMG is the card's, it takes no axis");
    } else {
        axis = axis_field(j);
    }
    const int level = static_cast<int>(*integer(j, "level", 0, 1, true, "0 (low) or 1 (high)"));
    need_control(session, controller_);
    if (const int e = machine_.sim_input(card, axis, in->input, level != 0))
        return error_reply(500, "the simulator refused the input (" + std::to_string(e) + ")");
    return json_reply(200, json{{"input", in->name}, {"level", level}});
}

// Requests the stop and returns while the axis may still decelerate. The Run keeps its kind until
// tick sees the drive end, and stop_requested then supplies the reason.
void Panel::stop_axis(int card, int axis, bool sudden) {
    Run& x = run(card, axis);
    machine_.stop(card, axis, sudden);
    if (x.kind != Kind::None) x.stop_requested = true;
    if (x.kind == Kind::Jog) x.lease = 0;  // no renewal brings it back
}

void Panel::end_jog(int card, int axis, const std::string& why) {
    Run& x = run(card, axis);
    // A jog already being stopped has lease 0 and is left alone, so it gets no second stop and no
    // second notice.
    if (x.kind != Kind::Jog || x.lease == 0) return;
    stop_axis(card, axis, false);
    notice("card " + std::to_string(card) + " axis " + std::to_string(axis) + ": jog stopped, " +
           why);
}

// Jogs end whether or not the session has control. Homing and moves are stopped for the controller
// alone, moves only without keep_moves. An axis already told to stop, or no longer driving, gets
// no command and no notice.
void Panel::session_lost(const std::string& session) {
    const bool controller = session == controller_;
    for (int c = 0; c < cards_; ++c) {
        for (int a = 1; a <= AXES; ++a) {
            Run& x = run(c, a);
            if (x.session != session) continue;
            if (x.kind == Kind::Jog) {
                end_jog(c, a, "its page's event stream closed");
            } else if (controller && !x.stop_requested &&
                       (x.kind == Kind::Home || (x.kind == Kind::Move && !settings_.keep_moves)) &&
                       machine_.driving(c, a)) {
                stop_axis(c, a, false);
                notice("card " + std::to_string(c) + " axis " + std::to_string(a) + ": " +
                       std::string(kind_word(static_cast<int>(x.kind))) +
                       " stopped, the controller's page went away");
            }
        }
    }
}

void Panel::stream_opened(const std::string& session, StreamSink* sink) {
    streams_[sink] = session;
    ++sessions_[session].streams;
    // The page learns at once whether it has control and what the cards do, without waiting for a
    // tick. Before the first tick there is no frame to send.
    sink->event(control_frame(session));
    if (last_frame_) sink->state(last_frame_);
}

void Panel::stream_closed(StreamSink* sink) {
    const auto it = streams_.find(sink);
    // An unknown sink is ignored, so closing the same stream twice does not lower the count twice.
    if (it == streams_.end()) return;
    const std::string session = it->second;
    // The session's name was copied first, because the erase destroys the string that it refers
    // to.
    streams_.erase(it);
    auto& s = sessions_[session];
    s.streams = std::max(0, s.streams - 1);
    s.seen = Clock::now();
    if (s.streams > 0) {
        // Another page of the same browser still watches: only the jogs,
        // which may have come from the page that closed, end.
        for (int c = 0; c < cards_; ++c) {
            for (int a = 1; a <= AXES; ++a) {
                if (run(c, a).kind == Kind::Jog && run(c, a).session == session)
                    end_jog(c, a, "an event stream of its browser closed");
            }
        }
        return;
    }
    // Must run before control is cleared, since session_lost compares the session with controller_
    // to decide about moves and homing.
    session_lost(session);
    if (session == controller_) {
        controller_.clear();
        send_control();
        notice("the controller's page went away: no client has control");
    }
}

// "controller" tells whether this session has control, "controlled" whether anyone has. The dump
// escapes newlines, so the data stays on one line, and the blank line ends the event.
std::string Panel::control_frame(const std::string& session) const {
    const json j{{"controller", !controller_.empty() && controller_ == session},
                 {"controlled", !controller_.empty()}};
    return "event: control\ndata: " + dump(j) + "\n\n";
}

void Panel::send_control() {
    for (const auto& [sink, session] : streams_) sink->event(control_frame(session));
}

void Panel::notice(const std::string& text) {
    const std::string frame = "event: notice\ndata: " + dump(json{{"text", text}}) + "\n\n";
    for (const auto& [sink, session] : streams_) sink->event(frame);
}

// Leases are checked before the cards are read, so the reading cannot delay an overdue stop. The
// server has to call this often, as a jog overruns its lease by up to one interval.
void Panel::tick() {
    const auto now = Clock::now();
    for (int c = 0; c < cards_; ++c) {
        for (int a = 1; a <= AXES; ++a) {
            if (run(c, a).kind == Kind::Jog && run(c, a).lease != 0 && now > run(c, a).until) {
                end_jog(c, a,
                        "no renewal within " + std::to_string(settings_.lease.count()) + " ms");
            }
        }
    }
    for (int c = 0; c < cards_; ++c) {
        CardReading& rd = readings_[static_cast<std::size_t>(c)];
        rd = machine_.reader().read(c);
        for (int a = 1; a <= AXES; ++a) {
            const AxisReading& ax = rd.axes[static_cast<std::size_t>(a - 1)];
            Run& x = run(c, a);
            // True in the one tick that first sees the axis at rest. A requested stop outranks
            // EMG, and EMG outranks the normal end, so a stopped move is not reported as "pulses
            // done".
            if (x.was_driving && !ax.driving) {
                // Why it ended, where the card does not tell (the watch's
                // words take precedence).
                if (x.stop_requested) {
                    x.ended = "ended on a stop command";
                } else if (rd.emg) {
                    x.ended = "ended on EMG";
                } else if (x.kind == Kind::Move) {
                    x.ended = "pulses done";
                } else if (x.kind == Kind::Home) {
                    x.ended = "homing done";
                } else {
                    x.ended = "ended";
                }
                // The profile, the reason and started are kept: the profile is the default for the
                // next drive, the reason is shown until then, and stop_started needs started.
                x.kind = Kind::None;
                x.stop_requested = false;
                x.lease = 0;
            }
            x.was_driving = ax.driving;
        }
    }
    ++seq_;
    // An empty session leaves out the "you" part, so one frame serves all streams; who has control
    // travels in control_frame instead.
    last_state_ = state_json("");
    // Shared and constant, so the sinks can hold the same text without copying it, and a later
    // tick replaces the pointer and not the text.
    last_frame_ = std::make_shared<const std::string>("event: state\nid: " + std::to_string(seq_) +
                                                      "\ndata: " + last_state_ + "\n\n");
    for (const auto& [sink, session] : streams_) sink->state(last_frame_);

    // Sessions not seen for ten minutes, watching nothing, are forgotten.
    if (now >= next_prune_) {
        // The map is walked once in ten seconds at most and not on every tick.
        next_prune_ = now + std::chrono::seconds(10);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (it->second.streams == 0 && it->first != controller_ &&
                now - it->second.seen > std::chrono::minutes(10)) {
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

std::string Panel::state_json(const std::string& session) const {
    json cards = json::array();
    for (int c = 0; c < cards_; ++c) {
        const CardReading& rd = readings_[static_cast<std::size_t>(c)];
        json axes = json::array();
        for (int a = 1; a <= AXES; ++a) {
            const AxisReading& ax = rd.axes[static_cast<std::size_t>(a - 1)];
            const Run& x = runs_[static_cast<std::size_t>(c)][static_cast<std::size_t>(a - 1)];
            json inputs = json::object();
            for (int l = 0; l < LAMPS; ++l) {
                const int v = ax.lamps[static_cast<std::size_t>(l)];
                // A lamp that the card cannot tell is -1 and becomes null, so the page can show it
                // apart from dark.
                inputs[std::string(lamp_label(static_cast<Lamp>(l)))] =
                    v < 0 ? json(nullptr) : json(v);
            }
            const std::string& state = ax.activity;
            // "doing" is empty for a drive the panel did not start. "ended" is empty while
            // driving; at rest the watch's reason comes first and the one tick noted is the
            // fallback.
            axes.push_back(json{{"axis", a},
                                {"command", ax.command},
                                {"actual", ax.actual},
                                {"speed", ax.speed},
                                {"state", state},
                                {"doing", ax.driving ? kind_word(static_cast<int>(x.kind)) : ""},
                                {"ended", ax.driving          ? ""
                                          : !ax.ended.empty() ? ax.ended
                                                              : x.ended},
                                {"status", ax.status},
                                {"stopdata", ax.stopdata},
                                {"inputs", inputs},
                                {"profile",
                                 {{"startv", x.profile.startv},
                                  {"speed", x.profile.speed},
                                  {"acc", x.profile.acc}}}});
        }
        json outputs = json::object();
        // Uses the bit as the index, which the check in names.cpp allows, and reduces any non-zero
        // level to 1.
        for (const OutputName& o : output_names())
            outputs[std::string(o.name)] = rd.outputs[static_cast<std::size_t>(o.bit)] != 0 ? 1 : 0;
        cards.push_back(json{{"card", c}, {"emg", rd.emg}, {"axes", axes}, {"outputs", outputs}});
    }
    json j{{"seq", seq_},
           {"time", std::chrono::duration<double>(Clock::now() - start_).count()},
           {"simulator", machine_.simulator()},
           {"library", settings_.library},
           {"lease_ms", settings_.lease.count()},
           {"on_disconnect", settings_.keep_moves ? "keep" : "stop"},
           {"controlled", !controller_.empty()},
           {"cards", cards}};
    // Present when a client asks through /api/state, and absent from the frames that tick shares
    // between streams.
    if (!session.empty())
        j["you"] = json{{"controller", !controller_.empty() && controller_ == session}};
    return dump(j);
}

// Axes that the panel never started, and those at rest, get no command. main calls this once the
// server has returned.
void Panel::stop_started() {
    for (int c = 0; c < cards_; ++c) {
        for (int a = 1; a <= AXES; ++a)
            if (run(c, a).started && machine_.driving(c, a)) stop_axis(c, a, false);
    }
}

// Asks the library and not the last readings, because main polls this after the server has
// returned, when no tick refreshes them.
bool Panel::started_driving() {
    for (int c = 0; c < cards_; ++c) {
        for (int a = 1; a <= AXES; ++a)
            if (run(c, a).started && machine_.driving(c, a)) return true;
    }
    return false;
}

}  // namespace kmc::panel
