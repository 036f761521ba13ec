// The version-resource calls over PE files: files made by the resource compiler,
// files made byte by byte (32- and 64-bit), and broken files, which must read as
// nothing, never as a crash or as a read outside the file or the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pe_image.h"
#include "test_support.h"
#include "vela/platform.h"

namespace {

using namespace vela::pe_test;
using vela::platform_test::readFile;
using vela::platform_test::TempFolder;
using vela::platform_test::writeFile;

// Puts the number together byte by byte, so the pointer needs no alignment and the host's byte
// order does not matter: 02 00 05 00 gives 0x00050002. The casts keep the shift of the top byte
// out of a signed int.
uint32_t le32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The block of a file as the library reads it; empty when the file has none.
Bytes readBlock(const std::string& path) {
    const uint32_t size = vela::platform::fileVersionInfoSize(path.c_str());
    if (size == 0)
        return {};
    // Filled with a value other than 0, so bytes the library leaves unwritten cannot pass for a
    // text's terminator.
    Bytes block(size, 0xCD);
    // A refusal here looks to the caller like a file without a resource: both give an empty block.
    // Tests that expect content therefore check for an empty block first.
    if (!vela::platform::fileVersionInfo(path.c_str(), size, block.data()))
        return {};
    return block;
}

// Compares the length with the room left instead of adding it to the pointer, as the sum could
// itself run past the block. In a block of 100 bytes a value at 96 may have 4 bytes but not 5; an
// empty value right at the end still counts as inside.
bool insideBlock(const Bytes& block, const void* pointer, size_t length) {
    const auto* begin = block.data();
    const auto* at = static_cast<const uint8_t*>(pointer);
    return at >= begin && at <= begin + block.size() && length <= static_cast<size_t>(begin + block.size() - at);
}

// A text value, which must lie in the block and end there.
std::optional<std::string> queryText(const Bytes& block, const char* subBlock) {
    const void* value = nullptr;
    uint32_t length = 0;
    // No value under this path is an ordinary answer and gives nullopt. A value in the wrong place
    // also gives nullopt, but records a test failure on the way, so a test expecting nullopt
    // cannot pass by it.
    if (!vela::platform::queryVersionValue(block.data(), subBlock, &value, &length))
        return std::nullopt;
    // Even an empty text needs one byte for its terminator, so the length the library gave is not
    // used for this check.
    if (!insideBlock(block, value, 1)) {
        ADD_FAILURE() << subBlock << ": the text lies outside the block";
        return std::nullopt;
    }
    const char* text = static_cast<const char*>(value);
    const size_t room = static_cast<size_t>(block.data() + block.size() - static_cast<const uint8_t*>(value));
    // The search stops at the end of the block. A result equal to the room means no terminator was
    // found, and reading on would leave the block.
    const size_t textLength = strnlen(text, room);
    if (textLength == room) {
        ADD_FAILURE() << subBlock << ": the text does not end inside the block";
        return std::nullopt;
    }
    // Its length counts the terminator; a node without any value gives 0.
    EXPECT_TRUE(length == textLength + 1 || (textLength == 0 && length == 0)) << subBlock << ": " << length;
    return std::string(text, textLength);
}

// A binary value, which must lie in the block.
std::optional<Bytes> queryBytes(const Bytes& block, const char* subBlock) {
    const void* value = nullptr;
    uint32_t length = 0;
    if (!vela::platform::queryVersionValue(block.data(), subBlock, &value, &length))
        return std::nullopt;
    // Must come before the copy below, which would otherwise read outside the block.
    if (!insideBlock(block, value, length)) {
        ADD_FAILURE() << subBlock << ": the value lies outside the block";
        return std::nullopt;
    }
    const auto* bytes = static_cast<const uint8_t*>(value);
    return Bytes(bytes, bytes + length);
}

// --- Files made by the resource compiler ------------------------------------------------

class BuiltDll : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so the tests of this fixture never
        // try to open DLLs that were not built.
        if (std::string(VELA_DAZO_TEST_DLLS).empty())
            GTEST_SKIP() << "the mingw-w64 resource compiler and linker were not found when the build was "
                            "configured, so there are no test DLLs";
    }
    static std::string dll(const char* name) { return std::string(VELA_DAZO_TEST_DLLS) + "/" + name; }
};

TEST_F(BuiltDll, StringsOfTheTableAreReadAsText) {
    const Bytes block = readBlock(dll("dazo.dll"));
    ASSERT_FALSE(block.empty());
    const std::vector<std::pair<const char*, const char*>> strings{
        {"InternalName", "Dazo"},           {"Comments", "Resource-only library for the version tests"},
        {"CompanyName", "Vela test bench"}, {"FileDescription", "Dazo version resource"},
        {"FileVersion", "5.2.0.14"},        {"ProductName", "Dazo"},
        {"ProductVersion", "5.2"},
    };
    for (const auto& [name, text] : strings) {
        // The file writes the table key in capitals; the library asks in small letters.
        const std::string subBlock = std::string("\\StringFileInfo\\040904b0\\") + name;
        // Compares an optional with a text: a missing value differs from any text, so it fails the
        // check without being dereferenced.
        EXPECT_EQ(queryText(block, subBlock.c_str()), text) << name;
    }
    // A name the table lacks must give no value at all, which is not the same as an empty text.
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\LegalCopyright"), std::nullopt);
}

TEST_F(BuiltDll, RootGivesTheFixedInfoAndTranslationThePairs) {
    const Bytes block = readBlock(dll("dazo.dll"));
    ASSERT_FALSE(block.empty());
    const auto fixed = queryBytes(block, "\\");
    ASSERT_TRUE(fixed.has_value());
    // Stops the test on a wrong size, because the reads below go as far as byte 16 without checks
    // of their own.
    ASSERT_EQ(fixed->size(), 52u);
    EXPECT_EQ(le32(fixed->data()), 0xFEEF04BDu);
    EXPECT_EQ(le32(fixed->data() + 8), 0x00050002u);   // 5.2
    EXPECT_EQ(le32(fixed->data() + 12), 0x0000000Eu);  // 0.14
    // Two 16-bit words, low byte first: language 0x0409 and code page 0x04B0, which is 1200.
    // Together they spell the table key 040904b0 used in the string paths.
    EXPECT_EQ(queryBytes(block, "\\VarFileInfo\\Translation"), (Bytes{0x09, 0x04, 0xB0, 0x04}));
}

TEST_F(BuiltDll, SeveralTranslationsComeInTheirOrder) {
    const Bytes block = readBlock(dll("translations.dll"));
    ASSERT_FALSE(block.empty());
    // The pairs 0x0407 with 0x04E4 and 0x0409 with 0x04B0, in the file's order. Each pair names
    // one of the two string tables asked for next, whose versions differ so that a mix-up shows.
    EXPECT_EQ(queryBytes(block, "\\VarFileInfo\\Translation"), (Bytes{0x07, 0x04, 0xE4, 0x04, 0x09, 0x04, 0xB0, 0x04}));
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040704e4\\FileVersion"), "7.7.7.1");
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileVersion"), "9.9.9.9");
}

// Cut short anywhere before the end of its version resource, the file has none;
// from there on it reads whole. Every length up to the end of the headers, then a
// stride through the rest, and each side of the resource's end.
TEST_F(BuiltDll, FileCutShortReadsAsNothingOrWhole) {
    const Bytes whole = readFile(dll("dazo.dll"));
    const std::u16string rootKey = u"VS_VERSION_INFO";
    // Looks for the key as raw bytes of UTF-16 text. This needs a host that stores the low byte
    // first, as the file does.
    const auto* keyBytes = reinterpret_cast<const uint8_t*>(rootKey.data());
    const auto key = std::search(whole.begin(), whole.end(), keyBytes, keyBytes + rootKey.size() * 2);
    ASSERT_NE(key, whole.end());
    // A node's header of three 16-bit words stands before its key, so the node begins 6 bytes
    // earlier. Its first word is its whole length, from which the end follows.
    const size_t resource = static_cast<size_t>(key - whole.begin()) - 6;
    const size_t resourceEnd = resource + (whole[resource] | whole[resource + 1] << 8);

    std::vector<size_t> lengths;
    // Steps by 1 up to length 0x200 and by 7 from there: 0x1FF, 0x200, 0x207 and so on.
    for (size_t length = 0; length < whole.size(); length += length < 0x200 ? 1 : 7)
        lengths.push_back(length);
    // The stride of 7 can jump over the resource's end, so the lengths on both sides of it are
    // added by hand. They may repeat lengths already in the list, which does no harm.
    lengths.insert(lengths.end(), {resourceEnd - 1, resourceEnd, resourceEnd + 1, whole.size() - 1});

    TempFolder folder;
    const std::string path = folder.file("Dazo.dll");
    for (size_t length : lengths) {
        // The same path is written anew each time. writeFile truncates, so nothing of a longer
        // file from an earlier round remains.
        writeFile(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        const Bytes block = readBlock(path);
        if (length < resourceEnd)
            ASSERT_TRUE(block.empty()) << "cut to " << length << " bytes";
        else
            ASSERT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileVersion"), "5.2.0.14") << length;
    }
}

// --- Files made byte by byte, 32- and 64-bit ------------------------------------------------

const std::vector<std::pair<std::u16string, std::u16string>> kStrings{
    {u"CompanyName", u"Vela"}, {u"FileVersion", u"1.2.3.4"}, {u"ProductName", u"Dazo"}};

// Runs each test twice, for a 32-bit file (false) and a 64-bit file (true). Each test gets its own
// fixture object and so its own temporary folder, which goes with it.
class VersionResource : public ::testing::TestWithParam<bool> {
protected:
    // Writes a PE file holding `resource` and returns its path.
    std::string write(const Bytes& resource) {
        // The image is kept as well as written: tests take the part offsets from it and make
        // damaged copies of its bytes. A later write replaces it, so a test that needs the sound
        // file afterwards copies it first.
        image_ = buildPe(resource, GetParam());
        writeFile(path(), image_.bytes);
        return path();
    }
    std::string write(const VersionNode& root) { return write(serialize(root)); }
    std::string path() const { return folder_.file("Dazo.dll"); }

    TempFolder folder_;
    PeFile image_;
};

// The names replace the default numbering, so a failure tells which kind of file it concerns.
INSTANTIATE_TEST_SUITE_P(PeKinds, VersionResource, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) { return kind.param ? "Pe32Plus" : "Pe32"; });

TEST_P(VersionResource, ReadsFixedInfoTranslationAndStrings) {
    // Serialized separately from the write, so the same bytes can be compared with the start of
    // the block. The block is longer than the resource, which is why only the resource's length is
    // compared.
    const Bytes resource = serialize(versionInfo(u"040904b0", kStrings, {0x409, 1200}));
    const Bytes block = readBlock(write(resource));
    ASSERT_FALSE(block.empty());
    // Like Windows, the block begins with the resource as it stands in the file.
    EXPECT_TRUE(std::equal(resource.begin(), resource.end(), block.begin()));
    const auto fixed = queryBytes(block, "\\");
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(*fixed, fixedFileInfo(1, 2, 3, 4));
    EXPECT_EQ(queryBytes(block, "\\VarFileInfo\\Translation"), (Bytes{0x09, 0x04, 0xB0, 0x04}));
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\CompanyName"), "Vela");
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileVersion"), "1.2.3.4");
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\ProductName"), "Dazo");
}

TEST_P(VersionResource, KeysMatchWhateverTheirCaseButOnlyWhole) {
    // The file has the table key with a capital B and the queries ask with a small one. A key cut
    // short or with a letter added must not match.
    const Bytes block = readBlock(write(versionInfo(u"040904B0", kStrings, {0x409, 1200})));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(queryText(block, "\\stringfileinfo\\040904b0\\FILEVERSION"), "1.2.3.4");
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileVers"), std::nullopt);
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileVersionX"), std::nullopt);
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040704e4\\FileVersion"), std::nullopt);
    // A path is followed level by level: a string's name directly under the root is not searched
    // for in the tables below.
    EXPECT_EQ(queryText(block, "\\FileVersion"), std::nullopt);
}

TEST_P(VersionResource, TextsBecomeEightBitWithQuestionMarksForTheRest) {
    const Bytes block = readBlock(
        write(versionInfo(u"040904b0", {{u"FileDescription", u"Caf\u00e9 \u03a9 \U0001F600!"}}, {0x409, 1200})));
    ASSERT_FALSE(block.empty());
    // The e with its accent has an 8-bit code, 0xE9, and is kept; the Greek letter has none and
    // becomes a question mark. The last sign takes two UTF-16 units in the file but must give one
    // question mark, not two.
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileDescription"), "Caf\xe9 ? ?!");
}

// Resource compilers disagree on how text lengths are counted; none may carry a text past its node.
TEST_P(VersionResource, TextLengthsAreTakenWithinTheirNode) {
    VersionNode root = versionInfo(u"040904b0", kStrings, {0x409, 1200});
    // The way down to the strings: StringFileInfo, its only table, then the entries in the order
    // of kStrings. It is a reference, so changes reach the tree that is written below.
    std::vector<VersionNode>& table = root.children[0].children[0].children;
    // Four units in 8 bytes, so the terminator goes and the node ends at 40 bytes: 32 for header,
    // key and padding, then the text. A value length of 8 taken as units would mean 16 bytes and
    // run 8 bytes past the node.
    table[0].value.resize(8);  // "Vela" with no terminator in the file,
    table[0].valueLength = 8;  // and counted in bytes: the next node follows at once
    table[1].valueLength = 7;  // "1.2.3.4" counted without its terminator
    // textValue still adds a terminator to an empty text. Clearing the value takes that away too,
    // so the node ends with its key and padding.
    table[2] = textValue(u"ProductName", u"");
    table[2].valueLength = 0;  // no value at all
    table[2].value.clear();
    const Bytes block = readBlock(write(root));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\CompanyName"), "Vela");
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileVersion"), "1.2.3.4");
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\ProductName"), "");
}

TEST_P(VersionResource, ABrokenNodeHidesOnlyWhatComesAfterIt) {
    VersionNode root = versionInfo(u"040904b0", kStrings, {0x409, 1200});
    std::vector<VersionNode>& table = root.children[0].children[0].children;
    // Only the written length changes; the node's bytes and the lengths of the nodes around it
    // stay true. That is why the entry before it can still be read, and why VarFileInfo is reached
    // by stepping over StringFileInfo as a whole.
    table[1].length = 0xFFF0;  // runs past its table
    EXPECT_EQ(queryText(readBlock(write(root)), "\\StringFileInfo\\040904b0\\CompanyName"), "Vela");
    // Reads the file written one line above; path() names it without writing it again.
    EXPECT_EQ(queryText(readBlock(path()), "\\StringFileInfo\\040904b0\\FileVersion"), std::nullopt);
    EXPECT_EQ(queryText(readBlock(path()), "\\StringFileInfo\\040904b0\\ProductName"), std::nullopt);
    EXPECT_TRUE(queryBytes(readBlock(path()), "\\VarFileInfo\\Translation").has_value());

    // A walk that steps on by each node's length would stand still here. The search must end,
    // losing this entry and those after it but not the one before.
    table[1].length = 0;  // would never move on
    EXPECT_EQ(queryText(readBlock(write(root)), "\\StringFileInfo\\040904b0\\ProductName"), std::nullopt);
    EXPECT_EQ(queryText(readBlock(path()), "\\StringFileInfo\\040904b0\\CompanyName"), "Vela");
}

TEST_P(VersionResource, BlockMustHoldTheResourceAndItsTexts) {
    const std::string file = write(versionInfo(u"040904b0", kStrings, {0x409, 1200}));
    const uint32_t size = vela::platform::fileVersionInfoSize(file.c_str());
    // The block needs more room than the resource itself, because texts are handed out in 8-bit
    // form while the resource holds them as UTF-16.
    ASSERT_GT(size, image_.layout.versionResourceEnd - image_.layout.versionResource);
    Bytes block(size + 64, 0);
    // One byte below the size asked for must be refused, while a larger block is accepted and can
    // be queried as usual.
    EXPECT_FALSE(vela::platform::fileVersionInfo(file.c_str(), size - 1, block.data()));
    EXPECT_TRUE(vela::platform::fileVersionInfo(file.c_str(), size + 64, block.data()));
    EXPECT_EQ(queryText(block, "\\StringFileInfo\\040904b0\\FileVersion"), "1.2.3.4");

    // The file may change between the two calls: a larger resource no longer fits.
    write(versionInfo(u"040904b0", {{u"FileVersion", std::u16string(200, u'9')}}, {0x409, 1200}));
    // Passes the size learnt from the first file. The new version text alone takes 402 bytes, 200
    // digits and a terminator, so the call must measure the file again and not rely on the
    // caller's number.
    EXPECT_FALSE(vela::platform::fileVersionInfo(file.c_str(), size, block.data()));
}

TEST_P(VersionResource, PathsInWindowsFormAreMapped) {
    std::string windowsPath = write(versionInfo(u"040904b0", kStrings, {0x409, 1200}));
    // The whole path changes to backslashes, as in "\tmp\Dazo.dll". It has no drive letter, so it
    // must map back to the same file and not to one under the root folder.
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    EXPECT_EQ(queryText(readBlock(windowsPath), "\\StringFileInfo\\040904b0\\FileVersion"), "1.2.3.4");
}

// One broken place per row; each file must read as having no version resource.
struct Damage {
    const char* what;
    // Gets a private copy of the bytes and the offsets of the sound file, so a row can name its
    // place without knowing the kind of file.
    std::function<void(Bytes&, const PeLayout&)> apply;
};

// Offsets in the rows follow buildPe: in a directory, +12 and +14 count the named and numbered
// entries, +16 is the entry's id and +20 its target. In a section header, +8 and +16 are the sizes
// in memory and in the file, and +20 is the place in the file. A change to that layout must be
// carried over here.
const std::vector<Damage> kDamages{
    {"no MZ signature", [](Bytes& b, const PeLayout&) { b[0] = 'X'; }},
    {"PE header offset past the end",
     [](Bytes& b, const PeLayout&) { put32(b, 0x3C, static_cast<uint32_t>(b.size())); }},
    {"PE header offset near 4 GiB", [](Bytes& b, const PeLayout&) { put32(b, 0x3C, 0xFFFFFFFC); }},
    {"no PE signature", [](Bytes& b, const PeLayout& l) { b[l.peHeader + 1] = 'X'; }},
    {"unknown optional header", [](Bytes& b, const PeLayout& l) { put16(b, l.optionalHeader, 0x107); }},
    {"optional header of the other kind",
     [](Bytes& b, const PeLayout& l) {
         // The bytes 0B 02 are 0x20B, the 64-bit kind; the row writes the opposite kind. The data
         // directories are then looked for 16 bytes away from where they stand, at 96 instead of
         // 112 or the other way round.
         put16(b, l.optionalHeader, b[l.optionalHeader] == 0x0B && b[l.optionalHeader + 1] == 0x02 ? 0x10B : 0x20B);
     }},
    {"optional header ends before the resource entry",
     [](Bytes& b, const PeLayout& l) {
         // The size reaches just past the first two directories of 8 bytes each, so the header
         // ends exactly where the resource entry would begin. For the 32-bit file that is 96 + 16
         // = 112.
         put16(b, l.peHeader + 20, static_cast<uint16_t>(l.dataDirectories - l.optionalHeader + 16));
     }},
    {"optional header larger than the file", [](Bytes& b, const PeLayout& l) { put16(b, l.peHeader + 20, 0xFFFF); }},
    {"only two data directories", [](Bytes& b, const PeLayout& l) { put32(b, l.dataDirectories - 4, 2); }},
    {"no resource directory", [](Bytes& b, const PeLayout& l) { put32(b, l.dataDirectories + 16, 0); }},
    {"resource directory in no section", [](Bytes& b, const PeLayout& l) { put32(b, l.dataDirectories + 16, 0x9000); }},
    {"no sections", [](Bytes& b, const PeLayout& l) { put16(b, l.peHeader + 6, 0); }},
    {"section table past the end", [](Bytes& b, const PeLayout& l) { put16(b, l.peHeader + 6, 0xFFFF); }},
    {"section data past the end", [](Bytes& b, const PeLayout& l) { put32(b, l.sectionTable + 20, 0x100000); }},
    {"section data at the top of the file offsets",
     [](Bytes& b, const PeLayout& l) { put32(b, l.sectionTable + 20, 0xFFFFFF00); }},
    {"resource data far inside a huge section",
     [](Bytes& b, const PeLayout& l) {
         // Both section sizes grow so that the data's address, 0x80000000 into the section, passes
         // as inside it. Only a comparison with the real file size can refuse it.
         put32(b, l.sectionTable + 8, 0xFFFFFFFF);
         put32(b, l.sectionTable + 16, 0xFFFFFFFF);
         put32(b, l.dataEntry, 0x80001000);
     }},
    {"type directory claims 65535 entries",
     [](Bytes& b, const PeLayout& l) { put16(b, l.typeDirectory + 14, 0xFFFF); }},
    {"type directory claims 65535 named entries",
     [](Bytes& b, const PeLayout& l) { put16(b, l.typeDirectory + 12, 0xFFFF); }},
    {"no version type", [](Bytes& b, const PeLayout& l) { put32(b, l.typeDirectory + 16, 6); }},
    {"version type given by name", [](Bytes& b, const PeLayout& l) { put32(b, l.typeDirectory + 16, 0x80000010); }},
    {"version type points at data", [](Bytes& b, const PeLayout& l) { put32(b, l.typeDirectory + 20, 0x48); }},
    {"name directory outside the section",
     [](Bytes& b, const PeLayout& l) { put32(b, l.typeDirectory + 20, 0xFFFFFFF0); }},
    {"no resource with id 1", [](Bytes& b, const PeLayout& l) { put32(b, l.nameDirectory + 16, 2); }},
    {"name entry loops back to the type directory",
     [](Bytes& b, const PeLayout& l) { put32(b, l.nameDirectory + 20, 0x80000000); }},
    {"language directory points at itself",
     [](Bytes& b, const PeLayout& l) { put32(b, l.languageDirectory + 20, 0x80000030); }},
    {"language directory is empty", [](Bytes& b, const PeLayout& l) { put16(b, l.languageDirectory + 14, 0); }},
    {"data entry outside the section",
     [](Bytes& b, const PeLayout& l) { put32(b, l.languageDirectory + 20, 0x7FFFFFF0); }},
    {"data in no section", [](Bytes& b, const PeLayout& l) { put32(b, l.dataEntry, 0x50000); }},
    {"data straddles the section's end",
     [](Bytes& b, const PeLayout& l) {
         // Leaves 8 bytes between the data's start and the section's end, fewer than the size in
         // the data entry. The type directory stands first in the section, so the difference of
         // the two offsets is the section's size.
         put32(b, l.dataEntry, static_cast<uint32_t>(l.resourceRva + (l.versionResourceEnd - l.typeDirectory) - 8));
     }},
    {"data shorter than a node header", [](Bytes& b, const PeLayout& l) { put32(b, l.dataEntry + 4, 4); }},
    {"data shorter than the resource",
     [](Bytes& b, const PeLayout& l) {
         // The data entry gives 2 bytes less than the root node claims as its own length, so the
         // two must be checked against each other.
         put32(b, l.dataEntry + 4, static_cast<uint32_t>(l.versionResourceEnd - l.versionResource - 2));
     }},
    {"resource of length 0", [](Bytes& b, const PeLayout& l) { put16(b, l.versionResource, 0); }},
    {"resource shorter than its header", [](Bytes& b, const PeLayout& l) { put16(b, l.versionResource, 4); }},
    {"resource is not VS_VERSION_INFO", [](Bytes& b, const PeLayout& l) { b[l.versionResource + 6] = 'W'; }},
    {"root key without terminator", [](Bytes& b, const PeLayout& l) { put16(b, l.versionResource, 6 + 15 * 2); }},
};

TEST_P(VersionResource, DamagedFilesHaveNoVersionResource) {
    const Bytes resource = serialize(versionInfo(u"040904b0", kStrings, {0x409, 1200}));
    // Shows that the undamaged file reads well. Without this, a fault in the test image would let
    // all the rows pass for the wrong reason.
    ASSERT_FALSE(readBlock(write(resource)).empty());
    const PeFile sound = image_;
    for (const Damage& damage : kDamages) {
        // A fresh copy for each row, so damage does not add up and a failure belongs to the one
        // row it names.
        Bytes bytes = sound.bytes;
        damage.apply(bytes, sound.layout);
        writeFile(path(), bytes);
        EXPECT_EQ(vela::platform::fileVersionInfoSize(path().c_str()), 0u) << damage.what;
        Bytes block(4096, 0);
        // Called without regard to the size of 0 just given, because this call must refuse the
        // file by itself. The block is far larger than the resource needs, so lack of room is not
        // what refuses it.
        EXPECT_FALSE(vela::platform::fileVersionInfo(path().c_str(), static_cast<uint32_t>(block.size()), block.data()))
            << damage.what;
    }
}

// Cut short at each boundary of the headers, directories and resource, and on either side of it.
TEST_P(VersionResource, FileCutShortBeforeTheResourceEndHasNone) {
    write(versionInfo(u"040904b0", kStrings, {0x409, 1200}));
    const PeFile sound = image_;
    const PeLayout& at = sound.layout;
    const size_t boundaries[] = {0,
                                 2,
                                 0x3C,
                                 0x40,
                                 at.peHeader + 4,
                                 at.peHeader + 24,
                                 at.optionalHeader + 2,
                                 at.dataDirectories,
                                 at.dataDirectories + 2 * 8 + 8,
                                 at.sectionTable,
                                 at.sectionTable + 40,
                                 at.typeDirectory,
                                 at.typeDirectory + 16,
                                 at.typeDirectory + 24,
                                 at.nameDirectory + 24,
                                 at.languageDirectory + 24,
                                 at.dataEntry + 8,
                                 at.versionResource,
                                 at.versionResource + 6,
                                 (at.versionResource + at.versionResourceEnd) / 2,
                                 at.versionResourceEnd};
    for (size_t boundary : boundaries) {
        // For the boundary 0, subtracting 1 wraps to the largest size_t. The comparison below
        // skips that value, as it does the lengths that hold the whole resource.
        for (size_t length : {boundary - 1, boundary, boundary + 1}) {
            if (length >= at.versionResourceEnd)
                continue;
            writeFile(path(), Bytes(sound.bytes.begin(), sound.bytes.begin() + static_cast<std::ptrdiff_t>(length)));
            ASSERT_EQ(vela::platform::fileVersionInfoSize(path().c_str()), 0u) << "cut to " << length << " bytes";
        }
    }
    // Ends exactly with the resource, so the zeros that fill the section up to a multiple of 0x200
    // are missing. The file must still read whole: what counts is the resource, not the section's
    // stated size.
    writeFile(path(),
              Bytes(sound.bytes.begin(), sound.bytes.begin() + static_cast<std::ptrdiff_t>(at.versionResourceEnd)));
    EXPECT_EQ(queryText(readBlock(path()), "\\StringFileInfo\\040904b0\\FileVersion"), "1.2.3.4");
}

// Bytes changed at random (from a fixed seed) in the headers, directories and resource:
// whatever is read, every value handed out lies inside the block.
TEST_P(VersionResource, RandomDamageNeverReachesOutside) {
    write(versionInfo(u"040904b0", kStrings, {0x409, 1200, 0x407, 1252}));
    const PeFile sound = image_;
    // A fixed seed per kind makes a failing round repeatable with the same standard library. The
    // distributions may give other numbers with another one, so a round number means something
    // only on the same platform.
    std::mt19937 random(GetParam() ? 20240611u : 19970101u);
    // Stops before the filling after the resource, where a change would test nothing.
    std::uniform_int_distribution<size_t> place(0, sound.layout.versionResourceEnd - 1);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> count(1, 4);
    const char* subBlocks[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\FileVersion",
                               "\\StringFileInfo\\040904b0\\CompanyName", "\\StringFileInfo"};
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = sound.bytes;
        // One to four changes. Two may hit the same byte, and a new value may equal the old one,
        // so some rounds may leave the file sound.
        for (int changes = count(random); changes > 0; --changes)
            bytes[place(random)] = static_cast<uint8_t>(value(random));
        writeFile(path(), bytes);
        const Bytes block = readBlock(path());
        // Being refused is a good outcome for a damaged file; only files that still give a block
        // are asked further.
        if (block.empty())
            continue;
        for (const char* subBlock : subBlocks) {
            const void* found = nullptr;
            uint32_t length = 0;
            // Asks the library directly instead of through queryText. Damage may change what a
            // value holds, and the test demands only that its place and length stay in the block.
            // A path that is no longer found is fine too.
            if (vela::platform::queryVersionValue(block.data(), subBlock, &found, &length)) {
                ASSERT_TRUE(insideBlock(block, found, length)) << "round " << round << ", " << subBlock;
            }
        }
    }
}

// --- No file, or not a PE file ---------------------------------------------------------------

TEST(VersionResourceFile, MissingFolderEmptyOrForeignFilesHaveNone) {
    TempFolder folder;
    // A folder with a DLL's name: it exists and on Linux can even be opened for reading, so a
    // check for existence alone would not refuse it.
    std::filesystem::create_directory(folder.path() / "folder.dll");
    writeFile(folder.file("empty.dll"), {});
    // Has the right first two letters but only 42 bytes, so it ends before 0x3C, where the offset
    // of the PE header would stand.
    const std::string text = "MZ but then only text, no PE header at all";
    writeFile(folder.file("text.dll"), Bytes(text.begin(), text.end()));
    for (const char* name : {"missing.dll", "folder.dll", "empty.dll", "text.dll"}) {
        EXPECT_EQ(vela::platform::fileVersionInfoSize(folder.file(name).c_str()), 0u) << name;
        Bytes block(256, 0);
        EXPECT_FALSE(vela::platform::fileVersionInfo(folder.file(name).c_str(), 256, block.data())) << name;
    }
}

TEST(VersionResourceFile, NullArgumentsGiveNothing) {
    TempFolder folder;
    // A sound file and a block read from it, so each refusal below can come only from the one null
    // argument in that call.
    writeFile(folder.file("Dazo.dll"),
              buildPe(serialize(versionInfo(u"040904b0", kStrings, {0x409, 1200})), true).bytes);
    const std::string path = folder.file("Dazo.dll");
    const Bytes block = readBlock(path);
    ASSERT_FALSE(block.empty());
    const void* value = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(vela::platform::fileVersionInfoSize(nullptr), 0u);
    // The temporary block lives until the whole check is done, so its pointer is valid during the
    // call.
    EXPECT_FALSE(vela::platform::fileVersionInfo(nullptr, 4096, Bytes(4096).data()));
    EXPECT_FALSE(vela::platform::fileVersionInfo(path.c_str(), 4096, nullptr));
    EXPECT_FALSE(vela::platform::queryVersionValue(nullptr, "\\", &value, &length));
    EXPECT_FALSE(vela::platform::queryVersionValue(block.data(), nullptr, &value, &length));
    EXPECT_FALSE(vela::platform::queryVersionValue(block.data(), "\\", nullptr, &length));
    EXPECT_FALSE(vela::platform::queryVersionValue(block.data(), "\\", &value, nullptr));
}

}  // namespace
