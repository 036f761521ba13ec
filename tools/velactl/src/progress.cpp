/*
 * Draws from a thread of its own between construction and destruction, so the scope of a Progress
 * object marks the blocking call. The destructor sets done_ and wakes the thread, which otherwise
 * sleeps between redraws.
 */
#include "progress.h"

#include <chrono>
#include <cstdio>

namespace velactl {
namespace {
// Calls that end sooner than this draw nothing, so quick commands stay quiet.
constexpr auto kFirstDraw = std::chrono::milliseconds(300);
constexpr auto kRedraw = std::chrono::milliseconds(100);
}  // namespace

Progress::Progress(bool enabled, std::string label, double expectedSeconds)
    : label_(std::move(label)), expectedSeconds_(expectedSeconds) {
    if (enabled)
        thread_ = std::thread([this] { run(); });
}

Progress::~Progress() {
    if (!thread_.joinable())
        return;
    {
        // Setting done_ under the mutex keeps the wake-up from falling between the thread's test
        // of done_ and its sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
    thread_.join();
    // Read without the lock, which is fine only after the join.
    if (drawn_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
}

void Progress::run() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_.wait_for(lock, kFirstDraw, [this] { return done_; }))
        return;
    // The wait gives up the mutex, so the destructor can get in between two redraws.
    do {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (expectedSeconds_ > 0.0)
            std::fprintf(stderr, "\r\033[K%s: %.1f s of about %.1f s", label_.c_str(), elapsed, expectedSeconds_);
        else
            std::fprintf(stderr, "\r\033[K%s: %.1f s", label_.c_str(), elapsed);
        std::fflush(stderr);
        drawn_ = true;
    } while (!finished_.wait_for(lock, kRedraw, [this] { return done_; }));
}

}  // namespace velactl
