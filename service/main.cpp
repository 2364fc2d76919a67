// bar-service: the stand-in for the bar-management service on 127.0.0.1.
// The main thread runs Qt (the menu PDFs are painted there), a second thread serves HTTP, and a
// third waits for SIGINT/SIGTERM to stop the server; requests under way finish before it exits.
#include "handlers.h"
#include "mail.h"
#include "store.h"

#include <httplib.h>

#include <QGuiApplication>
#include <QMetaObject>

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kThreads = 64;

const char *const kUsage = R"(Usage: bar-service [options]

Stand-in for the bar-management service, listening on 127.0.0.1 only.
The first line written to standard output is "port N", N being the port it listens on;
the log of requests (method, path, status; never bodies) goes to standard error.

Options:
  --port N        port to listen on (default 8080); 0 picks a free port
  --db FILE       SQLite file holding accounts, bars and menus
                  (default: $XDG_DATA_HOME/bar-service/bar-service.db,
                   $XDG_DATA_HOME defaulting to ~/.local/share)
  --outbox DIR    folder where mail is written instead of being sent: one .txt per mail,
                  and a .pdf beside it for a menu (default: the data folder's "outbox")
  --session-life T
                  a session ends when it has not been used for T (default 30d): a number of
                  seconds, or a number followed by s, m, h or d
  --cheap-hashes  hash passwords at libsodium's minimum cost: for tests only
  -h, --help      show this text

Only requests such as the client makes are served: POST with Content-Type application/json,
no Origin header, and Host 127.0.0.1:PORT, localhost:PORT or [::1]:PORT.
SIGINT or SIGTERM stops it cleanly.
)";

struct Options
{
    int port = 8080;
    fs::path db;
    fs::path outbox;
    std::chrono::seconds sessionLife = service::Store::kSessionLife;
    bool cheapHashes = false;
};

fs::path dataDir()
{
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "bar-service";
    const char *home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".local/share/bar-service";
}

[[noreturn]] void usageError(const std::string &why)
{
    std::fprintf(stderr, "bar-service: %s\n\n%s", why.c_str(), kUsage);
    std::exit(2);
}

// "90", "90s", "15m", "12h", "30d"; at most about a century
std::optional<std::chrono::seconds> parseDuration(const std::string &text)
{
    static const std::pair<std::string_view, long long> kUnits[] = {
        {"", 1}, {"s", 1}, {"m", 60}, {"h", 3600}, {"d", 86400}};
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    const std::string_view unit(end, text.data() + text.size());
    for (const auto &[name, seconds] : kUnits)
        if (ec == std::errc() && unit == name && n > 0 && n <= 36500LL * 86400 / seconds)
            return std::chrono::seconds(n * seconds);
    return std::nullopt;
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        auto takeValue = [&]() -> std::string {
            if (inlineValue)
                return value;
            if (i + 1 >= argc)
                usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--port") {
            const std::string v = takeValue();
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.port);
            if (ec != std::errc() || end != v.data() + v.size() || o.port < 0 || o.port > 65535)
                usageError("--port wants a number from 0 to 65535");
        } else if (arg == "--db") {
            o.db = takeValue();
        } else if (arg == "--outbox") {
            o.outbox = takeValue();
        } else if (arg == "--session-life") {
            const auto life = parseDuration(takeValue());
            if (!life)
                usageError(
                    "--session-life wants a positive number of seconds, or one followed by s, m, h or d");
            o.sessionLife = *life;
        } else if (arg == "--cheap-hashes" && !inlineValue) {
            o.cheapHashes = true;
        } else {
            usageError("unknown option " + arg);
        }
    }
    if (o.db.empty())
        o.db = dataDir() / "bar-service.db";
    if (o.outbox.empty())
        o.outbox = dataDir() / "outbox";
    return o;
}

// Paths come from clients: keep control characters out of the log.
std::string printable(const std::string &text)
{
    std::string out;
    for (unsigned char c : text.substr(0, 200))
        out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    return out;
}

void send(httplib::Response &res, const service::Reply &reply)
{
    res.status = reply.http;
    res.set_content(reply.body.dump(-1, ' ', false, service::Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isOwnHost(const std::string &host, int port)
{
    const std::string name = lower(host);
    for (const char *own : {"127.0.0.1", "localhost", "[::1]"})
        if (name == own + (":" + std::to_string(port)) || (port == 80 && name == own))
            return true;
    return false;
}

bool isJson(const std::string &contentType)
{
    std::string type = contentType.substr(0, contentType.find(';'));
    const auto first = type.find_first_not_of(" \t");
    type = first == std::string::npos ? "" : type.substr(first, type.find_last_not_of(" \t") - first + 1);
    return lower(type) == "application/json";
}

// Any web page the owner opens can make the browser send requests here. The client never sends an
// Origin header or a body other than JSON, and names this port of loopback as its Host; a page can
// send text or a form without the browser asking first, and a name of its own that resolves to
// 127.0.0.1 carries a foreign Host. Such requests are refused before anything of the call is done.
std::optional<service::Reply> foreignRequest(const httplib::Request &req, int port)
{
    if (req.get_header_value_count("Host") != 1 || !isOwnHost(req.get_header_value("Host"), port))
        return service::errorReply(403,
                                   "Solo se atienden peticiones dirigidas a 127.0.0.1, localhost o [::1] "
                                   "en el puerto " +
                                       std::to_string(port));
    if (req.has_header("Origin"))
        return service::errorReply(403, "No se atienden peticiones enviadas desde una página web");
    if (req.method == "POST" &&
        (req.get_header_value_count("Content-Type") != 1 || !isJson(req.get_header_value("Content-Type"))))
        return service::errorReply(415, "El cuerpo debe ir como JSON, con Content-Type: application/json");
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    umask(077); // the database and the mail are the user's alone

    // Blocked before any thread starts, so only the waiting thread below ever takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    std::unique_ptr<service::Store> store;
    std::unique_ptr<service::Outbox> outbox;
    try {
        if (options.db.has_parent_path())
            fs::create_directories(options.db.parent_path());
        store = std::make_unique<service::Store>(options.db.string(), options.sessionLife);
        outbox = std::make_unique<service::Outbox>(options.outbox);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bar-service: %s\n", e.what());
        return 1;
    }

    auto renderOnGuiThread = [&app](const service::Json &menu) {
        QByteArray pdf;
        QMetaObject::invokeMethod(
            &app, [&] { pdf = service::renderMenuPdf(menu); }, Qt::BlockingQueuedConnection);
        return pdf;
    };
    service::Handlers handlers(*store, *outbox, renderOnGuiThread,
                               options.cheapHashes ? service::HashCost::minimum()
                                                   : service::HashCost::interactive());

    int port = -1; // set before the server serves
    httplib::Server server;
    server.set_payload_max_length(service::kMaxBody);
    // one request per connection, as the client makes them: no idle connection holds up a stop
    server.set_keep_alive_max_count(1);
    // The client sends its whole request at once, so a connection that stays silent is idle or
    // half-open: it gives up its thread soon, and enough threads wait that a few such connections
    // leave the others served at once.
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(2, 0);
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // httplib's default adds SO_REUSEPORT, which would let a second service share the port unnoticed
    server.set_socket_options([](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    for (const std::string &path : service::Handlers::paths()) {
        server.Post(path, [&handlers, &port](const httplib::Request &req, httplib::Response &res) {
            if (const auto refused = foreignRequest(req, port))
                return send(res, *refused);
            try {
                send(res, handlers.handle({req.path, req.get_header_value("action"),
                                           req.get_header_value("Authorization"), req.body}));
            } catch (const std::exception &e) {
                std::fprintf(stderr, "bar-service: %s failed: %s\n", req.path.c_str(), e.what());
                send(res, service::errorReply(500, "Error interno del servicio; inténtalo más tarde"));
            }
        });
    }
    // Everything the routes above did not answer: unknown paths and methods, oversized or broken requests.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([&port](const httplib::Request &req, httplib::Response &res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            // httplib refuses some requests before any route sees them (a form over 8 KiB, say)
            if (const auto refused = foreignRequest(req, port)) {
                send(res, *refused);
                return httplib::Server::HandlerResponse::Handled;
            }
            std::string mensaje = "La petición no es válida";
            if (res.status == 413) {
                mensaje = "La petición es demasiado grande (máximo 1 MiB)";
            } else if (res.status == 404 && req.method != "POST") {
                res.status = 405;
                mensaje = "Método no admitido: usa POST";
            } else if (res.status == 404) {
                mensaje = "Ruta desconocida: " + req.path;
            }
            send(res, service::errorReply(res.status, mensaje));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        std::fprintf(stderr, "%s %s %d\n", printable(req.method).c_str(), printable(req.path).c_str(),
                     res.status);
    });

    port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                             : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "bar-service: cannot listen on 127.0.0.1:%d (is the port in use?)\n",
                     options.port);
        return 1;
    }
    std::printf("port %d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "bar-service: listening on http://127.0.0.1:%d, data in %s, mail in %s\n", port,
                 options.db.c_str(), options.outbox.c_str());

    std::atomic<bool> served{false}, signalled{false};
    std::thread serving([&] {
        server.listen_after_bind();
        served = true;
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    std::thread stopping([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        signalled = true;
        // stop() does nothing until the server runs, so repeat until it has ended
        while (!served) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    app.exec();
    serving.join();
    if (!signalled)
        pthread_kill(stopping.native_handle(), SIGTERM); // the server ended by itself: wake the waiter
    stopping.join();
    std::fprintf(stderr, "bar-service: stopped\n");
    return 0;
}
