// What went over the bus: each call as a record, kept in memory while recording
// is on and written as one JSON line to the trace file named by VELA_TRACE,
// together with the timed events and the drives' own motion lines.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A change of a drive's own motion, with what determines it from tMs on: where the
// commanded (unsmoothed) motion is and how fast it goes, then its phases of constant
// acceleration. Positions in the counts the drive reports; offset is reported minus
// physical counts (homing and set zero move it). A held motion stands at once where
// it is: nothing before it enters the smoothing any more.
struct MotionRecord {
    double tMs = 0;
    uint32_t slave = 0;
    std::string action;  // "move", "jog", "stop", "quick stop", "limit stop", "servo off", "homing", ...
    double position = 0;
    double velocity = 0;
    std::optional<double> target;  // where a move ends; none for a jog
    std::optional<double> velocityLimit;
    std::optional<double> acceleration;
    std::optional<double> deceleration;
    double smoothingMs = 0;
    double offset = 0;
    bool held = false;
    std::vector<std::pair<double, double>> phases;  // (duration ms, acceleration counts/s²)
};

// The trace line of a call: one JSON object, without the newline.
std::string traceLine(const CallRecord& call);
// The trace line of a motion change ("op":"motion"), without the newline.
std::string motionLine(const MotionRecord& motion);

class TraceWriter;

class CallLog {
public:
    CallLog();
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    // The record of the bus call now being served, empty but for op and time, for
    // the call to fill in; finishCall() ends it. While a view runs it is the free
    // slot of the view's tail, so the call is kept there without a copy.
    CallRecord& startCall(const char* op, double tMs);
    // Appends the started call to the trace when VELA_TRACE is set, keeps it for
    // the view, and records it when recording is on.
    void finishCall();
    // A timed event of the network: traced like a call, but not a call, so not recorded.
    void addEvent(const CallRecord& event);
    // A drive's motion change: traced only.
    void addMotion(const MotionRecord& motion);
    // True when lines go to a trace file now (VELA_TRACE names one that opened).
    bool tracing();
    // Writes the buffered lines to the file now (the network closes).
    void flushTrace();
    // Closes the trace file; the next line opens VELA_TRACE's path again (each open
    // of the network does it, so a trace deleted between two connects is made anew).
    void reopenTrace();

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
    // The free slot of the view's tail, emptied, for the next call or event.
    CallRecord& nextInTail();
    // Keeps what nextInTail() gave.
    void keepInTail();

    bool recording_ = false;
    // A deque: records never move, so pointers handed out stay valid until cleared.
    std::deque<CallRecord> records_;
    // Shared with the writer's flushing thread, which may outlive the log at process end.
    std::shared_ptr<TraceWriter> trace_;
    // The live view's tail of the trace: a ring whose oldest record is filled anew.
    // Without a view tailCount_ is 0, and a call only tests it. The slot after the
    // kept ones is always free for the call being served, so a call that never
    // finishes (an exception) leaves the kept ones as they were.
    std::vector<CallRecord> tail_;
    size_t tailCount_ = 0;
    size_t tailNext_ = 0;
    size_t tailKept_ = 0;
    // Where a call's record is filled in without a view.
    CallRecord current_;
    CallRecord* started_ = &current_;
};

}  // namespace vela::sim
