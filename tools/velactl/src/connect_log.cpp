#include "connect_log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform_env.h"

namespace velactl {

ConnectLog::ConnectLog() {
    if (const char* setting = std::getenv("VELA_LOG"))
        userSetting_ = setting;
    path_ = privateTemporaryFile();
    if (!path_.empty())
        setEnvironment("VELA_LOG", path_.c_str());
}

ConnectLog::~ConnectLog() { finish(); }

std::string ConnectLog::finish() {
    if (finished_ || path_.empty())
        return {};
    finished_ = true;
    // The library looks at the setting on every line: the next one goes where the user said.
    if (userSetting_)
        setEnvironment("VELA_LOG", userSetting_->c_str());
    else
        unsetEnvironment("VELA_LOG");
    std::ostringstream text;
    text << std::ifstream(path_, std::ios::binary).rdbuf();
    std::remove(path_.c_str());
    const std::string lines = text.str();
    if (userSetting_ && *userSetting_ == "stderr") {
        std::fputs(lines.c_str(), stderr);
    } else if (userSetting_ && !userSetting_->empty() && !lines.empty()) {
        std::ofstream(*userSetting_, std::ios::binary | std::ios::app) << lines;
    }
    // "... connect failed with 14 (VELA_ERR_TOOL_MISSING): <cause>"
    static const std::string kMarker = "connect failed with ";
    const size_t marker = lines.rfind(kMarker);
    if (marker == std::string::npos)
        return {};
    const size_t causeStart = lines.find("): ", marker);
    const size_t lineEnd = lines.find('\n', marker);
    if (causeStart == std::string::npos || causeStart > lineEnd)
        return {};
    return lines.substr(causeStart + 3, lineEnd == std::string::npos ? std::string::npos : lineEnd - causeStart - 3);
}

}  // namespace velactl
