// The Linux stand-ins for Windows paths, registry keys, the executable path and
// the code page: everything lives under the root folder ($VELA_ROOT or the
// default root beside the libraries).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "test_support.h"
#include "vela/platform.h"

namespace {

namespace platform = vela::platform;
using vela::platform_test::ScopedEnvironment;
using vela::platform_test::TempFolder;
using vela::platform_test::writeFile;

// Checks on each call that the returned length is that of the text written. This holds only for a
// result that fits in 512 bytes, since mapPath answers the full length even when it cuts.
std::string mapped(const char* windowsPath) {
    char buffer[512];
    const uint32_t length = platform::mapPath(windowsPath, buffer, sizeof buffer);
    EXPECT_EQ(length, std::string(buffer).size()) << windowsPath;
    return buffer;
}

std::string root() {
    char buffer[512];
    platform::rootFolder(buffer, sizeof buffer);
    return buffer;
}

struct MappedPath {
    const char* windows;
    const char* expected;  // "<root>" stands for the root folder
};

TEST(MapPath, WindowsPathsUnderTheRoot) {
    // The folder is never created: mapping only rewrites text. The space in its name must come
    // through unchanged.
    const ScopedEnvironment rootSetting("VELA_ROOT", "/srv/vela root");
    const MappedPath cases[] = {
        {"C:\\ARVEN\\dce\\ethercat.dce", "<root>/C/ARVEN/dce/ethercat.dce"},
        {"C:\\Vorlin\\dce", "<root>/C/Vorlin/dce"},
        {"c:\\arven\\dce", "<root>/C/arven/dce"},  // the drive in capitals, the rest as written
        {"D:\\", "<root>/D/"},
        {"C:", "<root>/C/"},
        {"C:dce\\ethercat.dce", "<root>/C/dce/ethercat.dce"},
        {"C:/ARVEN/dce", "<root>/C/ARVEN/dce"},
        {"dce\\ethercat.dce", "dce/ethercat.dce"},        // relative: slashes only
        {"\\work\\bin\\Dazo.dll", "/work/bin/Dazo.dll"},  // the executable's folder
        {"1:\\ARVEN", "1:/ARVEN"},                        // no drive letter
        {"", ""},
    };
    for (const MappedPath& row : cases) {
        std::string expected = row.expected;
        // Searching from position 0 finds the marker only at the very start, and 6 is its length:
        // "<root>/D/" becomes "/srv/vela root/D/". Rows without the marker are compared as they
        // stand.
        if (expected.rfind("<root>", 0) == 0)
            expected.replace(0, 6, "/srv/vela root");
        EXPECT_EQ(mapped(row.windows), expected) << row.windows;
    }
}

TEST(MapPath, WithoutRootSettingUsesTheDefaultRoot) {
    // A null pointer removes the variable and "" sets it to nothing; both must lead to the same
    // default. The cast gives both list elements one type, without which the loop would not
    // compile.
    for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
        const ScopedEnvironment rootSetting("VELA_ROOT", setting ? std::optional<std::string>(setting) : std::nullopt);
        const std::string defaultRoot = root();
        EXPECT_TRUE(defaultRoot.ends_with("share/vela/root")) << defaultRoot;
        EXPECT_EQ(mapped("C:\\ARVEN\\dce"), defaultRoot + "/C/ARVEN/dce");
    }
}

// Whatever layout an installation would use, the build tree's programs use the root the build made.
TEST(MapPath, DefaultRootInTheBuildTreeIsTheBuiltRoot) {
    const ScopedEnvironment rootSetting("VELA_ROOT", std::nullopt);
    const std::string defaultRoot = root();
    // Must come before the comparison, because std::filesystem::equivalent throws when a path does
    // not exist. It compares the folders themselves, so two spellings of one folder still match.
    ASSERT_TRUE(std::filesystem::is_directory(defaultRoot)) << defaultRoot;
    EXPECT_TRUE(std::filesystem::equivalent(defaultRoot, VELA_BUILD_DEFAULT_ROOT)) << defaultRoot;
}

TEST(MapPath, ReturnsTheFullLengthAndCutsToTheBuffer) {
    const ScopedEnvironment rootSetting("VELA_ROOT", "/r");
    const std::string full = "/r/C/ARVEN/dce/ethercat.dce";
    // Eight bytes hold seven characters and the terminator, so the 27 characters are cut to
    // "/r/C/AR" while the answer stays 27. The filling makes an untouched buffer fail the
    // comparison.
    char small[8] = "xxxxxxx";
    EXPECT_EQ(platform::mapPath("C:\\ARVEN\\dce\\ethercat.dce", small, sizeof small), full.size());
    EXPECT_STREQ(small, full.substr(0, 7).c_str());
    EXPECT_EQ(platform::mapPath("C:\\ARVEN\\dce\\ethercat.dce", nullptr, 0), full.size());
    // The buffer still holds the cut path from above, so the empty text that follows proves that a
    // null path ends the buffer as well as answering 0.
    EXPECT_EQ(platform::mapPath(nullptr, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
}

TEST(RegistryKeys, AKeyExistsWhenItsFolderDoesInItsHive) {
    TempFolder folder;
    const ScopedEnvironment rootSetting("VELA_ROOT", folder.path().string());
    std::filesystem::create_directories(folder.path() / "registry/HKLM/software/korel");
    std::filesystem::create_directories(folder.path() / "registry/HKCU/software/ARVEN TEKVANO/Vorlin");
    // An empty plain file where a key's folder would be: it exists, but only a folder counts as a
    // key.
    writeFile((folder.path() / "registry/HKLM/software/file").string(), {});

    EXPECT_TRUE(platform::registryKeyExists(platform::Hive::LocalMachine, "software\\korel"));
    EXPECT_FALSE(platform::registryKeyExists(platform::Hive::CurrentUser, "software\\korel"));
    EXPECT_TRUE(platform::registryKeyExists(platform::Hive::CurrentUser, "software\\ARVEN TEKVANO\\Vorlin"));
    EXPECT_FALSE(platform::registryKeyExists(platform::Hive::LocalMachine, "software\\ARVEN TEKVANO\\Vorlin"));
    EXPECT_FALSE(platform::registryKeyExists(platform::Hive::LocalMachine, "software\\file"));  // not a key
    EXPECT_FALSE(platform::registryKeyExists(platform::Hive::LocalMachine, nullptr));

    // The same key was found a few lines above, so an answer remembered from that call would fail
    // here.
    std::filesystem::remove_all(folder.path() / "registry/HKLM/software/korel");
    EXPECT_FALSE(platform::registryKeyExists(platform::Hive::LocalMachine, "software\\korel"));
}

TEST(ExecutablePath, IsThisProgramInWindowsForm) {
    char buffer[4096];
    const uint32_t length = platform::executablePath(buffer, sizeof buffer);
    const std::string path = buffer;
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, path.size());
    EXPECT_EQ(path.find('/'), std::string::npos) << path;
    EXPECT_TRUE(path.ends_with("\\platform_tests")) << path;
    // Mapped back, it names this very program.
    EXPECT_TRUE(std::filesystem::equivalent(mapped(path.c_str()), "/proc/self/exe")) << path;
}

// As GetModuleFileNameA: a path cut to fit answers the buffer size, so a caller can tell.
TEST(ExecutablePath, CutToTheBufferAnswersItsSize) {
    char full[4096];
    const uint32_t length = platform::executablePath(full, sizeof full);
    ASSERT_GT(length, 8u);
    char small[8] = "xxxxxxx";
    // A cut path answers 8, the buffer's size, though only seven characters and the terminator
    // fit. An answer below the size therefore means the path is whole.
    EXPECT_EQ(platform::executablePath(small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), std::string(full, 7));
    // One byte more than the path is the smallest buffer that holds it with its terminator. With
    // one byte less the answer is the same number, but now equals the size given, and the text
    // lacks its last character.
    std::string exact(length + 1, 'x');
    EXPECT_EQ(platform::executablePath(exact.data(), length + 1), length);
    EXPECT_EQ(platform::executablePath(exact.data(), length), length);  // cut by one: answers the size
    EXPECT_EQ(exact.c_str(), std::string(full, length - 1));
}

TEST(CodePage, IsSingleByte) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_FALSE(platform::isLeadByte(static_cast<uint8_t>(byte))) << byte;
}

// The places the connect log names: the folder standing in for a registry key, and a
// VELA_ROOT that does not exist.
std::string location(platform::Hive hive, const char* key) {
    char buffer[512];
    // As in mapped, the length check needs a result shorter than the buffer. The folder need not
    // exist: only its name is asked for.
    const uint32_t length = platform::registryKeyLocation(hive, key, buffer, sizeof buffer);
    EXPECT_EQ(length, std::string(buffer).size());
    return buffer;
}

TEST(Log, RegistryKeyLocationIsTheFolderThatStandsInForIt) {
    const ScopedEnvironment rootSetting("VELA_ROOT", "/srv/root");
    EXPECT_EQ(location(platform::Hive::LocalMachine, "software\\ARVEN TEKVANO\\Vorlin"),
              "/srv/root/registry/HKLM/software/ARVEN TEKVANO/Vorlin");
    EXPECT_EQ(location(platform::Hive::CurrentUser, "software\\korel"), "/srv/root/registry/HKCU/software/korel");
}

std::string rootProblem() {
    char buffer[512];
    platform::rootFolderProblem(buffer, sizeof buffer);
    return buffer;
}

TEST(Log, RootFolderProblemNamesTheMissingFolder) {
    const TempFolder folder;
    {
        const ScopedEnvironment rootSetting("VELA_ROOT", folder.path().string());
        EXPECT_EQ(rootProblem(), "");
    }
    // Never created inside a fresh folder, so it is sure to be missing. The block above has ended
    // by now, so its setting is already undone when this one is made.
    const std::string missing = folder.file("gone");
    const ScopedEnvironment rootSetting("VELA_ROOT", missing);
    EXPECT_EQ(rootProblem(), "the VELA_ROOT folder " + missing + " does not exist");
}

}  // namespace
