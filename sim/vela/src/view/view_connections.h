// The live view's connections, kept in bounds before the HTTP library parses a
// byte: each request's line and headers are read against a deadline and a size
// limit, connections are capped in all and per client, and the view's end ends
// them all at once, whatever the clients do.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include <httplib.h>

namespace vela::sim {

struct ConnectionLimits {
    // From the first wait for a request to its last byte: a client that trickles is cut.
    std::chrono::milliseconds requestDeadline{5000};
    std::chrono::milliseconds writeTimeout{5000};
    size_t maxRequestLine = 4096;  // 414 beyond
    size_t maxHeaderLine = 4096;   // 431 beyond
    size_t maxHead = 8192;         // the request line and headers in all; 431 beyond
    size_t maxConnections = 32;
    size_t maxConnectionsPerClient = 16;
    size_t requestsPerConnection = 100;
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(const ConnectionLimits& limits);
    // Ends every connection now and refuses new ones, so that whatever waits on a client returns.
    void endConnections();

private:
    struct Connection {
        socket_t socket;
        std::string client;
        bool awaitingRequest = true;  // between requests, a connection may give way to a newer one
        bool ended = false;
    };
    using Connections = std::list<Connection>;

    // Runs on the connection's own thread (the task queue gives each one).
    bool process_and_close_socket(socket_t socket) override;
    void serve(Connections::iterator connection, socket_t socket);
    // Room for a new connection of `client`, made by ending its oldest one that awaits a
    // request (another client's when all are taken); false when there is none to end.
    bool admit(socket_t socket, const std::string& client, Connections::iterator& connection);
    // Marks the connection as awaiting a request or not; false when it was ended meanwhile.
    bool setAwaiting(Connections::iterator connection, bool awaiting);

    const ConnectionLimits limits_;
    std::mutex mutex_;
    Connections connections_;
    bool ended_ = false;
};

}  // namespace vela::sim
