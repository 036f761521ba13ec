// Scripts for `velactl run`: one subcommand per line, split into words here
// (never by a shell): blanks separate words, double or single quotes keep
// blanks in a word, and # outside quotes starts a comment.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace velactl {

struct ScriptLine {
    int number = 0;                  // 1-based line number in the script
    std::vector<std::string> words;  // empty for a blank or comment line
    std::string error;               // an unclosed quote
};

ScriptLine splitLine(int number, const std::string& text);
std::vector<ScriptLine> readScript(std::istream& in);

}  // namespace velactl
