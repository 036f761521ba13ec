// The library's version text: the FileVersion string of the version resource of
// "Dazo.dll" beside the running program, or, when there is none, the last text
// this process handed out (at first the built-in VELA_VERSION_STRING).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "call_lock.h"
#include "process_state.h"
#include "vela/axis.h"
#include "vela/platform.h"

namespace vela {
namespace {

constexpr size_t kSlotSize = 256;
// Room for the executable path, as Windows programs give it (MAX_PATH).
constexpr size_t kExecutablePathSize = 260;
constexpr const char* kVersionFileName = "Dazo.dll";

// The strings read from the version resource, each in a slot of 256 characters;
// a slot that is not filled stays empty.
struct VersionInfoRecord {
    enum Slot : size_t {
        kFilePath = 0,
        kInternalName,
        kComments,
        kCompanyName,
        kFileDescription,
        kFileVersion,
        kProductName,
        kProductVersion,
        kSlotCount
    };
    std::array<std::array<char, kSlotSize>, kSlotCount> slots{};
};

// The string value each slot from 1 on is read from, in slot order.
constexpr std::array<const char*, VersionInfoRecord::kSlotCount> kStringNames{
    nullptr,           "InternalName", "Comments",    "CompanyName",
    "FileDescription", "FileVersion",  "ProductName", "ProductVersion"};

// The next character of a text in the active code page: a double-byte character is
// stepped over whole, so its trail byte is never taken for a backslash.
const char* nextCharacter(const char* position) {
    if (platform::isLeadByte(static_cast<uint8_t>(*position)) && position[1] != '\0')
        return position + 2;
    return position + 1;
}

const char* findLastBackslash(const char* path) {
    const char* last = nullptr;
    for (const char* position = path; *position != '\0'; position = nextCharacter(position))
        if (*position == '\\')
            last = position;
    return last;
}

// Copies a text with its terminator into a slot. A text that does not fit is left
// out rather than cut, so the slot stays empty.
void storeInSlot(std::array<char, kSlotSize>& slot, const char* text) {
    const size_t length = strnlen(text, kSlotSize);
    if (length < kSlotSize)
        std::memcpy(slot.data(), text, length + 1);
}

// The path of "Dazo.dll" in the folder of the running program's executable, in
// Windows form; empty when the executable path is unknown or does not fit.
std::string versionFilePath() {
    // One byte more than the path may hold, so a path that was cut is seen as such.
    std::array<char, kExecutablePathSize + 1> executable{};
    const uint32_t length = platform::executablePath(executable.data(), static_cast<uint32_t>(executable.size()));
    if (length == 0 || length >= kExecutablePathSize)
        return {};
    const char* backslash = findLastBackslash(executable.data());
    const char* start = executable.data();
    const std::string folder(start, backslash != nullptr ? backslash : start);
    return folder + "\\" + kVersionFileName;
}

// Reads the version resource afresh into a new record. Stops at the first step that
// yields nothing, leaving the rest of the record empty.
VersionInfoRecord readVersionInfoRecord() {
    VersionInfoRecord record;
    auto& slots = record.slots;
    const std::string path = versionFilePath();
    if (path.empty())
        return record;
    storeInSlot(slots[VersionInfoRecord::kFilePath], path.c_str());
    const char* filePath = slots[VersionInfoRecord::kFilePath].data();
    if (filePath[0] == '\0')
        return record;  // the path does not fit its slot

    const uint32_t size = platform::fileVersionInfoSize(filePath);
    if (size == 0)
        return record;
    std::vector<uint8_t> block(size, 0);
    if (!platform::fileVersionInfo(filePath, size, block.data()))
        return record;

    const void* translation = nullptr;
    uint32_t translationLength = 0;
    if (!platform::queryVersionValue(block.data(), "\\VarFileInfo\\Translation", &translation, &translationLength) ||
        translation == nullptr || translationLength < 4)
        return record;
    // The first language and code-page pair only, two little-endian 16-bit words.
    const auto* pair = static_cast<const uint8_t*>(translation);
    const unsigned language = pair[0] | pair[1] << 8;
    const unsigned codePage = pair[2] | pair[3] << 8;

    for (size_t slot = VersionInfoRecord::kInternalName; slot < VersionInfoRecord::kSlotCount; ++slot) {
        std::array<char, 64> subBlock{};
        std::snprintf(subBlock.data(), subBlock.size(), "\\StringFileInfo\\%04x%04x\\%s", language, codePage,
                      kStringNames[slot]);
        const void* value = nullptr;
        uint32_t valueLength = 0;
        if (platform::queryVersionValue(block.data(), subBlock.data(), &value, &valueLength) && value != nullptr)
            storeInSlot(slots[slot], static_cast<const char*>(value));
    }
    return record;
}

void writeVersionText(ProcessState& state, char* text) {
    if (text == nullptr)
        return;  // nowhere to write: the call does nothing
    const VersionInfoRecord record = readVersionInfoRecord();
    const char* fileVersion = record.slots[VersionInfoRecord::kFileVersion].data();
    std::string& versionString = state.versionString;
    if (fileVersion[0] != '\0')
        versionString = fileVersion;
    std::memcpy(text, versionString.c_str(), versionString.size() + 1);
}

}  // namespace
}  // namespace vela

VELA_API(void) VELA_GetVersion(char* text) {
    const vela::CallLock lock;
    try {
        vela::writeVersionText(vela::process(), text);
    } catch (...) {
        // Only memory can run out here; the caller's buffer is then left as it was.
    }
}
