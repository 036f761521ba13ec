// The diagnostic log of VELA_LOG: standard error or a file opened for appending.
// It lives in the platform because the axis library and the simulated network
// are separate libraries and must write to one destination in order.
#include "vela/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "log_file.h"

namespace vela::platform {
namespace {

// The open log file and the VELA_LOG value it was opened for. A changed value
// closes it and opens the new one; a file that cannot be opened is reported once,
// on standard error, and its lines are dropped.
class LogDestination {
public:
    void write(const char* setting, const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (std::strcmp(setting, "stderr") == 0) {
            writeStandardError(line);
            return;
        }
        if (setting != path_) {
            file_.reset();
            path_ = setting;
            std::string why;
            file_ = openLogFile(setting, why);
            if (file_ == nullptr)
                writeStandardError("vela: cannot open the log file " + path_ + " (VELA_LOG): " + why + "\n");
        }
        if (file_ != nullptr)
            file_->write(line);
    }

private:
    std::mutex mutex_;
    std::string path_;
    std::unique_ptr<LogFile> file_;
};

LogDestination& destination() {
    static LogDestination instance;
    return instance;
}

const char* logSetting() {
    const char* setting = std::getenv("VELA_LOG");
    return setting != nullptr && setting[0] != '\0' ? setting : nullptr;
}

}  // namespace

bool logEnabled() { return logSetting() != nullptr; }

void logLine(const char* source, const char* text) {
    const char* setting = logSetting();
    if (setting == nullptr)
        return;
    // snprintf, not std::to_string: the platform library exports its interface and no template helpers.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%lu ms] ", static_cast<unsigned long>(tickCountMs()));
    std::string line = stamp;
    line += source != nullptr ? source : "?";
    line += ": ";
    // One event, one line: a text that carries line breaks keeps them as spaces.
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
        line += *c == '\n' || *c == '\r' ? ' ' : *c;
    line += '\n';
    destination().write(setting, line);
}

}  // namespace vela::platform
