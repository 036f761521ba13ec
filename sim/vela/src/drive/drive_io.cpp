// The I/O points of the simulated devices and the output word of the RUNE module.
#include "drive/drive_io.h"

#include <array>
#include <deque>
#include <charconv>
#include <memory>
#include <string>

#include "drive/drive_behaviours.h"
#include "drive/drive_word.h"
#include "drive/model_profiles.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

using namespace model;

constexpr ModelSet kServoDrives = K5 | K6 | K5R | M3;
constexpr int kDriveInputs = kDriveIoPoints.inputs;
constexpr int kDriveOutputs = kDriveIoPoints.outputs;
constexpr int kModulePoints = kModuleIoPoints.outputs;

constexpr std::string_view kOutputWord = "lumaBus_DO";
constexpr std::string_view kModuleOutputPrefix = kModuleIoPoints.outputPrefix;

// The name of a point, e.g. "EO3".
std::string pointName(std::string_view prefix, int point) { return std::string(prefix) + std::to_string(point); }

// The output number of an "EO" state name, or 0 when the name is not one.
int moduleOutputNumber(std::string_view name) {
    if (name.substr(0, kModuleOutputPrefix.size()) != kModuleOutputPrefix)
        return 0;
    const std::string_view digits = name.substr(kModuleOutputPrefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size() || number < 1 || number > kModulePoints)
        return 0;
    return number;
}

const std::array<std::string, kModulePoints>& moduleOutputNames() {
    static const std::array<std::string, kModulePoints> names = [] {
        std::array<std::string, kModulePoints> made;
        for (int output = 1; output <= kModulePoints; ++output)
            made[static_cast<size_t>(output - 1)] = pointName(kModuleOutputPrefix, output);
        return made;
    }();
    return names;
}

// The module's outputs: the word is what the module drives; the "EO" states show it.
// Writing an "EO" state switches that bit of the word.
class ModuleOutputs final : public DriveBehaviour {
public:
    void update(Slave& slave, double) override {
        const uint32_t word = driveWord(slave.var(kOutputWord));
        for (int output = 1; output <= kModulePoints; ++output)
            slave.setState(moduleOutputNames()[static_cast<size_t>(output - 1)], (word >> (output - 1)) & 1u ? 1 : 0);
    }

    void stateWritten(Slave& slave, std::string_view name, double nowMs) override {
        const int output = moduleOutputNumber(name);
        if (output == 0)
            return;
        const uint32_t mask = uint32_t{1} << (output - 1);
        uint32_t word = driveWord(slave.var(kOutputWord));
        word = slave.state(name) == 1 ? word | mask : word & ~mask;
        slave.setVar(kOutputWord, static_cast<double>(static_cast<int32_t>(word)));
        update(slave, nowMs);
    }

    void varWritten(Slave& slave, std::string_view name, double nowMs) override {
        if (name == kOutputWord)
            update(slave, nowMs);
    }
};

}  // namespace

std::unique_ptr<DriveBehaviour> makeModuleOutputs(const Slave& slave, const DriveContext&) {
    const ModelInfo* info = modelOf(slave);
    if (info == nullptr || !info->outputWord)
        return nullptr;
    return std::make_unique<ModuleOutputs>();
}

std::vector<DefaultState> ioDefaultStates() {
    // The rows refer to their names, so the names live as long as the process.
    static std::deque<std::string> names;
    static const std::vector<DefaultState> rows = [] {
        std::vector<DefaultState> made;
        const auto add = [&made](ModelSet models, std::string_view prefix, int count) {
            for (int point = 1; point <= count; ++point)
                made.push_back({models, names.emplace_back(pointName(prefix, point)), 0});
        };
        add(kServoDrives, "I", kDriveInputs);
        add(kServoDrives, "O", kDriveOutputs);
        add(RUNE, "EI", kModulePoints);
        add(RUNE, kModuleOutputPrefix, kModulePoints);
        return made;
    }();
    return rows;
}

}  // namespace vela::sim
