#include "view/view_connections.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "view/view_platform.h"

namespace vela::sim {
namespace {

constexpr size_t kReadChunk = 4096;
// After refusing a head, what the client still sends is read and dropped until it
// pauses for kDrainPauseMs, for kDrainTime at most, so that closing with unread bytes
// does not reset the connection before the answer is read: a client that sent a
// large head has megabytes in flight when the answer reaches it. The drain reads
// into one small buffer, so it costs no memory, and it ends with the program.
constexpr int kDrainPauseMs = 200;
constexpr std::chrono::seconds kDrainTime{2};

// A thread for each connection: a slow client holds only its own. The number of
// connections is bounded by GuardedServer::admit.
class ConnectionThreads : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> work) override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const uint64_t id : finished_) {
            threads_[id].join();
            threads_.erase(id);
        }
        finished_.clear();
        const uint64_t id = next_++;
        threads_.emplace(id, std::thread([this, id, work = std::move(work)] {
                             work();
                             std::lock_guard<std::mutex> done(mutex_);
                             finished_.push_back(id);
                         }));
    }

    void shutdown() override {
        std::map<uint64_t, std::thread> running;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running.swap(threads_);
        }
        for (auto& [id, thread] : running)
            thread.join();
    }

private:
    std::mutex mutex_;
    std::map<uint64_t, std::thread> threads_;
    std::vector<uint64_t> finished_;
    uint64_t next_ = 0;
};

// The connection as the HTTP library reads and writes it: a request's head is read
// here first, within the limits, and then handed to the library from the buffer.
class RequestStream : public httplib::Stream {
public:
    enum class Head { Complete, Closed, LineTooLong, HeadersTooLarge };

    RequestStream(socket_t socket, const ConnectionLimits& limits) : socket_(socket), limits_(limits) {}

    // Reads until the buffer holds the next request's line and headers, from now on
    // against the request's deadline.
    Head readHead() {
        buffer_.erase(0, position_);
        position_ = 0;
        deadline_ = std::chrono::steady_clock::now() + limits_.requestDeadline;
        while (true) {
            if (const std::optional<Head> head = headInBuffer())
                return *head;
            if (!fill())
                return Head::Closed;
        }
    }

    // Answers a head beyond the limits without reading the rest of it.
    void refuse(Head head) {
        const bool line = head == Head::LineTooLong;
        const std::string body = line ? "the request line is too long\n" : "the request's headers are too large\n";
        const std::string answer =
            std::string(line ? "HTTP/1.1 414 URI Too Long\r\n" : "HTTP/1.1 431 Request Header Fields Too Large\r\n") +
            "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        if (write(answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
            return;
        endSending(socket_);
        char dropped[kReadChunk];
        const auto end = std::chrono::steady_clock::now() + kDrainTime;
        while (std::chrono::steady_clock::now() < end && waitForSocket(socket_, false, kDrainPauseMs) > 0)
            if (receiveFromSocket(socket_, dropped, sizeof(dropped)) <= 0)
                break;
    }

    bool is_readable() const override { return position_ < buffer_.size() || waitToRead() > 0; }
    bool is_writable() const override {
        return waitForSocket(socket_, true, static_cast<int>(limits_.writeTimeout.count())) > 0;
    }

    ssize_t read(char* bytes, size_t size) override {
        if (position_ < buffer_.size()) {
            const size_t count = std::min(size, buffer_.size() - position_);
            std::copy_n(buffer_.data() + position_, count, bytes);
            position_ += count;
            return static_cast<ssize_t>(count);
        }
        if (waitToRead() <= 0)
            return -1;
        return receiveFromSocket(socket_, bytes, size);
    }

    ssize_t write(const char* bytes, size_t size) override {
        size_t sent = 0;
        while (sent < size) {
            if (!is_writable())
                return -1;
            const long count = sendOnSocket(socket_, bytes + sent, size - sent);
            if (count <= 0)
                return -1;
            sent += static_cast<size_t>(count);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { socketAddress(socket_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { socketAddress(socket_, false, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    int waitToRead() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        return left.count() <= 0 ? 0 : waitForSocket(socket_, false, static_cast<int>(left.count()));
    }

    // One more read into the buffer before the deadline; false when the client closed or is late.
    bool fill() {
        if (waitToRead() <= 0)
            return false;
        char bytes[kReadChunk];
        const long count = receiveFromSocket(socket_, bytes, sizeof(bytes));
        if (count <= 0)
            return false;
        buffer_.append(bytes, static_cast<size_t>(count));
        return true;
    }

    // The verdict on the buffered head: complete, beyond a limit, or none yet (read on).
    std::optional<Head> headInBuffer() const {
        size_t lineStart = 0;
        for (bool requestLine = true;; requestLine = false) {
            const size_t end = buffer_.find('\n', lineStart);
            const size_t length = (end == std::string::npos ? buffer_.size() : end) - lineStart;
            if (length > (requestLine ? limits_.maxRequestLine : limits_.maxHeaderLine))
                return requestLine ? Head::LineTooLong : Head::HeadersTooLarge;
            if (end == std::string::npos)
                break;
            if (end + 1 > limits_.maxHead)
                return Head::HeadersTooLarge;
            const bool empty = length == 0 || (length == 1 && buffer_[lineStart] == '\r');
            if (empty && !requestLine)
                return Head::Complete;
            lineStart = end + 1;
        }
        if (buffer_.size() > limits_.maxHead)
            return Head::HeadersTooLarge;
        return std::nullopt;
    }

    socket_t socket_;
    const ConnectionLimits& limits_;
    std::string buffer_;
    size_t position_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits) : limits_(limits) {
    new_task_queue = [] { return new ConnectionThreads; };
}

void GuardedServer::endConnections() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    for (Connection& connection : connections_) {
        connection.ended = true;
        endSocket(connection.socket);
    }
}

bool GuardedServer::process_and_close_socket(socket_t socket) {
    std::string client;
    int port = 0;
    socketAddress(socket, true, client, port);
    Connections::iterator connection;
    if (admit(socket, client, connection)) {
        serve(connection, socket);
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.erase(connection);
    }
    closeSocket(socket);
    return true;
}

void GuardedServer::serve(Connections::iterator connection, socket_t socket) {
    RequestStream stream(socket, limits_);
    for (size_t served = 0; served < limits_.requestsPerConnection; ++served) {
        if (!setAwaiting(connection, true))
            return;
        const RequestStream::Head head = stream.readHead();
        if (!setAwaiting(connection, false) || head == RequestStream::Head::Closed)
            return;
        if (head != RequestStream::Head::Complete) {
            stream.refuse(head);
            return;
        }
        bool closed = false;
        const bool last = served + 1 == limits_.requestsPerConnection;
        if (!process_request(stream, last, closed, [](httplib::Request&) {}) || closed)
            return;
    }
}

bool GuardedServer::admit(socket_t socket, const std::string& client, Connections::iterator& connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_)
        return false;
    const auto open = [](const Connection& each) { return !each.ended; };
    const auto ofClient = [&client](const Connection& each) { return !each.ended && each.client == client; };
    while (true) {
        const bool clientFull = static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                                  ofClient)) >= limits_.maxConnectionsPerClient;
        const bool allFull = static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(), open)) >=
                             limits_.maxConnections;
        if (!clientFull && !allFull)
            break;
        // The oldest first: the list is in the order the connections came.
        const auto oldest = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& each) {
            return each.awaitingRequest && (clientFull ? ofClient(each) : open(each));
        });
        if (oldest == connections_.end())
            return false;
        oldest->ended = true;
        endSocket(oldest->socket);
    }
    connection = connections_.insert(connections_.end(), Connection{socket, client});
    return true;
}

bool GuardedServer::setAwaiting(Connections::iterator connection, bool awaiting) {
    std::lock_guard<std::mutex> lock(mutex_);
    connection->awaitingRequest = awaiting;
    return !connection->ended;
}

}  // namespace vela::sim
