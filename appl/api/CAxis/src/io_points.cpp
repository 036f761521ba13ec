// Digital inputs and outputs. A point number becomes the name of a drive state;
// a device with an output word (the RUNE I/O module) switches its outputs as bits
// of that word. Nothing is cached: every call goes to the device.
#include <cstdint>
#include <cstdio>

#include "axis_object.h"
#include "drive_values.h"
#include "process_state.h"

namespace vela {
namespace {

// A device whose outputs are the bits of one word (the model row's output word).
bool hasOutputWord(const CAxis& axis) { return axis.row().io.outputWord != nullptr; }

// Points count from 1. A number below 1, or a module output beyond its word, would
// name a point the caller did not mean (the word's shift wraps around), so such
// numbers are refused before anything reaches the device.
bool isInputNumber(int32_t input) { return input >= 1; }

bool isOutputNumber(const CAxis& axis, int32_t output) {
    return output >= 1 && (!hasOutputWord(axis) || output <= axis.row().io.outputWordSize);
}

struct PointName {
    char text[32];
};

PointName inputName(const CAxis& axis, int32_t input) {
    PointName name{};
    std::snprintf(name.text, sizeof name.text, "%s%d", axis.row().io.inputPrefix, input);
    return name;
}

PointName outputName(const CAxis& axis, int32_t output) {
    PointName name{};
    std::snprintf(name.text, sizeof name.text, "%s%d", axis.row().io.outputPrefix, output);
    return name;
}

int32_t readPoint(const SlaveLink& link, const PointName& name, VelaFlag* on) {
    *on = 0;
    int32_t value = 0;
    if (link.getState(name.text, &value) != 0)
        return VELA_ERR_STATE_READ;
    *on = value == 1 ? 1 : 0;
    return VELA_OK;
}

enum class Switch { On, Off, Toggle };

int32_t switchWordOutput(const CAxis& axis, const SlaveLink& link, int32_t output, Switch how) {
    const char* outputWord = axis.row().io.outputWord;
    double value = 0.0;
    if (link.getVar(outputWord, &value) != 0)
        return VELA_ERR_STATE_WRITE;
    // The output word travels as a number; its low 32 bits carry the outputs.
    const uint32_t word = driveWord(value);
    // Output n is bit n - 1 of the output word.
    const uint32_t mask = uint32_t{1} << (output - 1);
    uint32_t next = word;
    switch (how) {
    case Switch::On: next = word | mask; break;
    case Switch::Off: next = word & ~mask; break;
    case Switch::Toggle: next = word ^ mask; break;
    }
    const double written = static_cast<double>(static_cast<int32_t>(next));
    return link.setVar(outputWord, written) != 0 ? VELA_ERR_STATE_WRITE : VELA_OK;
}

int32_t switchDriveOutput(const CAxis& axis, const SlaveLink& link, int32_t output, Switch how) {
    const PointName name = outputName(axis, output);
    int32_t value = how == Switch::On ? 1 : 0;
    if (how == Switch::Toggle) {
        int32_t current = 0;
        if (link.getState(name.text, &current) != 0)
            return VELA_ERR_STATE_WRITE;
        value = current == 1 ? 0 : 1;
    }
    return link.setState(name.text, value) != 0 ? VELA_ERR_STATE_WRITE : VELA_OK;
}

int32_t switchOutput(const CAxis& axis, const SlaveLink& link, int32_t output, Switch how) {
    if (!isOutputNumber(axis, output))
        return VELA_ERR_BAD_ARGUMENT;
    return hasOutputWord(axis) ? switchWordOutput(axis, link, output, how) : switchDriveOutput(axis, link, output, how);
}

}  // namespace

int32_t CAxis::GetInputStatus(const SlaveLink& link, int32_t input, VelaFlag* on) {
    if (!isInputNumber(input))
        return VELA_ERR_BAD_ARGUMENT;
    return readPoint(link, inputName(*this, input), on);
}

// Outputs of a word read back through their states, not through the word.
int32_t CAxis::GetOutputStatus(const SlaveLink& link, int32_t output, VelaFlag* on) {
    if (!isOutputNumber(*this, output))
        return VELA_ERR_BAD_ARGUMENT;
    return readPoint(link, outputName(*this, output), on);
}

int32_t CAxis::SetOutput(const SlaveLink& link, int32_t output) {
    return switchOutput(*this, link, output, Switch::On);
}
int32_t CAxis::ClearOutput(const SlaveLink& link, int32_t output) {
    return switchOutput(*this, link, output, Switch::Off);
}
int32_t CAxis::ToggleOutput(const SlaveLink& link, int32_t output) {
    return switchOutput(*this, link, output, Switch::Toggle);
}

}  // namespace vela
