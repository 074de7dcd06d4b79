// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/version_manifest.h"

#include "util/line_escape.h"

#include <array>
#include <charconv>

namespace varnholt {

namespace {

constexpr std::string_view Magic = "varnholt run manifest 1";

struct EventWord {
    VersionEvent Kind;
    std::string_view Word;
};
// The table maps both ways between event kinds and manifest words: a kind missing from it is
// written by WordOf as an empty word, and KindOfWord rejects a word missing from it.
constexpr std::array<EventWord, 5> EventWords = {{
    {VersionEvent::Replaced, "replaced"},
    {VersionEvent::Deleted, "deleted"},
    {VersionEvent::Added, "added"},
    {VersionEvent::AddedFolder, "added-folder"},
    {VersionEvent::DeletedFolder, "deleted-folder"},
}};

std::string_view WordOf(VersionEvent kind) {
    for (const EventWord& word : EventWords)
        if (word.Kind == kind)
            return word.Word;
    return {};
}

bool KindOfWord(std::string_view text, VersionEvent& kind) {
    for (const EventWord& word : EventWords)
        if (word.Word == text) {
            kind = word.Kind;
            return true;
        }
    return false;
}

constexpr char HexDigits[] = "0123456789abcdef";

// A name may hold any byte but '/' and NUL on POSIX: the ones that would split a line or a
// field (line breaks, tabs) and the escape itself are written as escapes, everything else
// (UTF-8 included) as it is.
std::string Escaped(std::string_view path) {
    std::string text;
    text.reserve(path.size());
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        // A backslash is doubled so that Unescaped can tell it apart from the start of a \x
        // escape.
        if (c == '\\') {
            text += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f) {
            // A tab, byte 9, becomes \x09: the high nibble 0 and the low nibble 9 each index
            // HexDigits.
            text += "\\x";
            text.push_back(HexDigits[byte >> 4]);
            text.push_back(HexDigits[byte & 15]);
        } else {
            text.push_back(c);
        }
    }
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unescaped(std::string_view text, std::string& path) {
    path.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            path.push_back(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            path.push_back('\\');
            ++i;
            continue;
        }
        // After a lone backslash, an "x" and two lowercase hex digits must follow, the only form
        // Escaped writes; "\x0" at the end or "\X09" fails the whole path.
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return false;
        int high = HexValue(text[i + 2]);
        int low = HexValue(text[i + 3]);
        if (high < 0 || low < 0)
            return false;
        path.push_back(static_cast<char>(high * 16 + low));
        i += 3;
    }
    // An empty path is refused, so ReadEvent drops an event line whose fourth field is empty.
    return !path.empty();
}

std::string TimeText(const UtcTime& time) {
    // Nanoseconds are padded to nine digits: Seconds 5 and Nanoseconds 1500 give "5.000001500",
    // the fixed width ReadTime checks.
    std::string nanoseconds = std::to_string(time.Nanoseconds);
    return std::to_string(time.Seconds) + "." + std::string(9 - nanoseconds.size(), '0') +
           nanoseconds;
}

bool ReadTime(std::string_view text, UtcTime& time) {
    std::size_t dot = text.find('.');
    // Exactly nine characters must follow the dot (size minus the dot's position is 10), so
    // "5.0000015" is refused before either number is read; negative nanoseconds are refused too.
    return dot != std::string_view::npos && text.size() - dot == 10 &&
           ReadStoredNumber(text.substr(0, dot), time.Seconds) &&
           ReadStoredNumber(text.substr(dot + 1), time.Nanoseconds) && time.Nanoseconds >= 0;
}

// The fields of a line between tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t begin = 0;;) {
        std::size_t tab = line.find('\t', begin);
        // When no tab is left, tab - begin is huge and substr takes the rest, so a line with no
        // tab is one field and "a\t" is two, the second empty.
        fields.push_back(line.substr(begin, tab - begin));
        if (tab == std::string_view::npos)
            return fields;
        begin = tab + 1;
    }
}

bool ReadEvent(std::string_view line, ManifestEvent& event) {
    std::vector<std::string_view> fields = Fields(line);
    // An event line needs exactly four fields, so a line with a fifth field is passed over whole
    // rather than read in part.
    return fields.size() == 4 && KindOfWord(fields[0], event.Kind) &&
           ReadStoredNumber(fields[1], event.Size) && ReadTime(fields[2], event.Modified) &&
           Unescaped(fields[3], event.Path);
}

// The value of a header line "name<tab>value"; false for any other line.
bool HeaderValue(std::string_view line, std::string_view name, std::string_view& value) {
    // The size check keeps line[name.size()] in range; "stamp\t" passes with an empty value, while
    // "stamps\tx" fails at the tab check.
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != '\t')
        return false;
    value = line.substr(name.size() + 1);
    return true;
}

// The whole lines of the text, without their line breaks; what follows the last one was cut
// short.
std::vector<std::string_view> WholeLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t begin = 0;;) {
        // Text after the last line break is dropped: "a\nb" gives only "a", so a line cut short by
        // a kill is never parsed.
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            return lines;
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

// The path with every `from` turned into `to`.
std::string WithSeparator(std::string path, char from, char to) {
    if (from != to)
        for (char& c : path)
            if (c == from)
                c = to;
    return path;
}

} // namespace

std::string ManifestHeader(const Manifest& manifest) {
    return std::string(Magic) + "\nstamp\t" + manifest.Stamp + "\ntime\t" +
           TimeText(manifest.Time) + "\njob\t" + std::to_string(manifest.JobId) + "\n";
}

std::string ManifestLine(const ManifestEvent& event) {
    return std::string(WordOf(event.Kind)) + "\t" + std::to_string(event.Size) + "\t" +
           TimeText(event.Modified) + "\t" + Escaped(event.Path) + "\n";
}

std::string ManifestText(const Manifest& manifest) {
    std::string text = ManifestHeader(manifest);
    for (const ManifestEvent& event : manifest.Events)
        text += ManifestLine(event);
    return text;
}

bool ParseManifest(std::string_view text, Manifest& manifest) {
    std::vector<std::string_view> lines = WholeLines(text);
    std::string_view stamp;
    std::string_view time;
    std::string_view job;
    manifest = Manifest{};
    // The four header lines must come first and in this order, so a manifest killed before its
    // header was whole is refused.
    if (lines.size() < 4 || lines[0] != Magic || !HeaderValue(lines[1], "stamp", stamp) ||
        !HeaderValue(lines[2], "time", time) || !HeaderValue(lines[3], "job", job) ||
        !ReadTime(time, manifest.Time) || !ReadStoredNumber(job, manifest.JobId))
        return false;
    manifest.Stamp = stamp;
    // Each event line that does not read is skipped on its own, so the events after a bad line are
    // still taken.
    for (std::size_t i = 4; i < lines.size(); ++i) {
        ManifestEvent event;
        if (ReadEvent(lines[i], event))
            manifest.Events.push_back(std::move(event));
    }
    return true;
}

std::string ToManifestPath(const PathString& relative) {
    // Where the platform's separator is already '/', WithSeparator leaves the path as it is.
    return WithSeparator(relative, platform::PathSeparator, '/');
}

PathString FromManifestPath(const std::string& path) {
    return WithSeparator(path, '/', platform::PathSeparator);
}

} // namespace varnholt
