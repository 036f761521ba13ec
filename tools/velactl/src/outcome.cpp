#include "outcome.h"

#include <cmath>
#include <string_view>

#include "output.h"
#include "vela/axis_results.h"

namespace velactl {
namespace {

// A drive that answers nothing during a command is, as a person says it, a lost link.
std::string readFailure(const char* what, int32_t code) {
    return std::string("the drive does not answer, the link to it may be lost: ") + what + " cannot be read (" +
           vela_result_name(code) + ")";
}

// The names of the bits set in the drive's error words, lowest bit first.
std::string errorNames(const AxisSetup& setup) {
    std::string names;
    // A bit without a name (15 and 20 of the fault bits) adds nothing.
    const auto addName = [&names](const char* name) {
        if (name == nullptr)
            return;
        if (!names.empty())
            names += ", ";
        names += name;
    };
    if (vela_model_errors(setup.model) == VELA_ERRORS_ALARM_TABLE) {
        uint32_t words[3] = {0, 0, 0};
        if (VELA_GetErrorDataArray(setup.handle, words) != VELA_OK)
            return names;
        for (int32_t position = 0; position < VELA_ALARM_BIT_COUNT; ++position)
            if ((words[position / 32] >> (position % 32)) & 1u)
                addName(vela_alarm_bit_name(position));
        return names;
    }
    int32_t bits = 0;
    if (VELA_GetErrorData(setup.handle, &bits) != VELA_OK)
        return names;
    for (int32_t bit = 0; bit < VELA_FAULT_BIT_COUNT; ++bit)
        if ((static_cast<uint32_t>(bits) >> bit) & 1u)
            addName(vela_fault_bit_name(bit));
    return names;
}

}  // namespace

std::optional<std::string> driveFault(const AxisSetup& setup) {
    VelaFlag error = 0;
    const int32_t result = VELA_IsError(setup.handle, &error);
    // A model without an error state (the I/O module) says so before any bus access.
    if (result == VELA_ERR_WRONG_MODEL)
        return std::nullopt;
    if (result != VELA_OK)
        return readFailure("the error state", result);
    if (error == 0)
        return std::nullopt;
    std::string fault = vela_model_errors(setup.model) == VELA_ERRORS_ALARM_TABLE ? "alarm" : "fault";
    const std::string names = errorNames(setup);
    char text[256] = {};
    const bool hasText = VELA_GetErrorMessage(setup.handle, text) == VELA_OK && text[0] != '\0';
    // An alarm log text usually starts with the alarm's name: it is then said once.
    if (hasText && !names.empty() && std::string_view(text).substr(0, names.size()) == names)
        return fault + " " + text;
    if (!names.empty())
        fault += " " + names;
    if (hasText)
        fault += std::string(" (") + text + ")";
    return fault;
}

// The fault is looked up only once the servo is known to be off, so a ready axis costs one query.
std::optional<std::string> whyNotReady(const AxisSetup& setup) {
    VelaFlag ready = 0;
    const int32_t result = VELA_IsReady(setup.handle, &ready);
    if (result != VELA_OK)
        return readFailure("the servo state", result);
    if (ready != 0)
        return std::nullopt;
    if (auto fault = driveFault(setup))
        return "the servo is off: " + *fault;
    return std::string("the servo is off");
}

std::optional<std::string> whyNotDone(const AxisSetup& setup, const std::optional<double>& target) {
    if (auto fault = driveFault(setup))
        return fault;
    if (vela_model_is_axis(setup.model) == 0)
        return std::nullopt;
    VelaFlag negative = 0, positive = 0;
    int32_t result = VELA_IsHwLimit(setup.handle, &negative, &positive);
    if (result != VELA_OK)
        return readFailure("the hardware limits", result);
    if (negative != 0 || positive != 0)
        return std::string(negative != 0 ? "negative" : "positive") + " hardware limit reached";
    VelaFlag ready = 0;
    result = VELA_IsReady(setup.handle, &ready);
    if (result != VELA_OK)
        return readFailure("the servo state", result);
    if (ready == 0)
        return std::string("the servo went off");
    if (!target)
        return std::nullopt;
    // A model without software limits (M3) answers "not available": nothing to say.
    VelaFlag lower = 0, upper = 0;
    if (VELA_IsSwLimit(setup.handle, &lower, &upper) == VELA_OK && (lower != 0 || upper != 0))
        return std::string(lower != 0 ? "lower" : "upper") + " software limit reached";
    double position = 0.0, width = 0.0;
    result = VELA_GetFeedbackPos(setup.handle, &position);
    if (result != VELA_OK)
        return readFailure("the position", result);
    result = VELA_GetInPosWidth(setup.handle, &width);
    if (result != VELA_OK)
        return readFailure("the in-position width", result);
    if (std::fabs(position - *target) > std::fabs(width))
        return "not in position (in-position width " + displayNumber(width) + " " + unitName(setup.unit) + ")";
    return std::nullopt;
}

std::optional<std::string> beyondSoftwareLimits(const AxisSetup& setup, double target) {
    VelaFlag enabled = 0;
    double upper = 0.0, lower = 0.0;
    if (VELA_IsSwLimitEn(setup.handle, &enabled) != VELA_OK || enabled == 0 ||
        VELA_GetSwLimitPos(setup.handle, &upper, &lower) != VELA_OK)
        return std::nullopt;
    const std::string unit = unitName(setup.unit);
    if (target > upper)
        return "the target lies beyond the upper software limit " + displayNumber(upper) + " " + unit;
    if (target < lower)
        return "the target lies beyond the lower software limit " + displayNumber(lower) + " " + unit;
    return std::nullopt;
}

}  // namespace velactl
