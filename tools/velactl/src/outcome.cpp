#include "outcome.h"

#include <array>
#include <cmath>
#include <string_view>

#include "output.h"
#include "vela/axis_results.h"

namespace velactl {
namespace {

// The bit of VELA_GetErrorData of the K5, K6 and K5R drives: the fault state it stands for.
constexpr std::array<std::string_view, 26> kFaultBits{"X_DRV_OC_FLT",
                                                      "X_DRV_OV_FLT",
                                                      "X_pe",
                                                      "X_Ae_err",
                                                      "X_tmpovr",
                                                      "X_mot_discon",
                                                      "X_Temp_Drv",
                                                      "X_Temp_Mot",
                                                      "under_hv",
                                                      "X_5V_ENC_FAIL",
                                                      "X_ph_err",
                                                      "X_Serial_ENC_Err",
                                                      "X_Hall_Sensor_Err",
                                                      "X_Hall_PH_Err",
                                                      "X_Cur_Err",
                                                      "",
                                                      "X_Hyb_Dev_Err",
                                                      "X_sto_on",
                                                      "X_FLT_inconsist",
                                                      "X_ATOPH",
                                                      "",
                                                      "X_DC_Bus_Abnormal",
                                                      "X_Ecat_Err",
                                                      "X_HM_Err",
                                                      "X_Fan_Fault",
                                                      "X_OL"};

// The bits of VELA_GetErrorDataArray of an M3 drive: bit i of word i / 32 is alarm i.
constexpr std::array<std::string_view, 77> kAlarmBits{
    "AL020", "AL021", "AL022", "AL024", "AL025", "AL030", "AL040", "AL041", "AL042", "AL044", "AL050", "AL070", "AL080",
    "AL0b0", "AL100", "AL320", "AL400", "AL410", "AL510", "AL511", "AL520", "AL521", "AL550", "AL710", "AL720", "AL730",
    "AL731", "AL740", "AL7A1", "AL7A2", "AL7A3", "AL7Ab", "AL800", "AL810", "AL820", "AL830", "AL840", "AL850", "AL860",
    "AL870", "AL880", "AL890", "AL8A0", "AL8b0", "AL8C0", "AL8d0", "AL8E0", "AL8F0", "AL861", "ALb10", "ALb11", "ALb20",
    "ALb33", "ALC10", "ALC20", "ALC21", "ALC22", "ALC50", "ALC51", "ALC52", "ALC53", "ALd00", "ALd01", "ALd02", "ALd10",
    "ALd30", "ALEb1", "ALEb2", "ALF10", "ALF50", "ALFA0", "ALFB0", "ALFB1", "ALFC0", "ALFC1", "AL891", "ALFB2"};

// A drive that answers nothing during a command is, as a person says it, a lost link.
std::string readFailure(const char* what, int32_t code) {
    return std::string("the drive does not answer, the link to it may be lost: ") + what + " cannot be read (" +
           vela_result_name(code) + ")";
}

// The names of the bits set in the drive's error words, lowest bit first.
std::string errorNames(const AxisSetup& setup) {
    std::string names;
    const auto addName = [&names](std::string_view name) {
        if (name.empty())
            return;
        if (!names.empty())
            names += ", ";
        names += name;
    };
    if (setup.model == VELA_MODEL_M3) {
        uint32_t words[3] = {0, 0, 0};
        if (VELA_GetErrorDataArray(setup.handle, words) != VELA_OK)
            return names;
        for (size_t bit = 0; bit < kAlarmBits.size(); ++bit)
            if ((words[bit / 32] >> (bit % 32)) & 1u)
                addName(kAlarmBits[bit]);
        return names;
    }
    int32_t bits = 0;
    if (VELA_GetErrorData(setup.handle, &bits) != VELA_OK)
        return names;
    for (size_t bit = 0; bit < kFaultBits.size(); ++bit)
        if ((static_cast<uint32_t>(bits) >> bit) & 1u)
            addName(kFaultBits[bit]);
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
    std::string fault = setup.model == VELA_MODEL_M3 ? "alarm" : "fault";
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
    if (setup.model == VELA_MODEL_RUNE)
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
