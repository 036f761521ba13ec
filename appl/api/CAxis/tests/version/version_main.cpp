// The version tests' program. Besides running the tests it answers one request of
// the tests themselves: run from another folder, it writes the version text it
// gets there into a file, so a test can see what the library answers for a
// program whose folder it chose.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "version_tests.h"
#include "vela/axis.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kAnswerVersionOption) {
        char text[256] = {};
        VELA_GetVersion(text);
        std::ofstream answer(argv[2], std::ios::trunc);
        answer << text;
        return answer ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
