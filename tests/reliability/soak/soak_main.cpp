// The soak run: the console's dialog logic on an in-memory host, its three
// timers ticking (100, 500 and 500 ms) and a scripted, seeded mix of commands on
// two axes (a linear K5 drive "X" and a rotary M3 drive "Y"), for hours of
// virtual time, while the simulated network raises faults and alarms, fails bus
// calls, loses slaves and its link, and the console disconnects and reconnects.
//
// It checks that every call comes back, that the library still connects and
// answers after all of it, and that memory stays flat: the heap in use and the
// resident size are taken once the run has settled and again at its end.
//
//   reliability_soak [--hours H] [--seed S]      (defaults: 1 hour, seed 1)
//
// Exit status 0 when the run held, 1 when the heap grew or the library stopped
// answering, 2 for bad arguments.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "vela/test_environment.h"
#include "pendra/axis_library.h"
#include "pendra/globals.h"
#include "pendra/host.h"
#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "vela/axis.h"
#include "vela/platform.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

#include "memory.h"

namespace {

using namespace pendra;
using soak::measure;
using soak::Memory;

constexpr double kMsPerHour = 3600.0 * 1000.0;
// The run settles (first connect, first homing, every lazily made table) before
// memory is first measured.
constexpr double kSettleMs = 10.0 * 60.0 * 1000.0;
// Growth of the heap in use that still counts as flat: allocator slack, a failure
// rule still pending in the simulator, the longest log kept by the host.
constexpr long long kFlatHeapBytes = 512 * 1024;
// The host keeps the log as an edit box with a limit would: its newest lines.
constexpr size_t kLogLinesKept = 200;

// A dialog host in memory: texts, check and enable states and combo boxes by control id.
class SoakHost : public DialogHost {
public:
    std::string windowText(int id) const override {
        const auto found = texts_.find(id);
        return found != texts_.end() ? found->second : std::string();
    }
    void setWindowText(int id, const std::string& text) override {
        texts_[id] = id == idc::Log ? newestLines(text) : text;
    }
    bool isChecked(int id) const override { return checked_.count(id) != 0 && checked_.at(id); }
    void setChecked(int id, bool checked) override { checked_[id] = checked; }
    void enableWindow(int id, bool enabled) override { enabled_[id] = enabled; }
    void addComboItem(int id, const std::string& text) override { combos_[id].push_back(text); }
    int comboSelection(int id) const override {
        const auto found = selections_.find(id);
        return found != selections_.end() ? found->second : -1;
    }
    void setComboSelection(int id, int index) override { selections_[id] = index; }
    int lineCount(int id) const override {
        const std::string text = windowText(id);
        int lines = 1;
        for (const char c : text)
            lines += c == '\n' ? 1 : 0;
        return lines;
    }
    void scrollLines(int, int) override {}
    void startTimer(int timerId, unsigned periodMs) override { timers[timerId] = periodMs; }
    void pause(unsigned milliseconds) override { vela::platform::sleepMs(milliseconds); }
    void appendSystemMenuEntry(unsigned, const std::string&) override {}
    void setIcon(int) override {}
    void runAboutBox() override {}

    std::map<int, unsigned> timers;

private:
    static std::string newestLines(const std::string& text) {
        size_t lines = 0;
        for (size_t at = text.size(); at > 0; --at) {
            if (text[at - 1] == '\n' && ++lines > kLogLinesKept)
                return text.substr(at);
        }
        return text;
    }

    std::map<int, std::string> texts_;
    std::map<int, bool> checked_;
    std::map<int, bool> enabled_;
    std::map<int, std::vector<std::string>> combos_;
    std::map<int, int> selections_;
};

// Two drives: "X", a K5 with a screw (linear set-up), and "Y", an M3.
std::string soakNetwork() {
    return vela::testing::slaveToml("X", "K5", "[slave.vars]\nX_rotaryType = 2\n") +
           vela::testing::slaveToml("Y", "M3");
}

const char* const kK5Faults[] = {"X_pe", "X_Ae_err", "X_tmpovr", "X_Cur_Err", "X_HM_Err", "X_DC_Bus_Abnormal"};
const char* const kM3Alarms[] = {"AL020", "AL024", "AL510", "AL861", "ALFB2", "AL810"};
const char* const kFailingOps[] = {"BusGetVar",       "BusSetVar",      "BusGetState",  "BusSetState",
                                   "BusGetWordArray", "BusRunFunction", "BusSetVarLong"};
const char* const kDistances[] = {"10", "-25.5", "0", "360", "1e3", "abc", "-0.001"};
const char* const kParameters[] = {"50", "500", "0", "-20", "1e6", "7", "x"};

class Soak {
public:
    Soak(double hours, uint64_t seed)
        : endMs_(hours * kMsPerHour), random_(seed), dialog_(host_, linkedAxisLibrary()) {}

    int run() {
        root_.writeNetwork(soakNetwork());
        dialog_.OnInitDialog();
        host_.setChecked(idc::EnableX, true);
        dialog_.OnCommand(idc::EnableX);
        host_.setChecked(idc::EnableY, true);
        dialog_.OnCommand(idc::EnableY);
        host_.setComboSelection(idc::ModelX, VELA_MODEL_K5);
        host_.setComboSelection(idc::UnitX, VELA_UNIT_MM);
        host_.setComboSelection(idc::ModelY, VELA_MODEL_M3);
        host_.setComboSelection(idc::UnitY, VELA_UNIT_DEGREE);
        connect();

        const auto realStart = std::chrono::steady_clock::now();
        const double start = now();
        std::map<int, double> nextTick;
        for (const auto& [timer, period] : host_.timers)
            nextTick[timer] = start + period;
        double nextCommand = start + 1000.0;
        bool measured = false;

        while (now() - start < endMs_) {
            // The earliest of the timers and the next command, as a message loop would take them.
            int due = 0;
            double dueAt = nextCommand;
            for (const auto& [timer, at] : nextTick) {
                if (at < dueAt) {
                    due = timer;
                    dueAt = at;
                }
            }
            if (dueAt > now())
                velasim_advance_ms(dueAt - now());
            if (due != 0) {
                dialog_.OnTimer(due);
                ++ticks_;
                // A timer that fell behind (a blocking command) ticks once, then keeps its period.
                nextTick[due] = std::max(dueAt, now()) + host_.timers[due];
            } else {
                command();
                nextCommand = now() + std::uniform_real_distribution<double>(500.0, 8000.0)(random_);
            }
            if (!measured && now() - start >= std::min(kSettleMs, endMs_ / 4)) {
                first_ = measure();
                measured = true;
            }
        }

        // Whatever happened, the network comes back: reconnect and read the feedback.
        velasim_clear_failures();
        velasim_set_link(1);
        velasim_set_answers(0, 1);
        velasim_set_answers(1, 1);
        connect();
        int32_t state = 0;
        double position = 0;
        const bool answers = VELA_GetComSuccess(&state) == 1 && VELA_GetFeedbackPos(g_axisX, &position) == VELA_OK &&
                             VELA_GetFeedbackPos(g_axisY, &position) == VELA_OK;
        const Memory last = measure();
        dialog_.OnClose();
        const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();

        std::printf(
            "soak: %.2f h of virtual time in %.1f s; %lu timer ticks, %lu commands, %lu faults and "
            "failures injected, %lu connects\n",
            (now() - start) / kMsPerHour, realSeconds, ticks_, commands_, injected_, connects_);
        if (first_.heapBytes == 0 && last.heapBytes == 0)
            std::printf("soak: heap in use not visible: the allocator is not the C library's (valgrind?)\n");
        else
            std::printf("soak: heap in use %lld bytes after settling, %lld bytes at the end (%+lld)\n",
                        first_.heapBytes, last.heapBytes, last.heapBytes - first_.heapBytes);
        std::printf("soak: resident size %lld kB after settling, %lld kB at the end (%+lld)\n", first_.residentKb,
                    last.residentKb, last.residentKb - first_.residentKb);
        if (!answers) {
            std::printf("soak: FAILED: the library does not answer after the run\n");
            return 1;
        }
        if (last.heapBytes - first_.heapBytes > kFlatHeapBytes) {
            std::printf("soak: FAILED: the heap grew by more than %lld bytes\n", kFlatHeapBytes);
            return 1;
        }
        std::printf("soak: OK\n");
        return 0;
    }

private:
    static double now() { return velasim_now_ms(); }

    template <size_t N>
    const char* pick(const char* const (&values)[N]) {
        return values[std::uniform_int_distribution<size_t>(0, N - 1)(random_)];
    }
    int chance(int outOf) { return std::uniform_int_distribution<int>(0, outOf - 1)(random_); }

    void connect() {
        dialog_.OnCommand(idc::Connect);
        dialog_.FinishLongCall();
        ++connects_;
    }

    void select(int radio) {
        host_.setChecked(idc::ControlX, radio == idc::ControlX);
        host_.setChecked(idc::ControlY, radio == idc::ControlY);
        dialog_.OnCommand(radio);
    }

    // One step of the script: mostly the operator's buttons, sometimes the network misbehaving.
    void command() {
        ++commands_;
        const int roll = chance(100);
        if (roll < 8) {
            select(chance(2) == 0 ? idc::ControlX : idc::ControlY);
        } else if (roll < 16) {
            dialog_.OnCommand(idc::Enable);
        } else if (roll < 20) {
            dialog_.OnCommand(idc::Disable);
        } else if (roll < 26) {
            dialog_.OnCommand(idc::Home);
        } else if (roll < 40) {
            host_.setWindowText(idc::MoveDistance, pick(kDistances));
            dialog_.OnCommand(idc::Move);
        } else if (roll < 46) {
            dialog_.OnCommand(chance(2) == 0 ? idc::JogPlus : idc::JogMinus);
        } else if (roll < 52) {
            dialog_.OnCommand(idc::StopMotion);
        } else if (roll < 55) {
            dialog_.OnCommand(idc::Zero);
        } else if (roll < 58) {
            dialog_.OnCommand(idc::Reset);
        } else if (roll < 62) {
            dialog_.OnCommand(chance(2) == 0 ? idc::SwLimitEn : idc::SwLimitDis);
        } else if (roll < 66) {
            dialog_.OnCommand(idc::UpdateParameter);
        } else if (roll < 72) {
            const int parameter = chance(6);
            host_.setWindowText(idc::ParamVel + parameter, pick(kParameters));
            dialog_.OnCommand(idc::SetVel + parameter);
        } else if (roll < 74) {
            dialog_.OnCommand(idc::TestSlave);
        } else if (roll < 77) {
            connect();
        } else {
            misbehave(roll);
        }
    }

    void misbehave(int roll) {
        ++injected_;
        const uint32_t slave = static_cast<uint32_t>(chance(2));
        if (roll < 82) {
            velasim_raise_fault(slave, slave == 0 ? pick(kK5Faults) : pick(kM3Alarms));
        } else if (roll < 87) {
            velasim_fail(slave, pick(kFailingOps), nullptr, 1 + chance(3));
        } else if (roll < 90) {
            velasim_fail_call_number(1 + static_cast<uint64_t>(chance(200)));
        } else if (roll < 93) {
            // A slave that stops answering, and after a while answers again.
            velasim_set_answers(slave, 0);
            advance(std::uniform_real_distribution<double>(100.0, 5000.0)(random_));
            velasim_set_answers(slave, 1);
        } else if (roll < 96) {
            // The link goes down; the library reconnects once it is back, or the console connects anew.
            velasim_set_link(0);
            advance(std::uniform_real_distribution<double>(100.0, 5000.0)(random_));
            VELA_Reconnect(100);
            velasim_set_link(1);
            if (VELA_Reconnect(100) != VELA_OK || chance(2) == 0)
                connect();
        } else {
            // The console disconnects and connects again later.
            VELA_Disconnect();
            advance(std::uniform_real_distribution<double>(100.0, 3000.0)(random_));
            connect();
        }
    }

    // Time passes with the timers ticking.
    void advance(double milliseconds) {
        for (double left = milliseconds; left > 0.0; left -= kStatusTimerMs) {
            velasim_advance_ms(std::min<double>(kStatusTimerMs, left));
            dialog_.OnTimer(kStatusTimerId);
            ++ticks_;
        }
    }

    vela::testing::TempRoot root_;
    double endMs_;
    std::mt19937_64 random_;
    SoakHost host_;
    CPendraDlg dialog_;
    Memory first_;
    unsigned long ticks_ = 0;
    unsigned long commands_ = 0;
    unsigned long injected_ = 0;
    unsigned long connects_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Virtual time for the whole process, before the library or the simulator reads the clock.
    setenv("VELA_VIRTUAL_CLOCK", "1", 1);
    double hours = 1.0;
    uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--hours" && i + 1 < argc) {
            hours = std::strtod(argv[++i], nullptr);
        } else if (argument == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--hours H] [--seed S]\n", argv[0]);
            return 2;
        }
    }
    if (!(hours > 0.0)) {
        std::fprintf(stderr, "%s: --hours must be above 0\n", argv[0]);
        return 2;
    }
    return Soak(hours, seed).run();
}
