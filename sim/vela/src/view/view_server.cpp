#include "view/view_server.h"

#include <algorithm>
#include <charconv>

#include <httplib.h>

#include "bus/network.h"
#include "view/view_connections.h"
#include "view/view_files.h"
#include "view/view_scenario.h"

namespace vela::sim {
namespace {

// Bounds of what the view takes from its clients: a page needs one stream and a
// few requests a second; anything beyond is refused rather than queued.
constexpr int kMaxStreams = 4;
constexpr size_t kMaxRequestBytes = 4096;
constexpr time_t kConnectSeconds = 5;
constexpr double kRequestsPerSecond = 50.0;
constexpr double kRequestBurst = 100.0;
constexpr double kActionsPerSecond = 10.0;
constexpr double kActionBurst = 20.0;
constexpr std::string_view kTokenHeader = "X-Vela-Token";

void refuse(httplib::Response& response, int status, const std::string& why) {
    response.status = status;
    response.set_content(why + "\n", "text/plain; charset=utf-8");
}

// Compares without stopping at the first difference, so the time taken tells nothing of the token.
bool sameSecret(std::string_view given, std::string_view secret) {
    unsigned difference = given.size() == secret.size() ? 0u : 1u;
    for (size_t i = 0; i < secret.size(); ++i)
        difference |=
            static_cast<unsigned char>(i < given.size() ? given[i] : 0) ^ static_cast<unsigned char>(secret[i]);
    return difference == 0;
}

}  // namespace

std::optional<ViewAddress> parseViewAddress(const std::string& text, std::string& error) {
    ViewAddress address;
    size_t colon = std::string::npos;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':') {
            address.host = text.substr(1, close - 1);
            address.ipv6 = true;
            colon = close + 1;
        }
    } else {
        colon = text.rfind(':');
        if (colon != std::string::npos && text.find(':') == colon)
            address.host = text.substr(0, colon);
        else
            colon = std::string::npos;
    }
    const std::string port = colon == std::string::npos ? "" : text.substr(colon + 1);
    const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (address.host.empty() || port.empty() || failure != std::errc{} || end != port.data() + port.size() ||
        address.port < 0 || address.port > 65535) {
        error =
            "VELA_SIM_VIEW=\"" + text +
            "\" is not an address and port (e.g. 127.0.0.1:8765, port 0 for any free port): the view is not started";
        return std::nullopt;
    }
    return address;
}

bool isLoopback(const std::string& host) { return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0; }

bool RateLimit::allow() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    available_ = std::min(burst_, available_ + seconds * perSecond_);
    if (available_ < 1.0)
        return false;
    available_ -= 1.0;
    return true;
}

ViewServer::ViewServer(Simulator& sim, std::string token)
    : sim_(sim),
      token_(std::move(token)),
      feed_(sim),
      server_(std::make_unique<GuardedServer>(ConnectionLimits{})),
      withToken_(kRequestsPerSecond, kRequestBurst),
      withoutToken_(kRequestsPerSecond, kRequestBurst),
      actions_(kActionsPerSecond, kActionBurst) {}

ViewServer::~ViewServer() {
    feed_.stop();
    // Whatever a client does, its connection ends now: the program's end waits for none.
    server_->endConnections();
    // The server's stop() does nothing until its listening loop has begun, and the loop
    // would then run for ever: a program that ends right after its start waits for it.
    while (thread_.joinable() && !listenEnded_ && !server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

bool ViewServer::start(const ViewAddress& address, std::string& error) {
    server_->set_payload_max_length(kMaxRequestBytes);
    // The view's address is its own alone, so a second program asking for it is refused.
    server_->set_socket_options(holdAddressAlone);
    route();
    port_ = address.port;
    if (address.port == 0)
        port_ = server_->bind_to_any_port(address.host);
    else if (!server_->bind_to_port(address.host, address.port))
        port_ = -1;
    if (port_ <= 0) {
        error = "the view cannot listen on " + address.host + ":" + std::to_string(address.port) +
                " (address in use or not of this machine): the view is not started";
        return false;
    }
    const std::string host = address.ipv6 ? "[" + address.host + "]" : address.host;
    hostHeader_ = host + ":" + std::to_string(port_);
    anyAddress_ = address.host == "0.0.0.0" || address.host == "::";
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // The HTTP library makes some of its tables on first use, and a program's end destroys
    // what was registered last first. One request of our own makes them now, before the
    // view's own end is registered, so they outlive the workers the view's end stops.
    httplib::Client self(address.host, port_);
    self.set_connection_timeout(kConnectSeconds, 0);
    self.Get("/", {{"Host", hostHeader_}, {"Range", "bytes=0-0"}});
    return true;
}

// The token goes in the fragment, which the browser keeps to the page and never sends.
std::string ViewServer::pageUrl() const { return "http://" + hostHeader_ + "/#token=" + token_; }

std::string ViewServer::boundAddress() const { return hostHeader_; }

void ViewServer::route() {
    server_->set_default_headers({
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Content-Security-Policy",
         "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
    });
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return admitted(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                           : httplib::Server::HandlerResponse::Handled;
    });
    const auto page = [this](const httplib::Request& request, httplib::Response& response) {
        servePage(request, response);
    };
    server_->Get("/", page);
    server_->Get(R"(/(index\.html|view\.js|view\.css))", page);
    server_->Get("/events",
                 [this](const httplib::Request&, httplib::Response& response) { streamSnapshots(response); });
    server_->Get("/scenario",
                 [this](const httplib::Request&, httplib::Response& response) { serveScenario(response); });
    server_->Post("/action", [this](const httplib::Request& request, httplib::Response& response) {
        takeAction(request, response);
    });
    server_->Get("/action", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Allow", "POST");
        refuse(response, 405, "actions are taken by POST only");
    });
}

// Every request: addressed to the bound address by name (a page of another site
// that resolves its own name to this address is refused), and, but for the page's
// own files, carrying the token in its X-Vela-Token header, which another site's
// page cannot send without this server's consent. Only then is it counted against
// the owner's rate; the files and whatever is refused have a rate of their own, so
// that no one without the token can use up the owner's.
bool ViewServer::admitted(const httplib::Request& request, httplib::Response& response) {
    const auto refused = [&](int status, const std::string& why) {
        if (withoutToken_.allow())
            refuse(response, status, why);
        else
            refuse(response, 429, "too many requests without the token");
        return false;
    };
    if (request.get_header_value_count("Host") != 1)
        return refused(400, "a request names one Host");
    if (!addressedHere(request))
        return refused(403, "the Host of the request is not the view's address " + hostHeader_);
    const bool action = request.method == "POST";
    if (action && request.has_header("Origin") && request.get_header_value("Origin") != "http://" + hostHeader_)
        return refused(403, "actions come only from the view's own page");
    if (!action && isPageFile(request.path)) {
        if (!withoutToken_.allow()) {
            refuse(response, 429, "too many requests without the token");
            return false;
        }
        return true;
    }
    if (!carriesToken(request))
        return refused(403, action ? "an action needs the access token in its X-Vela-Token header"
                                   : "the access token is missing or wrong: open the address the program printed");
    if (!withToken_.allow()) {
        refuse(response, 429, "too many requests");
        return false;
    }
    return true;
}

// The bound address by name; on an address of every interface, the one the connection came in on.
bool ViewServer::addressedHere(const httplib::Request& request) const {
    const std::string host = request.get_header_value("Host");
    if (host == hostHeader_)
        return true;
    if (!anyAddress_ || request.local_addr.empty())
        return false;
    const bool ipv6 = request.local_addr.find(':') != std::string::npos;
    return host == (ipv6 ? "[" + request.local_addr + "]" : request.local_addr) + ":" + std::to_string(port_);
}

bool ViewServer::carriesToken(const httplib::Request& request) const {
    const std::string header(kTokenHeader);
    return request.get_header_value_count(header) == 1 && sameSecret(request.get_header_value(header), token_);
}

bool ViewServer::isPageFile(const std::string& path) {
    const auto files = viewFiles();
    return path == "/" ||
           std::any_of(files.begin(), files.end(), [&](const ViewFile& file) { return file.path == path; });
}

void ViewServer::servePage(const httplib::Request& request, httplib::Response& response) {
    const std::string path = request.path == "/" ? "/index.html" : request.path;
    const auto files = viewFiles();
    const auto file = std::find_if(files.begin(), files.end(), [&](const ViewFile& each) { return each.path == path; });
    if (file == files.end()) {
        refuse(response, 404, "no such file");
        return;
    }
    response.set_content(std::string(file->body), std::string(file->contentType).c_str());
}

void ViewServer::streamSnapshots(httplib::Response& response) {
    if (++streams_ > kMaxStreams) {
        --streams_;
        refuse(response, 503, "too many pages are open on this view");
        return;
    }
    feed_.pageOpened();
    // The number of the last snapshot sent: the next one goes as its changes when it follows it.
    auto sent = std::make_shared<uint64_t>(0);
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, sent](size_t, httplib::DataSink& sink) {
            const std::optional<SnapshotFeed::Message> message = feed_.next(*sent);
            if (!message) {
                sink.done();
                return true;
            }
            const std::string& text =
                *sent != 0 && message->sequence == *sent + 1 ? *message->changes : *message->whole;
            *sent = message->sequence;
            return sink.write(text.data(), text.size());
        },
        [this](bool) {
            feed_.pageClosed();
            --streams_;
        });
}

void ViewServer::takeAction(const httplib::Request& request, httplib::Response& response) {
    if (!actions_.allow()) {
        refuse(response, 429, "too many actions");
        return;
    }
    ActionFields fields;
    for (const auto& [key, value] : request.params)
        fields.insert_or_assign(key, value);
    const Identities identities = takeIdentities(sim_);
    if (identities.slaves.empty() && !identities.networkOpen) {
        refuse(response, 409, "no network has been opened yet");
        return;
    }
    EventsRead read = readAction(fields, identities.slaves);
    if (!read.error.empty() || read.events.size() != 1) {
        refuse(response, 400, read.error.empty() ? "the action is not one event" : read.error);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(sim_.mutex);
        sim_.viewActions.queue(std::move(read.events.front()));
    }
    response.set_content("queued: it takes effect at the next bus call\n", "text/plain; charset=utf-8");
}

void ViewServer::serveScenario(httplib::Response& response) {
    const Identities identities = takeIdentities(sim_);
    response.set_content(scenarioText(identities.applied, identities.slaves), "text/plain; charset=utf-8");
}

}  // namespace vela::sim
