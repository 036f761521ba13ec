// The four task slots of a drive. "task_st" holds one status word per slot: the
// model's idle pattern, or another word while the slot runs a drive function.
// BusRunFunction starts a known function in a free slot and tells every
// behaviour; the slot runs for the function's time (drive_functions.h) or until
// BusKillTask stops it.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drive/drive_behaviours.h"
#include "drive/drive_functions.h"
#include "drive/model_profiles.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

constexpr size_t kSlotCount = 4;
constexpr const char* kTaskStatus = "task_st";
// Idle status words: the high half differs by model, the low half is 0x007E.
constexpr double kIdleM3 = 0x000A007E;
constexpr double kIdleOthers = 0x0032007E;
// A busy slot keeps the high half and shows 1 in the low half.
constexpr double kRunningM3 = 0x000A0001;
constexpr double kRunningOthers = 0x00320001;
// Slot 0 is handed out last: the library can never stop a task in slot 0.
constexpr std::array<size_t, kSlotCount> kSlotOrder{1, 2, 3, 0};

struct RunningFunction {
    std::string name;
    double endMs;
};

class TaskSlots final : public DriveBehaviour {
public:
    explicit TaskSlots(bool m3) : idle_(m3 ? kIdleM3 : kIdleOthers), running_(m3 ? kRunningM3 : kRunningOthers) {}

    void update(Slave& slave, double nowMs) override {
        if (nowMs < nextEndMs_)
            return;
        std::vector<double>& words = statusWords(slave);
        for (size_t slot = 0; slot < kSlotCount; ++slot) {
            if (tasks_[slot] && nowMs >= tasks_[slot]->endMs) {
                words[slot] = idle_;
                tasks_[slot].reset();
            }
        }
        findNextEnd();
    }

    std::optional<int32_t> runFunction(Slave& slave, std::string_view name, double nowMs) override {
        const DriveFunction* function = findDriveFunction(name);
        if (function == nullptr)
            return std::nullopt;
        std::vector<double>& words = statusWords(slave);
        for (size_t slot : kSlotOrder) {
            // A slot is free when its word says so, whatever set it (the network file may).
            if (words[slot] != idle_)
                continue;
            words[slot] = running_;
            tasks_[slot] = RunningFunction{std::string(name), nowMs + function->runTimeMs};
            findNextEnd();
            for (auto& behaviour : slave.behaviours)
                behaviour->functionStarted(slave, name, nowMs);
            return static_cast<int32_t>(slot);
        }
        return -1;
    }

    // Every mode stops the task at once.
    std::optional<int32_t> killTask(Slave& slave, int32_t firstTask, int32_t endTask, int32_t, double nowMs) override {
        if (firstTask < 0 || endTask > static_cast<int32_t>(kSlotCount) || firstTask >= endTask)
            return -1;
        std::vector<double>& words = statusWords(slave);
        for (auto slot = static_cast<size_t>(firstTask); slot < static_cast<size_t>(endTask); ++slot) {
            words[slot] = idle_;
            if (!tasks_[slot])
                continue;
            const std::string name = std::move(tasks_[slot]->name);
            tasks_[slot].reset();
            for (auto& behaviour : slave.behaviours)
                behaviour->functionKilled(slave, name, nowMs);
        }
        findNextEnd();
        return 0;
    }

    // The drive restarts with every slot idle.
    void reset(Slave& slave, double) override {
        std::vector<double>& words = statusWords(slave);
        for (size_t slot = 0; slot < kSlotCount; ++slot) {
            words[slot] = idle_;
            tasks_[slot].reset();
        }
        findNextEnd();
    }

private:
    // The status words, made whole where the store lacks them. A missing word reads
    // as 0 and stays 0, which is not the idle word: its slot is busy until killed or reset.
    static std::vector<double>& statusWords(Slave& slave) {
        std::vector<double>& words = slave.vars[kTaskStatus];
        if (words.size() < kSlotCount)
            words.resize(kSlotCount, 0.0);
        return words;
    }

    void findNextEnd() {
        nextEndMs_ = std::numeric_limits<double>::infinity();
        for (const auto& task : tasks_)
            if (task && task->endMs < nextEndMs_)
                nextEndMs_ = task->endMs;
    }

    double idle_;
    double running_;
    std::array<std::optional<RunningFunction>, kSlotCount> tasks_{};
    // The earliest end of a running function: until then an update has nothing to do.
    double nextEndMs_ = std::numeric_limits<double>::infinity();
};

}  // namespace

std::unique_ptr<DriveBehaviour> makeTaskSlots(const Slave& slave, const DriveContext&) {
    return std::make_unique<TaskSlots>(familyOf(slave) == DriveFamily::M3);
}

}  // namespace vela::sim
