// SPDX-License-Identifier: GPL-3.0-or-later
// Random trees and random changes to them, from fixed seeds: whatever the source looks like,
// a mirror run leaves the target holding exactly the source's files (same bytes, same
// modification times to the nanosecond, same permission bits) and nothing else; a copy run
// leaves at least the source's files and never touches the others; a run right after copies
// nothing; and a run stopped at any moment, followed by a whole one, ends in the same place.
// Before each whole run a dry run walks the same trees: it leaves the target exactly as it was,
// and the run then takes the very steps it told, in the same order.
//
// Among the changes are files with holes, entries made unreadable and files and folders that swap
// places: after a run everything readable is mirrored exactly, nothing under an unreadable entry
// changes, and the run says it failed.
//
// Each case runs in a child process as an unprivileged user when the suite runs as root, so
// that read-only files in the target are as read-only as a user meets them.

#include "support/tree_listing.h"
#include "sync/file_copy.h"
#include "sync/sync_folders.h"
#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varnholt {
namespace {

using namespace varnholt::test;

// ---- What a tree holds ----

struct Node {
    bool Folder = false;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0; // files only: a folder's time changes with every entry
    unsigned Mode = 0;           // files only: the engine never copies a folder's bits
    std::string Content;
    bool operator==(const Node&) const = default;
};

// Relative path -> entry; folders end with '/'.
using Snapshot = std::map<std::string, Node>;

// Paths (relative, folders ending with '/') that a snapshot leaves out with all below them.
using Skipped = std::set<std::string>;

bool IsSkipped(const std::string& relative, const Skipped& skipped) {
    for (const std::string& path : skipped)
        if (relative == path || (path.ends_with('/') && relative.starts_with(path)) ||
            relative + "/" == path)
            return true;
    return false;
}

Snapshot Take(const std::string& root, bool withContent = true, const Skipped& skipped = {}) {
    Snapshot tree;
    if (!stdfs::exists(root))
        return tree;
    for (auto it = stdfs::recursive_directory_iterator(root);
         it != stdfs::recursive_directory_iterator(); ++it) {
        std::string relative = stdfs::relative(it->path(), root).string();
        if (IsSkipped(relative, skipped)) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0)
            throw std::runtime_error("cannot stat " + it->path().string());
        Node node;
        if (S_ISDIR(st.st_mode)) {
            node.Folder = true;
            tree[relative + "/"] = node;
            continue;
        }
        node.Size = st.st_size;
        node.ModifiedNs =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        node.Mode = st.st_mode & 07777;
        if (withContent)
            node.Content = ReadFile(it->path().string());
        tree[relative] = node;
    }
    return tree;
}

bool IsTempPath(const std::string& path) {
    return IsCopyTempName(stdfs::path(path).filename().string());
}

std::string Describe(const Node& node) {
    if (node.Folder)
        return "folder";
    std::ostringstream text;
    text << "file of " << node.Size << " bytes, mode " << std::oct << node.Mode << std::dec
         << ", modified " << node.ModifiedNs << " ns";
    return text.str();
}

// Notes the differences between two entries of the same path.
void Compare(const std::string& path, const Node& got, const Node& want,
             std::vector<std::string>& problems) {
    if (got == want)
        return;
    std::string what = got.Folder != want.Folder           ? "kind"
                       : got.Size != want.Size             ? "size"
                       : got.ModifiedNs != want.ModifiedNs ? "modification time"
                       : got.Mode != want.Mode             ? "permission bits"
                                                           : "content";
    problems.push_back(path + ": " + what + " differs: " + Describe(got) + ", expected " +
                       Describe(want));
}

// ---- One case ----

constexpr std::int64_t Year2000 = 946684800;
constexpr std::int64_t Year2030 = 1893456000;

// Name parts with blanks, commas, percent signs, quotes and letters beyond ASCII.
const char* const NameParts[] = {
    "Report",          "photo 2024", "a,b,c", "100% done", "%n%c%%",    "Ünïcödé",
    "日本語 テキスト", "straße",     "ÄRGER", "x",         "notes.txt", "archive.tar.gz",
    "  two  blanks ",  "semi;colon", "it's",  "#hash",     "École",     "Mixed Case"};

const unsigned Modes[] = {0644, 0600, 0664, 0640, 0755, 0700, 0444, 0400};

class PropertyCase {
public:
    PropertyCase(std::uint64_t seed, std::uint8_t flags, const std::string& root)
        : Flags(flags), Random(seed), Src(root + "/src"), Tgt(root + "/tgt") {}

    // Runs the whole case; gives the first line of figures, then one line per problem.
    std::string Run() {
        try {
            BuildSource();
            if (Chance(2, 5))
                FillTargetBeforehand();
            if (Chance(1, 2))
                StoppedRun(Between(0, Files));
            Check("first run");
            CheckQuiet("run after the first");
            int changes = Between(3, 14);
            for (int i = 0; i < changes && Problems.empty(); ++i)
                ChangeSource();
            if (Chance(1, 2))
                StoppedRun(Between(0, Changes));
            Check("run after the changes");
            CheckQuiet("run after the changes' run");
        } catch (const std::exception& error) {
            Problems.push_back(std::string("exception: ") + error.what());
        }
        std::ostringstream text;
        text << Files << " files, " << Changes << " changes (" << Swaps << " swaps, "
             << Unreadable.size() << " unreadable), " << Copies << " copies, " << Stopped
             << " runs stopped\n";
        for (std::size_t i = 0; i < Problems.size() && i < 20; ++i)
            text << Problems[i] << "\n";
        return text.str();
    }

private:
    // ---- Random choices ----

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }
    bool Chance(int times, int outOf) { return Between(1, outOf) <= times; }
    template <typename T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
    }

    std::string NewName() {
        // The number keeps every name unique, ignoring case too; the "v" gives even a name of
        // no ASCII letters a letter whose case can change.
        std::string part = NameParts[Between(0, static_cast<int>(std::size(NameParts)) - 1)];
        return part + "-v" + std::to_string(++Counter);
    }

    std::string Bytes(std::int64_t size) {
        std::string content(static_cast<std::size_t>(size), '\0');
        for (std::size_t i = 0; i < content.size(); i += 8) {
            std::uint64_t value = Random();
            for (std::size_t k = 0; k < 8 && i + k < content.size(); ++k, value >>= 8)
                content[i + k] = static_cast<char>(value & 0xFF);
        }
        return content;
    }

    std::int64_t SmallSize() {
        int kind = Between(1, 10);
        return kind == 1 ? 0 : kind <= 7 ? Between(1, 4096) : Between(4097, 200000);
    }

    // A time at least two seconds and at most 50 minutes from the old one: two seconds
    // always reach another step of the packed time, and staying under an hour keeps the
    // local times apart even across a change from summer time.
    std::int64_t MovedSeconds(std::int64_t old) {
        std::int64_t step = Between(2, 3000);
        return Chance(1, 2) && old - step > Year2000 ? old - step : old + step;
    }

    void SetTime(const std::string& path, std::int64_t seconds) {
        SetModifiedExactly(path, seconds, Between(0, 999999999));
    }

    // Writes a file with the given mode, even over a read-only one, and then its time.
    void Put(const std::string& path, const std::string& content, unsigned mode,
             std::int64_t seconds) {
        if (stdfs::exists(path))
            ChangeMode(path, 0600);
        WriteFile(path, content);
        ChangeMode(path, mode);
        SetTime(path, seconds);
    }

    std::int64_t RandomSeconds() {
        return std::uniform_int_distribution<std::int64_t>(Year2000, Year2030)(Random);
    }
    unsigned RandomMode() { return Modes[Between(0, static_cast<int>(std::size(Modes)) - 1)]; }

    // ---- The source ----

    void MakeFile(const std::string& folder, std::int64_t size) {
        Put(Src + "/" + folder + NewName(), Bytes(size), RandomMode(), RandomSeconds());
        ++Files;
    }

    // A file with holes: data at its start and somewhere in the middle, a hole at its end.
    void MakeSparseFile(const std::string& folder) {
        const std::string path = Src + "/" + folder + NewName();
        const std::int64_t size = Between(1 << 20, 8 << 20);
        const std::string data = Bytes(Between(1, 9000));
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0 || ::pwrite(fd, data.data(), data.size(), 0) < 0 ||
            ::pwrite(fd, data.data(), data.size(), size / 2) < 0 || ::ftruncate(fd, size) != 0)
            throw std::runtime_error("cannot make a file with holes: " + path);
        ::close(fd);
        ChangeMode(path, RandomMode());
        SetTime(path, RandomSeconds());
        ++Files;
    }

    std::string MakeFolder(const std::string& parent, const std::string& tail = "") {
        std::string folder = parent + NewName() + tail + "/";
        stdfs::create_directory(Src + "/" + folder);
        return folder;
    }

    void BuildSource() {
        stdfs::create_directories(Src);
        std::vector<std::string> folders{""};
        for (int i = 0, count = Between(2, 10); i < count; ++i)
            folders.push_back(MakeFolder(Pick(folders)));
        if (Chance(1, 2)) {
            // A deep path of long names, several hundred bytes in all.
            std::string deep = Pick(folders);
            for (int level = 0, levels = Between(8, 16); level < levels; ++level)
                deep = MakeFolder(deep, " one level further down, long name");
            folders.push_back(deep);
            MakeFile(deep, SmallSize());
        }
        for (int i = 0, count = Between(10, 40); i < count; ++i)
            MakeFile(Pick(folders), SmallSize());
        if (Chance(1, 2)) // around the size of one copy chunk
            MakeFile(Pick(folders), 1048575 + Between(-1, 1) + (Chance(1, 4) ? 1048575 : 0));
        if (Chance(1, 3)) // a few MiB
            MakeFile(Pick(folders), Between(2 << 20, 5 << 20));
        if (Chance(1, 3))
            MakeSparseFile(Pick(folders));
    }

    std::vector<std::string> SourceFiles() {
        std::vector<std::string> files;
        for (const auto& [path, node] : Take(Src, false, Unreadable))
            if (!node.Folder)
                files.push_back(path);
        return files;
    }

    // The source's folders with a final '/', the top one as "".
    std::vector<std::string> SourceFolders() {
        std::vector<std::string> folders{""};
        for (const auto& [path, node] : Take(Src, false, Unreadable))
            if (node.Folder)
                folders.push_back(path);
        return folders;
    }

    // The folders below the top that may be renamed or removed: none that holds an unreadable
    // entry, which must stay where it is.
    std::vector<std::string> MovableFolders() {
        std::vector<std::string> folders;
        for (const std::string& folder : SourceFolders())
            if (!folder.empty() &&
                std::none_of(Unreadable.begin(), Unreadable.end(),
                             [&](const std::string& path) { return path.starts_with(folder); }))
                folders.push_back(folder);
        return folders;
    }

    void ChangeSource() {
        ++Changes;
        std::vector<std::string> files = SourceFiles();
        int kind = files.empty() ? 0 : Between(0, 13);
        // Copy mode deletes nothing, so a swap would fail every run after it: none there.
        if ((Flags & SyncMirror) == 0 && (kind == 11 || kind == 12))
            kind = 10;
        const std::string file = files.empty() ? std::string() : Src + "/" + Pick(files);
        struct stat st {};
        if (!file.empty() && ::stat(file.c_str(), &st) != 0)
            throw std::runtime_error("cannot stat " + file);
        const std::int64_t seconds = st.st_mtim.tv_sec;
        const unsigned mode = st.st_mode & 07777;
        switch (kind) {
        case 0: // a new file
            MakeFile(Pick(SourceFolders()), SmallSize());
            return;
        case 1: { // new content of the same size, and a new time
            std::string content = ReadFile(file);
            if (content.empty()) {
                SetTime(file, MovedSeconds(seconds));
                return;
            }
            for (int i = 0, count = Between(1, 4); i < count; ++i)
                content[static_cast<std::size_t>(
                    Between(0, static_cast<int>(content.size()) - 1))] ^=
                    static_cast<char>(Between(1, 255));
            Put(file, content, mode, MovedSeconds(seconds));
            return;
        }
        case 2: // new content of another size, and a new time
            Put(file, Bytes(SmallSize() + 1), mode, MovedSeconds(seconds));
            return;
        case 3: { // grown, the time kept to the nanosecond: the size alone tells
            std::string content = ReadFile(file) + Bytes(Between(1, 100));
            long nanoseconds = st.st_mtim.tv_nsec;
            Put(file, content, mode, seconds);
            SetModifiedExactly(file, seconds, nanoseconds);
            return;
        }
        case 4: // removed
            stdfs::remove(file);
            return;
        case 5: { // a file or a folder renamed in letter case only
            std::vector<std::string> folders = MovableFolders();
            std::string path = Chance(1, 2) && !folders.empty() ? Src + "/" + Pick(folders) : file;
            while (path.ends_with('/'))
                path.pop_back();
            stdfs::path old(path);
            std::string name = old.filename().string();
            for (char& c : name)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
                else if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            stdfs::rename(old, old.parent_path() / name);
            return;
        }
        case 6: // made read-only, the time unchanged
            ChangeMode(file, mode == 0444 ? 0400 : 0444);
            return;
        case 7: // emptied, with a new time
            Put(file, std::string(), mode, MovedSeconds(seconds));
            return;
        case 8: { // a new folder, empty or with files and folders below
            std::string folder = MakeFolder(Pick(SourceFolders()));
            for (int i = 0, count = Between(0, 4); i < count; ++i)
                MakeFile(Chance(1, 3) ? MakeFolder(folder) : folder, SmallSize());
            return;
        }
        case 9: { // a folder removed with everything in it
            std::vector<std::string> folders = MovableFolders();
            if (!folders.empty())
                stdfs::remove_all(Src + "/" + Pick(folders));
            return;
        }
        case 11: { // a file becomes a folder of the same name, with a file in it
            ++Swaps;
            stdfs::remove(file);
            stdfs::create_directory(file);
            MakeFile(stdfs::relative(file, Src).string() + "/", SmallSize());
            return;
        }
        case 12: { // a folder becomes a file of the same name
            std::vector<std::string> folders = MovableFolders();
            if (folders.empty())
                return;
            ++Swaps;
            std::string folder = Src + "/" + Pick(folders);
            folder.pop_back();
            stdfs::remove_all(folder);
            Put(folder, Bytes(SmallSize()), RandomMode(), RandomSeconds());
            return;
        }
        case 13: { // a file or a folder nobody may read any more
            std::vector<std::string> folders = MovableFolders();
            std::string path = Chance(1, 3) && !folders.empty()
                                   ? Pick(folders)
                                   : stdfs::relative(file, Src).string();
            ChangeMode(Src + "/" + path, 0);
            Unreadable.insert(path);
            return;
        }
        default: // other permission bits, the time unchanged
            ChangeMode(file, mode == 0755 ? 0644 : 0755);
            return;
        }
    }

    // A target that already holds things: old copies of source files (some read-only), files
    // and folders the source never had, and temporary files of a copy that never finished.
    void FillTargetBeforehand() {
        std::vector<std::string> files = SourceFiles();
        for (int i = 0, count = Between(1, 6); i < count && !files.empty(); ++i) {
            std::string path = Pick(files);
            struct stat st {};
            ::stat((Src + "/" + path).c_str(), &st);
            stdfs::create_directories(stdfs::path(Tgt + "/" + path).parent_path());
            Put(Tgt + "/" + path, Bytes(Between(0, 3000)), Chance(1, 3) ? 0444 : 0644,
                MovedSeconds(st.st_mtim.tv_sec));
        }
        std::vector<std::string> folders = SourceFolders();
        for (int i = 0, count = Between(1, 5); i < count; ++i) {
            std::string folder = Tgt + "/" + Pick(folders);
            stdfs::create_directories(folder);
            if (Chance(1, 3)) {
                folder += "old-v" + std::to_string(++Counter) + "/";
                stdfs::create_directories(folder);
            }
            Put(folder + "old file-v" + std::to_string(++Counter), Bytes(Between(0, 3000)),
                RandomMode(), RandomSeconds());
        }
        stdfs::create_directories(Tgt);
        WriteFile(Tgt + "/.~varnholt.0123456789abcdef.tmp", "left by a crash");
    }

    // ---- Runs and what they must leave ----

    // A dry run, then the run itself: the dry run changes nothing and tells the run's steps.
    bool RunOnce(const std::string& phase) {
        const TreeListing before = ListTree(Tgt);
        StepRecord planned{Tgt, {}};
        ClearProgress();
        SyncFolders(Src + "/", Tgt + "/", Flags, planned.Options(true));
        if (std::string changes = ListingChanges(before, ListTree(Tgt)); !changes.empty())
            Problem(phase, "the dry run changed the target:\n" + changes);

        StepRecord taken{Tgt, {}};
        ClearProgress();
        bool ok = SyncFolders(Src + "/", Tgt + "/", Flags, taken.Options(false));
        Copies += SyncProgress.CopiedFiles;
        if (std::string apart = FirstStepApart(planned, taken); !apart.empty())
            Problem(phase, apart);
        return ok;
    }

    void Problem(const std::string& phase, const std::string& text) {
        Problems.push_back(phase + ": " + text);
    }

    // A run over a source with unreadable entries fails and says why; any other succeeds with
    // no line in its log but those that name its deletions.
    void CheckRun(const std::string& phase, bool ok) {
        std::string log = LogBesideDeletions();
        if (Unreadable.empty()) {
            if (!ok)
                Problem(phase, "the run failed");
            if (!log.empty())
                Problem(phase, "run log: " + log);
            return;
        }
        if (ok)
            Problem(phase, "the run succeeded over unreadable entries");
        for (const std::string& path : Unreadable)
            if (log.find(path.ends_with('/') ? path.substr(0, path.size() - 1) : path) ==
                std::string::npos)
                Problem(phase, "the run log does not name " + path + ": " + log);
    }

    // A whole run; before it, `before` is what the target held.
    void Check(const std::string& phase) {
        const Snapshot before = Take(Tgt);
        CheckRun(phase, RunOnce(phase));
        CheckResult(phase, before, Take(Src, true, Unreadable), Take(Tgt));
    }

    void CheckResult(const std::string& phase, const Snapshot& before, const Snapshot& source,
                     const Snapshot& after) {
        std::vector<std::string> problems;
        for (const auto& [path, node] : source) {
            auto found = after.find(path);
            if (found == after.end())
                problems.push_back(path + ": missing in the target");
            else
                Compare(path, found->second, node, problems);
        }
        for (const auto& [path, node] : after) {
            if (source.contains(path))
                continue;
            if (IsSkipped(path, Unreadable)) {
                // What stands in the target for an unreadable entry is never touched.
                auto old = before.find(path);
                if (old == before.end())
                    problems.push_back(path + ": appeared for an unreadable entry");
                else
                    Compare(path, node, old->second, problems);
                continue;
            }
            if (IsTempPath(path)) {
                problems.push_back(path + ": a temporary file stayed");
                continue;
            }
            auto old = before.find(path);
            if ((Flags & SyncMirror) != 0 || old == before.end())
                problems.push_back(path + ": not in the source");
            else
                Compare(path, node, old->second, problems);
        }
        for (const auto& [path, node] : before)
            if (!source.contains(path) && !IsTempPath(path) && !after.contains(path) &&
                ((Flags & SyncMirror) == 0 || IsSkipped(path, Unreadable)))
                problems.push_back(path + ((Flags & SyncMirror) == 0
                                               ? ": a copy run removed it"
                                               : ": removed for an unreadable entry"));
        for (const std::string& text : problems)
            Problem(phase, text);
    }

    // A run right after a whole one: nothing to copy, nothing to delete.
    void CheckQuiet(const std::string& phase) {
        const Snapshot before = Take(Tgt);
        CheckRun(phase, RunOnce(phase));
        if (SyncProgress.CopiedFiles != 0)
            Problem(phase, std::to_string(SyncProgress.CopiedFiles) + " files copied again");
        std::vector<std::string> problems;
        const Snapshot after = Take(Tgt);
        for (const auto& [path, node] : before) {
            auto found = after.find(path);
            if (found == after.end())
                problems.push_back(path + ": removed");
            else
                Compare(path, found->second, node, problems);
        }
        for (const auto& [path, node] : after)
            if (!before.contains(path))
                problems.push_back(path + ": appeared");
        for (const std::string& text : problems)
            Problem(phase, text);
    }

    // A run stopped from another thread once a random number of files were copied. Whatever
    // it left, no backup file may be lost or half replaced: each target file is as it was or
    // the source's whole copy, a new one at most the start of the source's bytes.
    void StoppedRun(std::int64_t stopAfter) {
        const std::string phase = "stopped run";
        const Snapshot before = Take(Tgt);
        const Snapshot source = Take(Src, true, Unreadable);
        ClearProgress();
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            while (!done) {
                if (SyncProgress.CopiedFiles >= stopAfter) {
                    SyncProgress.SyncAbort = true;
                    return;
                }
                std::this_thread::yield();
            }
        });
        bool ok = SyncFolders(Src + "/", Tgt + "/", Flags);
        done = true;
        stopper.join();
        if (SyncProgress.SyncAbort)
            ++Stopped;
        Copies += SyncProgress.CopiedFiles;
        if (Unreadable.empty() || !SyncProgress.SyncAbort)
            CheckRun(phase, ok); // a stop may come before the walk meets what it cannot read
        SyncProgress.SyncAbort = false;

        for (const auto& [path, node] : Take(Tgt)) {
            auto old = before.find(path);
            auto wanted = source.find(path);
            if (IsTempPath(path)) {
                // One left by an earlier crash may wait for a run that gets that far.
                if (old == before.end() || !(old->second == node))
                    Problem(phase, path + ": a temporary file stayed");
            } else if (old == before.end() && wanted == source.end()) {
                Problem(phase, path + ": neither the target's nor the source's");
            } else if (node.Folder) {
                continue;
            } else if (old != before.end() && old->second == node) {
                continue; // untouched
            } else if (wanted != source.end() && wanted->second == node) {
                continue; // the whole copy
            } else if (old == before.end() && !wanted->second.Folder &&
                       wanted->second.Content.starts_with(node.Content)) {
                continue; // a new file cut short; the next run copies it again
            } else {
                Problem(phase,
                        path + ": neither as it was nor the source's copy: " + Describe(node));
            }
        }
    }

    const std::uint8_t Flags;
    std::mt19937_64 Random;
    const std::string Src;
    const std::string Tgt;
    int Counter = 0;
    int Files = 0;
    int Changes = 0;
    std::int64_t Copies = 0;
    int Stopped = 0;    // runs that were stopped before their end
    int Swaps = 0;      // files that became folders and folders that became files
    Skipped Unreadable; // source entries made unreadable, relative, folders ending with '/'
    std::vector<std::string> Problems;
};

// ---- The cases ----

struct SeedCase {
    std::uint64_t Seed;
    std::uint8_t Flags;
    std::string Name;

    friend void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.Name; }
};

std::vector<SeedCase> SeedCases() {
    std::vector<SeedCase> cases;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Every third case copies; the others mirror.
        std::uint8_t flags = seed % 3 == 0 ? SyncCopy : SyncMirror;
        cases.push_back({seed * 7919, flags,
                         std::string(flags == SyncCopy ? "Copy" : "Mirror") + "Seed" +
                             std::to_string(seed * 7919)});
    }
    return cases;
}

class MirrorPropertyTest : public EngineTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(MirrorPropertyTest, RunsBringTheTargetInLineAndNothingIsLost) {
    const SeedCase& c = GetParam();
    std::string outcome = RunUnprivileged(
        Temp.Path(), [&] { return PropertyCase(c.Seed, c.Flags, Temp.Path()).Run(); });
    std::string figures = outcome.substr(0, outcome.find('\n'));
    std::string problems = outcome.substr(figures.size() + 1);
    std::printf("[ MirrorProperty ] seed %llu (%s): %s\n", static_cast<unsigned long long>(c.Seed),
                c.Flags == SyncCopy ? "copy" : "mirror", figures.c_str());
    RecordProperty("Figures", figures);
    EXPECT_EQ(problems, "") << "seed " << c.Seed << (c.Flags == SyncCopy ? " (copy)" : " (mirror)");
}

INSTANTIATE_TEST_SUITE_P(Seeds, MirrorPropertyTest, ::testing::ValuesIn(SeedCases()), CaseName());

} // namespace
} // namespace varnholt
