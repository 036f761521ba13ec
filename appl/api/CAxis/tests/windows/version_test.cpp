// The version query on Windows: the FileVersion of a Dazo.dll beside the
// running program, read with the system's version-information services.
//
// ctest runs every test in a process of its own, so each one starts with the
// library's built-in version text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "vela/axis.h"
#include "vela/version.h"
#include "windows_fixture.h"

namespace {

using vela::wintest::programFolder;

constexpr const char* kBuiltInVersion = VELA_VERSION_STRING;

std::string besideProgram() { return programFolder() + "\\Dazo.dll"; }

// Places fixtures\<variant>.dll beside the program as Dazo.dll; removes it again at the end.
class DazoBesideProgram {
public:
    explicit DazoBesideProgram(const std::string& variant) {
        const std::string fixture = programFolder() + "\\fixtures\\" + variant + ".dll";
        placed_ = CopyFileA(fixture.c_str(), besideProgram().c_str(), FALSE) != 0;
    }
    ~DazoBesideProgram() { remove(); }
    DazoBesideProgram(const DazoBesideProgram&) = delete;
    DazoBesideProgram& operator=(const DazoBesideProgram&) = delete;

    bool placed() const { return placed_; }
    void remove() { DeleteFileA(besideProgram().c_str()); }

private:
    bool placed_ = false;
};

std::string version() {
    char text[256] = {};
    VELA_GetVersion(text);
    return text;
}

class WindowsVersion : public ::testing::Test {
protected:
    void SetUp() override { DeleteFileA(besideProgram().c_str()); }
};

TEST_F(WindowsVersion, WithoutDazoTheBuiltInTextAnswers) { EXPECT_EQ(version(), kBuiltInVersion); }

TEST_F(WindowsVersion, TheFileVersionFoundStaysTheFallback) {
    DazoBesideProgram dazo("dazo");
    ASSERT_TRUE(dazo.placed());
    EXPECT_EQ(version(), "5.2.0.14");
    dazo.remove();
    EXPECT_EQ(version(), "5.2.0.14");
}

struct VariantCase {
    const char* variant;
    const char* expected;
};

class DazoVariant : public WindowsVersion, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(DazoVariant, AnswersItsFileVersionOrTheBuiltInText) {
    DazoBesideProgram dazo(GetParam().variant);
    ASSERT_TRUE(dazo.placed());
    EXPECT_EQ(version(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, DazoVariant,
                         ::testing::Values(VariantCase{"dazo", "5.2.0.14"},
                                           // The first translation names the second string table.
                                           VariantCase{"translations", "7.7.7.1"},
                                           // Only the second translation's table has a FileVersion: none is read.
                                           VariantCase{"second_pair_only", kBuiltInVersion},
                                           VariantCase{"empty_file_version", kBuiltInVersion},
                                           VariantCase{"no_file_version", kBuiltInVersion},
                                           VariantCase{"no_translation", kBuiltInVersion}),
                         [](const ::testing::TestParamInfo<VariantCase>& entry) {
                             return std::string(entry.param.variant);
                         });

}  // namespace
