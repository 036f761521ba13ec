// Version resources of PE files (32- and 64-bit), read from disk.
//
// The file is outside input: every offset and length taken from it is checked
// against the file and against the structure that holds it before it is used,
// and anything malformed reads as "no version information".
//
// The block handed to the caller starts with the VS_VERSIONINFO resource as it
// stands in the file (UTF-16 keys and values). Behind it lies an area of 8-bit
// copies of the text values, made when the block is read, so that a query hands
// out an ANSI text that lives exactly as long as the caller's block. The copy of
// a value that starts at byte offset v of the resource sits at offset v / 2 of
// that area: values never overlap, so neither do their copies.
#include "vela/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vela::platform {
namespace {

constexpr uint16_t kResourceTypeVersion = 16;  // RT_VERSION
constexpr uint16_t kVersionResourceId = 1;     // VS_VERSION_INFO
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kNamedEntryFlag = 0x80000000u;
constexpr uint16_t kTextValue = 1;
constexpr std::u16string_view kRootKey = u"VS_VERSION_INFO";
constexpr size_t kNodeHeaderSize = 6;  // wLength, wValueLength, wType

uint16_t le16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t le32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

constexpr size_t alignTo4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// --- Reading the file ----------------------------------------------------------

// A regular file opened for reading; reads succeed only when wholly inside it.
class InputFile {
public:
    explicit InputFile(const std::string& path) {
        // O_NONBLOCK: opening a FIFO placed under the file's name must not hang.
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (descriptor_ >= 0 && ::fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode))
            size_ = static_cast<uint64_t>(info.st_size);
        else
            close();
    }
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }

    bool read(uint64_t offset, size_t length, uint8_t* out) const {
        if (!isOpen() || offset > size_ || length > size_ - offset)
            return false;
        size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(descriptor_, out + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;  // the file shrank under us
            done += static_cast<size_t>(got);
        }
        return true;
    }

private:
    void close() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = -1;
    }

    int descriptor_ = -1;
    uint64_t size_ = 0;
};

// --- The PE image: headers, sections, resource directory ----------------------------

struct Section {
    uint32_t virtualAddress = 0;
    uint32_t mappedSize = 0;  // the part of the section that has data in the file
    uint32_t rawOffset = 0;
};

class PeImage {
public:
    explicit PeImage(const InputFile& file) : file_(file) {}

    // Reads the headers and finds the resource directory; false for anything but a sound PE file.
    bool load() {
        uint8_t dosHeader[64];
        if (!file_.read(0, sizeof dosHeader, dosHeader) || dosHeader[0] != 'M' || dosHeader[1] != 'Z')
            return false;
        const uint64_t peOffset = le32(dosHeader + 0x3C);

        uint8_t fileHeader[24];  // "PE\0\0" and the COFF file header
        if (!file_.read(peOffset, sizeof fileHeader, fileHeader) || std::memcmp(fileHeader, "PE\0\0", 4) != 0)
            return false;
        const uint16_t sectionCount = le16(fileHeader + 6);
        const uint16_t optionalHeaderSize = le16(fileHeader + 20);

        std::vector<uint8_t> optionalHeader(optionalHeaderSize);
        if (optionalHeaderSize < 2 ||
            !file_.read(peOffset + sizeof fileHeader, optionalHeaderSize, optionalHeader.data()))
            return false;
        size_t directoriesOffset = 0;
        switch (le16(optionalHeader.data())) {
        case 0x10B: directoriesOffset = 96; break;   // PE32
        case 0x20B: directoriesOffset = 112; break;  // PE32+
        default: return false;
        }
        constexpr uint32_t kResourceDirectoryIndex = 2;
        const size_t resourceEntry = directoriesOffset + kResourceDirectoryIndex * 8;
        if (resourceEntry + 8 > optionalHeaderSize ||
            le32(optionalHeader.data() + directoriesOffset - 4) <= kResourceDirectoryIndex)
            return false;
        resourceBase_ = le32(optionalHeader.data() + resourceEntry);
        if (resourceBase_ == 0 || le32(optionalHeader.data() + resourceEntry + 4) == 0)
            return false;

        constexpr size_t kSectionHeaderSize = 40;
        std::vector<uint8_t> table(size_t{sectionCount} * kSectionHeaderSize);
        if (!file_.read(peOffset + sizeof fileHeader + optionalHeaderSize, table.size(), table.data()))
            return false;
        sections_.reserve(sectionCount);
        for (size_t index = 0; index < sectionCount; ++index) {
            const uint8_t* header = table.data() + index * kSectionHeaderSize;
            const uint32_t virtualSize = le32(header + 8);
            const uint32_t rawSize = le32(header + 16);
            // Raw data past the virtual size is not part of the image; a zero virtual size means the raw size.
            const uint32_t mappedSize = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;
            sections_.push_back({le32(header + 12), mappedSize, le32(header + 20)});
        }
        return true;
    }

    // Reads `length` bytes at a relative virtual address; they must lie in one section's file data.
    bool readAt(uint64_t rva, size_t length, uint8_t* out) const {
        for (const Section& section : sections_) {
            const uint64_t start = section.virtualAddress;
            if (rva >= start && rva - start <= section.mappedSize && length <= section.mappedSize - (rva - start))
                return file_.read(uint64_t{section.rawOffset} + (rva - start), length, out);
        }
        return false;
    }

    // The VS_VERSIONINFO resource: type RT_VERSION, id VS_VERSION_INFO, the first language.
    std::optional<std::vector<uint8_t>> versionResource() const {
        // Three fixed levels (type, name, language), each entry of the kind its level needs,
        // so directory offsets that point back to a directory cannot make the walk loop.
        const auto nameDirectory = findEntry(0, kResourceTypeVersion);
        if (!nameDirectory || (*nameDirectory & kSubdirectoryFlag) == 0)
            return std::nullopt;
        const auto languageDirectory = findEntry(*nameDirectory & ~kSubdirectoryFlag, kVersionResourceId);
        if (!languageDirectory || (*languageDirectory & kSubdirectoryFlag) == 0)
            return std::nullopt;
        const auto dataEntry = findEntry(*languageDirectory & ~kSubdirectoryFlag, std::nullopt);
        if (!dataEntry || (*dataEntry & kSubdirectoryFlag) != 0)
            return std::nullopt;

        uint8_t entry[8];  // RVA and size of the data
        if (!readAt(uint64_t{resourceBase_} + *dataEntry, sizeof entry, entry))
            return std::nullopt;
        const uint32_t dataRva = le32(entry);
        const uint32_t dataSize = le32(entry + 4);
        uint8_t header[2];
        if (!readAt(dataRva, sizeof header, header))
            return std::nullopt;
        const uint16_t blockLength = le16(header);
        if (blockLength < kNodeHeaderSize || blockLength > dataSize)
            return std::nullopt;
        std::vector<uint8_t> block(blockLength);
        if (!readAt(dataRva, block.size(), block.data()))
            return std::nullopt;
        return block;
    }

private:
    // The target of the entry with integer id `id` (or of the first entry) in the directory
    // at `offset` from the start of the resource data.
    std::optional<uint32_t> findEntry(uint32_t offset, std::optional<uint16_t> id) const {
        const uint64_t directory = uint64_t{resourceBase_} + offset;
        uint8_t header[16];
        if (!readAt(directory, sizeof header, header))
            return std::nullopt;
        const size_t count = size_t{le16(header + 12)} + le16(header + 14);
        if (count == 0)
            return std::nullopt;
        std::vector<uint8_t> entries(count * 8);
        if (!readAt(directory + sizeof header, entries.size(), entries.data()))
            return std::nullopt;
        if (!id)
            return le32(entries.data() + 4);
        for (size_t index = 0; index < count; ++index) {
            const uint32_t name = le32(entries.data() + index * 8);
            if ((name & kNamedEntryFlag) == 0 && name == *id)
                return le32(entries.data() + index * 8 + 4);
        }
        return std::nullopt;
    }

    const InputFile& file_;
    uint32_t resourceBase_ = 0;
    std::vector<Section> sections_;
};

// --- The VS_VERSIONINFO tree ---------------------------------------------------------

// One node: header, UTF-16 key, value and children, all inside [offset, end) of the block.
struct VersionNode {
    size_t end = 0;
    uint16_t type = 0;
    size_t keyOffset = 0;
    size_t keyUnits = 0;  // without the terminator
    size_t valueOffset = 0;
    size_t valueBytes = 0;
    size_t childrenOffset = 0;
};

// Parses the node at `offset`, which must lie wholly before `limit`.
std::optional<VersionNode> parseNode(const uint8_t* block, size_t offset, size_t limit) {
    if (offset > limit || limit - offset < kNodeHeaderSize)
        return std::nullopt;
    const size_t length = le16(block + offset);
    if (length < kNodeHeaderSize || length > limit - offset)
        return std::nullopt;
    VersionNode node;
    node.end = offset + length;
    node.type = le16(block + offset + 4);
    node.keyOffset = offset + kNodeHeaderSize;
    size_t cursor = node.keyOffset;
    while (cursor + 2 <= node.end && le16(block + cursor) != 0)
        cursor += 2;
    if (cursor + 2 > node.end)
        return std::nullopt;  // key without its terminator
    node.keyUnits = (cursor - node.keyOffset) / 2;
    node.valueOffset = std::min(alignTo4(cursor + 2), node.end);
    // Text lengths count UTF-16 units, binary ones bytes. Some compilers count text in bytes
    // too; a value is never taken past its node.
    const size_t declared = le16(block + offset + 2);
    size_t valueBytes = node.type == kTextValue ? declared * 2 : declared;
    valueBytes = std::min(valueBytes, node.end - node.valueOffset);
    if (node.type == kTextValue)
        valueBytes &= ~size_t{1};
    node.valueBytes = valueBytes;
    node.childrenOffset = std::min(alignTo4(node.valueOffset + node.valueBytes), node.end);
    return node;
}

// Calls visit(node) for every child of `parent`, in order, until it returns true.
template <typename Visitor>
std::optional<VersionNode> findChild(const uint8_t* block, const VersionNode& parent, Visitor&& visit) {
    size_t offset = parent.childrenOffset;
    while (offset < parent.end) {
        const auto child = parseNode(block, offset, parent.end);
        if (!child)
            return std::nullopt;  // the rest of the siblings cannot be located
        if (visit(*child))
            return child;
        offset = alignTo4(child->end);
    }
    return std::nullopt;
}

size_t rootLength(const uint8_t* block) { return le16(block); }

// Start of the area of 8-bit text copies behind the resource.
size_t textArea(size_t resourceLength) { return alignTo4(resourceLength); }

// The block size for a resource: the resource and its text area, like Windows' doubled size.
uint32_t blockSizeFor(size_t resourceLength) { return static_cast<uint32_t>(alignTo4(resourceLength) * 2); }

// UTF-16LE to 8-bit text: Latin-1, and '?' for a character it cannot hold. Stops at a NUL.
void copyAsAnsi(const uint8_t* utf16, size_t units, char* out) {
    size_t written = 0;
    for (size_t index = 0; index < units; ++index) {
        const uint16_t unit = le16(utf16 + index * 2);
        if (unit == 0)
            break;
        const bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
        if (highSurrogate && index + 1 < units) {
            const uint16_t next = le16(utf16 + (index + 1) * 2);
            if (next >= 0xDC00 && next <= 0xDFFF)
                ++index;  // one character, one '?'
        }
        out[written++] = unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    out[written] = '\0';
}

// Makes the 8-bit copy of every text value of the tree, walking it as queries do.
void convertTextValues(uint8_t* block, size_t resourceLength) {
    char* area = reinterpret_cast<char*>(block + textArea(resourceLength));
    std::vector<VersionNode> pending;
    if (const auto root = parseNode(block, 0, resourceLength))
        pending.push_back(*root);
    while (!pending.empty()) {
        const VersionNode node = pending.back();
        pending.pop_back();
        if (node.type == kTextValue)
            copyAsAnsi(block + node.valueOffset, node.valueBytes / 2, area + node.valueOffset / 2);
        findChild(block, node, [&](const VersionNode& child) {
            pending.push_back(child);
            return false;
        });
    }
}

bool keyMatches(const uint8_t* block, const VersionNode& node, std::string_view name) {
    if (node.keyUnits != name.size())
        return false;
    const auto fold = [](uint32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    for (size_t index = 0; index < name.size(); ++index) {
        const uint32_t keyUnit = le16(block + node.keyOffset + index * 2);
        if (fold(keyUnit) != fold(static_cast<unsigned char>(name[index])))
            return false;
    }
    return true;
}

bool rootKeyIsVersionInfo(const uint8_t* block, const VersionNode& root) {
    if (root.keyUnits != kRootKey.size())
        return false;
    for (size_t index = 0; index < kRootKey.size(); ++index)
        if (le16(block + root.keyOffset + index * 2) != kRootKey[index])
            return false;
    return true;
}

// The version resource of the file at a Windows path, checked to be a VS_VERSIONINFO tree.
std::optional<std::vector<uint8_t>> readVersionResource(const char* windowsPath) {
    if (windowsPath == nullptr)
        return std::nullopt;
    const uint32_t length = mapPath(windowsPath, nullptr, 0);
    std::string path(length, '\0');
    mapPath(windowsPath, path.data(), length + 1);
    const InputFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    PeImage image(file);
    if (!image.load())
        return std::nullopt;
    auto resource = image.versionResource();
    if (!resource)
        return std::nullopt;
    const auto root = parseNode(resource->data(), 0, resource->size());
    if (!root || !rootKeyIsVersionInfo(resource->data(), *root))
        return std::nullopt;
    return resource;
}

}  // namespace

uint32_t fileVersionInfoSize(const char* path) {
    try {
        const auto resource = readVersionResource(path);
        return resource ? blockSizeFor(resource->size()) : 0;
    } catch (...) {
        return 0;  // out of memory: no version information
    }
}

bool fileVersionInfo(const char* path, uint32_t size, void* block) {
    if (block == nullptr)
        return false;
    try {
        const auto resource = readVersionResource(path);
        // A block too small for the resource and its texts would hand out cut data: refuse it.
        if (!resource || size < blockSizeFor(resource->size()))
            return false;
        auto* bytes = static_cast<uint8_t*>(block);
        std::memcpy(bytes, resource->data(), resource->size());
        std::memset(bytes + resource->size(), 0, size - resource->size());
        convertTextValues(bytes, resource->size());
        return true;
    } catch (...) {
        return false;
    }
}

bool queryVersionValue(const void* block, const char* subBlock, const void** value, uint32_t* length) {
    if (block == nullptr || subBlock == nullptr || value == nullptr || length == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(block);
    const size_t resourceLength = rootLength(bytes);
    auto node = parseNode(bytes, 0, resourceLength);
    // The path's parts between backslashes, each naming a child by its key.
    std::string_view rest = subBlock;
    while (node && !rest.empty()) {
        const size_t separator = rest.find('\\');
        const std::string_view name = rest.substr(0, separator);
        rest = separator == std::string_view::npos ? std::string_view{} : rest.substr(separator + 1);
        if (name.empty())
            continue;
        node = findChild(bytes, *node, [&](const VersionNode& child) { return keyMatches(bytes, child, name); });
    }
    if (!node)
        return false;
    if (node->type == kTextValue) {
        const char* text = reinterpret_cast<const char*>(bytes + textArea(resourceLength) + node->valueOffset / 2);
        *value = text;
        *length = node->valueBytes == 0 ? 0 : static_cast<uint32_t>(std::strlen(text) + 1);
    } else {
        *value = bytes + node->valueOffset;
        *length = static_cast<uint32_t>(node->valueBytes);
    }
    return true;
}

}  // namespace vela::platform
