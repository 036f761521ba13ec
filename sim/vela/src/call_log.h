// What went over the bus: each call as a record, kept in memory while recording
// is on and written as one JSON line to the trace file named by VELA_TRACE.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vela/sim.h"

namespace vela::sim {

// One bus call (or timed event); fields it does not have stay empty and are left out of the trace.
struct CallRecord {
    double tMs = 0;
    const char* op = "";
    std::optional<int64_t> slave;
    std::optional<std::string> action;  // a timed event's action ("raise_alarm")
    std::optional<std::string> name;
    std::optional<double> value;
    std::optional<std::vector<double>> values;
    std::optional<int32_t> state;
    std::optional<int32_t> task;
    std::optional<int32_t> mode;
    std::optional<uint32_t> code;
    std::optional<std::string> text;
    int64_t result = 0;
};

// The trace line of a call: one JSON object, without the newline.
std::string traceLine(const CallRecord& call);

class CallLog {
public:
    // Records the call when recording is on and appends it to the trace when VELA_TRACE is set.
    void add(CallRecord call);
    // A timed event of the network: traced like a call, but not a call, so not recorded.
    void addEvent(const CallRecord& event);

    // Keeps the last `count` calls and events for the live view (0: none, the default).
    void keepRecent(size_t count);
    // The kept calls and events, oldest first.
    std::vector<CallRecord> recent() const;

    // Starting clears the record; stopping keeps it readable but adds nothing more.
    void setRecording(bool on);
    size_t count() const { return records_.size(); }
    // Fills `out` with pointers into the kept record; false when out of range.
    bool at(size_t index, VelaSimCall& out) const;
    void clear() { records_.clear(); }

private:
    void writeTrace(const CallRecord& call);
    void remember(const CallRecord& call);

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool recording_ = false;
    // A deque: records never move, so pointers handed out stay valid until cleared.
    std::deque<CallRecord> records_;
    std::string tracePath_;
    std::unique_ptr<std::FILE, FileCloser> trace_;
    std::string unopenablePath_;  // reported once, not on every call
    // A ring: a slot is assigned over, so a kept call costs no allocation once the ring is full.
    std::vector<CallRecord> recent_;
    size_t recentCount_ = 0;
    size_t recentNext_ = 0;
};

}  // namespace vela::sim
