/*
 * Turns a tree of version nodes into the bytes of a version resource, and wraps such bytes in a
 * minimal DLL with one resource section. A test builds the tree, may change nodes in it,
 * serializes it and hands the bytes to buildPe, which returns the file together with the offsets
 * of its parts. Those offsets let the test overwrite single fields afterwards. Numbers are written
 * low byte first throughout, whatever the host's own order.
 */
#include "pe_image.h"

#include <algorithm>

namespace vela::pe_test {
namespace {

void append16(Bytes& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Counts from the start of this vector. Children are inserted at multiples of 4 in their parent,
// so what is aligned in a node stays aligned in the whole resource.
void padTo4(Bytes& bytes) {
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// Rounds up to a multiple: 0x201 becomes 0x400 for an alignment of 0x200, while 0x200 stays. The
// alignment must not be 0.
size_t alignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

// Overwrites bytes that must already exist; at() throws std::out_of_range past the end instead of
// growing the file.
void put16(Bytes& bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void put32(Bytes& bytes, size_t offset, uint32_t value) {
    put16(bytes, offset, static_cast<uint16_t>(value));
    put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// The terminator is part of the value: "5.2" gives 4 units in 8 bytes.
VersionNode textValue(std::u16string key, const std::u16string& text) {
    VersionNode node{std::move(key), 1, {}, {}, {}, {}};
    for (char16_t unit : text)
        append16(node.value, unit);
    append16(node.value, 0);
    return node;
}

VersionNode binaryValue(std::u16string key, Bytes bytes) { return {std::move(key), 0, std::move(bytes), {}, {}, {}}; }

VersionNode parentNode(std::u16string key, std::vector<VersionNode> children) {
    return {std::move(key), 1, {}, {}, {}, std::move(children)};
}

Bytes fixedFileInfo(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Bytes info(52, 0);
    put32(info, 0, 0xFEEF04BD);  // signature
    put32(info, 4, 0x00010000);  // structure version
    put32(info, 8, uint32_t{a} << 16 | b);
    put32(info, 12, uint32_t{c} << 16 | d);
    put32(info, 16, uint32_t{a} << 16 | b);
    put32(info, 20, uint32_t{c} << 16 | d);
    put32(info, 32, 0x40004);  // NT, Win32
    put32(info, 36, 2);        // a DLL
    return info;
}

VersionNode versionInfo(const std::u16string& table,
                        const std::vector<std::pair<std::u16string, std::u16string>>& strings,
                        const std::vector<uint16_t>& translation) {
    std::vector<VersionNode> values;
    for (const auto& [key, text] : strings)
        values.push_back(textValue(key, text));
    Bytes pairs;
    for (uint16_t word : translation)
        append16(pairs, word);
    VersionNode root = binaryValue(u"VS_VERSION_INFO", fixedFileInfo(1, 2, 3, 4));
    // Strings come first, so tests reach them as children[0].children[0].children of the root.
    root.children = {parentNode(u"StringFileInfo", {parentNode(table, std::move(values))}),
                     parentNode(u"VarFileInfo", {binaryValue(u"Translation", pairs)})};
    return root;
}

Bytes serialize(const VersionNode& node) {
    Bytes bytes(6, 0);
    for (char16_t unit : node.key)
        append16(bytes, unit);
    append16(bytes, 0);
    padTo4(bytes);
    bytes.insert(bytes.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children) {
        // Padding before a child counts in the parent's length but not in the length of the child
        // before it. Nothing is padded after the last child.
        padTo4(bytes);
        const Bytes childBytes = serialize(child);
        bytes.insert(bytes.end(), childBytes.begin(), childBytes.end());
    }
    const size_t units = node.type == 1 ? node.value.size() / 2 : node.value.size();
    // A length set in the node is written as it is and the bytes stay unchanged, which is how
    // tests make a node lie about its size.
    put16(bytes, 0, node.length.value_or(static_cast<uint16_t>(bytes.size())));
    put16(bytes, 2, node.valueLength.value_or(static_cast<uint16_t>(units)));
    put16(bytes, 4, node.type);
    return bytes;
}

PeFile buildPe(const Bytes& versionResource, bool pe32plus) {
    constexpr size_t kFileAlignment = 0x200;
    constexpr uint32_t kSectionRva = 0x1000;
    PeLayout layout;
    layout.resourceRva = kSectionRva;
    layout.peHeader = 0x40;
    layout.optionalHeader = layout.peHeader + 24;
    // The fields before the data directories, 96 or 112 bytes, plus 16 directories of 8 bytes
    // each. All headers end by 0x170, below the section's start at 0x200.
    const size_t optionalSize = pe32plus ? 240 : 224;
    layout.dataDirectories = layout.optionalHeader + (pe32plus ? 112 : 96);
    layout.sectionTable = layout.optionalHeader + optionalSize;

    // The resource section: three directory levels, the data entry, the resource.
    const size_t section = kFileAlignment;
    layout.typeDirectory = section;
    // Each directory takes 0x18 bytes, a 16-byte header and one 8-byte entry; the data entry takes
    // 16, so the resource begins at 0x58.
    layout.nameDirectory = section + 0x18;
    layout.languageDirectory = section + 0x30;
    layout.dataEntry = section + 0x48;
    layout.versionResource = section + 0x58;
    layout.versionResourceEnd = layout.versionResource + versionResource.size();
    const size_t sectionSize = layout.versionResourceEnd - section;
    const size_t rawSize = alignUp(sectionSize, kFileAlignment);

    // Zero-filled, so fields not written below read as 0.
    Bytes bytes(section + rawSize, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put32(bytes, 0x3C, static_cast<uint32_t>(layout.peHeader));

    bytes[layout.peHeader] = 'P';
    bytes[layout.peHeader + 1] = 'E';
    put16(bytes, layout.peHeader + 4, pe32plus ? 0x8664 : 0x14C);  // machine
    put16(bytes, layout.peHeader + 6, 1);                          // sections
    put16(bytes, layout.peHeader + 20, static_cast<uint16_t>(optionalSize));
    put16(bytes, layout.peHeader + 22, 0x2102);  // executable image, 32-bit words, DLL

    put16(bytes, layout.optionalHeader, pe32plus ? 0x20B : 0x10B);
    put32(bytes, layout.optionalHeader + 32, kSectionRva);  // section alignment
    put32(bytes, layout.optionalHeader + 36, kFileAlignment);
    put32(bytes, layout.optionalHeader + 56, static_cast<uint32_t>(kSectionRva + alignUp(sectionSize, kSectionRva)));
    put32(bytes, layout.optionalHeader + 60, static_cast<uint32_t>(section));  // size of headers
    put32(bytes, layout.dataDirectories - 4, 16);                              // data directories
    put32(bytes, layout.dataDirectories + 2 * 8, kSectionRva);                 // resources
    put32(bytes, layout.dataDirectories + 2 * 8 + 4, static_cast<uint32_t>(sectionSize));

    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    std::copy(name, name + 8, bytes.begin() + static_cast<std::ptrdiff_t>(layout.sectionTable));
    put32(bytes, layout.sectionTable + 8, static_cast<uint32_t>(sectionSize));
    put32(bytes, layout.sectionTable + 12, kSectionRva);
    put32(bytes, layout.sectionTable + 16, static_cast<uint32_t>(rawSize));
    put32(bytes, layout.sectionTable + 20, static_cast<uint32_t>(section));
    put32(bytes, layout.sectionTable + 36, 0x40000040);  // initialised data, readable

    // Each directory: 16-byte header (one entry with an integer id), then the entry.
    put16(bytes, layout.typeDirectory + 14, 1);
    put32(bytes, layout.typeDirectory + 16, 16);  // RT_VERSION
    // The high bit marks an offset to another directory, counted from the section's start. The
    // language entry below leaves it clear, because 0x48 leads to the data entry.
    put32(bytes, layout.typeDirectory + 20, 0x80000000u | 0x18);
    put16(bytes, layout.nameDirectory + 14, 1);
    put32(bytes, layout.nameDirectory + 16, 1);  // VS_VERSION_INFO
    put32(bytes, layout.nameDirectory + 20, 0x80000000u | 0x30);
    put16(bytes, layout.languageDirectory + 14, 1);
    put32(bytes, layout.languageDirectory + 16, 0x409);
    put32(bytes, layout.languageDirectory + 20, 0x48);
    // An address in the image, not a section offset: 0x1058 here, which lies at 0x258 in the file.
    put32(bytes, layout.dataEntry, static_cast<uint32_t>(kSectionRva + 0x58));
    put32(bytes, layout.dataEntry + 4, static_cast<uint32_t>(versionResource.size()));
    std::copy(versionResource.begin(), versionResource.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(layout.versionResource));
    return {std::move(bytes), layout};
}

}  // namespace vela::pe_test
