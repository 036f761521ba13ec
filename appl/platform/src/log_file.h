// Where the diagnostic log's lines go, as each system offers it. The log must
// never hold up or end the program it describes: opening never waits for a
// reader, and a line that cannot be written is dropped.
#pragma once

#include <memory>
#include <string>

namespace vela::platform {

class LogFile {
public:
    virtual ~LogFile() = default;
    // Writes the whole line, or drops it when the destination does not take it now.
    virtual void write(const std::string& line) = 0;
};

// Opens path for appending; null, with the reason in `why`, when it cannot be
// opened or is no kind of destination a log can be written to without waiting.
std::unique_ptr<LogFile> openLogFile(const char* path, std::string& why);

// Writes the line to standard error, dropping it when standard error does not take it.
void writeStandardError(const std::string& line);

}  // namespace vela::platform
