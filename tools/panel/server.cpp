/*
 * Serves the panel over HTTP with Boost.Asio and Beast, all on the thread that calls run(). Each
 * accepted socket belongs to an HttpSession, which reads a request, hands it to Panel::handle and
 * writes the reply, then reads again while the connection is kept alive. When the reply asks for a
 * stream, the socket moves to an EventStream, which the panel feeds through the StreamSink calls.
 * A timer drives Panel::tick beside this. Sessions and streams have no owner but the handlers of
 * their pending operations, and they share the connection count in Server::Impl.
 */
#include "server.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <optional>
#include <stdexcept>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace kmc::panel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// More connections than a few pages and scripts need are refused.
constexpr int MAX_CONNECTIONS = 128;
// A request's header and body; the API's bodies are small.
constexpr std::size_t HEADER_LIMIT = 8192, BODY_LIMIT = 4096;
// Events that must arrive and wait behind a slow stream: beyond these the
// stream closes (the page reconnects and gets the whole state).
constexpr std::size_t MAX_QUEUED_EVENTS = 64;

}  // namespace

// What the handlers share. The io_context comes first because the acceptor and the timer are built
// on it and must be destroyed before it. `panel` stays null until run() sets it, so nothing may be
// accepted or ticked earlier.
struct Server::Impl {
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    asio::steady_timer ticker{ioc};
    Panel* panel = nullptr;
    // Plain HTTP sessions and event streams together; a socket that turns from one into the other
    // is counted once.
    int connections = 0;
    bool stopping = false;

    void accept();
    void tick(std::chrono::steady_clock::time_point at);
};

namespace {

std::string address_of(const tcp::endpoint& e) {
    return host_of(e.address().to_string(), e.port());
}

// An open event stream: the response header, then frames as they come; a
// pending read notices at once when the client goes away.
class EventStream final : public StreamSink, public std::enable_shared_from_this<EventStream> {
public:
    EventStream(tcp::socket socket, Server::Impl& server)
        : socket_(std::move(socket)), deadline_(socket_.get_executor()), server_(server) {}

    // The header goes out as the first write, and writing_ is set before the panel learns of the
    // stream, so frames it sends from within stream_opened() queue up behind the header. The panel
    // gets a raw pointer; the pending read keeps the object alive until close() has taken that
    // pointer back.
    void start(std::string header, const std::string& session) {
        ++server_.connections;
        out_ = std::move(header);
        writing_ = true;
        send_out();
        server_.panel->stream_opened(session, this);
        read();
    }

    // Overwrites a state still waiting: if three arrive during one write, only the third is sent
    // afterwards.
    void state(std::shared_ptr<const std::string> frame) override {
        latest_ = std::move(frame);
        next();
    }

    void event(std::string frame) override {
        // The frame being written is no longer in the queue, so 64 may wait behind it; the next
        // one is dropped and the stream closes.
        if (events_.size() >= MAX_QUEUED_EVENTS) {
            close_later();
            return;
        }
        events_.push_back(std::move(frame));
        next();
    }

    // Posted, not called directly: event() runs inside a call from the panel, and close() calls
    // back into the panel's stream_closed().
    void close_later() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->close(); });
    }

private:
    // Starts the next write if none is running, since two async_write calls on one socket must not
    // overlap. Queued events go before the waiting state. Each finished write calls this again,
    // until nothing is left.
    void next() {
        if (writing_ || closed_) return;
        if (!events_.empty()) {
            out_ = std::move(events_.front());
            events_.pop_front();
        } else if (latest_) {
            // Moved to sending_ so that state() can replace latest_ during the write without
            // freeing the bytes being sent. The empty out_ tells send_out() to take sending_.
            sending_ = std::move(latest_);
            latest_.reset();
            out_.clear();
        } else {
            return;
        }
        writing_ = true;
        send_out();
    }

    void send_out() {
        // A client that takes more than two seconds over one frame is gone.
        deadline_.expires_after(2s);
        // Cancelling or re-arming the timer completes this wait with an error, so only a real
        // expiry closes the stream.
        deadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->close();
        });
        const std::string& data = out_.empty() && sending_ ? *sending_ : out_;
        asio::async_write(socket_, asio::buffer(data),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->writing_ = false;
                              self->sending_.reset();
                              self->out_.clear();
                              self->deadline_.cancel();
                              if (ec) {
                                  self->close();
                              } else {
                                  self->next();
                              }
                          });
    }

    // What the client sends is read and thrown away; only the error that ends the read matters.
    void read() {
        socket_.async_read_some(asio::buffer(in_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) {
                                        self->close();
                                    } else {
                                        self->read();
                                    }
                                });
    }

    void close() {
        // The read, the write and the deadline can each end up here; without this check the
        // connection would be uncounted twice.
        if (closed_) return;
        closed_ = true;
        --server_.connections;
        server_.panel->stream_closed(this);
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        deadline_.cancel();
    }

    tcp::socket socket_;
    asio::steady_timer deadline_;
    Server::Impl& server_;
    std::string out_;
    std::shared_ptr<const std::string> sending_, latest_;
    std::deque<std::string> events_;
    std::array<char, 256> in_{};
    bool writing_ = false, closed_ = false;
};

// One connection and its requests, one at a time: the next read starts only when the reply has
// been written. Once no handler holds it any more, the destructor gives its place in the count
// back.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, Server::Impl& server)
        : stream_(std::move(socket)), server_(server) {
        ++server_.connections;
    }
    ~HttpSession() {
        if (counted_) --server_.connections;
    }
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void start() { read(); }

private:
    void read() {
        // A parser serves a single message, so each request gets a new one. buffer_ stays, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(HEADER_LIMIT);
        parser_->body_limit(BODY_LIMIT);
        // Nothing sets this again before the reply is written, so the 30 seconds cover waiting for
        // the request, reading it and answering it. An idle kept-alive connection ends this way
        // too.
        stream_.expires_after(30s);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            fail(413, "the body is larger than " + std::to_string(BODY_LIMIT) + " bytes");
            return;
        }
        if (ec == http::error::header_limit) {
            fail(431,
                 "the request's header is larger than " + std::to_string(HEADER_LIMIT) + " bytes");
            return;
        }
        // Comparing categories singles out the HTTP parser's own errors, which get an answer.
        // Socket errors, the timeout, and a client that closed between requests or in the middle
        // of one just close the connection.
        if (ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            fail(400, "malformed HTTP request: " + ec.message());
            return;
        }
        if (ec) {
            close();
            return;
        }
        auto& req = parser_->get();
        Request r;
        r.method = std::string(req.method_string());
        r.target = std::string(req.target());
        // find() below would silently take the first of several, and the panel's Request has room
        // for one of each.
        if (req.count(http::field::host) > 1 || req.count(http::field::origin) > 1) {
            fail(400, "more than one Host or Origin header");
            return;
        }
        auto field = [&](http::field f, std::string& into) {
            const auto it = req.find(f);
            if (it == req.end()) return false;
            into = std::string(it->value());
            return true;
        };
        r.has_host = field(http::field::host, r.host);
        r.has_origin = field(http::field::origin, r.origin);
        field(http::field::content_type, r.content_type);
        field(http::field::authorization, r.authorization);
        field(http::field::if_none_match, r.if_none_match);
        // Every Cookie header, joined as one.
        const auto cookies = req.equal_range(http::field::cookie);
        // "a=1" and "b=2" in two headers become "a=1; b=2", the form a single header would have.
        for (auto c = cookies.first; c != cookies.second; ++c) {
            if (!r.cookie.empty()) r.cookie += "; ";
            r.cookie += std::string(c->value());
        }
        r.body = std::move(req.body());
        beast::error_code e;
        // Asked per connection, because a listener on a wildcard address is reached through
        // different local addresses.
        const auto local = stream_.socket().local_endpoint(e);
        if (e) {
            close();
            return;
        }
        r.local = address_of(local);
        r.local_loopback = local.address().is_loopback();
        Reply reply;
        try {
            reply = server_.panel->handle(r);
        } catch (const std::exception& ex) {
            // Nothing a request holds reaches here (the panel refuses bad
            // input itself); should anything else go wrong, the request
            // fails, not the panel.
            fail(500, std::string("the panel could not answer: ") + ex.what());
            return;
        }
        if (reply.stream) {
            open_stream(reply);
            return;
        }
        keep_alive_ = req.keep_alive();
        respond(reply);
    }

    void open_stream(const Reply& reply) {
        // Written by hand because the body has no known length: it lasts until the connection
        // closes, so there is no Content-Length.
        std::string header =
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers) {
            header += name;
            header += ": ";
            header += value;
            header += "\r\n";
        }
        // A lost stream is opened again after a second.
        header += "\r\nretry: 1000\n\n";
        beast::error_code ignored;
        // The 30-second limit belongs to requests; from here on EventStream keeps its own deadline
        // per frame.
        stream_.expires_never();
        stream_.socket().set_option(tcp::no_delay(true), ignored);
        auto events = std::make_shared<EventStream>(stream_.release_socket(), server_);
        --server_.connections;  // the stream counts itself
        counted_ = false;
        events->start(std::move(header), reply.session);
    }

    void respond(const Reply& reply) {
        // A member, not a local: async_write refers to it until the write completes.
        res_ = {};
        res_.version(11);
        res_.result(static_cast<http::status>(reply.status));
        res_.set(http::field::server, "kmc2615-panel");
        if (reply.status != 304) res_.set(http::field::content_type, reply.type);
        res_.set("X-Content-Type-Options", "nosniff");
        res_.set("X-Frame-Options", "DENY");
        res_.set("Referrer-Policy", "no-referrer");
        res_.set(
            "Content-Security-Policy",
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "frame-ancestors 'none'; form-action 'none'; base-uri 'none'");
        // insert() adds where set() would replace, so a name that occurs twice in the reply is
        // sent twice.
        for (const auto& [name, value] : reply.headers) res_.insert(name, value);
        if (reply.asset) {
            res_.body().assign(reinterpret_cast<const char*>(reply.asset->data), reply.asset->size);
        } else if (reply.status != 304) {
            res_.body() = reply.body;
        }
        res_.keep_alive(keep_alive_);
        res_.prepare_payload();
        http::async_write(stream_, res_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec || !self->keep_alive_) {
                                  self->close();
                              } else {
                                  self->read();
                              }
                          });
    }

    // A request the parser refused: answer, then close.
    void fail(int status, const std::string& error) {
        Reply r;
        r.status = status;
        std::string quoted;
        // Makes the text fit a JSON string: quotes and backslashes get a backslash in front, while
        // control characters and bytes outside ASCII are left out. So a"b becomes a\"b.
        for (char c : error) {
            if (c == '"' || c == '\\') quoted += '\\';
            if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
                quoted += c;
        }
        r.body = "{\"error\":\"" + quoted + "\"}";
        keep_alive_ = false;
        respond(r);
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    Server::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> res_;
    bool keep_alive_ = true;
    bool counted_ = true;
};

}  // namespace

void Server::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (!stopping) accept();
            return;
        }
        // Streams count here as well. At the limit the socket is closed without any HTTP answer,
        // and accepting goes on.
        if (connections >= MAX_CONNECTIONS) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            std::make_shared<HttpSession>(std::move(socket), *this)->start();
        }
        accept();
    });
}

// With a 30 ms period, a tick planned for 100 plans the next for 130, even if it began at 104. If
// the sampling lasts until 145, the next is due at 145 and the one after at 175. An exception is
// only logged, so the timer is armed again regardless.
void Server::Impl::tick(std::chrono::steady_clock::time_point at) {
    try {
        panel->tick();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kmc2615-panel: sampling the cards failed: %s\n", e.what());
    }
    // Re-armed from the planned time, so that the rate does not drift; a
    // late tick does not try to catch up.
    auto next = at + panel->period();
    if (next < std::chrono::steady_clock::now()) next = std::chrono::steady_clock::now();
    ticker.expires_at(next);
    ticker.async_wait([this, next](beast::error_code ec) {
        if (!ec && !stopping) tick(next);
    });
}

// Opens and listens at once, so an address in use throws here and not in run(). Apart from
// "localhost", which means IPv4 here, only numeric addresses are accepted; names are not looked
// up. Each step runs only if those before it succeeded, so ec holds the first failure.
Server::Server(const std::string& host, uint16_t port) : impl_(std::make_unique<Impl>()) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) throw std::runtime_error("'" + host + "' is not an IP address");
    const tcp::endpoint endpoint(address, port);
    auto& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + address_of(endpoint) + ": " + ec.message());
}

Server::~Server() = default;

// Read from the socket, so it gives the real port even when 0 was asked for and the system chose
// one. Throws once stop() has closed the acceptor.
uint16_t Server::port() const {
    return impl_->acceptor.local_endpoint().port();
}

bool Server::loopback() const {
    return impl_->acceptor.local_endpoint().address().is_loopback();
}

// Blocks until stop(); the panel must outlive the call.
void Server::run(Panel& panel, const std::function<void()>& on_signal) {
    impl_->panel = &panel;
    std::optional<asio::signal_set> signals;
#ifndef _WIN32
    signals.emplace(impl_->ioc, SIGINT, SIGTERM);
    // Armed once, so on_signal runs at most once per run(). The signal itself no longer ends the
    // process; the callback has to see to that.
    signals->async_wait([on_signal](beast::error_code ec, int) {
        if (!ec && on_signal) on_signal();
    });
#else
    (void)on_signal;
#endif
    impl_->accept();
    impl_->tick(std::chrono::steady_clock::now());
    impl_->ioc.run();
}

// Makes run() return without waiting for replies or frames still being written. `stopping` is set
// first so that no handler starts another accept or tick. Another thread should reach this through
// post(), since the acceptor and the timer are not thread-safe.
void Server::stop() {
    impl_->stopping = true;
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->ticker.cancel();
    impl_->ioc.stop();
}

void Server::post(std::function<void()> f) {
    asio::post(impl_->ioc, std::move(f));
}

}  // namespace kmc::panel
