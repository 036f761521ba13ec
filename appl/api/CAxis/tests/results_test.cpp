// The result texts of vela/axis_results.h against the list of vela/axis_result_list.h:
// every code has its own spelling as its name and a meaning, and unknown codes say so.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>

#include "vela/axis_results.h"

namespace {

struct Enumerator {
    std::string name;
    int32_t value;
};

const Enumerator kResultEnumerators[] = {
#define VELA_RESULT(name, number, text) {#name, name},
#include "vela/axis_result_list.h"
#undef VELA_RESULT
};

TEST(ResultTexts, EveryEnumeratorHasItsNameAndADistinctMeaning) {
    ASSERT_EQ(std::size(kResultEnumerators), 32u);
    std::set<std::string> texts;
    for (const auto& [name, value] : kResultEnumerators) {
        EXPECT_STREQ(vela_result_name(value), name.c_str()) << value;
        const std::string text = vela_result_text(value);
        EXPECT_NE(text, "unknown result code") << name;
        EXPECT_TRUE(texts.insert(text).second) << name << " shares its text: " << text;
    }
}

TEST(ResultTexts, UnknownCodesSaySo) {
    for (int32_t code : {-1, 7, 9, 15, 29, 39, 99, 102, INT32_MIN, INT32_MAX}) {
        EXPECT_STREQ(vela_result_name(code), "VELA_UNKNOWN_RESULT") << code;
        EXPECT_STREQ(vela_result_text(code), "unknown result code") << code;
    }
}

}  // namespace
