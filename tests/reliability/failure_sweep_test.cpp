// The failure sweep over every export and every model (the table is in
// sweep_rows.cpp). For each export and model: a run without a failure counts
// the bus calls the export makes; then, for every k from 1 to that count, a
// fresh network, a fresh axis and a run in which the k-th bus call fails. The
// result code, the calls made after the failure, the axis record and what the
// drive holds are held to the row's rules.
//
// Each export writes its line of the sweep table (calls counted and positions
// tried per model) into failure_sweep/ beside this program; failure_sweep.txt
// there gathers the lines written so far.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "failure_sweep.h"
#include "vela/axis.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace vela::sweep {
namespace {

using vela::testing::Call;
namespace fs = std::filesystem;

constexpr uint32_t kSlave = 0;
const char* const kModelNames[kModelCount] = {"K5", "K6", "K5R", "RUNE", "M3"};

// --- What a run leaves behind --------------------------------------------------

// The axis record as its getters report it; a getter that refuses (10 after a
// disconnect, 33 on M3) shows as -1000 minus its code.
using RecordValues = std::map<std::string, double>;

RecordValues readRecord(AxisHandle axis) {
    RecordValues record;
    const auto put = [&](const char* field, auto getter) {
        double value = 0;
        const int32_t code = getter(value);
        record[field] = code == VELA_OK ? value : -1000.0 - code;
    };
    const auto number = [&](int32_t (*get)(AxisHandle, double*)) {
        return [=](double& value) { return get(axis, &value); };
    };
    put("vel", number(VELA_GetVel));
    put("acc", number(VELA_GetAcc));
    put("dec", number(VELA_GetDec));
    put("decKill", number(VELA_GetDecKill));
    put("inPosWidth", number(VELA_GetInPosWidth));
    put("smoothTime", [&](double& value) {
        int32_t whole = 0;
        const int32_t code = VELA_GetSmoothTime(axis, &whole);
        value = whole;
        return code;
    });
    put("slave", [&](double& value) {
        int32_t whole = 0;
        const int32_t code = VELA_GetSlaveID(axis, &whole);
        value = whole;
        return code;
    });
    put("swUpper", [&](double& value) {
        double lower = 0;
        return VELA_GetSwLimitPos(axis, &value, &lower);
    });
    put("swLower", [&](double& value) {
        double upper = 0;
        return VELA_GetSwLimitPos(axis, &upper, &value);
    });
    put("swEnabled", [&](double& value) {
        VelaFlag flag = 0;
        const int32_t code = VELA_IsSwLimitEn(axis, &flag);
        value = flag;
        return code;
    });
    record["connection"] = VELA_GetComSuccess(nullptr);
    return record;
}

// A drive variable or state that an export writes.
struct DriveKey {
    bool state = false;
    std::string name;
    auto operator<=>(const DriveKey&) const = default;
};

using DriveValues = std::map<DriveKey, std::vector<double>>;

bool isWrite(const Call& call) {
    return call.op == "BusSetVar" || call.op == "BusSetVarLong" || call.op == "BusSetVarArray" ||
           call.op == "BusSetState";
}

bool isRead(const Call& call) {
    return call.op == "BusGetVar" || call.op == "BusGetVarArray" || call.op == "BusGetWordArray" ||
           call.op == "BusGetState";
}

DriveKey keyOf(const Call& call) { return {call.op == "BusSetState" || call.op == "BusGetState", call.name}; }

std::vector<double> writtenValues(const Call& call) {
    if (call.op == "BusSetState")
        return {static_cast<double>(call.state)};
    if (call.op == "BusSetVarArray")
        return call.values;
    return {call.value};
}

DriveValues readDrive(const std::set<DriveKey>& keys) {
    DriveValues values;
    for (const DriveKey& key : keys) {
        if (key.state) {
            int32_t state = 0;
            if (velasim_get_state(kSlave, key.name.c_str(), &state) == 0)
                values[key] = {static_cast<double>(state)};
        } else {
            double buffer[16] = {};
            const int32_t count = velasim_get_var_array(kSlave, key.name.c_str(), buffer, 16);
            if (count >= 0)
                values[key] = std::vector<double>(buffer, buffer + std::min(count, 16));
        }
    }
    return values;
}

// The values of the successful writes of a run, the last one per variable or state.
DriveValues lastWrites(const std::vector<Call>& calls) {
    DriveValues written;
    for (const Call& call : calls)
        if (isWrite(call) && call.result == 0)
            written[keyOf(call)] = writtenValues(call);
    return written;
}

bool holds(const DriveValues& drive, const DriveKey& key, const std::vector<double>& expected) {
    const auto found = drive.find(key);
    if (found == drive.end() || found->second.size() < expected.size())
        return false;
    return std::equal(expected.begin(), expected.end(), found->second.begin());
}

std::string describe(const std::vector<double>& values) {
    std::ostringstream text;
    for (size_t i = 0; i < values.size(); ++i)
        text << (i > 0 ? ", " : "") << values[i];
    return text.str();
}

// "op name" of each call. The adapter texts and the network file's path are
// recorded only by a call that gets as far as using them, not by one that fails
// at once: those calls show by their operation alone.
std::vector<std::string> sequence(const std::vector<Call>& calls) {
    std::vector<std::string> result;
    for (const Call& call : calls) {
        const bool nameIsFound =
            call.op == "BusGetAdapterInfo" || call.op == "BusOpenNetwork" || call.op == "BusSelectAdapter";
        result.push_back(call.name.empty() || nameIsFound ? call.op : call.op + " " + call.name);
    }
    return result;
}

struct RunResult {
    int32_t code = -1;
    std::vector<Call> calls;
    RecordValues before;
    RecordValues after;
    DriveValues drivePre;
    DriveValues drivePost;
    bool ran = false;
};

// --- The rules ----------------------------------------------------------------

// The code of a failed bus call by the simple rule.
int32_t codeOf(const std::string& op) {
    if (op == "BusGetVar" || op == "BusGetVarArray")
        return VELA_ERR_VAR_READ;
    if (op == "BusSetVar" || op == "BusSetVarLong" || op == "BusSetVarArray")
        return VELA_ERR_VAR_WRITE;
    if (op == "BusGetState" || op == "BusGetWordArray")
        return VELA_ERR_STATE_READ;
    if (op == "BusSetState")
        return VELA_ERR_STATE_WRITE;
    if (op == "BusRunFunction")
        return VELA_ERR_FUNCTION_FAILED;
    if (op == "BusKillTask")
        return VELA_ERR_KILL_FAILED;
    if (op == "BusGetErrorText" || op == "BusGetAlarmLogText")
        return VELA_ERR_TEXT_UNAVAILABLE;
    if (op == "BusGetAdapterCount" || op == "BusGetAdapterInfo")
        return VELA_ERR_ADAPTER_LIST;
    return -1;
}

// A call that failed without help fails the same way when made to fail: nothing changes.
bool failedAnyway(const Call& call) {
    if (call.op == "BusGetErrorCode" || call.op == "BusOpenNetwork")
        return call.result == 0;
    return call.result == -1;
}

Outcome ruleFor(const Row& row, const Call& failed) {
    for (const Exception& exception : row.exceptions)
        if (failed.op == exception.op && (exception.name.empty() || failed.name == exception.name))
            return exception.outcome;
    return row.onFailure;
}

std::vector<std::string> expectedCalls(const std::vector<std::string>& base, size_t k, const Outcome& outcome) {
    switch (outcome.calls) {
    case Calls::All: return base;
    case Calls::Stop: return {base.begin(), base.begin() + static_cast<long>(k)};
    case Calls::Prefix:
        return {base.begin(), base.begin() + std::min<long>(outcome.count, static_cast<long>(base.size()))};
    case Calls::DropTail:
        return {base.begin(), base.end() - std::min<long>(outcome.count, static_cast<long>(base.size()))};
    case Calls::Retry: {
        std::vector<std::string> retried = base;
        retried.insert(retried.begin() + static_cast<long>(k), base[k - 1]);
        return retried;
    }
    case Calls::Any: break;
    }
    return {};
}

// --- Running an export -------------------------------------------------------

class FailureSweep : public ::testing::TestWithParam<size_t> {
protected:
    const Row& row() const { return rows()[GetParam()]; }

    // A fresh network with one slave "X" of the model, a fresh axis, the connect
    // (unless the row connects itself), the row's preparation, then the call with
    // the failAt-th bus call failing (0: none).
    RunResult run(int32_t model, uint64_t failAt, const std::set<DriveKey>& watched) {
        RunResult result;
        velasim_clear_failures();
        // A network file unlike the last one, so the drives are built afresh rather than
        // found as the last run left them. A save to flash keeps the drive busy for
        // 0.25 ms: a few reads go unanswered.
        root_.writeNetwork("# run " + std::to_string(++runs_) + "\n" +
                           vela::testing::slaveToml("X", kModelNames[model], "[slave.vars]\nsim_flash_ms = 0.25"));
        Bench bench;
        bench.model = model;
        bench.axis = VELA_CreateAxis("X", VELA_UNIT_DEGREE, model, 0);
        if (bench.axis == nullptr || (row().connected && VELA_ConnectLumabus(0) != VELA_OK)) {
            ADD_FAILURE() << "no connected axis of model " << kModelNames[model];
            VELA_DestroyAxis(bench.axis);
            return result;
        }
        row().setup(bench);
        result.before = readRecord(bench.axis);
        result.drivePre = readDrive(watched);
        {
            vela::testing::CallRecorder bus;
            velasim_fail_call_number(failAt);
            result.code = row().call(bench);
            velasim_fail_call_number(0);
            result.calls = bus.calls();
        }
        result.after = readRecord(bench.axis);
        result.drivePost = readDrive(watched);
        VELA_Disconnect();
        VELA_DestroyAxis(bench.axis);
        VELA_DestroyAxis(bench.spare);
        result.ran = true;
        return result;
    }

    // The k-th call of the run without a failure, made to fail.
    void checkFailure(const RunResult& base, const std::set<DriveKey>& managed, const RunResult& failed, size_t k) {
        const Call& call = base.calls[k - 1];
        Outcome outcome = ruleFor(row(), call);
        if (failedAnyway(call))
            outcome = {base.code, Calls::All};
        const int32_t expectedCode = outcome.code == kByOperation ? codeOf(call.op) : outcome.code;
        EXPECT_EQ(failed.code, expectedCode) << "result";

        const std::vector<std::string> baseSequence = sequence(base.calls);
        const std::vector<std::string> failedSequence = sequence(failed.calls);
        ASSERT_GE(failedSequence.size(), k) << "the failed call was never made";
        EXPECT_EQ(std::vector(failedSequence.begin(), failedSequence.begin() + static_cast<long>(k)),
                  std::vector(baseSequence.begin(), baseSequence.begin() + static_cast<long>(k)))
            << "the calls up to the failed one differ";
        EXPECT_TRUE(failedAnyway(failed.calls[k - 1])) << "the call did not fail";
        if (outcome.calls != Calls::Any) {
            EXPECT_EQ(failedSequence, expectedCalls(baseSequence, k, outcome)) << "calls after the failure";
        }

        switch (outcome.record) {
        case Record::AsSucceeded: EXPECT_EQ(failed.after, base.after) << "axis record"; break;
        case Record::Unchanged: EXPECT_EQ(failed.after, failed.before) << "axis record"; break;
        case Record::Zeroed: {
            RecordValues expected = base.after;
            for (const std::string& field : outcome.zeroed)
                expected[field] = 0.0;
            EXPECT_EQ(failed.after, expected) << "axis record";
            break;
        }
        case Record::Unchecked: break;
        }

        // A value read in vain is never written back: it would carry a guess into the drive.
        if (isRead(call)) {
            for (size_t later = k; later < failed.calls.size(); ++later) {
                const Call& next = failed.calls[later];
                EXPECT_FALSE(isWrite(next) && next.result == 0 && next.name == call.name)
                    << "wrote " << call.name << " = " << describe(writtenValues(next)) << " after its read failed";
            }
        }
        // What the drive holds: the last successful write of each variable or state, or
        // what it held before when no write of it succeeded.
        const DriveValues written = lastWrites(failed.calls);
        for (const auto& [key, pre] : failed.drivePre) {
            const bool setByDrive =
                std::find(row().driveSets.begin(), row().driveSets.end(), key.name) != row().driveSets.end();
            if (managed.count(key) != 0 || setByDrive)
                continue;
            const auto last = written.find(key);
            const std::vector<double>& expected = last != written.end() ? last->second : pre;
            EXPECT_TRUE(holds(failed.drivePost, key, expected))
                << "the drive holds " << key.name << " = "
                << describe(failed.drivePost.count(key) != 0 ? failed.drivePost.at(key) : std::vector<double>{})
                << ", not " << describe(expected);
        }
    }

    vela::testing::TempRoot root_;
    uint64_t runs_ = 0;
};

struct Cell {
    size_t calls = 0;
    size_t tried = 0;
    int32_t answer = 0;
};

void writeTableLine(const Row& row, size_t index, const std::vector<Cell>& cells);

TEST_P(FailureSweep, EveryBusCallFailsOnce) {
    std::vector<Cell> cells;
    for (int32_t model = 0; model < kModelCount; ++model) {
        SCOPED_TRACE(std::string(row().exportName) + " on " + kModelNames[model]);
        Cell cell;
        cell.answer = row().answer[static_cast<size_t>(model)];
        const RunResult probe = run(model, 0, {});
        std::set<DriveKey> watched;
        for (const Call& call : probe.calls)
            if (isWrite(call))
                watched.insert(keyOf(call));
        const RunResult base = run(model, 0, watched);
        ASSERT_TRUE(probe.ran && base.ran);
        EXPECT_EQ(base.code, cell.answer) << "without a failure";
        EXPECT_EQ(sequence(base.calls), sequence(probe.calls)) << "two runs without a failure differ";
        if (cell.answer == VELA_ERR_WRONG_MODEL || cell.answer == VELA_ERR_NOT_AVAILABLE) {
            EXPECT_TRUE(base.calls.empty()) << "a model without the export reached the bus";
        }

        // Variables the drive changes by itself after a write (a consumed command, a
        // finished save) are not expected to keep the written value.
        std::set<DriveKey> managed;
        for (const auto& [key, value] : lastWrites(base.calls))
            if (!holds(base.drivePost, key, value))
                managed.insert(key);

        cell.calls = base.calls.size();
        for (size_t k = 1; k <= base.calls.size(); ++k) {
            const Call& call = base.calls[k - 1];
            SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(base.calls.size()) + ": " + call.op +
                         " " + call.name);
            const RunResult failed = run(model, k, watched);
            if (!failed.ran)
                continue;
            checkFailure(base, managed, failed, k);
            ++cell.tried;
        }
        EXPECT_EQ(cell.tried, cell.calls) << "positions tried fall short of the calls made";
        cells.push_back(cell);
    }
    writeTableLine(row(), GetParam(), cells);
}

// --- The sweep table ---------------------------------------------------------------

const fs::path& tableFolder() {
    static const fs::path folder = VELA_SWEEP_TABLE_DIR;
    return folder;
}

std::string cellText(const Cell& cell) {
    std::ostringstream text;
    text << cell.tried << '/' << cell.calls;
    if (cell.answer == VELA_ERR_WRONG_MODEL || cell.answer == VELA_ERR_NOT_AVAILABLE)
        text << " (" << cell.answer << ')';
    return text.str();
}

void writeTableLine(const Row& row, size_t index, const std::vector<Cell>& cells) {
    fs::create_directories(tableFolder());
    char number[8];
    std::snprintf(number, sizeof number, "%02zu", index + 1);
    std::ofstream line(tableFolder() / (std::string(number) + "_" + row.exportName + ".txt"));
    line << row.exportName;
    for (const Cell& cell : cells)
        line << '\t' << cellText(cell) << '\t' << cell.calls << '\t' << cell.tried;
    line << '\n';
}

// Gathers the lines written so far into failure_sweep.txt: positions tried over
// calls counted per export and model, then the totals.
class SweepTable : public ::testing::Environment {
public:
    void TearDown() override {
        if (!fs::exists(tableFolder()))
            return;
        std::vector<fs::path> lines;
        for (const fs::directory_entry& entry : fs::directory_iterator(tableFolder()))
            if (entry.path().extension() == ".txt")
                lines.push_back(entry.path());
        std::sort(lines.begin(), lines.end());
        std::ostringstream table;
        table << "Failure sweep: positions tried / bus calls made, per export and model; "
                 "(n): the model lacks the export and answers n without a bus call\n\n";
        table << "| Export | K5 | K6 | K5R | RUNE | M3 |\n|---|---|---|---|---|---|\n";
        size_t exports = 0, cells = 0, calls = 0, tried = 0, short_ = 0;
        for (const fs::path& path : lines) {
            std::ifstream in(path);
            std::string name;
            std::getline(in, name, '\t');
            table << "| " << name;
            for (int model = 0; model < kModelCount; ++model) {
                std::string text;
                size_t made = 0, done = 0;
                std::getline(in, text, '\t');
                in >> made >> done;
                in.ignore();
                table << " | " << text;
                ++cells;
                calls += made;
                tried += done;
                short_ += done < made ? 1 : 0;
            }
            table << " |\n";
            ++exports;
        }
        table << "\nExports: " << exports << ", cells (export x model): " << cells << ", bus calls counted: " << calls
              << ", positions tried: " << tried << ", cells falling short: " << short_ << '\n';
        const fs::path temporary = tableFolder().parent_path() / ("failure_sweep.txt." + std::to_string(getpid()));
        std::ofstream(temporary) << table.str();
        fs::rename(temporary, tableFolder().parent_path() / "failure_sweep.txt");
    }
};

const auto* const kSweepTable = ::testing::AddGlobalTestEnvironment(new SweepTable);

std::string rowName(const ::testing::TestParamInfo<size_t>& info) { return rows()[info.param].exportName; }

INSTANTIATE_TEST_SUITE_P(Exports, FailureSweep, ::testing::Range<size_t>(0, rows().size()), rowName);

// The table names every export of the library once, as the export table does.
TEST(FailureSweepTable, HasARowForEveryExport) {
    std::ifstream definitions(VELA_AXIS_DEF);
    ASSERT_TRUE(definitions) << VELA_AXIS_DEF;
    std::set<std::string> exported;
    for (std::string word; definitions >> word;)
        if (word.rfind("VELA_", 0) == 0)
            exported.insert(word);
    std::set<std::string> swept;
    for (const Row& row : rows())
        EXPECT_TRUE(swept.insert(row.exportName).second) << row.exportName << " has two rows";
    EXPECT_EQ(swept, exported);
}

}  // namespace
}  // namespace vela::sweep
