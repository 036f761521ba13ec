// The library says why a connect failed in its diagnostic log (VELA_LOG): the
// registry key or network file it missed, the paths it tried, the axis on no
// slave. While one lives, the log goes to a private file of velactl's; when it
// ends, the lines go on to where the user sent the log, if anywhere.
#pragma once

#include <optional>
#include <string>

namespace velactl {

class ConnectLog {
public:
    ConnectLog();
    ~ConnectLog();
    ConnectLog(const ConnectLog&) = delete;
    ConnectLog& operator=(const ConnectLog&) = delete;

    // Ends the capture; the cause of the failed connect the log names, or nothing.
    std::string finish();

private:
    std::optional<std::string> userSetting_;
    std::string path_;
    bool finished_ = false;
};

}  // namespace velactl
