// The version text: the FileVersion string of the Dazo.dll beside the running
// program, or else the last text given out (at first the built-in one). These
// tests place, replace and remove that file beside their own program, which runs
// from a folder of its own.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../network_fixture.h"
#include "version_tests.h"
#include "vela/axis.h"
#include "vela/platform.h"
#include "vela/sim_testing.h"
#include "vela/version.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBuiltInVersion = VELA_VERSION_STRING;
constexpr const char* kDazoVersion = "5.2.0.14";  // FileVersion of dazo.dll

fs::path programPath() {
    char windowsPath[4096];
    char path[4096];
    vela::platform::executablePath(windowsPath, sizeof windowsPath);
    vela::platform::mapPath(windowsPath, path, sizeof path);
    return path;
}

fs::path dllBesideProgram() { return programPath().parent_path() / "Dazo.dll"; }

bool haveTestDlls() { return VELA_DAZO_TEST_DLLS[0] != '\0'; }

fs::path testDll(const std::string& variant) { return fs::path(VELA_DAZO_TEST_DLLS) / (variant + ".dll"); }

// Whether this process has asked for its version yet: its first answer depends on it.
bool versionAsked = false;

// Asks for the version with a buffer larger than the text can be, and checks that
// exactly the text and its terminator were written.
std::string version() {
    versionAsked = true;
    char text[300];
    std::memset(text, '#', sizeof text);
    VELA_GetVersion(text);
    const size_t length = strnlen(text, sizeof text);
    EXPECT_LT(length, 256u) << "no terminator within 256 characters";
    if (length + 1 < sizeof text) {
        EXPECT_EQ(text[length + 1], '#') << "written past the terminator";
    }
    return std::string(text, length);
}

void placeDll(const fs::path& source, const fs::path& target = dllBesideProgram()) {
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
}

void placeBytes(const std::string& bytes) {
    std::ofstream(dllBesideProgram(), std::ios::binary | std::ios::trunc) << bytes;
}

void removeDll() {
    std::error_code ignored;
    fs::remove_all(dllBesideProgram(), ignored);
}

// Makes the answer kDazoVersion, the text later calls fall back to.
void answerDazoVersion() {
    placeDll(testDll("dazo"));
    ASSERT_EQ(version(), kDazoVersion);
    removeDll();
}

class Version : public ::testing::Test {
protected:
    void SetUp() override { removeDll(); }
    void TearDown() override { removeDll(); }
};

class VersionWithDll : public Version {
protected:
    void SetUp() override {
        Version::SetUp();
        if (!haveTestDlls())
            GTEST_SKIP() << "the mingw-w64 resource compiler and linker were not found when the build was "
                            "configured, so there is no Dazo.dll to test with";
    }
};

TEST_F(Version, FirstAnswerWithoutDllIsTheBuiltInText) {
    if (versionAsked)
        GTEST_SKIP() << "another test of this process asked first; ctest runs each test alone";
    EXPECT_EQ(version(), kBuiltInVersion);
    EXPECT_EQ(version(), kBuiltInVersion);
}

TEST_F(Version, NullBufferIsIgnored) {
    VELA_GetVersion(nullptr);
    EXPECT_FALSE(version().empty());
}

TEST_F(VersionWithDll, FileVersionIsAnsweredAndKeptOnceTheDllIsGone) {
    placeDll(testDll("dazo"));
    EXPECT_EQ(version(), kDazoVersion);
    removeDll();
    EXPECT_EQ(version(), kDazoVersion);
    // The file is read afresh on every call.
    placeDll(testDll("translations"));
    EXPECT_EQ(version(), "7.7.7.1");
    placeDll(testDll("no_file_version"));
    EXPECT_EQ(version(), "7.7.7.1");
}

struct Variant {
    const char* dll;
    std::string expected;  // empty: the last text stays
};

TEST_F(VersionWithDll, OnlyAFileVersionOfTheFirstTranslationThatFitsIsTaken) {
    const Variant variants[] = {
        {"translations", "7.7.7.1"},  // the first pair names the second table
        {"second_pair_only", ""},     // only the second pair's table has one
        {"no_file_version", ""},     {"empty_file_version", ""},
        {"no_translation", ""},      {"file_version_255", std::string(255, '7')},
        {"file_version_256", ""},  // does not fit 255 characters: left out, not cut
    };
    for (const Variant& variant : variants) {
        answerDazoVersion();
        placeDll(testDll(variant.dll));
        EXPECT_EQ(version(), variant.expected.empty() ? kDazoVersion : variant.expected) << variant.dll;
    }
}

TEST_F(VersionWithDll, DamagedOrForeignFilesKeepTheLastText) {
    std::ifstream in(testDll("dazo"), std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<std::pair<const char*, std::string>> files{
        {"empty file", ""},
        {"text", "This is not a library at all."},
        {"first half of the library", whole.substr(0, whole.size() / 2)},
        {"library cut inside its version resource", whole.substr(0, whole.find("V\0S\0_\0V\0E\0R", 0, 11) + 8)},
    };
    for (const auto& [what, bytes] : files) {
        answerDazoVersion();
        placeDll(testDll("translations"));
        ASSERT_EQ(version(), "7.7.7.1");
        placeBytes(bytes);
        EXPECT_EQ(version(), "7.7.7.1") << what;
    }
    removeDll();
    fs::create_directory(dllBesideProgram());
    EXPECT_EQ(version(), "7.7.7.1") << "a folder named Dazo.dll";
}

TEST_F(VersionWithDll, NullBufferChangesNothing) {
    placeDll(testDll("translations"));
    ASSERT_EQ(version(), "7.7.7.1");
    placeDll(testDll("dazo"));
    VELA_GetVersion(nullptr);
    removeDll();
    EXPECT_EQ(version(), "7.7.7.1");
}

// --- The folder of the program ---------------------------------------------------------------

// A program copied to folders of chosen lengths, asked for its version there.
class VersionInFolder : public VersionWithDll {
protected:
    void SetUp() override {
        VersionWithDll::SetUp();
        if (IsSkipped())
            return;
        std::string pattern = (fs::temp_directory_path() / "vela-version-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!base_.empty())
            fs::remove_all(base_, ignored);
        VersionWithDll::TearDown();
    }

    // A folder below the base whose path has exactly `length` characters.
    fs::path folderOfLength(size_t length) const {
        std::string path = base_.string();
        EXPECT_GE(length, path.size() + 2);
        while (path.size() < length) {
            size_t part = std::min<size_t>(length - path.size(), 101);
            if (length - path.size() - part == 1)
                --part;  // leave room for one more "/x"
            // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "/" + std::string.
            path += '/';
            path.append(part - 1, 'd');
        }
        fs::create_directories(path);
        return path;
    }

    // Runs a copy of this program named "v" from `folder`; returns the version it got.
    std::string versionOfProgramIn(const fs::path& folder) const {
        const fs::path program = folder / "v";
        fs::copy_file(programPath(), program, fs::copy_options::overwrite_existing);
        const fs::path answer = base_ / "answer.txt";
        fs::remove(answer);
        // Starts from a std::string: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
        const std::string command =
            std::string("\"") + program.string() + "\" " + kAnswerVersionOption + " \"" + answer.string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(answer);
        std::string text;
        std::getline(in, text);
        return text;
    }

    fs::path base_;
};

// The path of Dazo.dll (folder, backslash, name) must fit 255 characters.
TEST_F(VersionInFolder, DllPathMustFitItsSlot) {
    const fs::path fits = folderOfLength(255 - 1 - std::strlen("Dazo.dll"));
    placeDll(testDll("dazo"), fits / "Dazo.dll");
    EXPECT_EQ(versionOfProgramIn(fits), kDazoVersion);

    // One character too long: a path cut to fit would name "Dazo.dl".
    const fs::path tooLong = folderOfLength(256 - 1 - std::strlen("Dazo.dll"));
    placeDll(testDll("dazo"), tooLong / "Dazo.dll");
    placeDll(testDll("dazo"), tooLong / "Dazo.dl");
    EXPECT_EQ(versionOfProgramIn(tooLong), kBuiltInVersion);
}

// An executable path too long for its 260 characters, cut short, would name a folder
// above the program's own; a Dazo.dll there must not be read.
TEST_F(VersionInFolder, ProgramPathThatDoesNotFitIsNotCut) {
    const fs::path above = folderOfLength(200);
    placeDll(testDll("dazo"), above / "Dazo.dll");
    const fs::path folder = above / std::string(100, 'p');
    fs::create_directories(folder);
    EXPECT_EQ(versionOfProgramIn(folder), kBuiltInVersion);
}

// --- Connected or not --------------------------------------------------------------------------

class VersionOnNetwork : public NetworkTest {
protected:
    void SetUp() override {
        removeDll();
        if (!haveTestDlls())
            GTEST_SKIP() << "no test DLLs (mingw-w64 binutils missing at configure time)";
    }
    void TearDown() override {
        removeDll();
        NetworkTest::TearDown();
    }
};

TEST_F(VersionOnNetwork, SameAnswerConnectedOrNotWithoutBusCalls) {
    root_.writeNetwork(vela::testing::slaveToml("X", "K5"));
    create("X");
    ASSERT_EQ(VELA_ConnectLumabus(0), VELA_OK);
    placeDll(testDll("dazo"));
    {
        vela::testing::CallRecorder recorder;
        EXPECT_EQ(version(), kDazoVersion);
        removeDll();
        EXPECT_EQ(version(), kDazoVersion);
        EXPECT_TRUE(recorder.calls().empty());
    }
    EXPECT_EQ(connectionState(), 1);
    int32_t slaves = 0;
    EXPECT_EQ(VELA_GetSlaveAmount(&slaves), VELA_OK);
    EXPECT_EQ(slaves, 1);

    ASSERT_EQ(VELA_Disconnect(), VELA_OK);
    placeDll(testDll("translations"));
    EXPECT_EQ(version(), "7.7.7.1");
    EXPECT_EQ(connectionState(), 0);
}

}  // namespace
