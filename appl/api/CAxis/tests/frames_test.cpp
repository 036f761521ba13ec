// The call frame of every export, as one table: what each answers for a null
// handle, while not connected, for an axis that no connect bound, and for a null
// pointer or bad argument in each of these situations. Nothing may reach the bus.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "export_results.h"
#include "network_fixture.h"

using vela::testing::CallRecorder;
using vela::testing::slaveToml;

namespace {

// The tests run two tables of calls, one for exports that take an axis handle and one for those
// that don't, and compare each answer with the one the row expects. A per-axis row carries a set
// of answers named after the order in which the export checks handle, connection and arguments, so
// a test only has to bring the axis into a situation and walk the table. A recorder started after
// the setup shows whether a refused call reached the bus. Later tests cover which axes a connect
// binds, and what happens to out values when a call is refused.
constexpr int32_t kNoAxis = VELA_ERR_NO_AXIS;
constexpr int32_t kNotConnected = VELA_ERR_NOT_CONNECTED;
constexpr int32_t kBadArgument = VELA_ERR_BAD_ARGUMENT;

// What a per-axis export answers: `call` has valid arguments; `bad` (where the
// export takes a pointer or a checked argument) passes a null pointer or a bad one.
struct Answers {
    // The expected codes follow from which check comes first. A null handle together with a null
    // pointer gives kNoAxis where the handle is checked first, but kBadArgument under kFrameD,
    // where the argument is checked first.
    int32_t nullHandle;       // call with a null handle
    int32_t notConnected;     // call with a K5 axis while not connected or not bound
    int32_t badNullHandle;    // bad with a null handle
    int32_t badNotConnected;  // bad with a K5 axis while not connected or not bound
    int32_t badConnected;     // bad with a bound K5 axis
};

// Frames A, B and C: handle, connection, then the pointers.
constexpr Answers kFrameABC{kNoAxis, kNotConnected, kNoAxis, kNotConnected, kBadArgument};
// Frame D: the argument before anything.
constexpr Answers kFrameD{kNoAxis, kNotConnected, kBadArgument, kBadArgument, kBadArgument};
// Frame E on a K5 axis: the handle; the fault operations check their pointer before the connection.
constexpr Answers kFrameE{kNoAxis, kNotConnected, kNoAxis, kBadArgument, kBadArgument};
// Frame E on a K5 axis for the M3 alarm words: the constant of the slot at once.
constexpr Answers kFrameEConstant{kNoAxis, VELA_ERR_NOT_AVAILABLE, kNoAxis, VELA_ERR_NOT_AVAILABLE,
                                  VELA_ERR_NOT_AVAILABLE};

using AxisCall = std::function<int32_t(AxisHandle)>;

// The row's name leaves out the VELA_ prefix, which the completeness test adds before comparing
// with the header. Both callables take the handle as their parameter, so one row serves null,
// unbound and bound axes alike.
struct FrameRow {
    const char* name;
    AxisCall call;
    AxisCall bad;  // empty: the export takes no pointer and no checked argument
    Answers answers;
};

// Out-parameters shared by the rows; the frames must not need them to be anything.
double d1, d2;
// The array rows pass a count of 2 with this buffer, so it must keep at least two elements.
double values[2];
// Several tests also read the slave index through this variable. It keeps its value between calls,
// so a test has to check the return code along with it.
int32_t i1;
uint32_t words[3];
VelaFlag f1, f2;
// The calls that fill this buffer take no length, so it has to be large enough for any axis name,
// version or error text they write.
char text[256];

// The table is built on the first call and then shared by reference. Its lambdas capture nothing
// and use the variables above, so a row can be called any number of times. Where an export takes
// several arguments, the bad call spoils just one of them: SetVar gets a null name but a valid
// value, GetVarArray a count of -1 with a valid buffer. An export added to the header needs a row
// here or in globalRows, or the completeness test fails.
const std::vector<FrameRow>& perAxisRows() {
    static const std::vector<FrameRow> rows = {
        {"InitialAxis", [](AxisHandle a) { return VELA_InitialAxis(a, 1, 1, 1, 1, 1, 1, 2, 1); }, {}, kFrameABC},
        {"GetSlaveID", [](AxisHandle a) { return VELA_GetSlaveID(a, &i1); },
         [](AxisHandle a) { return VELA_GetSlaveID(a, nullptr); }, kFrameABC},
        {"GetAxisName", [](AxisHandle a) { return VELA_GetAxisName(a, text); },
         [](AxisHandle a) { return VELA_GetAxisName(a, nullptr); }, kFrameABC},
        {"GetFeedbackPos", [](AxisHandle a) { return VELA_GetFeedbackPos(a, &d1); },
         [](AxisHandle a) { return VELA_GetFeedbackPos(a, nullptr); }, kFrameABC},
        {"GetFeedbackVel", [](AxisHandle a) { return VELA_GetFeedbackVel(a, &d1); },
         [](AxisHandle a) { return VELA_GetFeedbackVel(a, nullptr); }, kFrameABC},
        {"GetVel", [](AxisHandle a) { return VELA_GetVel(a, &d1); },
         [](AxisHandle a) { return VELA_GetVel(a, nullptr); }, kFrameABC},
        {"GetAcc", [](AxisHandle a) { return VELA_GetAcc(a, &d1); },
         [](AxisHandle a) { return VELA_GetAcc(a, nullptr); }, kFrameABC},
        {"GetDec", [](AxisHandle a) { return VELA_GetDec(a, &d1); },
         [](AxisHandle a) { return VELA_GetDec(a, nullptr); }, kFrameABC},
        {"GetDecKill", [](AxisHandle a) { return VELA_GetDecKill(a, &d1); },
         [](AxisHandle a) { return VELA_GetDecKill(a, nullptr); }, kFrameABC},
        {"GetSmoothTime", [](AxisHandle a) { return VELA_GetSmoothTime(a, &i1); },
         [](AxisHandle a) { return VELA_GetSmoothTime(a, nullptr); }, kFrameABC},
        {"GetInPosWidth", [](AxisHandle a) { return VELA_GetInPosWidth(a, &d1); },
         [](AxisHandle a) { return VELA_GetInPosWidth(a, nullptr); }, kFrameABC},
        {"GetSwLimitPos", [](AxisHandle a) { return VELA_GetSwLimitPos(a, &d1, &d2); },
         [](AxisHandle a) { return VELA_GetSwLimitPos(a, &d1, nullptr); }, kFrameABC},
        {"SetVel", [](AxisHandle a) { return VELA_SetVel(a, 1); }, {}, kFrameABC},
        {"SetAcc", [](AxisHandle a) { return VELA_SetAcc(a, 1); }, {}, kFrameABC},
        {"SetDec", [](AxisHandle a) { return VELA_SetDec(a, 1); }, {}, kFrameABC},
        {"SetDecKill", [](AxisHandle a) { return VELA_SetDecKill(a, 1); }, {}, kFrameABC},
        {"SetSmoothTime", [](AxisHandle a) { return VELA_SetSmoothTime(a, 1); }, {}, kFrameABC},
        {"SetInPosWidth", [](AxisHandle a) { return VELA_SetInPosWidth(a, 1); }, {}, kFrameABC},
        {"SetSwLimitPos", [](AxisHandle a) { return VELA_SetSwLimitPos(a, 2, 1); }, {}, kFrameABC},
        {"ServoOn", [](AxisHandle a) { return VELA_ServoOn(a); }, {}, kFrameABC},
        {"ServoOff", [](AxisHandle a) { return VELA_ServoOff(a); }, {}, kFrameABC},
        {"MoveAbsolute", [](AxisHandle a) { return VELA_MoveAbsolute(a, 1, 0, 0, 0); }, {}, kFrameABC},
        {"MoveRelative", [](AxisHandle a) { return VELA_MoveRelative(a, 1, 0, 0, 0); }, {}, kFrameABC},
        {"JogPositive", [](AxisHandle a) { return VELA_JogPositive(a, 1); }, {}, kFrameABC},
        {"JogNegative", [](AxisHandle a) { return VELA_JogNegative(a, 1); }, {}, kFrameABC},
        {"StopMotion", [](AxisHandle a) { return VELA_StopMotion(a); }, {}, kFrameABC},
        {"StartHome", [](AxisHandle a) { return VELA_StartHome(a); }, {}, kFrameABC},
        {"SetZero", [](AxisHandle a) { return VELA_SetZero(a); }, {}, kFrameABC},
        {"ResetDrive", [](AxisHandle a) { return VELA_ResetDrive(a); }, {}, kFrameABC},
        {"ClearError", [](AxisHandle a) { return VELA_ClearError(a); }, {}, kFrameABC},
        {"EnableSwLimit", [](AxisHandle a) { return VELA_EnableSwLimit(a); }, {}, kFrameABC},
        {"DisableSwLimit", [](AxisHandle a) { return VELA_DisableSwLimit(a); }, {}, kFrameABC},
        {"IsReady", [](AxisHandle a) { return VELA_IsReady(a, &f1); },
         [](AxisHandle a) { return VELA_IsReady(a, nullptr); }, kFrameABC},
        {"IsHomed", [](AxisHandle a) { return VELA_IsHomed(a, &f1); },
         [](AxisHandle a) { return VELA_IsHomed(a, nullptr); }, kFrameABC},
        {"IsStopped", [](AxisHandle a) { return VELA_IsStopped(a, &f1); },
         [](AxisHandle a) { return VELA_IsStopped(a, nullptr); }, kFrameD},
        {"IsMoving", [](AxisHandle a) { return VELA_IsMoving(a, &f1); },
         [](AxisHandle a) { return VELA_IsMoving(a, nullptr); }, kFrameABC},
        {"IsError", [](AxisHandle a) { return VELA_IsError(a, &f1); },
         [](AxisHandle a) { return VELA_IsError(a, nullptr); }, kFrameE},
        {"IsSwLimitEn", [](AxisHandle a) { return VELA_IsSwLimitEn(a, &f1); },
         [](AxisHandle a) { return VELA_IsSwLimitEn(a, nullptr); }, kFrameABC},
        {"IsHwLimit", [](AxisHandle a) { return VELA_IsHwLimit(a, &f1, &f2); },
         [](AxisHandle a) { return VELA_IsHwLimit(a, nullptr, &f2); }, kFrameABC},
        {"IsSwLimit", [](AxisHandle a) { return VELA_IsSwLimit(a, &f1, &f2); },
         [](AxisHandle a) { return VELA_IsSwLimit(a, &f1, nullptr); }, kFrameABC},
        {"WaitServoReady", [](AxisHandle a) { return VELA_WaitServoReady(a, 100); }, {}, kFrameABC},
        {"WaitHomeOver", [](AxisHandle a) { return VELA_WaitHomeOver(a, 100); }, {}, kFrameABC},
        {"WaitMoveOver", [](AxisHandle a) { return VELA_WaitMoveOver(a, 100); }, {}, kFrameABC},
        {"GetInputStatus", [](AxisHandle a) { return VELA_GetInputStatus(a, 1, &f1); },
         [](AxisHandle a) { return VELA_GetInputStatus(a, 1, nullptr); }, kFrameABC},
        {"GetOutputStatus", [](AxisHandle a) { return VELA_GetOutputStatus(a, 1, &f1); },
         [](AxisHandle a) { return VELA_GetOutputStatus(a, 1, nullptr); }, kFrameABC},
        {"SetOutput", [](AxisHandle a) { return VELA_SetOutput(a, 1); }, {}, kFrameABC},
        {"ClearOutput", [](AxisHandle a) { return VELA_ClearOutput(a, 1); }, {}, kFrameABC},
        {"ToggleOutput", [](AxisHandle a) { return VELA_ToggleOutput(a, 1); }, {}, kFrameABC},
        {"SetTriggerPosition", [](AxisHandle a) { return VELA_SetTriggerPosition(a, 0, 10, 1); }, {}, kFrameABC},
        {"SetTriggerInterval", [](AxisHandle a) { return VELA_SetTriggerInterval(a, 1); }, {}, kFrameABC},
        {"EnableTrigger", [](AxisHandle a) { return VELA_EnableTrigger(a, 0, 1); }, {}, kFrameABC},
        {"DisableTrigger", [](AxisHandle a) { return VELA_DisableTrigger(a); }, {}, kFrameABC},
        {"SetVar", [](AxisHandle a) { return VELA_SetVar(a, "X_acc", 1); },
         [](AxisHandle a) { return VELA_SetVar(a, nullptr, 1); }, kFrameABC},
        {"SetState", [](AxisHandle a) { return VELA_SetState(a, "O1", 1); },
         [](AxisHandle a) { return VELA_SetState(a, nullptr, 1); }, kFrameABC},
        {"GetVar", [](AxisHandle a) { return VELA_GetVar(a, "X_acc", &d1); },
         [](AxisHandle a) { return VELA_GetVar(a, nullptr, &d1); }, kFrameABC},
        {"GetState", [](AxisHandle a) { return VELA_GetState(a, "O1", &f1); },
         [](AxisHandle a) { return VELA_GetState(a, "O1", nullptr); }, kFrameABC},
        {"RunFuncPDL", [](AxisHandle a) { return VELA_RunFuncPDL(a, "X_init_exec", &i1); },
         [](AxisHandle a) { return VELA_RunFuncPDL(a, nullptr, &i1); }, kFrameABC},
        {"KillTask", [](AxisHandle a) { return VELA_KillTask(a, 1, 0); },
         [](AxisHandle a) { return VELA_KillTask(a, 0, 0); }, kFrameD},
        {"GetErrorData", [](AxisHandle a) { return VELA_GetErrorData(a, &i1); },
         [](AxisHandle a) { return VELA_GetErrorData(a, nullptr); }, kFrameE},
        {"IsTaskRunning", [](AxisHandle a) { return VELA_IsTaskRunning(a, 1, &f1); },
         [](AxisHandle a) { return VELA_IsTaskRunning(a, 1, nullptr); }, kFrameABC},
        {"GetErrorDataArray", [](AxisHandle a) { return VELA_GetErrorDataArray(a, words); },
         [](AxisHandle a) { return VELA_GetErrorDataArray(a, nullptr); }, kFrameEConstant},
        {"IsDriveReady", [](AxisHandle a) { return VELA_IsDriveReady(a, &f1); },
         [](AxisHandle a) { return VELA_IsDriveReady(a, nullptr); }, kFrameABC},
        {"SendRAMtoFalsh", [](AxisHandle a) { return VELA_SendRAMtoFalsh(a); }, {}, kFrameABC},
        {"SendRAMtoFlash", [](AxisHandle a) { return VELA_SendRAMtoFlash(a); }, {}, kFrameABC},
        {"SetTriggerPositionArray", [](AxisHandle a) { return VELA_SetTriggerPositionArray(a, 0, 1); }, {}, kFrameABC},
        {"SetTriggerPositionStartIndex",
         [](AxisHandle a) { return VELA_SetTriggerPositionStartIndex(a, 0); },
         {},
         kFrameABC},
        {"SetTriggerPositionEndIndex",
         [](AxisHandle a) { return VELA_SetTriggerPositionEndIndex(a, 0); },
         {},
         kFrameABC},
        {"SetTriggerPositionStateArray",
         [](AxisHandle a) { return VELA_SetTriggerPositionStateArray(a, 0, 1); },
         {},
         kFrameABC},
        {"GetVarArray", [](AxisHandle a) { return VELA_GetVarArray(a, "X_acc", values, 2); },
         [](AxisHandle a) { return VELA_GetVarArray(a, "X_acc", values, -1); }, kFrameABC},
        {"SetVarArray", [](AxisHandle a) { return VELA_SetVarArray(a, "X_acc", values, 2); },
         [](AxisHandle a) { return VELA_SetVarArray(a, "X_acc", nullptr, 2); }, kFrameABC},
        {"GetErrorMessage", [](AxisHandle a) { return VELA_GetErrorMessage(a, text); },
         [](AxisHandle a) { return VELA_GetErrorMessage(a, nullptr); }, kFrameE},
    };
    return rows;
}

// Frame F: the exports without a handle, each with its answer while no network is
// open (the configuration tool's key removed, so a connect stops at its first step).
struct GlobalRow {
    // These rows have a single call and a single answer, because without a handle there is no
    // bound or unbound axis to tell apart.
    const char* name;
    std::function<int32_t()> call;
    int32_t answer;
};

// Rows of such exports use the comma operator: the call runs, its lack of a result is dropped, and
// kDone becomes the row's answer. They therefore show only that the call returns. CreateAxis
// instead maps its pointer to a code: kDone for the expected null, -1 for anything else.
constexpr int32_t kDone = VELA_OK;  // the answer given for exports that return no code

// The rows run from top to bottom in one process, and the order fits their answers. ConnectLumabus
// fails with VELA_ERR_TOOL_MISSING, so Reconnect, GetSlaveAmount and SetCallBackStates further
// down still find no connection. With a network that opened, these rows would expect the wrong
// codes.
const std::vector<GlobalRow>& globalRows() {
    static const std::vector<GlobalRow> rows = {
        {"CreateAxis", [] { return VELA_CreateAxis(nullptr, 0, 0, 0) == nullptr ? kDone : -1; }, kDone},
        {"DestroyAxis", [] { return VELA_DestroyAxis(nullptr), kDone; }, kDone},
        {"GetVersion", [] { return VELA_GetVersion(text), kDone; }, kDone},
        {"ConnectLumabus", [] { return VELA_ConnectLumabus(0); }, VELA_ERR_TOOL_MISSING},
        {"ConnectLumabusByNetworkAdapter", [] { return VELA_ConnectLumabusByNetworkAdapter(nullptr); }, kBadArgument},
        {"Disconnect", [] { return VELA_Disconnect(); }, VELA_OK},
        {"Reconnect", [] { return VELA_Reconnect(0); }, kNotConnected},
        // The connection before the pointer, as in the per-axis frames.
        {"GetSlaveAmount", [] { return VELA_GetSlaveAmount(nullptr); }, kNotConnected},
        {"GetComSuccess", [] { return VELA_GetComSuccess(nullptr); }, 0},
        {"SetComunicationPar", [] { return VELA_SetComunicationPar(200, 200, 6), kDone; }, kDone},
        {"SetCallBackStates", [] { return VELA_SetCallBackStates(1); }, kNotConnected},
        {"GetNetworkAdapterInfo", [] { return VELA_GetNetworkAdapterInfo(nullptr); }, kBadArgument},
        {"ClearNetworkAdapterInfo", [] { return VELA_ClearNetworkAdapterInfo(nullptr); }, kBadArgument},
    };
    return rows;
}

// The helpers here are shared by tests that reach the same refusal in different ways: an axis
// never connected, one whose binding is out of date, one created while connected, and one left
// over from before a disconnect.
class Frames : public NetworkTest {
protected:
    // Every row's call and bad call on `axis`, against the not-connected answers.
    static void expectRefusedAsNotConnected(AxisHandle axis) {
        // The checks are EXPECT and not ASSERT, so one wrong export doesn't hide the rows after
        // it; the row's name in the message tells which one failed.
        for (const FrameRow& row : perAxisRows()) {
            EXPECT_EQ(row.call(axis), row.answers.notConnected) << row.name;
            // Calling an empty std::function throws std::bad_function_call, so rows without a bad
            // call have to be skipped here.
            if (row.bad) {
                EXPECT_EQ(row.bad(axis), row.answers.badNotConnected) << row.name << " (bad argument)";
            }
        }
    }

    // Reads a variable of simulated slave 0 that changes when that drive's servo is switched on.
    // Tests compare it before and after a call to see whether the call acted on slave 0. The start
    // value of -1 is what comes back if the read fails without writing. The check is EXPECT
    // because ASSERT can't be used in a function that returns a value.
    static double inputMask() {
        double mask = -1;
        EXPECT_EQ(velasim_get_var(0, "in_xor", &mask), 0);
        return mask;
    }

    // Two K5 drives, X and Y.
    void writeTwoDrives() { root_.writeNetwork(slaveToml("X", "K5") + slaveToml("Y", "K5")); }
};

// A set is enough here because the order of the declarations plays no part in this file; a name
// declared twice would count once.
std::set<std::string> headerNames() {
    std::ifstream in(VELA_AXIS_HEADER);
    std::stringstream header;
    header << in.rdbuf();
    const std::string declarations = header.str();
    const std::regex declaration(R"(VELA_API\([^)]*\)\s+(VELA_\w+)\s*\()");
    std::set<std::string> names;
    for (std::sregex_iterator it(declarations.begin(), declarations.end(), declaration), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

// The codes each function's @return line in vela/axis.h names, by export; a line
// "as VELA_Other()" takes the other's codes first. Exports whose @return names no
// code (a handle, the connection state) have no entry.
std::map<std::string, std::vector<int32_t>> headerReturnCodes() {
    std::map<std::string, int32_t> numbers;
#define VELA_RESULT(name, number, text) numbers[#name] = number;
#include "vela/axis_result_list.h"
#undef VELA_RESULT
    std::ifstream in(VELA_AXIS_HEADER);
    std::stringstream header;
    header << in.rdbuf();
    const std::string source = header.str();
    const std::regex documented(R"(/\*\*((?:[^*]|\*(?!/))*)\*/\s*VELA_API\([^)]*\)\s+(VELA_\w+)\s*\()");
    const std::regex asOther(R"(^\s*as (VELA_\w+)\(\))");
    const std::regex code(R"(#(VELA_\w+))");
    std::map<std::string, std::string> returnLines;
    for (std::sregex_iterator it(source.begin(), source.end(), documented), end; it != end; ++it) {
        const std::string comment = (*it)[1];
        const size_t at = comment.find("@return");
        if (at != std::string::npos)
            returnLines[(*it)[2]] = comment.substr(at + std::strlen("@return"));
    }
    std::map<std::string, std::vector<int32_t>> codes;
    std::function<std::vector<int32_t>(const std::string&)> resolve = [&](const std::string& name) {
        const std::string& line = returnLines[name];
        std::vector<int32_t> found;
        std::smatch other;
        if (std::regex_search(line, other, asOther))
            found = resolve(other[1]);
        for (std::sregex_iterator it(line.begin(), line.end(), code), end; it != end; ++it)
            if (numbers.contains((*it)[1]) && std::find(found.begin(), found.end(), numbers[(*it)[1]]) == found.end())
                found.push_back(numbers[(*it)[1]]);
        return found;
    };
    for (const auto& [name, line] : returnLines)
        if (std::vector<int32_t> found = resolve(name); !found.empty())
            codes[name] = found;
    return codes;
}

std::string codeList(std::span<const int32_t> codes) {
    std::string list;
    for (const int32_t code : codes)
        list += (list.empty() ? "" : ", ") + std::to_string(code);
    return "{" + list + "}";
}

bool documents(const std::string& exportName, int32_t answer) {
    const std::span<const int32_t> codes = vela::exports::documentedResults(exportName);
    return std::find(codes.begin(), codes.end(), answer) != codes.end();
}

// The header's @return lines are the table of documented codes, export by export,
// code by code in the same order.
TEST(ExportResults, TheHeaderListsEachExportsCodesAsTheTable) {
    std::map<std::string, std::vector<int32_t>> table;
    for (const vela::exports::ExportResults& row : vela::exports::kExportResults)
        table[std::string(row.name)] = std::vector<int32_t>(row.codes.begin(), row.codes.end());
    const std::map<std::string, std::vector<int32_t>> header = headerReturnCodes();
    for (const auto& [name, codes] : header) {
        const auto row = table.find(name);
        if (row == table.end()) {
            ADD_FAILURE() << name << " documents " << codeList(codes) << " but has no row in the table";
            continue;
        }
        EXPECT_EQ(codeList(codes), codeList(row->second)) << name << ": the header's @return against the table";
    }
    for (const auto& [name, codes] : table)
        EXPECT_TRUE(header.contains(name)) << name << " has a row in the table but no @return codes in the header";
}

// Every answer of the frame table is a code its export documents.
TEST(ExportResults, EveryFrameAnswerIsDocumented) {
    for (const FrameRow& row : perAxisRows()) {
        const std::string name = std::string("VELA_") + row.name;
        const Answers& answers = row.answers;
        for (const int32_t answer : {answers.nullHandle, answers.notConnected})
            EXPECT_TRUE(documents(name, answer)) << name << " answers " << answer;
        if (row.bad) {
            for (const int32_t answer : {answers.badNullHandle, answers.badNotConnected, answers.badConnected})
                EXPECT_TRUE(documents(name, answer)) << name << " answers " << answer << " (bad argument)";
        }
    }
    for (const GlobalRow& row : globalRows()) {
        const std::string name = std::string("VELA_") + row.name;
        if (!vela::exports::documentedResults(name).empty()) {
            EXPECT_TRUE(documents(name, row.answer)) << name << " answers " << row.answer;
        }
    }
}

TEST_F(Frames, TheTablesHoldEveryExportOnce) {
    // A multiset keeps repeated names, which a set would swallow. Without it the size check below
    // could never see a duplicate row.
    std::multiset<std::string> rows;
    for (const FrameRow& row : perAxisRows())
        rows.insert(std::string("VELA_") + row.name);
    for (const GlobalRow& row : globalRows())
        rows.insert(std::string("VELA_") + row.name);
    const std::set<std::string> header = headerNames();
    // This finds missing and surplus names, but not repeats: one row entered twice leaves both
    // sets equal. The size check then fails, for example with 85 rows against 84 names.
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), header);
    EXPECT_EQ(rows.size(), header.size()) << "an export has two rows";
}

// No network is written and no axis created, since the handle check needs neither. The rows with
// kFrameD are the exception to kNoAxis: with a bad argument they answer kBadArgument even here.
TEST_F(Frames, NullHandle) {
    CallRecorder recorder;
    for (const FrameRow& row : perAxisRows()) {
        EXPECT_EQ(row.call(nullptr), row.answers.nullHandle) << row.name;
        if (row.bad) {
            EXPECT_EQ(row.bad(nullptr), row.answers.badNullHandle) << row.name << " (bad argument)";
        }
    }
    // The recorder was started before the loop, so this one check covers the good and the bad
    // calls of every row.
    EXPECT_TRUE(recorder.calls().empty());
}

// The handle is valid and its drive is in the network, so the missing connect is the one reason
// left for a refusal.
TEST_F(Frames, NotConnected) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle axis = create("X");
    CallRecorder recorder;
    expectRefusedAsNotConnected(axis);
    EXPECT_TRUE(recorder.calls().empty());
}

// With handle and connection in order, the argument check is the one that decides. The valid calls
// are left out because on a bound axis they would do real work on the bus.
TEST_F(Frames, BadArgumentsOfABoundAxis) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle axis = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // Started after the connect, so that whatever the connect itself does on the bus isn't
    // counted.
    CallRecorder recorder;
    for (const FrameRow& row : perAxisRows()) {
        if (row.bad) {
            // Nearly all rows expect kBadArgument. GetErrorDataArray still gives
            // VELA_ERR_NOT_AVAILABLE, because on a K5 axis its answer is fixed and the null
            // pointer is never considered.
            EXPECT_EQ(row.bad(axis), row.answers.badConnected) << row.name;
        }
    }
    EXPECT_TRUE(recorder.calls().empty());
}

// Creating an axis while connected puts the whole connection out of date. Even X, bound a moment
// before, is refused until the next connect.
TEST_F(Frames, BindingOutOfDate) {
    root_.writeNetwork(slaveToml("X", "K5"));
    AxisHandle axis = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    create("Y");  // state 2
    CallRecorder recorder;
    expectRefusedAsNotConnected(axis);
    EXPECT_TRUE(recorder.calls().empty());
    // The handle-free query is refused in state 2 as well, here with a valid pointer, so the code
    // can't come from the argument.
    int32_t count = -1;
    EXPECT_EQ(VELA_GetSlaveAmount(&count), kNotConnected);
    // The next connect binds the registered axis again.
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_EQ(VELA_GetSlaveID(axis, &i1), VELA_OK);
    // Slave indices count from 0 in the order of the network, and X is its only drive.
    EXPECT_EQ(i1, 0);
}

// An axis created while connected is never registered, so a later connect does not
// bind it: it must not reach slave 0 (drive X) through a slave index it never got.
TEST_F(Frames, AxisCreatedWhileConnectedStaysUnboundAfterTheNextConnect) {
    // X becomes slave 0 and Y slave 1. Y is thus a drive that really exists in the network, and a
    // refusal can't be explained by a missing drive.
    writeTwoDrives();
    AxisHandle x = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    AxisHandle y = create("Y");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // State 1 means the connection itself is up to date. The refusals below must therefore come
    // from the binding of the axis y and not from the state of the connection.
    ASSERT_EQ(connectionState(), 1);
    // Taken before any call on y, as the reference for both comparisons below.
    const double maskBefore = inputMask();
    CallRecorder recorder;
    // ServoOn is tried on its own first because its effect on slave 0 can be seen in the mask. An
    // unbound axis whose index defaulted to 0 would switch on drive X here.
    EXPECT_EQ(VELA_ServoOn(y), kNotConnected);
    EXPECT_TRUE(recorder.calls().empty());
    // The recorder shows that no call was made; the unchanged mask shows the same from the drive's
    // side.
    EXPECT_EQ(inputMask(), maskBefore);
    expectRefusedAsNotConnected(y);
    EXPECT_TRUE(recorder.calls().empty());
    // The bound axis works as before.
    EXPECT_EQ(VELA_GetSlaveID(x, &i1), VELA_OK);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(VELA_ServoOn(x), VELA_OK);
    // The counterpart to the check above: the same call on the bound axis does change the mask,
    // which proves that an unchanged mask means something.
    EXPECT_NE(inputMask(), maskBefore);
}

// A disconnect empties the registry: axes made before it are bound by no later connect.
TEST_F(Frames, AxisFromBeforeADisconnectStaysUnbound) {
    writeTwoDrives();
    // This handle is kept across the disconnect on purpose. The object stays usable as an
    // argument, but it has lost its place in the registry.
    AxisHandle old = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    ASSERT_EQ(VELA_Disconnect(), VELA_OK);
    // Created while disconnected, so it is registered, and it is the only axis the next connect
    // has to bind.
    AxisHandle y = create("Y");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    CallRecorder recorder;
    // The connection is up and drive X is present, yet the old handle gets the same answers as if
    // nothing were connected.
    expectRefusedAsNotConnected(old);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(VELA_GetSlaveID(y, &i1), VELA_OK);
    // The index is the drive's place in the network and not the order of registration: y is the
    // only registered axis, but Y is the second drive, so it gets 1 and not 0.
    EXPECT_EQ(i1, 1);
    // Made again after a disconnect, the same drive is bound at the next connect.
    ASSERT_EQ(VELA_Disconnect(), VELA_OK);
    // A new handle for the same drive name, created after the registry was emptied, so this one is
    // registered again.
    AxisHandle renewed = create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_EQ(VELA_GetAxisName(renewed, text), VELA_OK);
    EXPECT_STREQ(text, "X");
    // Binding is tied to the handle and not to the drive name. The old handle stays refused
    // although another one for X is now bound.
    EXPECT_EQ(VELA_GetAxisName(old, text), kNotConnected);
}

// Unlike a disconnect followed by a connect, a reconnect needs no new handles.
TEST_F(Frames, ReconnectKeepsTheBindings) {
    writeTwoDrives();
    // The second drive is used because its index is 1; a binding that was lost and fell back to 0
    // would show in the check below.
    AxisHandle y = create("Y");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    ASSERT_EQ(VELA_Reconnect(0), VELA_OK);
    EXPECT_EQ(VELA_GetSlaveID(y, &i1), VELA_OK);
    EXPECT_EQ(i1, 1);
    // A command is sent as well as a query, so that the test doesn't rest on a stored index alone.
    EXPECT_EQ(VELA_StopMotion(y), VELA_OK);
}

// The constant answers of the error slots stay for an unbound axis too.
TEST_F(Frames, ConstantSlotsAnswerBeforeAnyCheck) {
    writeTwoDrives();
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // Neither M nor R is in the network written above. Both are created while connected and so
    // never registered, and the connect that follows succeeds without them and leaves them
    // unbound.
    AxisHandle m3 = create("M", VELA_UNIT_MM, VELA_MODEL_M3);
    AxisHandle rune = create("R", VELA_UNIT_MM, VELA_MODEL_RUNE);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    CallRecorder recorder;
    // What is fixed depends on model and export: an M3 axis has no error data, just as the K5 rows
    // of the table have no error data array. On the RUNE axis all four error queries below give
    // VELA_ERR_WRONG_MODEL.
    EXPECT_EQ(VELA_GetErrorData(m3, &i1), VELA_ERR_NOT_AVAILABLE);
    EXPECT_EQ(VELA_IsError(rune, &f1), VELA_ERR_WRONG_MODEL);
    EXPECT_EQ(VELA_GetErrorData(rune, &i1), VELA_ERR_WRONG_MODEL);
    EXPECT_EQ(VELA_GetErrorDataArray(rune, words), VELA_ERR_WRONG_MODEL);
    EXPECT_EQ(VELA_GetErrorMessage(rune, text), VELA_ERR_WRONG_MODEL);
    // The text buffer is checked before the slot.
    EXPECT_EQ(VELA_GetErrorMessage(rune, nullptr), kBadArgument);
    // IsError is a real query on an M3 axis, so here the missing binding decides. This shows that
    // the constants above are chosen per export and not for the whole model.
    EXPECT_EQ(VELA_IsError(m3, &f1), kNotConnected);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(Frames, GlobalsWithoutNetwork) {
    // Has to happen before the loop, because the ConnectLumabus row expects the failure that the
    // missing key causes.
    root_.removeRegistryKey("HKLM", "software\\korel");
    CallRecorder recorder;
    for (const GlobalRow& row : globalRows())
        EXPECT_EQ(row.call(), row.answer) << row.name;
    EXPECT_TRUE(recorder.calls().empty());
    // Confirms that no row left a connection open, which would also have changed the answers of
    // the rows after it.
    EXPECT_EQ(connectionState(), 0);
}

// The return value is the connection state itself and not a result code, so 1 here means connected
// and no error. The tests go through the three states in turn: 0 before a connect, 1 after it, 2
// once an axis is created while connected.
TEST_F(Frames, ComSuccessReturnsAndWritesTheState) {
    int32_t state = -1;
    EXPECT_EQ(VELA_GetComSuccess(&state), 0);
    EXPECT_EQ(state, 0);
    root_.writeNetwork(slaveToml("X", "K5"));
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_EQ(VELA_GetComSuccess(&state), 1);
    EXPECT_EQ(state, 1);
    // No drive Y exists in this network. Creating the axis alone is enough for state 2, before any
    // connect looks for the drive.
    create("Y");
    EXPECT_EQ(VELA_GetComSuccess(&state), 2);
    EXPECT_EQ(state, 2);
}

// Frame C clears the out value after the handle check, before the connection and
// the other pointers; a null handle leaves it untouched.
TEST_F(Frames, FrameCClearsTheOutValueBeforeTheConnectionCheck) {
    // No network is written and nothing connects, so every call with this handle stops at the
    // connection check at the latest.
    AxisHandle axis = create("X");
    // A start value other than 0 makes the clearing visible.
    double value = 5.0;
    EXPECT_EQ(VELA_GetVar(axis, "X_acc", &value), kNotConnected);
    EXPECT_EQ(value, 0.0);
    value = 5.0;
    // Two things are wrong here, the connection and the name. The connection is reported, and the
    // out value is cleared all the same.
    EXPECT_EQ(VELA_GetVar(axis, nullptr, &value), kNotConnected);
    EXPECT_EQ(value, 0.0);
    VelaFlag flag = 1;
    EXPECT_EQ(VELA_GetState(axis, "O1", &flag), kNotConnected);
    EXPECT_EQ(flag, 0);
    int32_t task = 5;
    EXPECT_EQ(VELA_RunFuncPDL(axis, nullptr, &task), kNotConnected);
    // The task number is cleared to -1 and not to 0 as the other out values are, so a caller can't
    // take 0 as the mark for "no task".
    EXPECT_EQ(task, -1);
    // All three are set again because the calls above cleared them; otherwise the checks for
    // untouched values would compare against the wrong start.
    value = 5.0;
    flag = 1;
    task = 5;
    // With a null handle the call returns before it clears anything, so the caller's old value
    // survives. Only the return code tells that it is stale.
    EXPECT_EQ(VELA_GetVar(nullptr, "X_acc", &value), kNoAxis);
    EXPECT_EQ(VELA_GetState(nullptr, "O1", &flag), kNoAxis);
    EXPECT_EQ(VELA_RunFuncPDL(nullptr, "X_init_exec", &task), kNoAxis);
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(task, 5);
}

}  // namespace
