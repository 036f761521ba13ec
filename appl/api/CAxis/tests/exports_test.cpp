// The export table: the shared library exports the 84 functions and nothing
// else, and the header and the Windows export table list them in one order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two tests compare three views of the library's interface: the names declared in the header, the
// entries of the export table and the dynamic symbols that nm prints. The first test compares
// header and table position by position, since ordinals depend on order; the second compares
// header and library as sets. Both parsers get their text through readFile, which returns an empty
// string when the file can't be opened, so a wrong path shows up as a failed count.
std::string readFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> headerNames() {
    const std::string header = readFile(VELA_AXIS_HEADER);
    const std::regex declaration(R"(VELA_API\([^)]*\)\s+(VELA_\w+)\s*\()");
    std::vector<std::string> names;
    // The pattern's \s+ also matches line breaks, so a declaration may put its name on the next
    // line. The names stay in declaration order, duplicates included, which the position check
    // relies on.
    for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

struct DefEntry {
    std::string name;
    std::string target;  // the function an alias names, else empty
    int ordinal;
};

std::vector<DefEntry> defEntries() {
    std::istringstream def(readFile(VELA_AXIS_DEF));
    // A line such as "  A = B @72", with real VELA_ names, gives A, B and 72. Without "= B" the
    // second group is unmatched and converts to an empty string.
    const std::regex line(R"(^\s+(VELA_\w+)(?:\s*=\s*(VELA_\w+))?\s+@(\d+)\s*$)");
    std::vector<DefEntry> entries;
    std::string text;
    std::smatch match;
    while (std::getline(def, text))
        if (std::regex_match(text, match, line))
            entries.push_back({match[1], match[2], std::stoi(match[3])});
    return entries;
}

std::set<std::string> exportedSymbols() {
    const std::string command = std::string("nm -D --defined-only ") + VELA_AXIS_LIBRARY;
    std::set<std::string> symbols;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        // The type letter is looked at only after all three fields were read, so a short line is
        // skipped without indexing an empty string.
        if (fields >> address >> type >> name && std::string("TtWwDdBbRrVvi").find(type[0]) != std::string::npos)
            symbols.insert(name);
    }
    pclose(pipe);
    return symbols;
}

TEST(Exports, HeaderAndExportTableAgree) {
    const auto names = headerNames();
    const auto entries = defEntries();
    ASSERT_EQ(names.size(), 84u);
    ASSERT_EQ(entries.size(), names.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, names[i]);
        // Ordinals count from 1 and vector positions from 0.
        EXPECT_EQ(entries[i].ordinal, static_cast<int>(i) + 1) << entries[i].name;
    }
    // Ordinal 72 is the second name of the function at 73.
    EXPECT_EQ(entries[71].name, "VELA_SendRAMtoFalsh");
    EXPECT_EQ(entries[71].target, "VELA_SendRAMtoFlash");
}

TEST(Exports, LibraryExportsTheInterfaceAndNothingElse) {
    const auto names = headerNames();
    const std::set<std::string> expected(names.begin(), names.end());
    std::set<std::string> exported;
    for (const std::string& symbol : exportedSymbols())
        if (symbol.rfind("_init", 0) != 0 && symbol.rfind("_fini", 0) != 0)
            exported.insert(symbol);
    EXPECT_EQ(exported, expected);
}

}  // namespace
