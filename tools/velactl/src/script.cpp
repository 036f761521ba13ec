#include "script.h"

#include <cerrno>
#include <cstring>

namespace velactl {

ScriptLine splitLine(int number, const std::string& text) {
    ScriptLine line;
    line.number = number;
    std::string word;
    // Tells an empty quoted word from no word: "" yields one empty word, while blanks yield none.
    bool inWord = false;
    char quote = '\0';
    if (text.find('\0') != std::string::npos) {
        line.error = "a NUL character in the line";
        return line;
    }
    for (char c : text) {
        // Inside quotes the other quote, # and blanks are plain characters. Quoted and bare parts
        // join up: a"b c"d is the single word ab cd.
        if (quote != '\0') {
            if (c == quote)
                quote = '\0';
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == '#') {
            // A word right before the # is still pending and is added after the loop.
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

Script readScript(std::FILE* in) {
    Script script;
    std::string text;
    size_t total = 0;
    int number = 1;
    for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
        if (++total > kMaxScriptSize) {
            script.error = "longer than " + std::to_string(kMaxScriptSize) + " bytes";
            return script;
        }
        if (c == '\n') {
            script.lines.push_back(splitLine(number++, text));
            text.clear();
        } else if (text.size() == kMaxLineLength) {
            script.error =
                "line " + std::to_string(number) + " is longer than " + std::to_string(kMaxLineLength) + " characters";
            return script;
        } else {
            text += static_cast<char>(c);
        }
    }
    if (std::ferror(in)) {
        script.error = std::strerror(errno);
        return script;
    }
    if (!text.empty())
        script.lines.push_back(splitLine(number, text));
    // A script saved with a UTF-8 byte order mark: the mark is no part of its first word.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    if (!script.lines.empty() && !script.lines.front().words.empty() &&
        script.lines.front().words.front().rfind(kByteOrderMark, 0) == 0) {
        std::string& first = script.lines.front().words.front();
        first.erase(0, kByteOrderMark.size());
        if (first.empty())
            script.lines.front().words.erase(script.lines.front().words.begin());
    }
    return script;
}

}  // namespace velactl
