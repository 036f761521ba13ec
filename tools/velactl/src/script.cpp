#include "script.h"

namespace velactl {

ScriptLine splitLine(int number, const std::string& text) {
    ScriptLine line;
    line.number = number;
    std::string word;
    bool inWord = false;
    char quote = '\0';
    for (char c : text) {
        if (quote != '\0') {
            if (c == quote)
                quote = '\0';
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == '#') {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                line.words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != '\0')
        line.error = std::string("unclosed ") + quote;
    else if (inWord)
        line.words.push_back(word);
    return line;
}

std::vector<ScriptLine> readScript(std::istream& in) {
    std::vector<ScriptLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number)
        lines.push_back(splitLine(number, text));
    return lines;
}

}  // namespace velactl
