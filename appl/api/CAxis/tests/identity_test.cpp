// The identification rules shared by the connect and velactl's discovery: name
// codes both ways, and the refusal of codes that no name makes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "model_identity.h"
#include "vela/axis_results.h"

namespace {

using vela::identity::NameCode;

// The tests turn names into codes of three numbers and back, and check that numbers which can't
// come from a name are refused with nullopt. They also check how a model's tag is compared and
// that every named model has an identity.
TEST(NameCode, EveryNameComesBackFromItsCode) {
    // The samples cover the edges: twelve characters fill all three numbers at four bytes each,
    // accented and Japanese names take several bytes per character, and bytes from 0x80 up are
    // negative when read as signed.
    for (const std::string name : {"X", "Y", "Été", "日本語", "ABCDEFGHIJKL", "\xFF\xFF\xFF\xFF", "a\x80z"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vela::identity::nameOfCode(vela::identity::nameCode(name)), name);
    }
}

TEST(NameCode, ACodeNoNameMakesIsNoName) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        NameCode code;
    };
    // Four signed bytes with the weights 1, 256, 65536 and 16777216 reach at most 127 * 16843009 =
    // 2139062143, so 2155905153 is out of reach.
    for (const Case& row : {
             Case{"huge", {1e300, 0, 0}},
             Case{"not a number", {kNaN, 0, 0}},
             Case{"infinite", {88, -kInfinity, 0}},
             Case{"fractional", {88.5, 0, 0}},
             Case{"beyond four signed bytes", {2155905153.0, 0, 0}},
             Case{"2^32", {4294967296.0, 0, 0}},
         }) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(vela::identity::nameOfCode(row.code), std::nullopt);
    }
}

TEST(NameCode, TheNameEndsAtItsFirstZeroByte) {
    // 88 is X and 89 is Y, so 88 + 89 * 256 = 22872 holds both letters in one number, lowest byte
    // first.
    EXPECT_EQ(vela::identity::nameOfCode({88 + 89 * 256, 0, 0}), "XY");
    // The first number holds X and then three zero bytes, so the Y in the second number is never
    // reached.
    EXPECT_EQ(vela::identity::nameOfCode({88, 89, 0}), "X");
    EXPECT_EQ(vela::identity::nameOfCode({0, 89, 0}), "");
}

TEST(ModelIdentity, TagsAreComparedByTheirLeadingBytes) {
    const auto* k5 = vela::identity::identityOf(VELA_MODEL_K5);
    ASSERT_NE(k5, nullptr);
    // "selva" and three more bytes, little-endian.
    EXPECT_TRUE(vela::identity::tagMatches(*k5, {0x766C6573, 0x00000061}));
    // Only the lowest byte of the second number, 0x61 or "a", belongs to the tag; the three bytes
    // above it may hold anything.
    EXPECT_TRUE(vela::identity::tagMatches(*k5, {0x766C6573, 0x7A7A7A61}));
    EXPECT_FALSE(vela::identity::tagMatches(*k5, {0x766C6573, 0x00000062}));
    EXPECT_EQ(vela::identity::identityOf(99), nullptr);
}

TEST(ModelIdentity, EveryModelHasAnIdentityAndAName) {
    // The loop ends at the first number without a name, so model numbers have to run from 0
    // without gaps.
    for (int32_t model = 0; vela_model_name(model) != nullptr; ++model)
        EXPECT_NE(vela::identity::identityOf(model), nullptr) << vela_model_name(model);
    EXPECT_EQ(vela::identity::modelIdentities().size(), 5u);
}

}  // namespace
