// Unit set-up and parameter read-back at connect, checked on the axis record.
#include <string>

#include "axis_object.h"
#include "network_fixture.h"

using vela::testing::slaveToml;

namespace {

// Writes a simulated network description, connects, and compares the fields of the axis record
// with values worked out by hand. The table-driven suite covers the position and velocity factors
// for combinations of model, motor type, unit and firmware version; the ReadBack tests cover the
// drive parameters converted with those factors. The order matters in each test: the network file
// is written and the axis created before connect, and the record is read only after connect has
// filled it.
struct UnitCase {
    const char* title;
    const char* model;
    int32_t modelCode;
    int32_t unitType;
    // Rows join their lines with \n. A name with a dot, such as "X_dualloop.all", is quoted
    // because TOML would otherwise split it into nested keys.
    std::string vars;  // [slave.vars] lines
    double posScale;
    double posScaleInv;
    double velScale;
    double velScaleInv;
};

class UnitSetUp : public NetworkTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitSetUp, SetsTheFourFactors) {
    const UnitCase& c = GetParam();
    root_.writeNetwork(slaveToml("A", c.model, "[slave.vars]\n" + c.vars));
    AxisHandle axis = create("A", c.unitType, c.modelCode);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // The handle is cast to the object behind it, so the stored fields are compared directly and
    // no further library call can influence the result.
    const auto& record = *static_cast<vela::CAxis*>(axis);
    EXPECT_DOUBLE_EQ(record.posScale, c.posScale);
    EXPECT_DOUBLE_EQ(record.posScaleInv, c.posScaleInv);
    // Velocity factors are compared exactly, unlike the position factors, because some of them
    // come from single-precision constants and a value computed in double precision must not pass
    // for them.
    EXPECT_EQ(record.velScale, c.velScale);
    EXPECT_EQ(record.velScaleInv, c.velScaleInv);
}

// One sixth rounded to single precision and widened to double; 1.0 / 6 in double precision differs
// from it and would fail the exact comparison.
constexpr double kSixthSingle = 0.1666666716337204;

// A screw row works out as pitch / (counts × gear ratio): 5 / (10000 × 2) = 0.00025, inverse 4000.
// For M3 in degrees, version 600 divides by the display value (360 / 131072), while 512 multiplies
// by it: 360 × 0.5 = 180. In millimetres the same version change swaps 0.001 and 1000. Zero
// divisors and unsupported combinations leave the factors at 1, so no row expects an infinity. The
// titles become test names and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitSetUp,
    ::testing::Values(
        UnitCase{"K5DegreesRotary", "K5", 0, 0, "X_rotaryType = 1\nX_cntperunit = 10000", 0.036, 10000.0 / 360, 1, 1},
        UnitCase{"K6DegreesType2", "K6", 1, 0, "X_rotaryType = 2\nX_cntperunit = 3600", 0.1, 10, 1, 1},
        UnitCase{"K5DegreesLinearMotorKeepsOne", "K5", 0, 0, "X_rotaryType = 0\nX_cntperunit = 10000", 1, 1, 1, 1},
        UnitCase{"K5RMillimetresLinearMotor", "K5R", 2, 1, "X_rotaryType = 0\nX_cntperunit = 1000", 0.1, 10, 1, 1},
        UnitCase{"RUNEMillimetresScrew", "RUNE", 3, 1,
                 "X_rotaryType = 2\nX_cntperunit = 10000\nX_pitchScrew = 5\nX_gearRatyio = 2", 0.00025, 4000, 1, 1},
        UnitCase{"K5MillimetresRotaryMotorKeepsOne", "K5", 0, 1, "X_rotaryType = 1\nX_cntperunit = 1000", 1, 1, 1, 1},
        UnitCase{"K5UnknownUnitKeepsOne", "K5", 0, 7, "X_rotaryType = 1\nX_cntperunit = 1000", 1, 1, 1, 1},
        UnitCase{"CountsZeroKeepsOne", "K5", 0, 0, "X_rotaryType = 1\nX_cntperunit = 0", 1, 1, 1, 1},
        UnitCase{"PitchZeroKeepsOne", "K5", 0, 1,
                 "X_rotaryType = 2\nX_cntperunit = 1000\nX_pitchScrew = 0\nX_gearRatyio = 2", 1, 1, 1, 1},
        UnitCase{"M3Degrees", "M3", 4, 0, "X_rotaryType = 1\nX_display_perrev = 131072\nver_mdp_new = [1, 2, 600]",
                 360.0 / 131072, 131072.0 / 360, 6.0, kSixthSingle},
        UnitCase{"M3DegreesOldFirmwareHoldsReciprocal", "M3", 4, 0,
                 "X_rotaryType = 1\nX_display_perrev = 0.5\nver_mdp_new = [1, 2, 512]", 180.0, 1.0 / 180, 6.0,
                 kSixthSingle},
        UnitCase{"M3MillimetresSingleLoop", "M3", 4, 1,
                 "X_rotaryType = 0\nX_display_permm = 1000\n\"X_dualloop.all\" = 3\nver_mdp_new = [1, 2, 600]", 0.001,
                 1000, 1, 1},
        UnitCase{"M3MillimetresOldFirmwareSwaps", "M3", 4, 1,
                 "X_rotaryType = 0\nX_display_permm = 1000\n\"X_dualloop.all\" = 0\nver_mdp_new = [1, 2, 512]", 1000,
                 0.001, 1, 1},
        UnitCase{"M3MillimetresDualLoop", "M3", 4, 1,
                 "X_rotaryType = 0\nX_display_permm = 1000\n\"X_dualloop.all\" = 17\nX_umperrev_act = 5000\n"
                 "ver_mdp_new = [1, 2, 600]",
                 0.001, 1000, 5000 * 0.0010000000474974513 / 60, 12.0},
        UnitCase{"M3DualLoopWithoutPitchKeepsVelocityOne", "M3", 4, 1,
                 "X_rotaryType = 0\nX_display_permm = 1000\n\"X_dualloop.all\" = 1\nX_umperrev_act = 0\n"
                 "ver_mdp_new = [1, 2, 600]",
                 0.001, 1000, 1, 1},
        UnitCase{"M3DisplayZeroKeepsOne", "M3", 4, 1,
                 "X_rotaryType = 0\nX_display_permm = 0\nver_mdp_new = [1, 2, 600]", 1, 1, 1, 1}),
    [](const ::testing::TestParamInfo<UnitCase>& row) { return std::string(row.param.title); });

class ReadBack : public NetworkTest {};

// With 3600 counts per 360 degrees the position factor is 0.1, and velocity, accelerations,
// in-position width and limits are all multiplied by it: 1000 becomes 100, and -900 becomes -90.
// The smoothing time is converted from drive steps instead.
TEST_F(ReadBack, ServoDriveParametersInUserUnits) {
    root_.writeNetwork(slaveToml("A", "K5",
                                 "[slave.vars]\nX_rotaryType = 1\nX_cntperunit = 3600\nX_vel_max = 1000\n"
                                 "X_acc = 2000\nX_dcc = 3000\nX_dcc_kill = 4000\nX_new_sm_fac = 10\nX_tr = 5\n"
                                 "X_sw2_pos = 900\nX_sw1_pos = -900\nX_sw_pos_prot_en = 1"));
    AxisHandle axis = create("A");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    const auto& r = *static_cast<vela::CAxis*>(axis);
    EXPECT_DOUBLE_EQ(r.vel, 100.0);
    EXPECT_DOUBLE_EQ(r.acc, 200.0);
    EXPECT_DOUBLE_EQ(r.dec, 300.0);
    EXPECT_DOUBLE_EQ(r.decKill, 400.0);
    EXPECT_EQ(r.smoothTime, 5);  // 10 steps of 0.5333 ms, truncated
    EXPECT_DOUBLE_EQ(r.inPosWidth, 0.5);
    EXPECT_DOUBLE_EQ(r.swLimit2Pos, 90.0);
    EXPECT_DOUBLE_EQ(r.swLimit1Pos, -90.0);
    EXPECT_EQ(r.swLimitEnabled, 1);
}

// A parameter that cannot be read does not make connect fail. X_acc is present as 2000 and would
// give 200, so the 0 can only come from the injected read failure.
TEST_F(ReadBack, FailedReadStoresZero) {
    root_.writeNetwork(slaveToml("A", "K5",
                                 "[slave.vars]\nX_rotaryType = 1\nX_cntperunit = 3600\nX_acc = 2000\n"
                                 "X_sw_pos_prot_en = 2\n[[slave.fail]]\nop = \"BusGetVar\"\nname = \"X_acc\""));
    AxisHandle axis = create("A");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    const auto& r = *static_cast<vela::CAxis*>(axis);
    EXPECT_EQ(r.acc, 0.0);
    EXPECT_EQ(r.swLimitEnabled, 0);  // only exactly 1 counts as enabled
}

// The M3 stores ramp times in milliseconds, so each acceleration is the maximum velocity divided
// by a time: 600 / 0.2 s = 3000 for Pt534, and 600 / 1 s = 600 for Pt538.
TEST_F(ReadBack, M3RampTimesBecomeAccelerations) {
    root_.writeNetwork(slaveToml("A", "M3",
                                 "[slave.vars]\nX_rotaryType = 1\nX_display_perrev = 3600\nver_mdp_new = [1, 2, 600]\n"
                                 "Pt533 = 100\nPt585 = 7\nPt534 = 200\nPt537 = 0\nPt538 = 1000\nPt217 = 7\n"
                                 "X_tr_coin = 20"));
    AxisHandle axis = create("A", VELA_UNIT_DEGREE, VELA_MODEL_M3);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    const auto& r = *static_cast<vela::CAxis*>(axis);
    EXPECT_DOUBLE_EQ(r.vel, 600.0);  // Pt533 (rotary motor) × 6
    EXPECT_DOUBLE_EQ(r.acc, 3000.0);
    EXPECT_EQ(r.dec, 0.0);  // a ramp time of 0 is no division
    EXPECT_DOUBLE_EQ(r.decKill, 600.0);
    EXPECT_EQ(r.smoothTime, 1);  // 7 quarter milliseconds, truncated
    // The position factor is 360 / 3600 = 0.1, so 20 becomes 2.0.
    EXPECT_DOUBLE_EQ(r.inPosWidth, 2.0);
    EXPECT_EQ(r.swLimit1Pos, 0.0);
    EXPECT_EQ(r.swLimit2Pos, 0.0);
    EXPECT_EQ(r.swLimitEnabled, 0);
}

// Motor type 0 takes the velocity from Pt585 instead of Pt533. The two values differ so that
// reading the wrong one shows, and the result stays 7 because the velocity factor is 1 without a
// dual loop.
TEST_F(ReadBack, M3LinearMotorReadsPt585) {
    root_.writeNetwork(slaveToml("A", "M3",
                                 "[slave.vars]\nX_rotaryType = 0\nX_display_permm = 1000\n\"X_dualloop.all\" = 0\n"
                                 "ver_mdp_new = [1, 2, 600]\nPt533 = 100\nPt585 = 7"));
    AxisHandle axis = create("A", VELA_UNIT_MM, VELA_MODEL_M3);
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    EXPECT_DOUBLE_EQ(static_cast<vela::CAxis*>(axis)->vel, 7.0);
}

// The failure entry follows B's own table, and TOML attaches it to the most recent slave, so only
// B's read fails. B's configured type is 0, which means a 2 in its record can only have come from
// A.
TEST_F(ReadBack, RotaryTypeOfAFailedReadIsThePreviousAxis) {
    // The motor-type value is reset once per connect, not per axis.
    root_.writeNetwork(slaveToml("A", "K5", "[slave.vars]\nX_rotaryType = 2") +
                       slaveToml("B", "K5",
                                 "[slave.vars]\nX_rotaryType = 0\n[[slave.fail]]\nop = \"BusGetVar\"\n"
                                 "name = \"X_rotaryType\""));
    AxisHandle a = create("A");
    AxisHandle b = create("B");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    // Registry order is by address; whichever binds second inherits from the first.
    const auto& ra = *static_cast<vela::CAxis*>(a);
    const auto& rb = *static_cast<vela::CAxis*>(b);
    // The allocator decides which object has the lower address, so both binding orders must be
    // accepted.
    if (a < b)
        EXPECT_EQ(rb.motorType, 2);
    else
        EXPECT_EQ(rb.motorType, 0);  // nothing read before it: the reset value 0
    // A's own read succeeds, so its type is 2 in either order.
    EXPECT_EQ(ra.motorType, 2);
}

}  // namespace
