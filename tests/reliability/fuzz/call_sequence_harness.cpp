// Fuzz harness of the exported interface: the input is a program of calls. Each
// step is one of the 84 exports with arguments drawn from boundary values (null
// handles and pointers, names of 0, 12 and 13 characters, indices -1, 0, 255 and
// 256, point numbers 0, 1, 32 and 33, NaN and infinite values, huge time-outs),
// or an act of the simulated network: an injected failure of a bus call, a slave
// that stops answering, the link going down, a fault, time passing, another
// network file. Everything runs on virtual time.
//
// Besides the sanitizers, each call is held to the interface: its result code is
// one the interface documents, a null handle gives 1, an axis call while not
// connected touches no drive, flags come back 0 or 1, texts are terminated.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "vela/test_environment.h"
#include "export_results.h"
#include "fuzz_input.h"
#include "vela/axis.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace {

using vela::fuzz::FuzzInput;

// NaN compares false with every number, so a range test written as "value < limit" lets it
// through. Infinity passes such tests on one side and turns sums and products infinite or NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

constexpr double kDoubles[] = {0.0,     -0.0, 1.0,  -1.0,  0.5,    2.5,      -2.5, 10.0,      100.0,     360.0,
                               -1000.0, 1e9,  -1e9, 1e308, -1e308, 4.9e-324, kNaN, kInfinity, -kInfinity};
constexpr int32_t kIndices[] = {-1, 0, 1, 7, 8, 255, 256, kMinInt, kMaxInt};
constexpr int32_t kPoints[] = {0, 1, 2, 5, 12, 32, 33, -1, kMinInt, kMaxInt};
// The last two are the largest positive signed value and the largest unsigned one, which reads as
// -1 if it is ever treated as signed. In milliseconds they are about 24.8 and 49.7 days, which is
// why the waits go through bounded().
constexpr uint32_t kTimeouts[] = {0, 5, 10, 11, 100, 1000, 3000, 30000, 0x7FFFFFFFu, 0xFFFFFFFFu};
constexpr int32_t kIntegers[] = {kMinInt, -1, 0, 1, 2, 3, 4, 5, 100, 300, 500, 4095, 4096, kMaxInt};
constexpr int32_t kCounts[] = {-1, 0, 1, 2, 3, 4, 255, 256};
constexpr int32_t kWaitMs[] = {kMinInt, -1, 0, 10, 100, 1000, kMaxInt};
// 2 and 255 are neither 0 nor 1, so a callee that compares a flag byte with 1 behaves differently
// from one that tests it for non-zero.
constexpr uint8_t kFlagBytes[] = {0, 1, 2, 255};
constexpr int32_t kModels[] = {-1, 0, 1, 2, 3, 4, 5};
constexpr int32_t kUnits[] = {-1, 0, 1, 2};
constexpr int32_t kRootChoices[] = {0, 0, 1, 2, -1};
constexpr int32_t kStateValues[] = {0, 1, 2};

// Has to stay above kDriveNames: objects at namespace scope in one source file are initialised in
// order of definition, and that table stores this string's c_str(). The string is const, so the
// stored pointer remains valid while the inputs run.
const std::string kLongName(300, 'N');
// The last three entries are one character over the limit of 12, a text of format directives that
// does damage if it is ever used as a format string, and bytes outside printable ASCII.
const char* const kAxisNames[] = {nullptr,         "",       "X",           "Y", "Z", "IO", "M", "ABCDEFGHIJKL",
                                  "ABCDEFGHIJKLM", "%s%n%d", "\xff\x80\x7f"};
const char* const kDriveNames[] = {nullptr,
                                   "",
                                   "X_vel_max",
                                   "X_homed",
                                   "X_ready",
                                   "task_st",
                                   "in_xor",
                                   "lumaBus_DO",
                                   "I1",
                                   "O1",
                                   "EO1",
                                   "ALM",
                                   "X_pe",
                                   "AL024",
                                   "X_init_exec",
                                   "Write_PosTrigArray",
                                   "comclrpage",
                                   "X_name",
                                   "ver_mdp_new",
                                   "ABCDEFGHIJKL",
                                   "ABCDEFGHIJKLM",
                                   kLongName.c_str(),
                                   "%s%n"};
// These operations are failed for one slave position through velasim_fail. The ones in kMachineOps
// belong to no slave and go through velasim_fail_operation, which takes no position.
const char* const kSlaveOps[] = {"BusSetVar",       "BusSetVarLong",     "BusGetVar",     "BusSetVarArray",
                                 "BusGetVarArray",  "BusGetWordArray",   "BusSetState",   "BusGetState",
                                 "BusRunFunction",  "BusKillTask",       "BusResetDrive", "BusGetErrorCode",
                                 "BusGetErrorText", "BusGetAlarmLogText"};
const char* const kMachineOps[] = {"BusInitialise",        "BusPrepare",         "BusOpenNetwork",
                                   "BusSelectAdapter",     "BusStartNetwork",    "BusConnectOption",
                                   "BusCloseNetwork",      "BusCheckLink",       "BusReconnect",
                                   "BusSetCallbackStates", "BusGetAdapterCount", "BusGetAdapterInfo"};
const char* const kFaults[] = {"X_pe", "X_OL", "X_tmpovr", "X_Cur_Err", "AL020", "AL024", "AL861", "ALFB2", "nope"};
const char* const kDriveStates[] = {"X_homed", "X_ready", "X_servo_ready", "S_RDY", "X_stop",
                                    "COIN",    "ALM",     "X_run",         "I1",    "EO2"};
const char* const kDriveVars[] = {"X_StIdenext", "X_StIdClrErr", "in_xor", "lumaBus_DO", "comclrpage",
                                  "X_ref_vel",   "task_st",      "Vbus",   "X_ref_pos",  "X_log_last_num"};
constexpr int32_t kFailCounts[] = {1, 2, -1};
constexpr double kAdvanceMs[] = {0.1, 1.0, 10.0, 100.0, 1000.0, 5000.0, 60000.0};
constexpr int32_t kAdapterCounts[] = {-1, 0, 1, 2, 3, 1000};

// The network files the program can switch between; the next connect reads the one written last.
const char* const kNetworks[] = {
    // Every model, two M3 firmware variants, one linear-capable K6. Their flash saves
    // keep them busy for 2 ms (20 unanswered reads), not 400 (4000 reads).
    "[[slave]]\nname = \"X\"\nmodel = \"K5\"\n[slave.vars]\nsim_flash_ms = 2\n"
    "[[slave]]\nname = \"Y\"\nmodel = \"K6\"\n[slave.vars]\nX_rotaryType = 2\nsim_flash_ms = 2\n"
    "[[slave]]\nname = \"Z\"\nmodel = \"K5R\"\n[slave.vars]\nsim_flash_ms = 2\n"
    "[[slave]]\nname = \"IO\"\nmodel = \"RUNE\"\n[slave.vars]\nsim_flash_ms = 2\n"
    "[[slave]]\nname = \"M\"\nmodel = \"M3\"\n[slave.vars]\nsim_flash_ms = 2\n"
    "[[slave]]\nname = \"ABCDEFGHIJKL\"\nmodel = \"M3\"\n[slave.vars]\nver_mdp_new = [1, 2, 512]\n"
    "\"X_dualloop.all\" = 17\nsim_flash_ms = 2\n",
    // A slow second slave and a silent third one, which ends the count.
    "[[slave]]\nname = \"X\"\nmodel = \"K5\"\n"
    "[[slave]]\nname = \"Y\"\nmodel = \"K6\"\nfail_first_reads = 49\n"
    "[[slave]]\nname = \"Z\"\nmodel = \"K5R\"\nanswers = false\n"
    "[[slave]]\nname = \"M\"\nmodel = \"M3\"\n[slave.vars]\nsim_flash_ms = 2\n",
    // Two slaves of one name.
    "[[slave]]\nname = \"X\"\nmodel = \"K5\"\n[[slave]]\nname = \"X\"\nmodel = \"K6\"\n",
    // Old M3 firmware, a motor type no unit fits, scale variables of 0.
    "[[slave]]\nname = \"M\"\nmodel = \"M3\"\n[slave.vars]\nver_mdp_new = [1, 2, 511]\n"
    "[[slave]]\nname = \"Y\"\nmodel = \"K6\"\n[slave.vars]\nX_rotaryType = 3\n"
    "[[slave]]\nname = \"X\"\nmodel = \"K5\"\n[slave.vars]\nX_cntperunit = 0\n"
    "[[slave]]\nname = \"IO\"\nmodel = \"RUNE\"\n[slave.vars]\nX_cntperunit = 0\n",
    // No slave.
    "",
    // Not a network file at all.
    "[[slave]\nname = ",
};
// Follows the table by itself, so a network can be added without touching step 95. With the
// present six entries a byte of 8 selects 8 % 6 = 2, the network with two slaves of one name.
constexpr size_t kNetworkCount = sizeof kNetworks / sizeof kNetworks[0];
// The largest network has six slaves at positions 0 to 5, so position 6 addresses a slave that
// does not exist. Raise this when a network gets more slaves, or its last ones are out of reach of
// the injected events.
constexpr uint32_t kSlavePositions = 7;  // every slave of the largest network, and one past it

// A wait whose time-out exceeds this is stopped by a failed bus call after
// kWatchdogCalls calls, so one input never polls for hours of virtual time.
constexpr uint32_t kWatchdogThresholdMs = 2000;
// Counts bus calls, not milliseconds, so the virtual time at which a long wait is cut off depends
// on how long each call takes.
constexpr uint64_t kWatchdogCalls = 500;
// An input ends after this many steps or this much virtual time.
constexpr int kMaxSteps = 256;
// Connects, resets, flash saves and trigger-table writes poll the bus thousands of
// times each (a flash save reads without pause for as long as the drive is busy);
// an input makes at most this many of them, so executions stay fast.
constexpr int kMaxHeavySteps = 6;
// Ten virtual minutes, 600000 ms. Run() compares with "greater than" after each step, so ten
// advances of 60000 ms alone do not end an input, while an eleventh does.
constexpr double kMaxVirtualMsPerInput = 10.0 * 60.0 * 1000.0;
// Flags are preset to this, so an untouched flag can be told from a written one.
constexpr VelaFlag kUntouched = 0xAA;

// The abort is what makes libFuzzer treat the input as a crash and report it. Because this does
// not return, the checks that call it need no error path of their own, and the destructor of
// Program does not run after a finding.
[[noreturn]] void finding(const char* call, const std::string& what) {
    std::fprintf(stderr, "call sequence finding: %s: %s\n", call, what.c_str());
    std::abort();
}

// Built on the first call and kept until the process exits, so the inputs of one process share a
// single root. LLVMFuzzerInitialize makes that first call, after it has set the environment.
vela::testing::TempRoot& root() {
    static vela::testing::TempRoot instance;
    return instance;
}

// Uses the return value and passes null for the out pointer, so it needs no buffer. Step 7 checks
// separately that the returned and the written state agree. The checks below treat 1 as connected
// and other values as not connected.
int32_t connectionState() { return VELA_GetComSuccess(nullptr); }

class Program {
public:
    explicit Program(FuzzInput& input) : in_(input) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { release(); }

    // Ends at the first of three limits: the input is used up, kMaxSteps steps are done, or too
    // much virtual time has passed. Time is checked after a step, so the last step may run past
    // the limit.
    void run() {
        const double start = velasim_now_ms();
        for (int step = 0; step < kMaxSteps && !in_.empty(); ++step) {
            // The loop counter hides the method of the same name, so the call needs "this->".
            this->step();
            if (velasim_now_ms() - start > kMaxVirtualMsPerInput)
                break;
        }
    }

private:
    // --- Arguments ---------------------------------------------------------

    AxisHandle axis() {
        // One value more than there are axes stands for the null handle. With two axes, a byte of
        // 3 gives 3 % 3 = 0, the first axis, and a byte of 5 gives 2, null. With no axis the
        // divisor is 1, so the result is null and there is no division by zero.
        const size_t choice = in_.byte() % (axes_.size() + 1);
        return choice == axes_.size() ? nullptr : axes_[choice];
    }

    // Caller-owned memory of exactly the size the interface asks for, on the heap
    // so that the address sanitizer sees every byte past it; null one time in eight.
    template <typename Value>
    Value* out(std::vector<std::unique_ptr<Value[]>>& keep, size_t count = 1, Value preset = Value{}) {
        // The low three bits are zero for 32 of the 256 byte values, which gives the one in eight.
        // The null is recorded so that axisCall() can accept a bad-argument result that the
        // export's own list lacks.
        if ((in_.byte() & 7) == 0) {
            nullGiven_ = true;
            return nullptr;
        }
        // The caller's list keeps the buffer alive through the call. A pointer handed out earlier
        // stays valid when the list grows, because only the unique_ptr moves and not the array it
        // owns; exports with two flag or real arguments depend on that.
        keep.push_back(std::make_unique<Value[]>(count));
        for (size_t i = 0; i < count; ++i)
            keep.back()[i] = preset;
        return keep.back().get();
    }
    VelaFlag* flag() { return out<VelaFlag>(flags_, 1, kUntouched); }
    double* real() { return out<double>(doubles_, 1, 0.0); }

    // A null name counts as a null pointer for the result check, just as a null buffer from out()
    // does. Code that picks a name from kDriveNames directly would lose that record.
    const char* driveName() {
        const char* name = in_.pick(kDriveNames);
        if (name == nullptr)
            nullGiven_ = true;
        return name;
    }
    double number() { return in_.pick(kDoubles); }
    uint32_t slave() { return in_.byte() % kSlavePositions; }
    int32_t integer() { return in_.pick(kIntegers); }

    // --- Checks ------------------------------------------------------------

    // The documented codes are the export's row of the table that vela/axis.h's
    // @return lines are held to.
    static void expect(const char* call, int32_t result) {
        for (const int32_t code : vela::exports::documentedResults(call))
            if (result == code)
                return;
        finding(call, "result " + std::to_string(result) + " is not one the interface documents");
    }

    // Reads the flags that flag() handed out for the call just made, which flags_ still holds. The
    // preset 0xAA is accepted because a refused call may leave its flag unwritten; a 2 or a 255 is
    // a finding.
    void checkFlags(const char* call) const {
        for (const auto& flagMemory : flags_)
            if (flagMemory[0] != 0 && flagMemory[0] != 1 && flagMemory[0] != kUntouched)
                finding(call, "a flag came back as " + std::to_string(flagMemory[0]));
    }

    // One call of an axis export. Beyond the documented codes: a null handle gives 1
    // (6 first where the frame checks an argument first), a null pointer may give 6,
    // and while not connected the call answers 10 (or its model's constant) without
    // touching the bus.
    template <typename Call>
    void axisCall(const char* name, Call&& call, bool argumentFirst = false) {
        nullGiven_ = false;
        flags_.clear();
        doubles_.clear();
        const AxisHandle handle = axis();
        const int32_t stateBefore = connectionState();
        const double before = velasim_now_ms();
        const int32_t result = call(handle);
        if (!(result == VELA_ERR_BAD_ARGUMENT && nullGiven_))
            expect(name, result);
        if (handle == nullptr && result != VELA_ERR_NO_AXIS && !(argumentFirst && result == VELA_ERR_BAD_ARGUMENT))
            finding(name, "a null handle gave " + std::to_string(result));
        if (handle == nullptr || stateBefore != 1) {
            if (velasim_now_ms() != before)
                finding(name, "a refused call reached the bus");
            if (handle != nullptr && result != VELA_ERR_NOT_CONNECTED && result != VELA_ERR_BAD_ARGUMENT &&
                result != VELA_ERR_WRONG_MODEL && result != VELA_ERR_NOT_AVAILABLE)
                finding(name, "not connected, yet the result is " + std::to_string(result));
        }
        checkFlags(name);
    }

    // Connect, either way: success leaves state 1; a failure past the registry check leaves 0.
    void checkConnect(const char* name, int32_t result, bool refusedBeforeWork) {
        expect(name, result);
        const int32_t state = connectionState();
        if (result == VELA_OK && state != 1)
            finding(name, "success with connection state " + std::to_string(state));
        if (result != VELA_OK && result != VELA_ERR_TOOL_MISSING && !refusedBeforeWork && state != 0)
            finding(name, "failure " + std::to_string(result) + " left connection state " + std::to_string(state));
        if (result == VELA_OK) {
            int32_t count = -1;
            if (VELA_GetSlaveAmount(&count) != VELA_OK || count < 1 || count > velasim_slave_count())
                finding(name, "slave amount " + std::to_string(count) + " after a successful connect");
        }
    }

    // A wait with a huge time-out ends at a failed bus call instead of running for hours.
    template <typename Wait>
    int32_t bounded(uint32_t timeoutMs, Wait&& wait) {
        // Of the values in kTimeouts this affects 3000, 30000 and the two huge ones; waits up to
        // 1000 ms run to their own time-out. The injected failure makes the wait return an error
        // code, which the caller's list of documented codes has to contain.
        if (timeoutMs > kWatchdogThresholdMs)
            velasim_fail_call_number(kWatchdogCalls);
        const int32_t result = wait();
        // Takes back the armed failure when the wait finished before the limit. Left in place, it
        // would strike a bus call of some later, unrelated step.
        if (timeoutMs > kWatchdogThresholdMs)
            velasim_fail_call_number(0);
        return result;
    }

    // --- Steps -----------------------------------------------------------------

    bool heavyAllowed() { return heavySteps_++ < kMaxHeavySteps; }

    void step() {
        std::vector<std::unique_ptr<int32_t[]>> ints;
        std::vector<std::unique_ptr<uint32_t[]>> words;
        std::vector<std::unique_ptr<char[]>> texts;
        const int op = in_.byte() % 97;
        const bool heavy = op == 4 || op == 35 || op == 71 || op == 72 || op == 74 || op == 77 || op == 81;
        if (heavy && !heavyAllowed())
            return;
        switch (op) {
        case 0: {
            const char* name = in_.pick(kAxisNames);
            const AxisHandle created = std::apply(
                VELA_CreateAxis, std::tuple{name, in_.pick(kUnits), in_.pick(kModels), in_.pick(kRootChoices)});
            if (created != nullptr) {
                if (name == nullptr || std::strlen(name) > 12)
                    finding("VELA_CreateAxis", "accepted a null or too long name");
                axes_.push_back(created);
            }
            break;
        }
        case 1: {
            // The handle is forgotten with the axis: the caller never uses a freed handle.
            const AxisHandle handle = axis();
            VELA_DestroyAxis(handle);
            std::erase(axes_, handle);
            break;
        }
        case 2:
            axisCall("VELA_InitialAxis", [&](AxisHandle a) {
                return std::apply(VELA_InitialAxis, std::tuple{a, number(), number(), number(), number(), integer(),
                                                               number(), number(), number()});
            });
            break;
        case 3: {
            auto text = std::make_unique<char[]>(256);
            std::memset(text.get(), 0x5A, 256);
            VELA_GetVersion(text.get());
            if (std::memchr(text.get(), '\0', 256) == nullptr)
                finding("VELA_GetVersion", "the text is not terminated within 256 bytes");
            break;
        }
        case 4: checkConnect("VELA_ConnectLumabus", VELA_ConnectLumabus(in_.pick(kFlagBytes)), false); break;
        case 5:
            expect("VELA_Disconnect", VELA_Disconnect());
            if (connectionState() != 0)
                finding("VELA_Disconnect", "the connection state is not 0 after it");
            break;
        case 6: {
            nullGiven_ = false;
            int32_t* count = out(ints, 1, -7);
            const int32_t result = VELA_GetSlaveAmount(count);
            if (!(result == VELA_ERR_BAD_ARGUMENT && nullGiven_))
                expect("VELA_GetSlaveAmount", result);
            if (!nullGiven_ && (result == VELA_OK) != (connectionState() == 1))
                finding("VELA_GetSlaveAmount", "answered " + std::to_string(result) + " in connection state " +
                                                   std::to_string(connectionState()));
            break;
        }
        case 7: {
            int32_t* state = out(ints, 1, -7);
            const int32_t result = VELA_GetComSuccess(state);
            if (result < 0 || result > 2 || (state != nullptr && *state != result))
                finding("VELA_GetComSuccess", "returned " + std::to_string(result) + " and wrote another value");
            break;
        }
        case 8: axisCall("VELA_GetSlaveID", [&](AxisHandle a) { return VELA_GetSlaveID(a, out(ints)); }); break;
        case 9:
            axisCall("VELA_GetAxisName", [&](AxisHandle a) {
                char* name = out(texts, 13, 'Z');
                const int32_t result = VELA_GetAxisName(a, name);
                if (result == VELA_OK && std::memchr(name, '\0', 13) == nullptr)
                    finding("VELA_GetAxisName", "the name is not terminated within 13 bytes");
                return result;
            });
            break;
        case 10: axisCall("VELA_GetFeedbackPos", [&](AxisHandle a) { return VELA_GetFeedbackPos(a, real()); }); break;
        case 11: axisCall("VELA_GetFeedbackVel", [&](AxisHandle a) { return VELA_GetFeedbackVel(a, real()); }); break;
        case 12: axisCall("VELA_GetVel", [&](AxisHandle a) { return VELA_GetVel(a, real()); }); break;
        case 13: axisCall("VELA_GetAcc", [&](AxisHandle a) { return VELA_GetAcc(a, real()); }); break;
        case 14: axisCall("VELA_GetDec", [&](AxisHandle a) { return VELA_GetDec(a, real()); }); break;
        case 15: axisCall("VELA_GetDecKill", [&](AxisHandle a) { return VELA_GetDecKill(a, real()); }); break;
        case 16: axisCall("VELA_GetSmoothTime", [&](AxisHandle a) { return VELA_GetSmoothTime(a, out(ints)); }); break;
        case 17: axisCall("VELA_GetInPosWidth", [&](AxisHandle a) { return VELA_GetInPosWidth(a, real()); }); break;
        case 18:
            axisCall("VELA_GetSwLimitPos", [&](AxisHandle a) {
                return std::apply(VELA_GetSwLimitPos, std::tuple{a, real(), real()});
            });
            break;
        case 19: axisCall("VELA_SetVel", [&](AxisHandle a) { return VELA_SetVel(a, number()); }); break;
        case 20: axisCall("VELA_SetAcc", [&](AxisHandle a) { return VELA_SetAcc(a, number()); }); break;
        case 21: axisCall("VELA_SetDec", [&](AxisHandle a) { return VELA_SetDec(a, number()); }); break;
        case 22: axisCall("VELA_SetDecKill", [&](AxisHandle a) { return VELA_SetDecKill(a, number()); }); break;
        case 23: axisCall("VELA_SetSmoothTime", [&](AxisHandle a) { return VELA_SetSmoothTime(a, integer()); }); break;
        case 24: axisCall("VELA_SetInPosWidth", [&](AxisHandle a) { return VELA_SetInPosWidth(a, number()); }); break;
        case 25:
            axisCall("VELA_SetSwLimitPos", [&](AxisHandle a) { return VELA_SetSwLimitPos(a, number(), number()); });
            break;
        case 26: axisCall("VELA_ServoOn", [&](AxisHandle a) { return VELA_ServoOn(a); }); break;
        case 27: axisCall("VELA_ServoOff", [&](AxisHandle a) { return VELA_ServoOff(a); }); break;
        case 28:
            axisCall("VELA_MoveAbsolute", [&](AxisHandle a) {
                return std::apply(VELA_MoveAbsolute, std::tuple{a, number(), number(), number(), number()});
            });
            break;
        case 29:
            axisCall("VELA_MoveRelative", [&](AxisHandle a) {
                return std::apply(VELA_MoveRelative, std::tuple{a, number(), number(), number(), number()});
            });
            break;
        case 30: axisCall("VELA_JogPositive", [&](AxisHandle a) { return VELA_JogPositive(a, number()); }); break;
        case 31: axisCall("VELA_JogNegative", [&](AxisHandle a) { return VELA_JogNegative(a, number()); }); break;
        case 32: axisCall("VELA_StopMotion", [&](AxisHandle a) { return VELA_StopMotion(a); }); break;
        case 33: axisCall("VELA_StartHome", [&](AxisHandle a) { return VELA_StartHome(a); }); break;
        case 34: axisCall("VELA_SetZero", [&](AxisHandle a) { return VELA_SetZero(a); }); break;
        case 35: axisCall("VELA_ResetDrive", [&](AxisHandle a) { return VELA_ResetDrive(a); }); break;
        case 36: axisCall("VELA_ClearError", [&](AxisHandle a) { return VELA_ClearError(a); }); break;
        case 37: axisCall("VELA_EnableSwLimit", [&](AxisHandle a) { return VELA_EnableSwLimit(a); }); break;
        case 38: axisCall("VELA_DisableSwLimit", [&](AxisHandle a) { return VELA_DisableSwLimit(a); }); break;
        case 39: axisCall("VELA_IsReady", [&](AxisHandle a) { return VELA_IsReady(a, flag()); }); break;
        case 40: axisCall("VELA_IsHomed", [&](AxisHandle a) { return VELA_IsHomed(a, flag()); }); break;
        case 41:
            axisCall(
                "VELA_IsStopped", [&](AxisHandle a) { return VELA_IsStopped(a, flag()); }, true);
            break;
        case 42: axisCall("VELA_IsMoving", [&](AxisHandle a) { return VELA_IsMoving(a, flag()); }); break;
        case 43: axisCall("VELA_IsError", [&](AxisHandle a) { return VELA_IsError(a, flag()); }); break;
        case 44: axisCall("VELA_IsSwLimitEn", [&](AxisHandle a) { return VELA_IsSwLimitEn(a, flag()); }); break;
        case 45:
            axisCall("VELA_IsHwLimit", [&](AxisHandle a) {
                return std::apply(VELA_IsHwLimit, std::tuple{a, flag(), flag()});
            });
            break;
        case 46:
            axisCall("VELA_IsSwLimit", [&](AxisHandle a) {
                return std::apply(VELA_IsSwLimit, std::tuple{a, flag(), flag()});
            });
            break;
        case 47:
            axisCall("VELA_WaitServoReady", [&](AxisHandle a) {
                const uint32_t timeout = in_.pick(kTimeouts);
                return bounded(timeout, [&] { return VELA_WaitServoReady(a, timeout); });
            });
            break;
        case 48:
            axisCall("VELA_WaitHomeOver", [&](AxisHandle a) {
                const uint32_t timeout = in_.pick(kTimeouts);
                return bounded(timeout, [&] { return VELA_WaitHomeOver(a, timeout); });
            });
            break;
        case 49:
            axisCall("VELA_WaitMoveOver", [&](AxisHandle a) {
                const uint32_t timeout = in_.pick(kTimeouts);
                return bounded(timeout, [&] { return VELA_WaitMoveOver(a, timeout); });
            });
            break;
        case 50:
            axisCall("VELA_GetInputStatus", [&](AxisHandle a) {
                return std::apply(VELA_GetInputStatus, std::tuple{a, in_.pick(kPoints), flag()});
            });
            break;
        case 51:
            axisCall("VELA_GetOutputStatus", [&](AxisHandle a) {
                return std::apply(VELA_GetOutputStatus, std::tuple{a, in_.pick(kPoints), flag()});
            });
            break;
        case 52: axisCall("VELA_SetOutput", [&](AxisHandle a) { return VELA_SetOutput(a, in_.pick(kPoints)); }); break;
        case 53:
            axisCall("VELA_ClearOutput", [&](AxisHandle a) { return VELA_ClearOutput(a, in_.pick(kPoints)); });
            break;
        case 54:
            axisCall("VELA_ToggleOutput", [&](AxisHandle a) { return VELA_ToggleOutput(a, in_.pick(kPoints)); });
            break;
        case 55:
            axisCall("VELA_SetTriggerPosition", [&](AxisHandle a) {
                return std::apply(VELA_SetTriggerPosition, std::tuple{a, number(), number(), number()});
            });
            break;
        case 56:
            axisCall("VELA_SetTriggerInterval", [&](AxisHandle a) { return VELA_SetTriggerInterval(a, number()); });
            break;
        case 57:
            axisCall("VELA_EnableTrigger", [&](AxisHandle a) {
                return std::apply(VELA_EnableTrigger, std::tuple{a, integer(), integer()});
            });
            break;
        case 58: axisCall("VELA_DisableTrigger", [&](AxisHandle a) { return VELA_DisableTrigger(a); }); break;
        case 59:
            axisCall("VELA_SetVar", [&](AxisHandle a) {
                return std::apply(VELA_SetVar, std::tuple{a, driveName(), number()});
            });
            break;
        case 60:
            axisCall("VELA_SetState", [&](AxisHandle a) {
                return std::apply(VELA_SetState, std::tuple{a, driveName(), in_.pick(kFlagBytes)});
            });
            break;
        case 61:
            axisCall("VELA_GetVar", [&](AxisHandle a) {
                return std::apply(VELA_GetVar, std::tuple{a, driveName(), real()});
            });
            break;
        case 62:
            axisCall("VELA_GetState", [&](AxisHandle a) {
                return std::apply(VELA_GetState, std::tuple{a, driveName(), flag()});
            });
            break;
        case 63:
            axisCall("VELA_RunFuncPDL", [&](AxisHandle a) {
                return std::apply(VELA_RunFuncPDL, std::tuple{a, driveName(), out(ints, 1, -7)});
            });
            break;
        case 64:
            axisCall(
                "VELA_KillTask",
                [&](AxisHandle a) {
                    return std::apply(VELA_KillTask, std::tuple{a, in_.pick(kIndices), integer()});
                },
                true);
            break;
        case 65: axisCall("VELA_GetErrorData", [&](AxisHandle a) { return VELA_GetErrorData(a, out(ints)); }); break;
        case 66:
            axisCall("VELA_IsTaskRunning", [&](AxisHandle a) {
                return std::apply(VELA_IsTaskRunning, std::tuple{a, in_.pick(kIndices), flag()});
            });
            break;
        case 67: expect("VELA_SetCallBackStates", VELA_SetCallBackStates(integer())); break;
        case 68:
            axisCall("VELA_GetErrorDataArray", [&](AxisHandle a) { return VELA_GetErrorDataArray(a, out(words, 3)); });
            break;
        case 69: axisCall("VELA_IsDriveReady", [&](AxisHandle a) { return VELA_IsDriveReady(a, flag()); }); break;
        case 70: std::apply(VELA_SetComunicationPar, std::tuple{integer(), integer(), integer()}); break;
        case 71: axisCall("VELA_SendRAMtoFalsh", [&](AxisHandle a) { return VELA_SendRAMtoFalsh(a); }); break;
        case 72: axisCall("VELA_SendRAMtoFlash", [&](AxisHandle a) { return VELA_SendRAMtoFlash(a); }); break;
        case 73: expect("VELA_Reconnect", VELA_Reconnect(in_.pick(kWaitMs))); break;
        case 74:
            axisCall("VELA_SetTriggerPositionArray", [&](AxisHandle a) {
                return std::apply(VELA_SetTriggerPositionArray, std::tuple{a, in_.pick(kIndices), number()});
            });
            break;
        case 75:
            axisCall("VELA_SetTriggerPositionStartIndex",
                     [&](AxisHandle a) { return VELA_SetTriggerPositionStartIndex(a, in_.pick(kIndices)); });
            break;
        case 76:
            axisCall("VELA_SetTriggerPositionEndIndex",
                     [&](AxisHandle a) { return VELA_SetTriggerPositionEndIndex(a, in_.pick(kIndices)); });
            break;
        case 77:
            axisCall("VELA_SetTriggerPositionStateArray", [&](AxisHandle a) {
                return std::apply(VELA_SetTriggerPositionStateArray, std::tuple{a, in_.pick(kIndices), integer()});
            });
            break;
        case 78:
            axisCall("VELA_GetVarArray", [&](AxisHandle a) {
                const int32_t count = in_.pick(kCounts);
                const char* name = driveName();
                double* values = out(doubles_, count > 0 ? static_cast<size_t>(count) : 1);
                if (count < 0)
                    nullGiven_ = true;
                return VELA_GetVarArray(a, name, values, count);
            });
            break;
        case 79:
            axisCall("VELA_SetVarArray", [&](AxisHandle a) {
                const int32_t count = in_.pick(kCounts);
                const char* name = driveName();
                double* values = out(doubles_, count > 0 ? static_cast<size_t>(count) : 1, number());
                if (count < 0)
                    nullGiven_ = true;
                return VELA_SetVarArray(a, name, values, count);
            });
            break;
        case 80:
            axisCall("VELA_GetErrorMessage", [&](AxisHandle a) {
                char* text = out(texts, 256, 'Z');
                const int32_t result = VELA_GetErrorMessage(a, text);
                if (result == VELA_OK && std::memchr(text, '\0', 256) == nullptr)
                    finding("VELA_GetErrorMessage", "the text is not terminated within 256 bytes");
                return result;
            });
            break;
        case 81: {
            const void* adapter = adapterArgument();
            checkConnect("VELA_ConnectLumabusByNetworkAdapter", VELA_ConnectLumabusByNetworkAdapter(adapter),
                         adapter == nullptr);
            break;
        }
        case 82: {
            // The caller clears a list before filling it again (its array is not freed by a fill).
            VELA_ClearNetworkAdapterInfo(&adapters_);
            const int32_t result = VELA_GetNetworkAdapterInfo(in_.flag() ? nullptr : &adapters_);
            expect("VELA_GetNetworkAdapterInfo", result);
            if (adapters_.entries == nullptr && adapters_.count != 0)
                finding("VELA_GetNetworkAdapterInfo", "a count without entries");
            break;
        }
        case 83:
            expect("VELA_ClearNetworkAdapterInfo", VELA_ClearNetworkAdapterInfo(in_.flag() ? nullptr : &adapters_));
            break;
        // --- What happens to the network --------------------------------------
        case 84: velasim_fail_call_number(1 + in_.byte() % 200); break;
        case 85:
            std::apply(velasim_fail, std::tuple{slave(), in_.pick(kSlaveOps), in_.flag() ? nullptr : driveName(),
                                                in_.pick(kFailCounts)});
            break;
        case 86: std::apply(velasim_fail_operation, std::tuple{in_.pick(kMachineOps), in_.pick(kFailCounts)}); break;
        case 87: velasim_clear_failures(); break;
        case 88: std::apply(velasim_set_answers, std::tuple{slave(), in_.flag() ? 1 : 0}); break;
        case 89: velasim_set_link(in_.flag() ? 1 : 0); break;
        case 90: velasim_advance_ms(in_.pick(kAdvanceMs)); break;
        case 91: std::apply(velasim_raise_fault, std::tuple{slave(), in_.pick(kFaults)}); break;
        case 92:
            std::apply(velasim_set_state, std::tuple{slave(), in_.pick(kDriveStates), in_.pick(kStateValues)});
            break;
        case 93: std::apply(velasim_set_var, std::tuple{slave(), in_.pick(kDriveVars), number()}); break;
        case 94: std::apply(velasim_remove_var, std::tuple{slave(), in_.pick(kDriveVars)}); break;
        case 95: {
            const char* network = kNetworks[in_.byte() % kNetworkCount];
            root().writeNetwork(network, in_.byte() % 2);
            break;
        }
        case 96:
            if (in_.flag())
                velasim_set_adapter_count(in_.pick(kAdapterCounts));
            else
                velasim_reset_adapters();
            break;
        default: break;
        }
    }

    // An adapter as a caller might pass it: none, one of the listed ones, an
    // unknown text, or 250 bytes without a terminator.
    const void* adapterArgument() {
        switch (in_.byte() % 4) {
        case 0: return nullptr;
        // The listed text points into adapters_ and is valid until that list is cleared, so it is
        // used at once and not stored. With no list filled, a fixed unknown text takes its place,
        // and no further byte is drawn.
        case 1:
            if (adapters_.entries != nullptr && adapters_.count > 0)
                return adapters_.entries[in_.byte() % adapters_.count].firstText;
            return "no adapter";
        case 2: return "\\Device\\LBF_{unknown}";
        default:
            // Kept in a member because the pointer has to outlive this function and last through
            // the connect call. The block has exactly 250 bytes, so reading one more in search of
            // a terminator is caught by the address sanitizer.
            unterminated_ = std::make_unique<char[]>(250);
            std::memset(unterminated_.get(), 'A', 250);
            return unterminated_.get();
        }
    }

    // Disconnects before destroying the axes, so no axis is removed under a live connection, then
    // frees the adapter list. Together with startFresh() this keeps one input from leaking handles
    // or a connection into the next.
    void release() {
        VELA_Disconnect();
        for (const AxisHandle handle : axes_)
            VELA_DestroyAxis(handle);
        axes_.clear();
        VELA_ClearNetworkAdapterInfo(&adapters_);
    }

    // A reference, so the FuzzInput has to outlive the Program. Its position is shared by all
    // draws, which makes each argument depend on how many bytes were consumed before it.
    FuzzInput& in_;
    // Handles that were created and not yet destroyed; null is not stored here. The number of
    // entries also sets the divisor in axis().
    std::vector<AxisHandle> axes_;
    // Zeroed from the start because the clear function receives it in step 82, step 83 and
    // release(), possibly before any fill.
    NetworkAdapterList adapters_{};
    std::unique_ptr<char[]> unterminated_;
    std::vector<std::unique_ptr<VelaFlag[]>> flags_;
    std::vector<std::unique_ptr<double[]>> doubles_;
    bool nullGiven_ = false;
    // Counts the heavy steps asked for, including refused ones. The values 0 to 5 pass, so the
    // seventh request and later ones are turned away. It starts at 0 for each input because each
    // input gets its own Program.
    int heavySteps_ = 0;
};

// Every input starts from the library and network as a fresh process has them:
// disconnected, no axis, default parameters and root choice, no injected failure.
void startFresh() {
    // Survives from one input to the next within the process, so the first line written into the
    // network file is different every time.
    static uint64_t inputs = 0;
    VELA_Disconnect();
    velasim_clear_failures();
    velasim_reset_adapters();
    // Step 70 can set these to arbitrary integers, and the library keeps them outside any Program
    // object, so destroying the last Program did not restore them.
    VELA_SetComunicationPar(200, 200, 6);
    VELA_DestroyAxis(VELA_CreateAxis("", 0, 0, 0));  // the root choice back to 0
    // A file unlike the last input's, so the next connect builds its drives afresh
    // instead of finding them as the last input left them.
    const std::string network = "# input " + std::to_string(++inputs) + "\n" + kNetworks[0];
    // Both places are written because step 95 may have changed either of them during the last
    // input.
    root().writeNetwork(network, 0);
    root().writeNetwork(network, 1);
}

}  // namespace

// libFuzzer calls this once before the first input. The variable is set before the harness makes
// its first library call, with overwrite on, so a value inherited from the shell cannot switch the
// run to real time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VELA_VIRTUAL_CLOCK", "1", 1);
    root();
    return 0;
}

// Runs one input from a clean start. The objects are destroyed in reverse order, so Program
// releases its axes and connection while the input it refers to still exists. An input without
// findings returns 0; a finding aborts before that.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startFresh();
    FuzzInput input(data, size);
    Program program(input);
    program.run();
    return 0;
}
