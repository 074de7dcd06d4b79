// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run leaves out, in the form users know from .gitignore:
//
//     # a comment; blank lines are passed over
//     *.tmp            a name at any depth below the list's folder
//     node_modules/    a trailing "/": folders only
//     /Downloads/      a leading "/" (or one in the middle) ties the pattern to the list's folder
//     **/cache/**      "**" as a whole name: any number of folders; at the end, all inside
//     !keep.tmp        "!" takes an entry back that an earlier pattern left out
//     \#name \!name    "\" makes the next character a plain one
//
// "*" stands for any characters but "/", "?" for one, "[a-z]" and "[!a-z]" for one of (or none
// of) a set. The last pattern that matches decides. Nothing below a folder left out is ever
// listed, so nothing below it can be taken back. On Windows a pattern finds names in any letter
// case, as the file system does; on POSIX the case counts.
//
// A list is read once and compiled: names and "*.ext" endings are looked up, the other
// patterns tried from the last one down, and those tied to a place only in the folders where
// they can still match.

#include "platform/file_system.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace varnholt {

using platform::PathString;

struct FolderLevel;
class SyncRun;
class TZanFileList;

// The name of the file that adds patterns for its folder and everything below it.
inline constexpr std::string_view IgnoreFileName = ".varnholtignore";

// Why the line cannot be used as a pattern, or "" (a comment and a blank line are fine too).
std::string PatternFault(std::string_view line);

// One name of a pattern tied to a place: a glob, or "**".
struct PatternStep {
    enum class Kind : std::uint8_t { Glob, Literal, AnyFolders, AllInside };
    Kind Is = Kind::Glob;
    std::string Text;
};

// A list of patterns read from one text, compiled.
class PatternList {
public:
    PatternList() = default;
    // Reads the text a line at a time; a line that cannot be used is left out and told in
    // `refusals` (may be null) as "<where> line N: ...".
    PatternList(std::string_view text, const std::string& where,
                std::vector<std::string>* refusals = nullptr);

    bool Empty() const { return Patterns.empty(); }
    std::size_t Count() const { return Patterns.size(); }

    struct Pattern {
        bool Negated = false;
        bool FolderOnly = false;
        bool Placed = false; // tied to the list's folder: matched by Steps
        std::string Name;    // a pattern of one name, at any depth
        std::vector<PatternStep> Steps;
    };
    const Pattern& operator[](std::size_t index) const { return Patterns[index]; }

    // The last pattern of one name that matches, or -1. Name is as the patterns are (folded on
    // Windows).
    int LastNameMatch(const std::string& name, bool folder) const;
    // The placed patterns, in order.
    const std::vector<std::uint32_t>& PlacedPatterns() const { return Placed; }

private:
    void Take(std::string_view line);
    void Index();

    std::vector<Pattern> Patterns;
    // The last pattern of each plain name, and of each "*ending", for any entry and for folders.
    std::unordered_map<std::string, int> Names[2];
    std::unordered_map<std::string, int> Endings[2];
    std::vector<std::size_t> EndingLengths;
    std::bitset<256> NameStarts;
    std::bitset<64> NameLengths; // the last one for every longer name
    std::bitset<256> EndingLasts;
    std::vector<std::uint32_t> Globs; // the other one-name patterns, in order
    std::vector<std::pair<std::string, std::string>> GlobEdges;
    std::vector<std::bitset<256>> GlobLasts;
    std::vector<std::uint32_t> Placed;
};

// What a run leaves out besides what the .varnholtignore files say: the job's patterns, or
// those given for one run, tied to the source folder.
struct ExcludeRules {
    PatternList Patterns;
    // In mirror mode what the backup holds of an entry left out goes too; otherwise it stays.
    bool DeleteExcluded = false;
};

// The rules in force in one folder of the walk: the run's, and those of each .varnholtignore
// from the source folder down, with how far each placed pattern has come on the way down.
class ExcludeLevel {
public:
    // The level of the folder `sourceFolder`, whose listing is `sources`: below `above`, or the
    // top of the walk when `above` is null.
    ExcludeLevel(SyncRun& run, const ExcludeLevel* above, const PathString& sourceFolder,
                 const TZanFileList& sources);
    // The top level of a walk under `rules` (may be null), and the level of one folder below.
    explicit ExcludeLevel(const PatternList* rules);
    ExcludeLevel(const ExcludeLevel& above, const PathString& folderName);
    ExcludeLevel(ExcludeLevel&&) = default;
    ExcludeLevel& operator=(ExcludeLevel&&) = default;

    // Whether a walk under the rules leaves out the entry at the path ("/" between its names,
    // below the rules' folder): the entry itself, or a folder above it.
    static bool PathExcluded(const PatternList& rules, std::string_view path, bool folder);

    // True when the entry of this folder is left out.
    bool Excludes(const PathString& name, bool folder) const;
    bool Any() const { return !Lists.empty(); }

private:
    // One list in force: the places each of its placed patterns may be at in this folder.
    struct InForce {
        const PatternList* List;
        std::vector<std::vector<std::uint16_t>> At;
    };
    static InForce Begun(const PatternList& list);
    static std::vector<std::uint16_t> Advance(const PatternList::Pattern& pattern,
                                              const std::vector<std::uint16_t>& at,
                                              const std::string& name);
    static int LastMatch(const InForce& list, const std::string& name, bool folder, int above);

    std::vector<InForce> Lists;
    std::unique_ptr<PatternList> Own; // from this folder's .varnholtignore
};

// Takes the entries the rules leave out from a folder pair's listings, as the level `here`
// (whose Excluded it sets) sees them: from the source's always, from the target's unless the
// run deletes them (mirror mode, DeleteExcluded). Each one of the source is told to the run's
// options. `targets` may be null (a new folder copied whole).
void LeaveOutExcluded(const SyncRun& run, FolderLevel& here, const ExcludeLevel& level,
                      const PathString& SourceFolder, TZanFileList& sources, TZanFileList* targets);

} // namespace varnholt
