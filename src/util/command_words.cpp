// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/command_words.h"

namespace varnholt {

// inWord records that a word has begun even when it holds no characters yet. For example, "a '' b"
// gives the three words "a", "", "b".
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            // A backslash as the last character leaves nothing to escape, so the whole line is
            // refused.
            if (++i == line.size())
                return std::nullopt;
            word += line[i];
        } else if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            word += line.substr(i + 1, end - i - 1);
            // Jumps to the closing quote; the loop's ++i then steps past it.
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == line.size())
                    return std::nullopt;
                if (line[i] == '"')
                    break;
                // Inside double quotes a backslash only escapes " or \. For example, "a\b" keeps
                // its backslash and gives a\b.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    // A line of blanks only, or an empty line, has no program to run.
    if (words.empty())
        return std::nullopt;
    return words;
}

} // namespace varnholt
