// The live view's HTTP side: the page, a stream of snapshots (Server-Sent
// Events) and the actions, served on one address with an access token.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "view/view_connections.h"
#include "view/view_feed.h"
#include "view/view_platform.h"

namespace vela::sim {

struct Simulator;

struct ViewAddress {
    std::string host;  // as written; an IPv6 address without its brackets
    int port = 0;      // 0: any free port
    bool ipv6 = false;
};

// "127.0.0.1:8765", "localhost:0", "[::1]:8765"; nullopt with the reason in `error`.
std::optional<ViewAddress> parseViewAddress(const std::string& text, std::string& error);
// True for addresses only this machine can reach.
bool isLoopback(const std::string& host);

// Allows `perSecond` events a second on average and `burst` at once.
class RateLimit {
public:
    RateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), available_(burst) {}
    bool allow();

private:
    std::mutex mutex_;
    double perSecond_;
    double burst_;
    double available_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

class ViewServer {
public:
    ViewServer(Simulator& sim, std::string token);
    ~ViewServer();
    ViewServer(const ViewServer&) = delete;
    ViewServer& operator=(const ViewServer&) = delete;

    // Binds the address and serves from a thread of its own; false with the reason in `error`.
    bool start(const ViewAddress& address, std::string& error);
    // The page's address with the token: what the user opens.
    std::string pageUrl() const;
    // The address and port bound, as a request's Host names it.
    std::string boundAddress() const;

private:
    void route();
    bool admitted(const httplib::Request& request, httplib::Response& response);
    bool addressedHere(const httplib::Request& request) const;
    bool carriesToken(const httplib::Request& request) const;
    static bool isPageFile(const std::string& path);
    void servePage(const httplib::Request& request, httplib::Response& response);
    void streamSnapshots(httplib::Response& response);
    void takeAction(const httplib::Request& request, httplib::Response& response);
    void serveScenario(httplib::Response& response);

    ViewSockets sockets_;  // first made, last ended: the server's sockets live within it
    Simulator& sim_;
    const std::string token_;
    SnapshotFeed feed_;        // before the server: the streams wait on it
    std::string hostHeader_;   // what a request's Host must say
    bool anyAddress_ = false;  // bound on every interface: a Host may name the one it came to
    int port_ = 0;
    std::unique_ptr<GuardedServer> server_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    std::atomic<int> streams_{0};
    RateLimit withToken_;     // the owner's requests
    RateLimit withoutToken_;  // the page's files, and what is refused
    RateLimit actions_;
};

}  // namespace vela::sim
