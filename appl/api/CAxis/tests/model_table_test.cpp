// The public model table (vela/axis_model_list.h) against what the library does:
// each model's error kind, each fault bit and alarm position the
// state a drive reports under it.
#include <array>
#include <cstdint>
#include <string>

#include "connected_axis.h"
#include "vela/axis_results.h"

namespace {

class ModelTable : public vela::testing::ConnectedAxisTest {};

// The error operations a model has follow from its error kind.
TEST_F(ModelTable, EachModelsErrorKindIsTheOperationsItAnswers) {
    for (int32_t model = 0; vela_model_name(model) != nullptr; ++model) {
        SCOPED_TRACE(vela_model_name(model));
        AxisHandle axis = connect(model);
        int32_t bits = 0;
        std::array<uint32_t, 3> words{};
        const int32_t data = VELA_GetErrorData(axis, &bits);
        const int32_t array = VELA_GetErrorDataArray(axis, words.data());
        switch (vela_model_errors(model)) {
        case VELA_ERRORS_FAULT_TABLE:
            EXPECT_EQ(data, VELA_OK);
            EXPECT_EQ(array, VELA_ERR_NOT_AVAILABLE);
            break;
        case VELA_ERRORS_ALARM_TABLE:
            EXPECT_EQ(data, VELA_ERR_NOT_AVAILABLE);
            EXPECT_EQ(array, VELA_OK);
            break;
        default: EXPECT_EQ(data, VELA_ERR_WRONG_MODEL); EXPECT_EQ(array, VELA_ERR_WRONG_MODEL);
        }
        VELA_Disconnect();
    }
    EXPECT_EQ(vela_model_name(-1), nullptr);
    EXPECT_EQ(vela_model_errors(-1), VELA_ERRORS_NONE);
    EXPECT_EQ(vela_model_is_axis(-1), 0);
}

// The scale variables the table names are ones each axis model's drive holds.
TEST_F(ModelTable, EachAxisModelsScaleVariablesAreDriveVariables) {
    for (int32_t model = 0; vela_model_name(model) != nullptr; ++model) {
        if (vela_model_is_axis(model) == 0)
            continue;
        SCOPED_TRACE(vela_model_name(model));
        AxisHandle axis = connect(model);
        for (int32_t unit : {VELA_UNIT_DEGREE, VELA_UNIT_MM}) {
            double scale = 0.0;
            EXPECT_EQ(VELA_GetVar(axis, vela_model_scale_variable(model, unit), &scale), VELA_OK) << unit;
        }
        VELA_Disconnect();
    }
    EXPECT_EQ(vela_model_scale_variable(-1, VELA_UNIT_MM), nullptr);
    EXPECT_EQ(vela_model_tag_variable(-1), nullptr);
    EXPECT_EQ(vela_model_tag(-1), nullptr);
}

// Each named fault bit is the bit some fault-table model reports for that state.
TEST_F(ModelTable, EachFaultBitIsTheBitItsStateGives) {
    EXPECT_EQ(vela_fault_bit_name(VELA_FAULT_BIT_COUNT), nullptr);
    for (int32_t bit = 0; bit < VELA_FAULT_BIT_COUNT; ++bit) {
        const char* state = vela_fault_bit_name(bit);
        ASSERT_EQ(state == nullptr, vela_fault_bit_text(bit) == nullptr) << bit;
        if (state == nullptr)
            continue;
        SCOPED_TRACE(state);
        bool reported = false;
        for (int32_t model = 0; vela_model_name(model) != nullptr; ++model) {
            if (vela_model_errors(model) != VELA_ERRORS_FAULT_TABLE)
                continue;
            AxisHandle axis = connect(model, std::string("[slave.states]\n") + state + " = 1\n");
            int32_t bits = 0;
            ASSERT_EQ(VELA_GetErrorData(axis, &bits), VELA_OK);
            EXPECT_TRUE(bits == 0 || bits == int32_t(uint32_t{1} << bit)) << vela_model_name(model) << ": " << bits;
            reported = reported || bits != 0;
            VELA_Disconnect();
        }
        EXPECT_TRUE(reported) << "no model reports bit " << bit;
    }
}

// Each alarm position is the bit of the alarm words its state gives on M3.
TEST_F(ModelTable, EachAlarmPositionIsTheBitItsStateGives) {
    EXPECT_EQ(vela_alarm_bit_name(VELA_ALARM_BIT_COUNT), nullptr);
    AxisHandle axis = connect(VELA_MODEL_M3);
    for (int32_t position = 0; position < VELA_ALARM_BIT_COUNT; ++position) {
        const char* state = vela_alarm_bit_name(position);
        ASSERT_NE(state, nullptr) << position;
        ASSERT_EQ(velasim_raise_fault(0, state), 0) << state;
        std::array<uint32_t, 3> words{};
        ASSERT_EQ(VELA_GetErrorDataArray(axis, words.data()), VELA_OK);
        EXPECT_NE(words[static_cast<size_t>(position / 32)] & (uint32_t{1} << (position % 32)), 0u) << state;
        ASSERT_EQ(velasim_set_state(0, state, 0), 0);
    }
}

}  // namespace
