// The result texts of vela/axis_results.h against the enum of vela/axis.h: every
// enumerator has its own spelling as its name and a meaning, and unknown codes say so.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vela/axis_results.h"

namespace {

struct Enumerator {
    std::string name;
    int value;
};

std::vector<Enumerator> resultEnumerators() {
    std::ifstream in(VELA_AXIS_HEADER);
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();
    const auto begin = header.find("enum VelaResult {");
    const std::string body = header.substr(begin, header.find("};", begin) - begin);
    const std::regex enumerator(R"((VELA_\w+)\s*=\s*(\d+))");
    std::vector<Enumerator> found;
    for (std::sregex_iterator it(body.begin(), body.end(), enumerator), end; it != end; ++it)
        found.push_back({(*it)[1], std::stoi((*it)[2])});
    return found;
}

TEST(ResultTexts, EveryEnumeratorHasItsNameAndADistinctMeaning) {
    const auto enumerators = resultEnumerators();
    ASSERT_EQ(enumerators.size(), 32u);
    std::set<std::string> texts;
    for (const auto& [name, value] : enumerators) {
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
