#pragma once

// One in-process HTTP server on 127.0.0.1 answering every POST, by default with a sign-in success,
// shared by the call benchmarks so each engine is measured against the same peer.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace bench {

inline const char *const kReply =
    R"({"status":"success","mensaje":"Bienvenido","user":[{"_id":"u1","nombre":"José","token":"t"}]})";
inline const char *const kBodyText = R"({"email":"jose@bar.es","password":"secreta"})";

struct LoopbackServer
{
    using Clock = std::chrono::steady_clock;

    httplib::Server server;
    int port = 0;
    std::thread thread;
    // when the last answer's last byte was handed to the connection
    std::atomic<Clock::time_point> lastByteSent{};

    // `reply` gives the body of each answer, on the server's threads.
    explicit LoopbackServer(std::function<std::string()> reply = [] { return std::string(kReply); })
    {
        server.Post(".*", [reply = std::move(reply)](const httplib::Request &, httplib::Response &res) {
            res.set_content(reply(), "application/json; charset=utf-8");
        });
        // the logger runs once the whole answer is written
        server.set_logger(
            [this](const httplib::Request &, const httplib::Response &) { lastByteSent = Clock::now(); });
        port = server.bind_to_any_port("127.0.0.1");
        // Bound already: connections wait in the backlog until the loop runs.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~LoopbackServer()
    {
        server.stop();
        thread.join();
    }
};

inline LoopbackServer &loopback()
{
    static LoopbackServer s;
    return s;
}

} // namespace bench
