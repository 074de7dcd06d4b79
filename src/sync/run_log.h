// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run log's lines: every form of line is written and read here, and only here.
//
// The walk's step line, "C ||| SOURCE ||| TARGET", is written once per folder level a failed
// step passed on its way up (C: the comparison of the entries, -1 source only, 0 both, 1
// target only). Before those come the lines that say why: "cannot <what> PATH: <why>" and a
// few fixed ones. A reason line never holds " ||| ", so that it is never taken for a step line.
//
// A name may hold what would break its line: a line end, or the separator. A line with such a
// name is written in the escaped form: the tag "* " at its start, then the line with a
// backslash before every backslash and '|' of its texts, and CR and LF as \r and \n; a step
// line's separators stay as they are. Only such lines take that form, so that the lines of every
// ordinary name read exactly as they always have, and no older line begins with "* " (each began
// with a word, a comparison or an absolute path), so the lines of older logs read as they always
// did.
//
// The lines go in the order of a run's steps. A step that finishes later than the walk goes on
// (a copy in flight) is given a place in the log when it begins and fills it when it ends; the
// walk's own lines go behind every place still open. Lines go out to the shared log
// (SyncProgress.RunLog) as soon as nothing before them is open, so the log reads as if every
// step had been made one after the other.

#include "platform/file_system.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace varnholt {

using platform::PathString;

// The system's words for an error, without the full stop and line end some systems add.
std::string ReasonText(std::error_code error);

// The why of a copy whose target path is longer than the system takes: the system's own words
// ("File name too long") do not say that the path is at fault.
inline constexpr std::string_view PathTooLongReason = "the path is longer than this system allows";

// The line of a run whose copies in flight found the target full: from then on it copies one
// file at a time, so that what fits alone is still backed up.
inline constexpr std::string_view OneCopyAtATimeLine =
    "no space left on the target with copies in flight: the run goes on one copy at a time";

// The line of a run whose target keeps no time given to a file: its backups there are told from
// their sources by size and attributes alone, so a change that keeps both is not seen.
std::string TimesNotKeptLine(const PathString& TargetFolder);

// The texts of the lines, from their parts.
std::string StepLine(int comparison, const PathString& SourceFolder,
                     const PathString& TargetFolder);
std::string CannotLine(std::string_view what, const PathString& path, std::string_view why);
std::string CopyFailedLine(const PathString& SourceFile, const PathString& TargetFile,
                           std::string_view why);
std::string OntoItselfLine(const PathString& SourceFile);
std::string CaseTwinLine(const PathString& path, const PathString& twin);
// A source entry at the top named as the target's reserved folder, which holds the target's
// own files: passed over, and the run does not fail for it.
std::string ReservedNameLine(const PathString& path);
std::string NoSpaceLine(const PathString& path);
std::string SourceNotReachableLine(const PathString& SourceFolder);
std::string TargetNotReachableLine(const PathString& TargetFolder);
// The target's path names a file: no copy can go into it, and the file stays as it is.
std::string TargetIsAFileLine(const PathString& TargetFolder);
std::string TargetGoneLine(const PathString& TargetFolder);
// A message made elsewhere that is a line of the log too (a setting refused, folders that
// overlap): it may hold a name, or a text read from a file.
std::string MessageLine(std::string_view message);

// A deletion a real run made, in the words varnholt-cli names a mirror's steps with: "delete
// PATH" for a file or link, "delete folder PATH (N entries)" for a folder, N the files and
// folders that went with it at every depth; PATH below the target. A run writes one line for
// each deletion that went through, so that its log tells what it removed; such a line is never
// a reason why a run failed.
inline constexpr std::string_view DeleteWords = "delete";
inline constexpr std::string_view DeleteFolderWords = "delete folder";
// " (N entries)", as it follows a deleted folder's path.
std::string EntriesText(std::int64_t entries);
std::string DeletedLine(const PathString& below);
std::string DeletedFolderLine(const PathString& below, std::int64_t entries);

// The lines of a run held before it changed anything: why, what it would have done, the first
// paths that would go (below the target), and how the user lets it go.
std::string HeldLine(std::string_view reason);
std::string HeldCountsLine(std::int64_t replaced, std::int64_t deleted, std::int64_t renamed,
                           std::int64_t backupFiles);
std::string WouldGoLine(std::string_view path);
std::string ApproveLine(std::int32_t jobId);
// The version store takes more of the target's free space than the job allows.
std::string StoreRoomLine(std::int64_t storeBytes, std::int64_t freeBytes, int percent);

// Where the lines of a step go: the shared log, a run's log, or the place of one copy.
class LineSink {
public:
    // Takes one line, without its line end.
    virtual void Add(std::string_view line) = 0;

protected:
    ~LineSink() = default;
};

// The shared log itself: for what is written outside a run's walk.
LineSink& SharedRunLog();

class RunLog final : public LineSink {
public:
    // The lines of one step that finishes later, written by the thread that carries it out.
    class Place final : public LineSink {
    public:
        void Add(std::string_view line) override;
        // Forgets the lines so far: the try they told of counts for nothing.
        void Clear() { Lines.clear(); }

    private:
        friend class RunLog;
        std::string Lines;
        bool Open = true;
    };

    RunLog() = default;
    // What a walk cut short by an exception left open still reaches the shared log.
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // A place for the lines of a step that begins now. Walk thread only.
    Place& Hold();
    // The step of the place has ended: its lines, and every line after them before which
    // nothing is open any more, go out. Any thread; the place is not to be used again.
    void Fill(Place& place);
    // A line of the walk: out at once, or behind the places still open.
    void Add(std::string_view line) override;

private:
    std::mutex Guard;
    std::deque<Place> Places;
};

// The writers of the lines: into the sink given (the run's log, or the place of a copy in
// flight), or without one straight into the shared log.

// The walk's step line.
void LogStepLine(LineSink& Log, int comparison, const PathString& SourceFolder,
                 const PathString& TargetFolder);
void LogStepLine(int comparison, const PathString& SourceFolder, const PathString& TargetFolder);

// "cannot <what> PATH: <why>", the one form of these lines.
void LogCannot(LineSink& Log, std::string_view what, const PathString& path, std::string_view why);
void LogCannot(std::string_view what, const PathString& path, std::string_view why);

// "cannot <what> PATH: reason"; a full disk or quota says so plainly, whatever the step.
void LogReason(LineSink& Log, std::string_view what, const PathString& path, std::error_code error);
void LogReason(std::string_view what, const PathString& path, std::error_code error);

// Inside a catch block: "cannot <what> PATH: " and what was thrown (out of memory, mostly).
void LogThrown(LineSink& Log, std::string_view what, const PathString& path);
void LogThrown(std::string_view what, const PathString& path);

// A source entry whose name is that of `twin` but for letter case, on a target that keeps one.
void LogCaseTwin(LineSink& Log, const PathString& path, const PathString& twin);

// A backup file (or folder) the run would replace or delete that could not be moved into the
// version store: it stays where it is, and the step fails.
void LogNotMovedAside(LineSink& Log, const PathString& path, std::error_code error);

enum class RunLogLineKind {
    Step,    // the walk's "C ||| SOURCE ||| TARGET"
    Cannot,  // "cannot <what> PATH: <why>"
    NoSpace, // the target is full
    Deleted, // a deletion the run made: "delete PATH", "delete folder PATH (N entries)"
    Note,    // what the run found of its target, never a reason why it failed
    Other,   // any other line: a folder not reachable, a refused setting, ...
};

// One line of a run log as read back.
struct RunLogLine {
    RunLogLineKind Kind = RunLogLineKind::Other;
    // The whole line with every name as it was written (an escaped line unescaped).
    std::string Text;
    // Of a step line: the comparison and the two folders, as they were written.
    int Comparison = 0;
    std::string SourceFolder;
    std::string TargetFolder;
};

// Reads one line (without its line end): what kind it is and what it holds.
RunLogLine ParseRunLogLine(std::string_view line);

// The lines of a log, split at CR LF, LF or CR, blank lines left out.
std::vector<std::string_view> SplitRunLog(std::string_view log);

// A text as one line shows it: a CR or LF of a name as the picture of that character (U+240D,
// U+240A), so that a name never breaks the line it stands in and the break stays visible.
std::string OneLineText(std::string_view text);

// The first line that says why the run failed: the first reason line, or where there is
// none the first step line; empty for a log without either (a deletion the run made, or a
// note on the target, is no reason). One line, as OneLineText shows it.
std::string FirstReason(std::string_view log);

// A run's log as a person reads it: the walk's step lines, one per folder level a failure
// passed on its way up, say nothing by themselves, so the reasons come first, each as it was
// written (OneLineText), and then under FoldersHeading the folders they were met in, each as
// "  SOURCE → TARGET", without the separators. Each line ends with `lineEnd`; empty for an
// empty log. The window and varnholt-cli show a log through this.
inline constexpr std::string_view FoldersHeading = "In the folders (innermost first):";
inline constexpr std::string_view FolderPairArrow = " \u2192 ";
std::string ReadableLog(std::string_view log, std::string_view lineEnd = "\r\n");

// The log without the lines that name deletions the run made, for a reader who was told each
// deletion as the run took it; every other line as it was, with its line end.
std::string WithoutDeletions(std::string_view log);

} // namespace varnholt
