#include "trace/call_log.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "trace/diagnostics.h"

namespace vela::sim {
namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not valid UTF-8.
size_t utf8SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3Fu);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF)
        return 0;
    return length;
}

void appendHexEscape(std::string& out, unsigned value) {
    static const char digits[] = "0123456789abcdef";
    out += "\\u00";
    out += digits[(value >> 4) & 0xFu];
    out += digits[value & 0xFu];
}

// A JSON string. Bytes that are not UTF-8 (names may carry any byte) become
// the code point of the same number, so every line stays valid JSON.
void appendString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            appendHexEscape(out, c);
        } else if (c >= 0x80) {
            const size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                appendHexEscape(out, c);
            } else {
                out.append(text, i, length);
                i += length;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

// Shortest text that reads back as the same double; JSON has no NaN or infinity.
void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, converted.ptr);
}

// Times to the nanosecond: the virtual clock sums steps of 0.1 ms, whose binary
// rounding would otherwise write 17 digits where 7 say the same.
void appendTime(std::string& out, double milliseconds) {
    appendNumber(out, std::isfinite(milliseconds) ? std::round(milliseconds * 1e6) / 1e6 : milliseconds);
}

template <typename Integer>
void appendInteger(std::string& out, Integer value) {
    char buffer[24];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, converted.ptr);
}

void appendKey(std::string& out, const char* key) {
    out += ",\"";
    out += key;
    out += "\":";
}

// Empties a record for the next call, field by field: a call costs little more
// than this, and assigning a new record would build and take apart a whole one.
void empty(CallRecord& call) {
    call.tMs = 0;
    call.op = "";
    call.slave.reset();
    call.action.reset();
    call.name.reset();
    call.value.reset();
    call.values.reset();
    call.state.reset();
    call.task.reset();
    call.mode.reset();
    call.code.reset();
    call.text.reset();
    call.result = 0;
}

}  // namespace

std::string traceLine(const CallRecord& call) {
    std::string line = "{\"t_ms\":";
    appendTime(line, call.tMs);
    appendKey(line, "op");
    appendString(line, call.op);
    if (call.slave) {
        appendKey(line, "slave");
        appendInteger(line, *call.slave);
    }
    if (call.action) {
        appendKey(line, "action");
        appendString(line, *call.action);
    }
    if (call.name) {
        appendKey(line, "name");
        appendString(line, *call.name);
    }
    if (call.value) {
        appendKey(line, "value");
        appendNumber(line, *call.value);
    }
    if (call.values) {
        appendKey(line, "values");
        line += '[';
        for (size_t i = 0; i < call.values->size(); ++i) {
            if (i > 0)
                line += ',';
            appendNumber(line, (*call.values)[i]);
        }
        line += ']';
    }
    if (call.state) {
        appendKey(line, "state");
        appendInteger(line, *call.state);
    }
    if (call.task) {
        appendKey(line, "task");
        appendInteger(line, *call.task);
    }
    if (call.mode) {
        appendKey(line, "mode");
        appendInteger(line, *call.mode);
    }
    if (call.code) {
        appendKey(line, "code");
        appendInteger(line, *call.code);
    }
    if (call.text) {
        appendKey(line, "text");
        appendString(line, *call.text);
    }
    appendKey(line, "result");
    appendInteger(line, call.result);
    line += '}';
    return line;
}

std::string motionLine(const MotionRecord& motion) {
    std::string line = "{\"t_ms\":";
    appendTime(line, motion.tMs);
    line += ",\"op\":\"motion\"";
    appendKey(line, "slave");
    appendInteger(line, motion.slave);
    appendKey(line, "action");
    appendString(line, motion.action);
    appendKey(line, "position");
    appendNumber(line, motion.position);
    appendKey(line, "velocity");
    appendNumber(line, motion.velocity);
    const auto optional = [&line](const char* key, const std::optional<double>& value) {
        if (!value)
            return;
        appendKey(line, key);
        appendNumber(line, *value);
    };
    optional("target", motion.target);
    optional("vel_max", motion.velocityLimit);
    optional("acc", motion.acceleration);
    optional("dec", motion.deceleration);
    appendKey(line, "smooth_ms");
    appendNumber(line, motion.smoothingMs);
    appendKey(line, "offset");
    appendNumber(line, motion.offset);
    if (motion.held)
        line += ",\"held\":1";
    appendKey(line, "phases");
    line += '[';
    for (size_t i = 0; i < motion.phases.size(); ++i) {
        if (i > 0)
            line += ',';
        appendTime(line, motion.phases[i].first);
        line += ',';
        appendNumber(line, motion.phases[i].second);
    }
    line += "]}";
    return line;
}

// The trace file. Lines are gathered in memory and written in blocks: a write and
// a flush per bus call would cost more than the call. A thread of its own writes
// what waited longer than kMaxDelay, so a reader following the file sees every line
// soon even while the caller makes no calls; the network's close and the end of the
// process write the rest.
class TraceWriter {
public:
    ~TraceWriter() { close(); }

    // Follows VELA_TRACE, looked at on every line, so a tool or test can start,
    // stop or move the trace while the process runs. True when a file is open.
    bool follow(const std::shared_ptr<TraceWriter>& self) {
        const char* setting = std::getenv("VELA_TRACE");
        const std::string_view path = setting != nullptr ? setting : "";
        if (path == path_)
            return file_ != nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        writePending();
        closeFile();
        path_ = path;
        if (!path_.empty()) {
            file_ = std::fopen(path_.c_str(), "a");
            if (file_ == nullptr && unopenablePath_ != path_) {
                reportProblem("cannot open the trace file " + path_);
                unopenablePath_ = path_;
            }
        }
        if (file_ != nullptr && !flusher_) {
            // Detached: it holds the writer, so it may run on while static objects go at exit.
            flusher_ = true;
            std::thread([self] { self->flushLoop(); }).detach();
        }
        return file_ != nullptr;
    }

    void write(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool first = pending_.empty();
        if (first)
            oldest_ = Clock::now();
        pending_ += line;
        pending_ += '\n';
        if (pending_.size() >= kBlockBytes)
            writePending();
        // The writer thread sleeps while nothing waits; the first line sets its deadline.
        if (first)
            wake_.notify_all();
    }

    // Writes what waits and closes the file: the next line opens the path anew, so a
    // file deleted or moved since is made again.
    void reopen() {
        std::lock_guard<std::mutex> lock(mutex_);
        writePending();
        closeFile();
        path_.clear();
        unopenablePath_.clear();
    }

    void flush() {
        std::lock_guard<std::mutex> lock(mutex_);
        writePending();
    }

    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            writePending();
            closeFile();
            closing_ = true;
        }
        wake_.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kBlockBytes = 64 * 1024;
    static constexpr auto kMaxDelay = std::chrono::milliseconds(50);

    // Every line is written at most kMaxDelay after it came: the thread sleeps until
    // the oldest waiting line is due, or until a first line comes.
    void flushLoop() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!closing_) {
            if (pending_.empty())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, oldest_ + kMaxDelay);
            if (!pending_.empty() && Clock::now() - oldest_ >= kMaxDelay)
                writePending();
        }
    }

    void writePending() {
        if (file_ != nullptr && !pending_.empty()) {
            std::fwrite(pending_.data(), 1, pending_.size(), file_);
            std::fflush(file_);
        }
        pending_.clear();
    }

    void closeFile() {
        if (file_ != nullptr)
            std::fclose(file_);
        file_ = nullptr;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::string path_;
    std::string unopenablePath_;  // reported once, not on every call
    std::FILE* file_ = nullptr;
    std::string pending_;
    Clock::time_point oldest_;
    bool flusher_ = false;
    bool closing_ = false;
};

CallLog::CallLog() : trace_(std::make_shared<TraceWriter>()) {}

// The process ends or the library goes: every line reaches the file.
CallLog::~CallLog() { trace_->close(); }

bool CallLog::tracing() { return trace_->follow(trace_); }

void CallLog::flushTrace() { trace_->flush(); }

void CallLog::reopenTrace() { trace_->reopen(); }

CallRecord& CallLog::startCall(const char* op, double tMs) {
    CallRecord& call = tailCount_ > 0 ? nextInTail() : current_;
    if (tailCount_ == 0)
        empty(call);
    call.op = op;
    call.tMs = tMs;
    started_ = &call;
    return call;
}

void CallLog::finishCall() {
    CallRecord& call = *started_;
    if (tracing())
        trace_->write(traceLine(call));
    if (tailCount_ > 0) {
        keepInTail();
        if (recording_)
            records_.push_back(call);
    } else if (recording_) {
        records_.push_back(std::move(call));
    }
}

void CallLog::addEvent(const CallRecord& event) {
    if (tracing())
        trace_->write(traceLine(event));
    if (tailCount_ > 0) {
        nextInTail() = event;
        keepInTail();
    }
}

void CallLog::addMotion(const MotionRecord& motion) {
    if (tracing())
        trace_->write(motionLine(motion));
}

void CallLog::keepRecent(size_t count) {
    const std::vector<CallRecord> kept = recent();
    tail_.clear();
    tailCount_ = count;
    tailNext_ = 0;
    tailKept_ = 0;
    if (count == 0)
        return;
    for (const CallRecord& call : kept) {
        nextInTail() = call;
        keepInTail();
    }
}

std::vector<CallRecord> CallLog::recent() const {
    std::vector<CallRecord> records;
    records.reserve(tailKept_);
    const size_t first = tailKept_ > 0 ? (tailNext_ + tail_.size() - tailKept_) % tail_.size() : 0;
    for (size_t i = 0; i < tailKept_; ++i)
        records.push_back(tail_[(first + i) % tail_.size()]);
    return records;
}

// The ring is made at the first call it keeps, not when the view starts: memory
// taken before the program's own would move what the program allocates, and the
// library binds its axes in the order of their addresses.
CallRecord& CallLog::nextInTail() {
    if (tail_.empty())
        tail_.resize(tailCount_ + 1);
    CallRecord& slot = tail_[tailNext_];
    empty(slot);
    return slot;
}

void CallLog::keepInTail() {
    if (++tailNext_ == tail_.size())
        tailNext_ = 0;
    if (tailKept_ < tailCount_)
        ++tailKept_;
}

void CallLog::setRecording(bool on) {
    if (on)
        records_.clear();
    recording_ = on;
}

bool CallLog::at(size_t index, VelaSimCall& out) const {
    if (index >= records_.size())
        return false;
    const CallRecord& call = records_[index];
    out = VelaSimCall{};
    out.t_ms = call.tMs;
    out.op = call.op;
    out.slave = call.slave.value_or(-1);
    out.name = call.name ? call.name->c_str() : nullptr;
    out.value = call.value.value_or(0.0);
    if (call.values) {
        out.values = call.values->data();
        out.value_count = static_cast<int32_t>(call.values->size());
    }
    out.state = call.state.value_or(0);
    out.task = call.task.value_or(0);
    out.mode = call.mode.value_or(0);
    out.code = call.code.value_or(0);
    out.text = call.text ? call.text->c_str() : nullptr;
    out.result = call.result;
    return true;
}

}  // namespace vela::sim
