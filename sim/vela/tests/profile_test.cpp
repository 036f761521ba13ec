// Model profiles: a slave given only a name and a model holds everything a
// connect and the axis set-up read, with its name code and type tag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

// Checks what a simulated drive holds right after its network file is opened. A test passes the
// file's text to open(), then reads either from the simulator's side through values() or from the
// caller's side through the bus calls on handle_. The parameterised suites repeat their checks for
// K5, K6, K5R, RUNE and M3, and treat the first four as one family whose variables and states M3
// lacks, and the reverse. The handle is asserted to be nonzero before anything is read, since the
// bus reads depend on it.
class Profiles : public SimTest {
protected:
    std::vector<double> values(const char* name, uint32_t slave = 0) {
        std::vector<double> result(8, 0.0);
        // The return value is the element count. Zero or a negative value becomes an empty vector,
        // so a missing variable never equals an expected list, not even one of zeros.
        const int32_t count = velasim_get_var_array(slave, name, result.data(), 8);
        result.resize(count > 0 ? static_cast<size_t>(count) : 0);
        return result;
    }
};

TEST_F(Profiles, NameCodeFollowsTheName) {
    // Slaves are numbered in file order, so these four are read back as slaves 0 to 3.
    ASSERT_NE(open(slaveToml("X", "K5") + slaveToml("AXIS1", "K6") + slaveToml("abcdefghijkl", "M3") +
                   slaveToml("\xC3\xA9t", "K5")),
              0u);
    EXPECT_EQ(values("X_name", 0), (std::vector<double>{88, 0, 0}));
    // Four characters go into each word, the first in the lowest byte: "AXIS" is 65 + 88 * 256 +
    // 73 * 65536 + 83 * 16777216 = 1397315649, and the "1" left over is 49 in the second word.
    EXPECT_EQ(values("X_name", 1), (std::vector<double>{1397315649, 49, 0}));
    // Twelve characters fill the three words exactly, leaving no zero byte at the end.
    EXPECT_EQ(values("X_name", 2), (std::vector<double>{1684234849, 1751606885, 1818978921}));
    // Bytes of 128 and above (here the UTF-8 of an accented letter) count as negative.
    EXPECT_EQ(values("X_name", 3), (std::vector<double>{-61 + -87 * 256.0 + 116 * 65536.0, 0, 0}));
}

TEST_F(Profiles, UnnamedSlaveHoldsAZeroName) {
    ASSERT_NE(open("[[slave]]\nmodel = \"K5\"\n"), 0u);
    // Three zeros, not an empty vector: the variable exists even though the file gives no name.
    EXPECT_EQ(values("X_name"), (std::vector<double>{0, 0, 0}));
}

TEST_F(Profiles, FileSettingsOverrideTheDerivedNameAndTag) {
    // The key page6[16262] is quoted because TOML does not allow brackets in a bare key.
    ASSERT_NE(open(slaveToml("X", "K5", "[slave.vars]\nX_name = [1, 2, 3]\n\"page6[16262]\" = [0, 0]\n")), 0u);
    EXPECT_EQ(values("X_name"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values("page6[16262]"), (std::vector<double>{0, 0}));
}

// One row per model: the variable that holds its type tag and the text expected there.
struct TagCase {
    const char* model;
    const char* variable;
    const char* tag;
};

class TypeTags : public Profiles, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TypeTags, TagWordsReadBackAsTheTagBytes) {
    const TagCase& tag = GetParam();
    ASSERT_NE(open(slaveToml("X", tag.model)), 0u);
    int32_t words[2] = {};
    ASSERT_EQ(BusGetWordArray(tag.variable, words, 2, 0, handle_), 0);
    unsigned char bytes[8] = {};
    // Unpacks each word from its lowest byte up. For "k6" the first word is 107 + 54 * 256 =
    // 13931, which gives the bytes 107, 54, 0, 0.
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < 4; ++k)
            bytes[w * 4 + k] = static_cast<unsigned char>(static_cast<uint32_t>(words[w]) >> (8 * k));
    EXPECT_EQ(std::memcmp(bytes, tag.tag, std::strlen(tag.tag)), 0);
    // The comparison above stops at the tag's length, so the rest must be checked as zero;
    // otherwise a longer tag that merely begins with the expected one would pass.
    for (size_t k = std::strlen(tag.tag); k < 8; ++k)
        EXPECT_EQ(bytes[k], 0);
    // Only the model's own tag variable exists.
    const char* other = std::strcmp(tag.variable, "page7[8]") == 0 ? "page6[16262]" : "page7[8]";
    EXPECT_NE(BusGetWordArray(other, words, 2, 0, handle_), 0);
}

// The model serves as the test name, and gtest needs unique names, so a second row for the same
// model would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(Models, TypeTags,
                         ::testing::Values(TagCase{"K5", "page6[16262]", "selva"}, TagCase{"K6", "page6[16262]", "k6"},
                                           TagCase{"K5R", "page6[16262]", "K5R"},
                                           TagCase{"RUNE", "page6[16262]", "RUNE"}, TagCase{"M3", "page7[8]", "V8QXT"}),
                         [](const ::testing::TestParamInfo<TagCase>& row) { return std::string(row.param.model); });

// What a connect and the axis set-up read, by model family.
const char* const kEveryModelVars[] = {"ver_mdp",   "X_rotaryType", "X_enc_pos", "X_vel_fbf",
                                       "X_ref_pos", "X_ref_vel",    "Vbus",      "comclrpage"};
// Expected on K5, K6, K5R and RUNE, and expected to be unreadable on M3.
const char* const kK5FamilyVars[] = {"X_cntperunit", "X_pitchScrew",     "X_gearRatyio", "X_vel_max",    "X_acc",
                                     "X_dcc",        "X_dcc_kill",       "X_new_sm_fac", "X_tr",         "X_sw2_pos",
                                     "X_sw1_pos",    "X_sw_pos_prot_en", "X_StIdenext",  "X_StIdClrErr", "in_xor"};
const char* const kEveryModelStates[] = {"X_homed", "X_run"};
const char* const kK5FamilyStates[] = {"X_ready", "X_stop", "X_LL", "X_RL", "X_sw1_flag", "X_sw2_flag"};
// The reverse of the K5 family list: readable on M3 and on no other model tested here.
const char* const kM3Vars[] = {"ver_mdp_new",     "X_display_perrev",
                               "X_display_permm", "X_umperrev_act",
                               "X_dualloop.all",  "Pt585",
                               "Pt533",           "Pt534",
                               "Pt537",           "Pt538",
                               "Pt217",           "X_tr_coin"};
const char* const kM3States[] = {"X_servo_ready", "X_drive_ready", "COIN", "N_OT", "P_OT", "S_RDY", "ALM"};

class ModelDefaults : public Profiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(ModelDefaults, EveryVariableAndStateTheLibraryReadsIsThere) {
    const std::string model = GetParam();
    ASSERT_NE(open(slaveToml("X", model)), 0u);
    double value = 0;
    int32_t state = 0;
    for (const char* name : kEveryModelVars)
        EXPECT_EQ(BusGetVar(name, &value, 0, handle_), 0) << name;
    const bool isM3 = model == "M3";
    // Compares "the read succeeded" with "the model should have it", so one line checks presence
    // on one family and absence on the other.
    for (const char* name : kK5FamilyVars)
        EXPECT_EQ(BusGetVar(name, &value, 0, handle_) == 0, !isM3) << name;
    for (const char* name : kEveryModelStates)
        EXPECT_EQ(BusGetState(0, name, &state, handle_), 0) << name;
    // An absent state must answer exactly BUS_STATE_UNKNOWN, whereas for an absent variable any
    // nonzero result is accepted.
    for (const char* name : kK5FamilyStates)
        EXPECT_EQ(BusGetState(0, name, &state, handle_), isM3 ? BUS_STATE_UNKNOWN : 0) << name;
    for (const char* name : kM3Vars)
        EXPECT_EQ(BusGetVar(name, &value, 0, handle_) == 0, isM3) << name;
    for (const char* name : kM3States)
        EXPECT_EQ(BusGetState(0, name, &state, handle_), isM3 ? 0 : BUS_STATE_UNKNOWN) << name;
}

TEST_P(ModelDefaults, UnitVariablesAreNotZeroAndTheMotorTypeConnects) {
    const std::string model = GetParam();
    ASSERT_NE(open(slaveToml("X", model)), 0u);
    double value = 0;
    // The unit variables differ by family, and asking M3 for the K5 names would fail the read
    // itself.
    const std::vector<const char*> units =
        model == "M3" ? std::vector<const char*>{"X_display_perrev", "X_display_permm", "X_umperrev_act"}
                      : std::vector<const char*>{"X_cntperunit", "X_pitchScrew", "X_gearRatyio"};
    for (const char* name : units) {
        // Ends the test on a failed read, so the zero check below does not judge a value left over
        // from the previous name.
        ASSERT_EQ(BusGetVar(name, &value, 0, handle_), 0) << name;
        EXPECT_NE(value, 0.0) << name;
    }
    ASSERT_EQ(BusGetVar("X_rotaryType", &value, 0, handle_), 0);
    EXPECT_EQ(value, 1.0);
    if (model != "M3") {
        ASSERT_EQ(BusGetVar("X_StIdClrErr", &value, 0, handle_), 0);
        EXPECT_GE(value, 80.0);
        ASSERT_EQ(BusGetVar("X_StIdenext", &value, 0, handle_), 0);
        EXPECT_GE(value, 80.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ModelDefaults, ::testing::Values("K5", "K6", "K5R", "RUNE", "M3"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); });

TEST_F(Profiles, M3FirmwareIsNewerThanTheOldestSupported) {
    ASSERT_NE(open(slaveToml("X", "M3")), 0u);
    int32_t words[3] = {};
    ASSERT_EQ(BusGetWordArray("ver_mdp_new", words, 3, 0, handle_), 0);
    // Folds the three words into one number that sorts by version as long as the second stays
    // below 100 and the third below 1000. Version 1, 2, 512 gives 100000 + 2000 + 512 = 102512 and
    // would fail; 1, 2, 513 is the first to pass.
    EXPECT_GT(words[0] * 100000 + words[1] * 1000 + words[2], 102512);
}

TEST_F(Profiles, FileValueReplacesTheWholeDefault) {
    // The version given here equals the limit of the test above, so a file can set firmware that
    // the default would not have. The value 3 differs from the default motor type of 1, which
    // shows that it came from the file.
    ASSERT_NE(open(slaveToml("X", "M3", "[slave.vars]\nver_mdp_new = [1, 2, 512]\nX_rotaryType = 3\n")), 0u);
    EXPECT_EQ(values("ver_mdp_new"), (std::vector<double>{1, 2, 512}));
    EXPECT_EQ(values("X_rotaryType"), (std::vector<double>{3}));
}

}  // namespace
}  // namespace vela::simtest
