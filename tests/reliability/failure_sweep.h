// The failure sweep: for every export and every model, the k-th bus call of the
// export is made to fail, for every k from 1 to the number of calls the export
// makes, and what the caller and the drive see is held to the export's rules.
//
// Each export is one row of a table. A row says how to call the export, how to
// prepare the drive so that the call takes its whole path, what it answers
// without a failure, and what a failed call leads to: by default the simple
// rule (a failed variable read gives 20, a write 21, a state read 22, a state
// write 23, ...) and the end of the call, and where the export's rules say
// otherwise, an exception for that bus operation and name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vela/axis.h"

namespace vela::sweep {

inline constexpr int kModelCount = 5;

// What the row's functions work with during one run.
struct Bench {
    AxisHandle axis = nullptr;  // the axis "X" of the run's model on slave 0
    int32_t model = 0;
    AxisHandle spare = nullptr;  // a second axis a row may create and destroy
    std::string adapter;         // the first network adapter, when the row lists them
};

// Which bus calls a failed run makes, compared with the run without a failure.
enum class Calls {
    All,       // the same calls: every step is attempted
    Stop,      // the calls up to the failed one: the export ends there
    Prefix,    // the first `count` calls: the steps are attempted, then the export ends
    DropTail,  // all but the last `count` calls
    Retry,     // the failed call is made again, then the rest as without a failure
    Any,       // the path changes in a way the rules give no count for
};

// What the axis record (read through the getters) holds after a failed run.
enum class Record {
    AsSucceeded,  // as after the run without a failure: values are stored before the drive is written
    Unchanged,    // as before the call: the record changes only after the drive accepted it
    Zeroed,       // as after success, except the fields named, which read back 0
    Unchecked,    // the rules give no value (the unit factors stayed 1.0)
};

// A code that depends on the failed bus operation: 20, 21, 22, 23, 24, 26, 37 or 38.
inline constexpr int32_t kByOperation = -1;

struct Outcome {
    int32_t code = kByOperation;
    Calls calls = Calls::Stop;
    int count = 0;  // for Prefix and DropTail
    Record record = Record::AsSucceeded;
    std::vector<std::string> zeroed = {};  // for Record::Zeroed: fields of the record
};

// A rule of the export that differs from the row's default, for one bus operation
// and (when given) one name, with the reason the rules give.
struct Exception {
    std::string_view op;
    std::string_view name;  // empty: any name
    Outcome outcome;
    std::string_view why;
};

struct Row {
    const char* exportName;
    std::function<int32_t(Bench&)> call;
    // Prepares the drive and the axis after the connect, before the call (not swept).
    std::function<void(Bench&)> setup = [](Bench&) {};
    // The answer without a failure, per model (K5, K6, K5R, RUNE, M3). A model that
    // lacks the export answers its constant (4 or 33) without a bus call.
    std::array<int32_t, kModelCount> answer = {0, 0, 0, 0, 0};
    Outcome onFailure = {};
    std::vector<Exception> exceptions = {};
    // False for the exports that connect: their run starts with the axis created only.
    bool connected = true;
    // Variables the drive itself changes after they were written (a command it drops
    // or consumes), so they need not hold what was written.
    std::vector<std::string_view> driveSets = {};
};

// The answers of a row with the same code for every model.
inline std::array<int32_t, kModelCount> allModels(int32_t code) { return {code, code, code, code, code}; }

const std::vector<Row>& rows();

}  // namespace vela::sweep
