// Progress of a blocking call on a terminal: the elapsed time against the
// expected time, redrawn on one line of standard error while the call runs.
// The library is not called from the progress thread; it only prints.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velactl {

class Progress {
public:
    // expectedSeconds <= 0: the time is not known and only the elapsed time shows.
    Progress(bool enabled, std::string label, double expectedSeconds);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    void run();

    std::string label_;
    double expectedSeconds_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool drawn_ = false;
    std::thread thread_;
};

}  // namespace velactl
