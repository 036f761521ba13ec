// The DLLs as Windows loads them: every export reachable by name and by its
// ordinal, and the axis library bound to the lower library by ordinal only.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "windows_fixture.h"

namespace {

using vela::wintest::programFolder;
using vela::wintest::readFile;

// Ordinal -> exported name, from the export table (.def) shipped beside the program.
std::map<WORD, std::string> exportTable(const std::string& defFile) {
    std::map<WORD, std::string> table;
    std::istringstream lines(readFile(programFolder() + "\\" + defFile));
    // A line such as "Foo = Bar @7" gives table[7] = "Foo": the first group is the exported name,
    // the second the optional internal name, the third the ordinal. Lines without an "@" and
    // digits do not match. A repeated ordinal overwrites the earlier entry, so it shows up as a
    // smaller table.
    const std::regex entry(R"(^\s*([A-Za-z_]\w*)(\s*=\s*\w+)?\s+@(\d+))");
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_search(line, match, entry))
            table[static_cast<WORD>(std::stoi(match[3]))] = match[1];
    return table;
}

// GetProcAddress reads its second argument as an ordinal when only the low 16 bits are set, which
// is how MAKEINTRESOURCEA packs it.
FARPROC byOrdinal(HMODULE module, WORD ordinal) { return GetProcAddress(module, MAKEINTRESOURCEA(ordinal)); }

// A module handle is the address the module is loaded at, so adding a relative virtual address
// (RVA) gives a usable pointer. This holds for loaded images, not for the raw bytes of a DLL file.
template <typename T>
const T* at(HMODULE module, DWORD rva) {
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

const IMAGE_DATA_DIRECTORY& directory(HMODULE module, int index) {
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    return nt->OptionalHeader.DataDirectory[index];
}

// The names in a loaded module's export directory.
std::set<std::string> exportedNames(HMODULE module) {
    const auto& exports = directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    const auto* table = at<IMAGE_EXPORT_DIRECTORY>(module, exports.VirtualAddress);
    // This is an array of RVAs, one for each name, not the strings themselves. Exports that have
    // only an ordinal do not appear in it.
    const auto* names = at<DWORD>(module, table->AddressOfNames);
    std::set<std::string> result;
    for (DWORD i = 0; i < table->NumberOfNames; ++i)
        result.insert(at<char>(module, names[i]));
    return result;
}

struct Import {
    bool byOrdinal = false;
    WORD ordinal = 0;
    std::string name;
};

// What a loaded module imports from one DLL, as its import lookup table says.
std::vector<Import> importsFrom(HMODULE module, const char* dll) {
    const auto& imports = directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    std::vector<Import> result;
    // The descriptor array carries no count; an entry with a zero Name ends it.
    for (const auto* descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); descriptor->Name != 0;
         ++descriptor) {
        if (lstrcmpiA(at<char>(module, descriptor->Name), dll) != 0)
            continue;
        // OriginalFirstThunk still holds the ordinals and names after loading, whereas the loader
        // overwrites the FirstThunk table with function addresses. A zero entry ends the list.
        for (const auto* thunk = at<IMAGE_THUNK_DATA>(module, descriptor->OriginalFirstThunk);
             thunk->u1.AddressOfData != 0; ++thunk) {
            Import entry;
            // The top bit of the entry marks an import by ordinal, held in the low 16 bits;
            // otherwise the entry is the RVA of a hint and name.
            entry.byOrdinal = IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal);
            if (entry.byOrdinal)
                entry.ordinal = static_cast<WORD>(IMAGE_ORDINAL(thunk->u1.Ordinal));
            else
                entry.name = at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(thunk->u1.AddressOfData))->Name;
            result.push_back(entry);
        }
    }
    return result;
}

// GetModuleHandleA only finds modules already loaded in this process, so the test program itself
// must have brought in both DLLs. A null handle fails SetUp, and the test body is then not run.
class ExportTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(axis_, nullptr);
        ASSERT_NE(vela_, nullptr);
    }
    HMODULE axis_ = GetModuleHandleA("axis.dll");
    HMODULE vela_ = GetModuleHandleA("vela.dll");
};

TEST_F(ExportTable, EveryAxisOrdinalIsTheFunctionOfItsName) {
    const auto table = exportTable("axis.def");
    // With exactly 84 entries and each of 1 to 84 present, the table can have neither gaps nor
    // extra ordinals.
    ASSERT_EQ(table.size(), 84u);
    for (WORD ordinal = 1; ordinal <= 84; ++ordinal) {
        ASSERT_TRUE(table.contains(ordinal)) << "ordinal " << ordinal << " missing from axis.def";
        const std::string& name = table.at(ordinal);
        const FARPROC viaOrdinal = byOrdinal(axis_, ordinal);
        EXPECT_NE(viaOrdinal, nullptr) << ordinal << " " << name;
        EXPECT_EQ(viaOrdinal, GetProcAddress(axis_, name.c_str())) << ordinal << " " << name;
    }
    // The ordinals just outside the range, 0 and 85, must resolve to nothing.
    EXPECT_EQ(byOrdinal(axis_, 0), nullptr);
    EXPECT_EQ(byOrdinal(axis_, 85), nullptr);
}

TEST_F(ExportTable, AxisExportsTheEightyFourNamesAndNothingElse) {
    std::set<std::string> expected;
    for (const auto& [ordinal, name] : exportTable("axis.def"))
        expected.insert(name);
    EXPECT_EQ(exportedNames(axis_), expected);
}

TEST_F(ExportTable, BothFlashNamesAreOneFunction) {
    EXPECT_EQ(byOrdinal(axis_, 72), byOrdinal(axis_, 73));
    EXPECT_EQ(GetProcAddress(axis_, "VELA_SendRAMtoFalsh"), GetProcAddress(axis_, "VELA_SendRAMtoFlash"));
}

TEST_F(ExportTable, EveryBusOrdinalIsTheOperationOfItsName) {
    const auto table = exportTable("vela.def");
    ASSERT_EQ(table.size(), 26u);
    for (const auto& [ordinal, name] : table) {
        const FARPROC viaOrdinal = byOrdinal(vela_, ordinal);
        EXPECT_NE(viaOrdinal, nullptr) << ordinal << " " << name;
        EXPECT_EQ(viaOrdinal, GetProcAddress(vela_, name.c_str())) << ordinal << " " << name;
    }
}

TEST_F(ExportTable, AxisImportsTheLowerLibraryByOrdinalOnly) {
    const auto table = exportTable("vela.def");
    const auto imports = importsFrom(axis_, "vela.dll");
    ASSERT_FALSE(imports.empty());
    // Each ordinal is checked against the table and the set drops repeats, so equal sizes mean
    // that the imports cover the whole table.
    std::set<WORD> ordinals;
    for (const Import& entry : imports) {
        EXPECT_TRUE(entry.byOrdinal) << "imported by name: " << entry.name;
        EXPECT_TRUE(table.contains(entry.ordinal)) << "ordinal " << entry.ordinal << " is not in vela.def";
        ordinals.insert(entry.ordinal);
    }
    // The library binds every operation of the lower library's table when it loads.
    EXPECT_EQ(ordinals.size(), table.size());
}

}  // namespace
