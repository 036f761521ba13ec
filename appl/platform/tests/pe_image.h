// Test images: version resources and PE files written byte by byte, so a test can
// build exactly the file it needs, sound or broken in one chosen place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vela::pe_test {

using Bytes = std::vector<uint8_t>;

// One node of a version resource, laid out as a resource compiler lays it out.
struct VersionNode {
    std::u16string key;
    uint16_t type = 0;  // 1: the value is UTF-16 text
    Bytes value;
    std::optional<uint16_t> valueLength;  // as written; default: text units or bytes of `value`
    std::optional<uint16_t> length;       // as written; default: the node's size
    std::vector<VersionNode> children;
};

// A text value with its terminator.
VersionNode textValue(std::u16string key, const std::u16string& text);
VersionNode binaryValue(std::u16string key, Bytes bytes);
// A node that only holds children (StringFileInfo, a string table, VarFileInfo).
VersionNode parentNode(std::u16string key, std::vector<VersionNode> children);

// The fixed file information (VS_FIXEDFILEINFO) for a file version a.b.c.d.
Bytes fixedFileInfo(uint16_t a, uint16_t b, uint16_t c, uint16_t d);

// VS_VERSION_INFO with the fixed information of 1.2.3.4, one string table `table` with
// `strings`, and a translation array of `translation` (language, code page, ...).
VersionNode versionInfo(const std::u16string& table,
                        const std::vector<std::pair<std::u16string, std::u16string>>& strings,
                        const std::vector<uint16_t>& translation);

Bytes serialize(const VersionNode& node);

// Where the parts of a built file lie, as file offsets.
struct PeLayout {
    size_t peHeader = 0;  // "PE\0\0", then the COFF file header
    size_t optionalHeader = 0;
    size_t dataDirectories = 0;
    size_t sectionTable = 0;
    size_t typeDirectory = 0;  // the resource directory, level 1
    size_t nameDirectory = 0;
    size_t languageDirectory = 0;
    size_t dataEntry = 0;
    size_t versionResource = 0;
    size_t versionResourceEnd = 0;
    uint32_t resourceRva = 0;  // address of the resource section in the image
};

struct PeFile {
    Bytes bytes;
    PeLayout layout;
};

// A DLL with one section, ".rsrc", holding `versionResource` as resource 1 of type 16.
PeFile buildPe(const Bytes& versionResource, bool pe32plus);

void put16(Bytes& bytes, size_t offset, uint16_t value);
void put32(Bytes& bytes, size_t offset, uint32_t value);

}  // namespace vela::pe_test
