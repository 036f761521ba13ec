// The log's destinations on Windows: a file opened in text mode, so that its
// lines end in CR LF as the system's text files do. Windows raises no signal
// for a write that fails; a failed line is simply lost.
#include "log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vela::platform {
namespace {

class StdioLogFile final : public LogFile {
public:
    explicit StdioLogFile(std::FILE* file) : file_(file) {}
    ~StdioLogFile() override { std::fclose(file_); }
    StdioLogFile(const StdioLogFile&) = delete;
    StdioLogFile& operator=(const StdioLogFile&) = delete;

    void write(const std::string& line) override {
        std::fputs(line.c_str(), file_);
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

}  // namespace

std::unique_ptr<LogFile> openLogFile(const char* path, std::string& why) {
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) {
        why = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<StdioLogFile>(file);
}

void writeStandardError(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace vela::platform
