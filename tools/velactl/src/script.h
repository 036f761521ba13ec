// Scripts for `velactl run`: one subcommand per line, split into words here
// (never by a shell): blanks separate words, double or single quotes keep
// blanks in a word, and # outside quotes starts a comment.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace velactl {

struct ScriptLine {
    int number = 0;                  // 1-based line number in the script
    std::vector<std::string> words;  // empty for a blank or comment line
    std::string error;               // an unclosed quote
};

// Bounds of a script, so that an endless or binary input is refused instead of
// filling the memory.
constexpr size_t kMaxLineLength = 4096;
constexpr size_t kMaxScriptSize = 1024 * 1024;

struct Script {
    std::vector<ScriptLine> lines;
    std::string error;  // why the script could not be read whole; the lines are then incomplete
};

ScriptLine splitLine(int number, const std::string& text);
// Reads every line of in, within the bounds above.
Script readScript(std::FILE* in);

}  // namespace velactl
