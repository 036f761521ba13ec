// The snapshots of the live view: one per tick for every open page, taken by a
// thread of its own while a page is open, made into JSON once, and sent to each
// page as the slaves that changed since the snapshot before (the whole of it to
// a page that just came, or that missed one).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "view/view_snapshot.h"

namespace vela::sim {

struct Simulator;

class SnapshotFeed {
public:
    explicit SnapshotFeed(Simulator& sim) : sim_(sim) {}
    ~SnapshotFeed();
    SnapshotFeed(const SnapshotFeed&) = delete;
    SnapshotFeed& operator=(const SnapshotFeed&) = delete;

    // A snapshot as the stream sends it, framed as a Server-Sent Event.
    struct Message {
        uint64_t sequence = 0;
        std::shared_ptr<const std::string> whole;
        std::shared_ptr<const std::string> changes;  // the changes since sequence - 1
    };

    // A page's stream begins or ends: the feed ticks while one is open.
    void pageOpened();
    void pageClosed();
    // The snapshot after `after`, waiting for it (0: the latest there is); nullopt once the feed stops.
    std::optional<Message> next(uint64_t after);
    // Ends the waits and the thread.
    void stop();

private:
    void run();
    // Takes a snapshot and publishes it; on the feed's thread only.
    void tick();

    Simulator& sim_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    bool stopping_ = false;
    int pages_ = 0;
    Message latest_;
    // The feed's thread's own: what the previous snapshot was, to tell the changes.
    SnapshotMemory memory_;
    std::vector<std::string> slaveTexts_;
};

}  // namespace vela::sim
