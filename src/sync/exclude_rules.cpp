// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/exclude_rules.h"

#include "platform/name_order.h"
#include "platform/path_text.h"
#include "sync/file_list.h"
#include "sync/run_log.h"
#include "sync/sync_folders.h"
#include "sync/sync_run.h"

#include <algorithm>

namespace varnholt {
namespace {

// A "\" counts as a wildcard, so a name that holds an escape is matched by GlobMatches, which
// reads the escape, rather than compared as plain text.
constexpr bool IsWildcard(char c) {
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

bool HasWildcard(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsWildcard);
}

// The length of the UTF-8 character that starts with the byte; 0 for a byte that starts none.
std::size_t CharLength(unsigned char c) {
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would go past U+10FFFF, so
    // these, like the continuation bytes 0x80 to 0xBF, give 0.
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// The character at `at` of the text and its length in bytes; a byte that starts no valid
// character stands for itself, as a name on POSIX may hold one.
char32_t CharAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto first = static_cast<unsigned char>(text[at]);
    length = CharLength(first);
    // A lead byte whose sequence runs past the end of the text is also taken as a single byte.
    if (length <= 1 || at + length > text.size()) {
        length = 1;
        return first;
    }
    // The mask keeps the payload bits of the lead byte: five for length 2, four for 3, three for
    // 4. For "é" (C3 A9): 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        // A byte that is not a continuation ends the attempt with length 1, so the next call
        // starts again at the byte right after the lead.
        if ((next & 0xC0) != 0x80) {
            length = 1;
            return first;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

bool ValidText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        // A control byte other than tab refuses the line, and so does a malformed or truncated
        // UTF-8 sequence.
        if (c < 0x20 && c != '\t')
            return false;
        std::size_t length = CharLength(c);
        if (length == 0 || at + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

// Where the bracket expression that opens at `at` ends (just past its "]"), or npos.
std::size_t BracketEnd(std::string_view pattern, std::size_t at) {
    // A leading "!" or "^" is passed over first, so a "]" right after it is still a member. For
    // "[]a]" at 0 the result is 4. A "\" skips the next byte, so "\]" does not close the set.
    std::size_t i = at + 1;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^'))
        ++i;
    if (i < pattern.size() && pattern[i] == ']')
        ++i; // a "]" first is one of the set
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '\\')
            ++i;
        else if (pattern[i] == ']')
            return i + 1;
    }
    return std::string_view::npos;
}

// Whether the character is one of the bracket expression pattern[at, end).
bool InBracket(std::string_view pattern, std::size_t at, std::size_t end, char32_t c) {
    std::size_t i = at + 1;
    bool negated = false;
    if (pattern[i] == '!' || pattern[i] == '^') {
        negated = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    // The scan stops at the closing "]" (end - 1) or at an unescaped "]" after the first member.
    // That first member may itself be "]".
    while (i < end - 1 && (first || pattern[i] != ']')) {
        first = false;
        if (pattern[i] == '\\')
            ++i;
        std::size_t length = 0;
        const char32_t low = CharAt(pattern, i, length);
        i += length;
        char32_t high = low;
        // A "-" just before the closing "]" is a plain member. For "[a-c]" the range runs from 'a'
        // to 'c', compared by code point, so ranges of multi-byte characters work too.
        if (i + 1 < end - 1 && pattern[i] == '-' && pattern[i + 1] != ']') {
            ++i;
            if (pattern[i] == '\\')
                ++i;
            high = CharAt(pattern, i, length);
            i += length;
        }
        found = found || (low <= c && c <= high);
    }
    // A negated set flips the result: a character outside every range then matches.
    return found != negated;
}

// Whether one name matches one glob: "*" any characters, "?" one, "[...]" one of a set, "\" the
// next character as it is. A "*" that fails takes one more character and tries again.
bool GlobMatches(std::string_view pattern, std::string_view name) {
    // Only the latest star is kept. starP is the pattern position just after its run of "*", and
    // starN is where in the name that star's attempt starts. For "*.txt" against "a.txt", '.'
    // fails against 'a'. The star then takes "a", and ".txt" matches from n = 1.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                while (p < pattern.size() && pattern[p] == '*')
                    ++p;
                starP = p;
                starN = n;
                continue;
            }
            std::size_t length = 0;
            // "?" takes one whole character, which is one to four bytes as CharAt measures it.
            if (c == '?') {
                CharAt(name, n, length);
                ++p;
                n += length;
                continue;
            }
            if (c == '[') {
                const std::size_t end = BracketEnd(pattern, p);
                const char32_t got = CharAt(name, n, length);
                // A set with no closing "]", or a character outside the set, falls through to the
                // star retry below.
                if (end != std::string_view::npos && InBracket(pattern, p, end, got)) {
                    p = end;
                    n += length;
                    continue;
                }
            } else {
                // "\x" compares x. A "\" at the end of the pattern compares itself. Plain
                // characters are compared a byte at a time, so a multi-byte character matches byte
                // by byte.
                const std::size_t at = c == '\\' && p + 1 < pattern.size() ? p + 1 : p;
                if (pattern[at] == name[n]) {
                    p = at + 1;
                    ++n;
                    continue;
                }
            }
        }
        // Both a mismatch and a pattern used up while the name goes on end up here. Without an
        // earlier star the name does not match.
        if (starP == std::string_view::npos)
            return false;
        std::size_t length = 0;
        // The star grows by a whole character, so a retry never starts inside a UTF-8 sequence.
        CharAt(name, starN, length);
        starN += length;
        p = starP;
        n = starN;
    }
    // Once the name is used up, only stars may remain, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The bytes a name that the glob matches may end with: the last character's, or one of its last
// set's where that holds plain ASCII characters; any byte after "*" or "?".
std::bitset<256> LastBytesOf(std::string_view glob) {
    // This set is a quick filter: a name whose last byte is not in it cannot match. "*.[ch]" gives
    // {'c', 'h'}, "*.log" gives {'g'}, and "file?" gives every byte.
    std::bitset<256> any;
    any.set();
    for (std::size_t i = 0; i < glob.size(); ++i) {
        if (glob[i] == '\\') {
            ++i;
        } else if (glob[i] == '[') {
            const std::size_t end = BracketEnd(glob, i);
            // A set that is not the last thing in the glob is skipped. Only a set that ends the
            // glob decides the last byte.
            if (end != glob.size()) {
                i = end - 1;
                continue;
            }
            std::size_t at = i + 1;
            if (glob[at] == '!' || glob[at] == '^')
                return any;
            std::bitset<256> set;
            for (bool first = true; at < end - 1 && (first || glob[at] != ']'); first = false) {
                if (glob[at] == '\\')
                    ++at;
                const auto low = static_cast<unsigned char>(glob[at++]);
                auto high = low;
                if (at + 1 < end - 1 && glob[at] == '-' && glob[at + 1] != ']') {
                    // This steps over the "-" and, when one follows it, over an escape.
                    at += glob[at + 1] == '\\' ? 2 : 1;
                    high = static_cast<unsigned char>(glob[at++]);
                }
                // A member beyond ASCII would put a continuation byte, not its lead byte, last in
                // the name, so the filter gives up and allows any byte.
                if (low >= 0x80 || high >= 0x80)
                    return any;
                for (unsigned c = low; c <= high; ++c)
                    set.set(c);
            }
            return set;
        }
    }
    // An escaped final "*" or "?" also lands here. It gives every byte, which lets more names
    // through the filter but never fewer.
    const char last = glob.back();
    if (last == '*' || last == '?')
        return any;
    std::bitset<256> set;
    set.set(static_cast<unsigned char>(last));
    return set;
}

// The text with each "\x" made "x".
std::string Unescaped(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone "\" at the very end stays in the text.
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// The line without its line end and the blanks after it, unless a "\" keeps the last one.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ') {
        std::size_t slashes = 0;
        while (slashes < end - 1 && line[end - 2 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 1)
            break; // an escaped blank stays
        --end;
    }
    return line.substr(0, end);
}

bool IsCommentOrBlank(std::string_view line) {
    // Only an unescaped "#" at the start marks a comment, so "\#name" is a pattern.
    return line.empty() || line.front() == '#';
}

// The pattern (without its "!") without its leading and final "/".
std::string_view Core(std::string_view line) {
    // Every leading and trailing "/" goes, so "/" alone leaves nothing, which PatternFault
    // refuses.
    while (!line.empty() && line.front() == '/')
        line.remove_prefix(1);
    while (!line.empty() && line.back() == '/')
        line.remove_suffix(1);
    return line;
}

// The name as the patterns see it: in the file system's letter case rule.
const std::string& AsCompared(const PathString& name, std::string& folded) {
    // When letter case counts, the name is returned as it is. Otherwise the result refers to
    // `folded`, which the caller must keep alive while it uses the result.
    if (!platform::NamesIgnoreCase())
        return name;
    folded = platform::FoldedNameText(name);
    return folded;
}

// The last name of the path.
PathString LastName(const PathString& path) {
    // Separators at the end are removed first, so "a/b/" gives "b".
    const PathString folder = platform::WithoutTrailingSeparators(path);
    std::size_t at = folder.size();
    while (at > 0 && !platform::IsSeparator(folder[at - 1]))
        --at;
    return folder.substr(at);
}

} // namespace

std::string PatternFault(std::string_view line) {
    line = Trimmed(line);
    if (IsCommentOrBlank(line))
        return {};
    // This runs after trimming, so a line end or an unescaped trailing blank never counts as a
    // fault.
    if (!ValidText(line))
        return "it holds bytes that are no text";
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            if (i + 1 == line.size())
                return "it ends in a \\ that stands before nothing";
            ++i;
        } else if (line[i] == '[' && BracketEnd(line, i) == std::string_view::npos) {
            return "its [ has no ]";
        }
    }
    // The "!" is removed only after the escape checks, so "!" alone or "!/" is refused as naming
    // no entry.
    if (line.front() == '!')
        line.remove_prefix(1);
    if (Core(line).empty())
        return "it names no entry";
    return {};
}

PatternList::PatternList(std::string_view text, const std::string& where,
                         std::vector<std::string>* refusals) {
    // A byte order mark, as some editors on Windows write one.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Comments, blank lines and refused lines are counted too, so the numbers in refusals are the
    // line numbers an editor shows.
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        ++number;
        // Trimmed is applied again inside PatternFault; a second trim changes nothing.
        if (std::string fault = PatternFault(line); !fault.empty()) {
            if (refusals != nullptr)
                refusals->push_back(where + " line " + std::to_string(number) + ": \"" +
                                    OneLineText(line) + "\" is not used: " + fault);
            continue;
        }
        Take(line);
    }
    // Index walks all patterns and appends to its tables, so it runs once, after every line is
    // taken.
    Index();
}

void PatternList::Take(std::string_view line) {
    if (IsCommentOrBlank(line))
        return;
    std::string folded;
    // The whole line is folded once here. Patterns and the names AsCompared gives are then in the
    // same letter case.
    if (platform::NamesIgnoreCase()) {
        folded = platform::FoldedNameText(PathString(line));
        line = folded;
    }
    Pattern& pattern = Patterns.emplace_back();
    if (line.front() == '!') {
        pattern.Negated = true;
        line.remove_prefix(1);
    }
    // FolderOnly is read before Core strips the trailing "/". "/Downloads/" is folder-only, and
    // its leading "/" makes it placed with the single step "Downloads".
    pattern.FolderOnly = line.back() == '/';
    const std::string_view core = Core(line);
    pattern.Placed = core.find('/') != std::string_view::npos || line.front() == '/';
    for (std::size_t at = 0; at <= core.size();) {
        std::size_t end = core.find('/', at);
        if (end == std::string_view::npos)
            end = core.size();
        const std::string_view step = core.substr(at, end - at);
        at = end + 1;
        if (step.empty())
            continue;
        PatternStep& made = pattern.Steps.emplace_back();
        made.Is = step == "**"        ? PatternStep::Kind::AnyFolders
                  : HasWildcard(step) ? PatternStep::Kind::Glob
                                      : PatternStep::Kind::Literal;
        made.Text = made.Is == PatternStep::Kind::Literal ? Unescaped(step) : std::string(step);
    }
    // A trailing "**" takes everything below the steps before it. When it is the only step, it
    // becomes the glob "**", which matches any one name just as "*" does.
    if (pattern.Steps.back().Is == PatternStep::Kind::AnyFolders)
        pattern.Steps.back().Is =
            pattern.Steps.size() == 1 ? PatternStep::Kind::Glob : PatternStep::Kind::AllInside;
    // "**/name" is "name" at any depth.
    if (pattern.Steps.size() == 2 && pattern.Steps[0].Is == PatternStep::Kind::AnyFolders &&
        pattern.Steps[1].Is != PatternStep::Kind::AllInside) {
        pattern.Steps.erase(pattern.Steps.begin());
        pattern.Placed = false;
    }
    if (!pattern.Placed) {
        // An unplaced pattern has exactly one step, because its core holds no "/". Its text
        // becomes Name and the step list is dropped.
        pattern.Name = pattern.Steps.front().Text;
        pattern.Steps.clear();
    }
}

void PatternList::Index() {
    for (std::uint32_t i = 0; i < Patterns.size(); ++i) {
        const Pattern& pattern = Patterns[i];
        const int only = pattern.FolderOnly ? 1 : 0;
        if (pattern.Placed) {
            Placed.push_back(i);
        } else if (!HasWildcard(pattern.Name)) {
            // A later pattern with the same name overwrites the index here, so each map holds the
            // last pattern for that key.
            Names[only][pattern.Name] = static_cast<int>(i);
            NameStarts.set(static_cast<unsigned char>(pattern.Name.front()));
            // Every name of 63 bytes or more shares the last bit.
            NameLengths.set(std::min<std::size_t>(pattern.Name.size(), NameLengths.size() - 1));
        } else if (pattern.Name.size() > 1 && pattern.Name.front() == '*' &&
                   !HasWildcard(std::string_view(pattern.Name).substr(1))) {
            // "*.tmp" is stored as ".tmp" under length 4. "*" alone is too short for this branch
            // and goes to the globs.
            Endings[only][pattern.Name.substr(1)] = static_cast<int>(i);
            EndingLasts.set(static_cast<unsigned char>(pattern.Name.back()));
            if (std::find(EndingLengths.begin(), EndingLengths.end(), pattern.Name.size() - 1) ==
                EndingLengths.end())
                EndingLengths.push_back(pattern.Name.size() - 1);
        } else {
            Globs.push_back(i);
            // The plain text before the first wildcard and after the last one.
            const std::string_view name = pattern.Name;
            // "ab*cd?e" gives ("ab", "e"). The end is searched from the last "]", not "[", so it
            // starts after a closing set.
            GlobEdges.push_back({std::string(name.substr(0, name.find_first_of("*?[\\"))),
                                 std::string(name.substr(name.find_last_of("*?]\\") + 1))});
            GlobLasts.push_back(LastBytesOf(name));
        }
    }
}

int PatternList::LastNameMatch(const std::string& name, bool folder) const {
    int best = -1;
    if (name.empty())
        return best;
    // Most names share neither the first byte and the length of a plain name nor the last byte
    // of an ending: those are never looked up.
    const bool named = NameStarts.test(static_cast<unsigned char>(name.front())) &&
                       NameLengths.test(std::min(name.size(), NameLengths.size() - 1));
    const bool ended = EndingLasts.test(static_cast<unsigned char>(name.back()));
    // Patterns in table 0 apply to any entry. Table 1 holds folder-only ones and is searched only
    // for folders.
    for (int only = 0; only <= (folder ? 1 : 0); ++only) {
        if (named && !Names[only].empty())
            if (auto found = Names[only].find(name); found != Names[only].end())
                best = std::max(best, found->second);
        if (!ended || Endings[only].empty())
            continue;
        std::string ending;
        // Each distinct ending length takes that many trailing bytes and looks them up. "a.tmp"
        // tried with length 4 finds ".tmp".
        for (std::size_t length : EndingLengths) {
            if (length > name.size())
                continue;
            ending.assign(name, name.size() - length, length);
            if (auto found = Endings[only].find(ending); found != Endings[only].end())
                best = std::max(best, found->second);
        }
    }
    // Globs are tried from the last one down, and only while their index is above the best lookup
    // match, because a lower one could not win. The first glob that matches is therefore the
    // answer.
    for (std::size_t g = Globs.size(); g-- > 0 && static_cast<int>(Globs[g]) > best;) {
        const Pattern& pattern = Patterns[Globs[g]];
        const auto& [start, end] = GlobEdges[g];
        // The cheap tests come first: the last byte, the length against prefix plus suffix, then
        // the prefix and suffix themselves. GlobMatches runs only when all of them pass.
        if ((folder || !pattern.FolderOnly) &&
            GlobLasts[g].test(static_cast<unsigned char>(name.back())) &&
            name.size() >= start.size() + end.size() && name.starts_with(start) &&
            name.ends_with(end) && GlobMatches(pattern.Name, name))
            return static_cast<int>(Globs[g]);
    }
    return best;
}

namespace {

bool StepMatches(const PatternStep& step, const std::string& name) {
    switch (step.Is) {
    case PatternStep::Kind::Literal:
        return step.Text == name;
    case PatternStep::Kind::Glob:
        return GlobMatches(step.Text, name);
    case PatternStep::Kind::AnyFolders:
    case PatternStep::Kind::AllInside:
        // A "**" step takes any one name.
        return true;
    }
    return false;
}

// The places with those that "**" reaches without taking a name added.
void Close(const PatternList::Pattern& pattern, std::vector<std::uint16_t>& at) {
    for (std::size_t i = 0; i < at.size(); ++i)
        if (at[i] < pattern.Steps.size() &&
            pattern.Steps[at[i]].Is == PatternStep::Kind::AnyFolders &&
            std::find(at.begin(), at.end(), at[i] + 1) == at.end())
            at.push_back(static_cast<std::uint16_t>(at[i] + 1));
}

} // namespace

ExcludeLevel::InForce ExcludeLevel::Begun(const PatternList& list) {
    InForce begun{&list, {}};
    for (std::uint32_t index : list.PlacedPatterns()) {
        // Each placed pattern starts at step 0, plus any steps a leading "**" reaches. At lines up
        // with PlacedPatterns by position.
        std::vector<std::uint16_t>& at = begun.At.emplace_back(1, std::uint16_t{0});
        Close(list[index], at);
    }
    return begun;
}

std::vector<std::uint16_t> ExcludeLevel::Advance(const PatternList::Pattern& pattern,
                                                 const std::vector<std::uint16_t>& at,
                                                 const std::string& name) {
    std::vector<std::uint16_t> next;
    auto add = [&next](std::size_t place) {
        if (std::find(next.begin(), next.end(), place) == next.end())
            next.push_back(static_cast<std::uint16_t>(place));
    };
    for (std::uint16_t place : at) {
        if (place >= pattern.Steps.size())
            continue;
        const PatternStep& step = pattern.Steps[place];
        if (step.Is == PatternStep::Kind::AnyFolders || step.Is == PatternStep::Kind::AllInside)
            add(place); // it takes this name and may take more
        else if (StepMatches(step, name))
            add(place + 1u);
    }
    Close(pattern, next);
    return next;
}

ExcludeLevel::ExcludeLevel(const PatternList* rules) {
    // An empty list adds nothing, so Any() stays false and the walk does no matching.
    if (rules != nullptr && !rules->Empty())
        Lists.push_back(Begun(*rules));
}

ExcludeLevel::ExcludeLevel(const ExcludeLevel& above, const PathString& folderName) {
    // With no list above, none is carried down.
    if (!above.Any())
        return;
    std::string folded;
    const std::string& name = AsCompared(folderName, folded);
    for (const InForce& list : above.Lists) {
        // The child points to the same lists without owning them, so each list, including an
        // ancestor's Own, must outlive this level.
        InForce& next = Lists.emplace_back(InForce{list.List, {}});
        const std::vector<std::uint32_t>& placed = list.List->PlacedPatterns();
        next.At.reserve(placed.size());
        for (std::size_t p = 0; p < placed.size(); ++p)
            next.At.push_back(Advance((*list.List)[placed[p]], list.At[p], name));
    }
}

bool ExcludeLevel::PathExcluded(const PatternList& rules, std::string_view path, bool folder) {
    std::vector<std::unique_ptr<ExcludeLevel>> levels;
    levels.push_back(std::make_unique<ExcludeLevel>(&rules));
    for (std::size_t at = 0;;) {
        const std::size_t end = path.find('/', at);
        const PathString name(path.substr(at, end - at));
        if (end == std::string_view::npos)
            return levels.back()->Excludes(name, folder);
        // Every folder on the way is tested as a folder. For "build/out/a.o" under "build/", the
        // answer is found at "build".
        if (levels.back()->Excludes(name, true))
            return true; // nothing below an excluded folder is looked at
        levels.push_back(std::make_unique<ExcludeLevel>(*levels.back(), name));
        at = end + 1;
    }
}

ExcludeLevel::ExcludeLevel(SyncRun& run, const ExcludeLevel* above, const PathString& sourceFolder,
                           const TZanFileList& sources)
    : ExcludeLevel(above == nullptr ? ExcludeLevel(run.Options.Excludes == nullptr
                                                       ? nullptr
                                                       : &run.Options.Excludes->Patterns)
                                    : ExcludeLevel(*above, LastName(sourceFolder))) {
    for (std::size_t i = 0; i < sources.Count(); ++i) {
        const TZanFileObj& entry = sources[i];
        // The size test is a cheap filter before folding. On a file system that ignores case, the
        // ignore file is found in any letter case.
        if (entry.IsFolder() || entry.Name.size() != IgnoreFileName.size())
            continue;
        std::string folded;
        if (AsCompared(entry.Name, folded) != IgnoreFileName)
            continue;
        const PathString path = platform::JoinPath(sourceFolder, entry.Name);
        std::string text;
        // A read error is logged, and that folder then adds no patterns of its own.
        if (std::error_code error = platform::ReadWholeFile(path, text)) {
            LogReason(run.Log, "read the patterns of", path, error);
            break;
        }
        std::vector<std::string> refusals;
        Own = std::make_unique<PatternList>(text, platform::PathToText(path), &refusals);
        for (const std::string& refusal : refusals)
            run.Log.Add(MessageLine(refusal));
        // Own's list sits on the heap, so moving the level keeps this pointer valid. It is pushed
        // last, which makes Excludes ask it first.
        if (!Own->Empty())
            Lists.push_back(Begun(*Own));
        break;
    }
}

int ExcludeLevel::LastMatch(const InForce& list, const std::string& name, bool folder, int above) {
    const std::vector<std::uint32_t>& placed = list.List->PlacedPatterns();
    // Only placed patterns later than `above`, the best one-name match, can still change the
    // answer. They are searched from the last one down.
    for (std::size_t p = placed.size(); p-- > 0 && static_cast<int>(placed[p]) > above;) {
        const PatternList::Pattern& pattern = (*list.List)[placed[p]];
        if (pattern.FolderOnly && !folder)
            continue;
        for (std::uint16_t place : list.At[p]) {
            if (place >= pattern.Steps.size())
                continue;
            const PatternStep& step = pattern.Steps[place];
            // A "**" in the middle waits for a name after it; the places after it are in the set.
            if (step.Is == PatternStep::Kind::AllInside ||
                (step.Is != PatternStep::Kind::AnyFolders && place + 1u == pattern.Steps.size() &&
                 StepMatches(step, name)))
                return static_cast<int>(placed[p]);
        }
    }
    return above;
}

bool ExcludeLevel::Excludes(const PathString& name, bool folder) const {
    std::string folded;
    const std::string& compared = AsCompared(name, folded);
    // The deepest list decides, as a folder's own .gitignore does.
    for (auto list = Lists.rbegin(); list != Lists.rend(); ++list) {
        // LastNameMatch gives the best one-name index of this list, and LastMatch may raise it to
        // a later placed pattern.
        const int last =
            LastMatch(*list, compared, folder, list->List->LastNameMatch(compared, folder));
        // The first list that has any match decides. A folder's "!keep.tmp" therefore returns
        // false before the run's "*.tmp" is ever asked.
        if (last >= 0)
            return !(*list->List)[static_cast<std::size_t>(last)].Negated;
    }
    return false;
}

void LeaveOutExcluded(const SyncRun& run, FolderLevel& here, const ExcludeLevel& level,
                      const PathString& SourceFolder, TZanFileList& sources,
                      TZanFileList* targets) {
    // Excluded is set even when no rules are in force.
    here.Excluded = &level;
    if (!level.Any())
        return;
    const SyncOptions& options = run.Options;
    sources.LeaveOut([&](const TZanFileObj& entry) {
        if (!level.Excludes(entry.Name, entry.IsFolder()))
            return false;
        // Only source entries are reported, each with its full path.
        if (options.ExcludedObserver)
            options.ExcludedObserver(platform::JoinPath(SourceFolder, entry.Name));
        return true;
    });
    const bool deletes = (run.Flags & SyncMirror) != 0 && options.Excludes != nullptr &&
                         options.Excludes->DeleteExcluded;
    // With mirror mode and DeleteExcluded, the excluded target entries stay in their listing while
    // their source entries are gone.
    if (targets != nullptr && !deletes)
        targets->LeaveOut(
            [&](const TZanFileObj& entry) { return level.Excludes(entry.Name, entry.IsFolder()); });
}

} // namespace varnholt
