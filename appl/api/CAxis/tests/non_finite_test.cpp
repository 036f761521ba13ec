// Number arguments that are not finite: every export that takes a position,
// distance, velocity, acceleration, width or limit refuses NaN and both
// infinities with 6 after its handle and connection checks, sends nothing to the
// drive and leaves the axis record as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "connected_axis.h"

namespace {

using vela::testing::CallRecorder;
using vela::testing::ConnectedAxisTest;

// One argument of one export. The call puts the tested value in that place and fixed finite
// numbers in the others, so a refusal can only come from the value under test.
struct NonFiniteRow {
    const char* name;
    int32_t model;  // one that has the export, so that a finite call would reach the drive
    std::function<int32_t(AxisHandle, double)> call;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// and the row indexes held by the cases stay valid. Names go into the test names: keep them unique
// and made of letters and digits.
const std::vector<NonFiniteRow>& rows() {
    // The fixed arguments should be acceptable in themselves. In the limit rows, for example, the
    // other limit is 100 or -100, so plus infinity as upper or minus infinity as lower is still in
    // ascending order and has to be refused for not being finite.
    static const std::vector<NonFiniteRow> table = {
        {"MoveAbsolutePosition", VELA_MODEL_K5,
         [](AxisHandle a, double v) { return VELA_MoveAbsolute(a, v, 0, 0, 0); }},
        {"MoveAbsoluteVel", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_MoveAbsolute(a, 10, v, 0, 0); }},
        {"MoveAbsoluteAcc", VELA_MODEL_M3, [](AxisHandle a, double v) { return VELA_MoveAbsolute(a, 10, 0, v, 0); }},
        {"MoveAbsoluteDec", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_MoveAbsolute(a, 10, 0, 0, v); }},
        {"MoveRelativeDistance", VELA_MODEL_K6,
         [](AxisHandle a, double v) { return VELA_MoveRelative(a, v, 0, 0, 0); }},
        {"MoveRelativeVel", VELA_MODEL_M3, [](AxisHandle a, double v) { return VELA_MoveRelative(a, 1, v, 0, 0); }},
        {"MoveRelativeAcc", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_MoveRelative(a, 1, 0, v, 0); }},
        {"MoveRelativeDec", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_MoveRelative(a, 1, 0, 0, v); }},
        {"JogPositive", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_JogPositive(a, v); }},
        {"JogNegative", VELA_MODEL_M3, [](AxisHandle a, double v) { return VELA_JogNegative(a, v); }},
        {"SetVel", VELA_MODEL_M3, [](AxisHandle a, double v) { return VELA_SetVel(a, v); }},
        {"SetAcc", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_SetAcc(a, v); }},
        {"SetDec", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_SetDec(a, v); }},
        {"SetDecKill", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_SetDecKill(a, v); }},
        {"SetInPosWidth", VELA_MODEL_M3, [](AxisHandle a, double v) { return VELA_SetInPosWidth(a, v); }},
        {"SetSwLimitPosUpper", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_SetSwLimitPos(a, v, -100); }},
        {"SetSwLimitPosLower", VELA_MODEL_K5, [](AxisHandle a, double v) { return VELA_SetSwLimitPos(a, 100, v); }},
        {"InitialAxisVel", VELA_MODEL_K5,
         [](AxisHandle a, double v) { return VELA_InitialAxis(a, v, 1, 1, 1, 1, 1, 100, -100); }},
        {"InitialAxisDecKill", VELA_MODEL_K5,
         [](AxisHandle a, double v) { return VELA_InitialAxis(a, 1, 1, 1, v, 1, 1, 100, -100); }},
        {"InitialAxisWidth", VELA_MODEL_M3,
         [](AxisHandle a, double v) { return VELA_InitialAxis(a, 1, 1, 1, 1, 1, v, 100, -100); }},
        {"InitialAxisLowerLimit", VELA_MODEL_K5,
         [](AxisHandle a, double v) { return VELA_InitialAxis(a, 1, 1, 1, 1, 1, 1, 100, v); }},
        {"SetTriggerPositionStart", VELA_MODEL_K5R,
         [](AxisHandle a, double v) { return VELA_SetTriggerPosition(a, v, 30, 0); }},
        {"SetTriggerPositionEnd", VELA_MODEL_M3,
         [](AxisHandle a, double v) { return VELA_SetTriggerPosition(a, 10, v, 0); }},
        {"SetTriggerPositionInterval", VELA_MODEL_K5R,
         [](AxisHandle a, double v) { return VELA_SetTriggerPosition(a, 10, 30, v); }},
        {"SetTriggerInterval", VELA_MODEL_K5R, [](AxisHandle a, double v) { return VELA_SetTriggerInterval(a, v); }},
        {"SetTriggerPositionArray", VELA_MODEL_M3,
         [](AxisHandle a, double v) { return VELA_SetTriggerPositionArray(a, 3, v); }},
    };
    return table;
}

// Holds an index instead of a copy of the row, which keeps the parameter small; the row is looked
// up again in the test body and in caseName.
struct NonFiniteCase {
    size_t row;
    double value;
};

class NonFinite : public ConnectedAxisTest, public ::testing::WithParamInterface<NonFiniteCase> {};

// The stored parameters, read through the getters.
std::vector<double> record(AxisHandle axis) {
    // Six slots in a fixed order, with the integer smoothing time widened to double, so that two
    // snapshots can be compared with a single equality.
    std::vector<double> fields(6);
    VELA_GetVel(axis, &fields[0]);
    VELA_GetAcc(axis, &fields[1]);
    VELA_GetDec(axis, &fields[2]);
    VELA_GetDecKill(axis, &fields[3]);
    VELA_GetInPosWidth(axis, &fields[4]);
    int32_t smooth = 0;
    VELA_GetSmoothTime(axis, &smooth);
    fields[5] = smooth;
    return fields;
}

TEST_P(NonFinite, IsRefusedWithNothingSent) {
    const NonFiniteRow& row = rows()[GetParam().row];
    ASSERT_TRUE(connect(row.model));
    // Marks the axis as homed, so that a missing home cannot be what keeps a move from reaching
    // the drive.
    velasim_set_state(kSlave, "X_homed", 1);
    // Taken before the recorder starts, so the sequence below holds only what the refused call
    // itself did.
    const std::vector<double> before = record(axis());
    CallRecorder bus;
    EXPECT_EQ(row.call(axis(), GetParam().value), VELA_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(bus.sequence().empty()) << ::testing::PrintToString(bus.sequence());
    // The comparison is exact. A NaN that slipped into the record would also fail it, as NaN is
    // not equal to itself.
    EXPECT_EQ(record(axis()), before);
}

// Still the frame's order: a null handle and a missing connection come first.
TEST_P(NonFinite, ComesAfterTheHandleAndConnectionChecks) {
    // The bad value is passed both times, yet each call has to answer with the earlier check:
    // first the handle, then the connection. No connect is made in this test, so the axis created
    // below exists without being bound.
    const NonFiniteRow& row = rows()[GetParam().row];
    EXPECT_EQ(row.call(nullptr, GetParam().value), VELA_ERR_NO_AXIS);
    AxisHandle unbound = create("X", VELA_UNIT_DEGREE, row.model);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(row.call(unbound, GetParam().value), VELA_ERR_NOT_CONNECTED);
}

// Every row is paired with the three values, so 26 rows give 78 cases, and each case runs through
// both parameterized tests. A new row in the table is picked up without a change here.
std::vector<NonFiniteCase> allCases() {
    std::vector<NonFiniteCase> cases;
    for (size_t row = 0; row < rows().size(); ++row)
        for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()})
            cases.push_back({row, value});
    return cases;
}

// NaN has to be asked for first: it compares false with 0, so the second question alone would name
// it MinusInf. Row 0 with minus infinity becomes MoveAbsolutePositionMinusInf; the sign is spelled
// out because a test name cannot contain a minus.
std::string caseName(const ::testing::TestParamInfo<NonFiniteCase>& info) {
    const double value = info.param.value;
    return std::string(rows()[info.param.row].name) + (std::isnan(value) ? "NaN" : value > 0 ? "Inf" : "MinusInf");
}

INSTANTIATE_TEST_SUITE_P(Exports, NonFinite, ::testing::ValuesIn(allCases()), caseName);

// A finite value still goes through: the refusal is of non-finite values only.
TEST_F(ConnectedAxisTest, LargeFiniteTargetIsStillWritten) {
    ASSERT_TRUE(connect(VELA_MODEL_K5));
    // Homed as in the refusal test, so the two differ in the value passed and not in the state of
    // the axis.
    velasim_set_state(kSlave, "X_homed", 1);
    CallRecorder bus;
    EXPECT_EQ(VELA_MoveAbsolute(axis(), 1e6, 0, 0, 0), VELA_OK);
    // One write of the target is enough here. The value itself, about 27.8 million counts for 1e6
    // degrees, is not compared.
    EXPECT_EQ(bus.calls("BusSetVar", "X_trg").size(), 1u);
}

}  // namespace
