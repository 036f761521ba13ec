#include "view/view_feed.h"

#include <chrono>

namespace vela::sim {
namespace {

constexpr auto kTickPeriod = std::chrono::milliseconds(100);

std::string jsonText(const nlohmann::json& json) {
    // Names may hold any byte; the page gets a replacement character instead of an error.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The event: the head's fields, then whether it is whole, its number and the slaves' texts.
std::string eventText(const std::string& head, bool whole, uint64_t sequence,
                      const std::vector<const std::string*>& slaves) {
    size_t size = head.size() + 64;
    for (const std::string* slave : slaves)
        size += slave->size() + 1;
    std::string text;
    text.reserve(size);
    text += "data: ";
    text.append(head, 0, head.size() - 1);  // without its closing brace
    text += whole ? ",\"whole\":true" : ",\"whole\":false";
    text += ",\"sequence\":" + std::to_string(sequence) + ",\"slaves\":[";
    for (size_t i = 0; i < slaves.size(); ++i) {
        if (i > 0)
            text += ',';
        text += *slaves[i];
    }
    text += "]}\n\n";
    return text;
}

}  // namespace

SnapshotFeed::~SnapshotFeed() { stop(); }

void SnapshotFeed::pageOpened() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return;
    ++pages_;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    changed_.notify_all();
}

void SnapshotFeed::pageClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    --pages_;
}

std::optional<SnapshotFeed::Message> SnapshotFeed::next(uint64_t after) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || (latest_.whole && (after == 0 || latest_.sequence > after)); });
    if (stopping_)
        return std::nullopt;
    return latest_;
}

void SnapshotFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SnapshotFeed::run() {
    auto due = std::chrono::steady_clock::now();
    while (true) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Without a page nothing is taken: the simulator's lock is left alone.
            changed_.wait(lock, [this] { return stopping_ || pages_ > 0; });
            if (changed_.wait_until(lock, due, [this] { return stopping_; }))
                return;
        }
        tick();
        due = std::max(due + kTickPeriod, std::chrono::steady_clock::now());
    }
}

void SnapshotFeed::tick() {
    const std::shared_ptr<const Layout> before = memory_.layout;
    const Snapshot snapshot = takeSnapshot(sim_, memory_);
    const bool sameLayout = snapshot.layout == before;
    const Layout& layout = *snapshot.layout;
    std::vector<std::string> texts;
    texts.reserve(snapshot.slaves.size());
    std::vector<const std::string*> all;
    std::vector<const std::string*> changed;
    for (size_t i = 0; i < snapshot.slaves.size(); ++i) {
        texts.push_back(jsonText(slaveJson(layout.slaves[i], snapshot.slaves[i])));
        if (!sameLayout || texts[i] != slaveTexts_[i])
            changed.push_back(&texts[i]);
    }
    for (const std::string& text : texts)
        all.push_back(&text);
    const std::string head = jsonText(headJson(snapshot));
    // Only this thread moves the sequence on, so it reads it without the lock.
    const uint64_t sequence = latest_.sequence + 1;
    auto whole = std::make_shared<const std::string>(eventText(head, true, sequence, all));
    auto changes = sameLayout ? std::make_shared<const std::string>(eventText(head, false, sequence, changed)) : whole;
    slaveTexts_ = std::move(texts);
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = Message{sequence, std::move(whole), std::move(changes)};
    changed_.notify_all();
}

}  // namespace vela::sim
