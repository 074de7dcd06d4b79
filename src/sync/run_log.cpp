// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/run_log.h"

#include "platform/path_text.h"
#include "sync/sync_progress.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <initializer_list>
#include <new>

namespace varnholt {
namespace {

using platform::PathToText;

// The joint of a step line's three fields. ParseRunLogLine takes any line that holds it twice for
// a step line, so no other piece may carry three bars unescaped.
constexpr std::string_view Separator = " ||| ";
// Starts a line whose pieces were escaped: a backslash before each backslash and bar, and CR and
// LF written as \r and \n. One tag covers the whole line, so a reader unescapes either every piece
// or none.
constexpr std::string_view EscapedTag = "* ";
// These words both start the note's line and are the prefix by which ReadReasonLine knows it as a
// note, so changing them changes how such lines are read.
constexpr std::string_view TimesNotKeptWords =
    "the target keeps no time given to a file, so its backups are told from their sources by "
    "size and attributes alone: ";

// A text that would break its line: a line end splits it, and three bars side by side could
// make up or run into a separator.
bool BreaksLine(std::string_view text) {
    // Only pieces are checked, never the joint, since the joint's bars are the ones a reader must
    // still find.
    return text.find_first_of("\r\n") != std::string_view::npos ||
           text.find("|||") != std::string_view::npos;
}

// The text with its CR and LF written as `cr` and `lf`, and a backslash before each of the
// characters `marked`.
std::string LineEndsAs(std::string_view text, std::string_view cr, std::string_view lf,
                       std::string_view marked = {}) {
    std::string written;
    written.reserve(text.size());
    for (char c : text) {
        // The marked check comes first, so a marked character gets its backslash and is then still
        // written itself. Neither caller marks CR or LF, so these take only the `cr` or `lf` text.
        if (marked.find(c) != std::string_view::npos)
            written += '\\';
        if (c == '\r')
            written += cr;
        else if (c == '\n')
            written += lf;
        else
            written += c;
    }
    return written;
}

std::string Escaped(std::string_view text) {
    // Bars become "\|", so an escaped piece never holds "|||" and the only bars left side by side
    // are the separators'. For example, "a|b" plus LF plus "c" becomes "a\|b\nc", with the line
    // end written as backslash and n.
    return LineEndsAs(text, "\\r", "\\n", "\\|");
}

std::string Unescaped(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash as the last character has nothing to mark and is kept as it is. After any
        // other backslash, r and n come back as CR and LF and every other character stands for
        // itself, which undoes Escaped.
        if (c == '\\' && i + 1 < text.size()) {
            c = text[++i];
            c = c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        }
        plain += c;
    }
    return plain;
}

// A line of the pieces with `joint` between them, in the escaped form where a piece needs it.
std::string ComposeLine(std::initializer_list<std::string_view> pieces,
                        std::string_view joint = {}) {
    // One piece that needs escaping escapes every piece, so the tag at the start tells the reader
    // how to read the whole line.
    const bool escape = std::any_of(pieces.begin(), pieces.end(), BreaksLine);
    std::string line = escape ? std::string(EscapedTag) : std::string();
    for (const std::string_view* piece = pieces.begin(); piece != pieces.end(); ++piece) {
        if (piece != pieces.begin())
            line += joint;
        // The joint itself stays unescaped, because in a step line its bars must remain findable.
        line += escape ? Escaped(*piece) : std::string(*piece);
    }
    return line;
}

// The sink for lines with no run log of their own. SharedRunLog hands out its one instance.
struct SharedLog final : LineSink {
    void Add(std::string_view line) override { AddLogLine(line); }
};

} // namespace

std::string ReasonText(std::error_code error) {
    std::string text = error.message();
    // Trims, in any mix, trailing line ends, spaces and full stops, so "Access is denied."
    // followed by CR LF gives "Access is denied".
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

std::string StepLine(int comparison, const PathString& SourceFolder,
                     const PathString& TargetFolder) {
    // The comparison goes first as decimal text, because ParseRunLogLine reads it back with
    // from_chars from the text before the first separator.
    return ComposeLine(
        {std::to_string(comparison), PathToText(SourceFolder), PathToText(TargetFolder)},
        Separator);
}

std::string EntriesText(std::int64_t entries) {
    return " (" + std::to_string(entries) + " entries)";
}

std::string DeletedLine(const PathString& below) {
    // ReadReasonLine knows this line by DeleteWords and a space at its start, and the " " piece
    // supplies that space.
    return ComposeLine({DeleteWords, " ", PathToText(below)});
}

std::string DeletedFolderLine(const PathString& below, std::int64_t entries) {
    return ComposeLine({DeleteFolderWords, " ", PathToText(below), EntriesText(entries)});
}

// ReadReasonLine gives the Cannot kind to a line starting with "cannot ". An escaped line matches
// too, since the check runs on the unescaped text.
std::string CannotLine(std::string_view what, const PathString& path, std::string_view why) {
    return ComposeLine({"cannot ", what, " ", PathToText(path), ": ", why});
}

std::string CopyFailedLine(const PathString& SourceFile, const PathString& TargetFile,
                           std::string_view why) {
    return ComposeLine(
        {"cannot copy ", PathToText(SourceFile), " to ", PathToText(TargetFile), ": ", why});
}

std::string OntoItselfLine(const PathString& SourceFile) {
    return ComposeLine({"cannot copy ", PathToText(SourceFile), " onto itself"});
}

std::string CaseTwinLine(const PathString& path, const PathString& twin) {
    return ComposeLine({"cannot copy ", PathToText(path), ": ", PathToText(twin),
                        " has the same name but for letter case, and the target keeps only one "
                        "of them"});
}

std::string ReservedNameLine(const PathString& path) {
    return ComposeLine({"cannot copy ", PathToText(path),
                        ": the target keeps its own files in a folder of this name, so it is "
                        "passed over"});
}

std::string NoSpaceLine(const PathString& path) {
    // No step or system reason is written here. ReadReasonLine knows the NoSpace kind by these
    // words alone.
    return ComposeLine({"no space left on the target: ", PathToText(path)});
}

std::string SourceNotReachableLine(const PathString& SourceFolder) {
    return ComposeLine({"source folder not reachable: ", PathToText(SourceFolder)});
}

std::string TargetNotReachableLine(const PathString& TargetFolder) {
    return ComposeLine({"target folder not reachable: ", PathToText(TargetFolder)});
}

std::string TargetIsAFileLine(const PathString& TargetFolder) {
    return ComposeLine({"target is a file, not a folder: ", PathToText(TargetFolder)});
}

std::string TimesNotKeptLine(const PathString& TargetFolder) {
    return ComposeLine({TimesNotKeptWords, PathToText(TargetFolder)});
}

std::string TargetGoneLine(const PathString& TargetFolder) {
    return ComposeLine({"target folder is no longer reachable: ", PathToText(TargetFolder)});
}

std::string MessageLine(std::string_view message) {
    return ComposeLine({message});
}

std::string HeldLine(std::string_view reason) {
    return ComposeLine({"run held, nothing was changed: ", reason});
}

std::string HeldCountsLine(std::int64_t replaced, std::int64_t deleted, std::int64_t renamed,
                           std::int64_t backupFiles) {
    // Only numbers and fixed words go in, so the line needs no escaping and is built without
    // ComposeLine. For example, 5 replaced, 2 deleted, 3 renamed and 100 backup files give "it
    // would replace 5 and delete 2 files of the backup's 100 (3 more only moved to a new name)".
    std::string line = "it would replace " + std::to_string(replaced) + " and delete " +
                       std::to_string(deleted) + " files";
    if (backupFiles > 0)
        line += " of the backup's " + std::to_string(backupFiles);
    if (renamed > 0)
        line += " (" + std::to_string(renamed) + " more only moved to a new name)";
    return line;
}

std::string WouldGoLine(std::string_view path) {
    // `path` arrives already as text and is escaped like any other piece.
    return ComposeLine({"would go: ", path});
}

std::string ApproveLine(std::int32_t jobId) {
    return "approving the job lets its next run go: \"Run anyway\" in the window, or "
           "varnholt-cli approve " +
           std::to_string(jobId);
}

std::string StoreRoomLine(std::int64_t storeBytes, std::int64_t freeBytes, int percent) {
    // The percent is only written here, never compared.
    return "the versions kept take " + std::to_string(storeBytes) + " bytes, more than " +
           std::to_string(percent) + " % of the " + std::to_string(freeBytes) +
           " bytes free on the target: keep fewer days or versions, or give the target more room";
}

void LogStepLine(LineSink& Log, int comparison, const PathString& SourceFolder,
                 const PathString& TargetFolder) {
    Log.Add(StepLine(comparison, SourceFolder, TargetFolder));
}

void LogStepLine(int comparison, const PathString& SourceFolder, const PathString& TargetFolder) {
    // With no sink named, the line goes to the shared one. Each overload below without a sink does
    // the same.
    LogStepLine(SharedRunLog(), comparison, SourceFolder, TargetFolder);
}

void LogCannot(LineSink& Log, std::string_view what, const PathString& path, std::string_view why) {
    Log.Add(CannotLine(what, path, why));
}

void LogCannot(std::string_view what, const PathString& path, std::string_view why) {
    LogCannot(SharedRunLog(), what, path, why);
}

void LogReason(LineSink& Log, std::string_view what, const PathString& path,
               std::error_code error) {
    // An error that KindOf counts as NoSpace gives the single no-space line, whatever the step.
    // That line drops `what` and the system's words.
    if (platform::KindOf(error) == platform::FailureKind::NoSpace)
        Log.Add(NoSpaceLine(path));
    else
        LogCannot(Log, what, path, ReasonText(error));
}

void LogReason(std::string_view what, const PathString& path, std::error_code error) {
    LogReason(SharedRunLog(), what, path, error);
}

void LogThrown(LineSink& Log, std::string_view what, const PathString& path) {
    std::string reason = "unknown error";
    // This rethrows the exception being handled, so the function is valid only inside a catch
    // block; outside one, `throw;` ends the program.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
    }
    LogCannot(Log, what, path, reason);
}

void LogThrown(std::string_view what, const PathString& path) {
    LogThrown(SharedRunLog(), what, path);
}

void LogCaseTwin(LineSink& Log, const PathString& path, const PathString& twin) {
    Log.Add(CaseTwinLine(path, twin));
}

void LogNotMovedAside(LineSink& Log, const PathString& path, std::error_code error) {
    LogReason(Log, "move aside", path, error);
}

namespace {

// The kind and the text of a line that is no step line.
void ReadReasonLine(RunLogLine& parsed) {
    // The prefixes are checked in this order against the unescaped text. A line matching none
    // keeps the kind that RunLogLine starts with.
    if (parsed.Text.starts_with("cannot "))
        parsed.Kind = RunLogLineKind::Cannot;
    else if (parsed.Text.starts_with("no space left on the target"))
        parsed.Kind = RunLogLineKind::NoSpace;
    else if (parsed.Text.starts_with(std::string(DeleteWords) + " "))
        parsed.Kind = RunLogLineKind::Deleted;
    else if (parsed.Text.starts_with(TimesNotKeptWords))
        parsed.Kind = RunLogLineKind::Note;
}

} // namespace

RunLogLine ParseRunLogLine(std::string_view line) {
    // Separators are searched for in the still-escaped line, where the pieces' bars carry
    // backslashes. Only the pieces taken out of it are unescaped.
    const bool escaped = line.starts_with(EscapedTag);
    if (escaped)
        line.remove_prefix(EscapedTag.size());
    auto text = [escaped](std::string_view part) {
        return escaped ? Unescaped(part) : std::string(part);
    };
    RunLogLine parsed;
    parsed.Text = text(line);
    // Two separators make a step line, whatever stands before them: so the log was always read.
    const std::size_t first = line.find(Separator);
    const std::size_t second =
        first == std::string_view::npos ? first : line.find(Separator, first + Separator.size());
    if (second == std::string_view::npos) {
        ReadReasonLine(parsed);
        return parsed;
    }
    parsed.Kind = RunLogLineKind::Step;
    // If the text before the first separator is not a number, from_chars leaves Comparison as it
    // was.
    std::from_chars(line.data(), line.data() + first, parsed.Comparison);
    parsed.SourceFolder =
        text(line.substr(first + Separator.size(), second - first - Separator.size()));
    // The target runs to the end of the line, so any third separator stays part of it.
    parsed.TargetFolder = text(line.substr(second + Separator.size()));
    return parsed;
}

std::vector<std::string_view> SplitRunLog(std::string_view log) {
    std::vector<std::string_view> lines;
    while (!log.empty()) {
        // The lines are views into `log`, which must outlive them. Empty lines are dropped, so
        // "a", CR LF, LF, "b" gives "a" and "b".
        std::size_t end = log.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = log.size();
        if (end > 0)
            lines.push_back(log.substr(0, end));
        log.remove_prefix(end);
        // One line end: CR LF, LF or CR.
        if (log.starts_with("\r\n"))
            log.remove_prefix(2);
        else if (!log.empty())
            log.remove_prefix(1);
    }
    return lines;
}

std::string OneLineText(std::string_view text) {
    // CR and LF become their Unicode symbols, U+240D and U+240A, so a text holding a line end
    // still shows on one line.
    return LineEndsAs(text, "\u240D", "\u240A");
}

std::string FirstReason(std::string_view log) {
    // The first line that is neither a step, a deletion nor a note is the reason. Without such a
    // line, the first step line stands in for it; with neither, the result is empty.
    std::string firstStep;
    for (std::string_view text : SplitRunLog(log)) {
        RunLogLine line = ParseRunLogLine(text);
        if (line.Kind == RunLogLineKind::Step) {
            if (firstStep.empty())
                firstStep = OneLineText(line.Text);
        } else if (line.Kind != RunLogLineKind::Deleted && line.Kind != RunLogLineKind::Note) {
            return OneLineText(line.Text);
        }
    }
    return firstStep;
}

std::string ReadableLog(std::string_view log, std::string_view lineEnd) {
    // Reason lines come first. Then, after an empty line and FoldersHeading, each step is written
    // as two spaces, the source, FolderPairArrow and the target. With no step lines, only the
    // reasons are returned.
    std::string reasons;
    std::string folders;
    for (std::string_view text : SplitRunLog(log)) {
        const RunLogLine line = ParseRunLogLine(text);
        if (line.Kind == RunLogLineKind::Step)
            folders.append("  ")
                .append(OneLineText(line.SourceFolder))
                .append(FolderPairArrow)
                .append(OneLineText(line.TargetFolder))
                .append(lineEnd);
        else
            reasons.append(OneLineText(line.Text)).append(lineEnd);
    }
    if (folders.empty())
        return reasons;
    if (!reasons.empty())
        reasons += lineEnd;
    return reasons.append(FoldersHeading).append(lineEnd).append(folders);
}

std::string WithoutDeletions(std::string_view log) {
    // Unlike SplitRunLog, each kept line is copied byte for byte together with its own line end,
    // so the log's form stays as it was apart from the deletion lines.
    std::string kept;
    while (!log.empty()) {
        std::size_t end = log.find_first_of("\r\n");
        end = end == std::string_view::npos ? log.size() : end;
        // The line end goes with its line: CR LF, LF or CR.
        const std::size_t next = log.substr(end).starts_with("\r\n") ? end + 2
                                 : end < log.size()                  ? end + 1
                                                                     : end;
        if (ParseRunLogLine(log.substr(0, end)).Kind != RunLogLineKind::Deleted)
            kept += log.substr(0, next);
        log.remove_prefix(next);
    }
    return kept;
}

LineSink& SharedRunLog() {
    // A function-local static, made once on first use even when several threads call this.
    static SharedLog log;
    return log;
}

void RunLog::Place::Add(std::string_view line) {
    // The lines are added without the lock, which guards only the list of places.
    AppendLogLine(Lines, line);
}

RunLog::~RunLog() {
    // Places still open at this point are written too, in their order, so no held lines are lost.
    for (const Place& place : Places)
        SyncProgress.RunLog.Append(place.Lines);
}

RunLog::Place& RunLog::Hold() {
    // The place is added at the end of the list, which fixes where its lines will stand among
    // lines added later.
    std::lock_guard lock(Guard);
    return Places.emplace_back();
}

void RunLog::Fill(Place& place) {
    std::lock_guard lock(Guard);
    place.Open = false;
    // Only the closed places at the front are written. A place still open ahead holds back every
    // place after it, so lines keep the order of their places. For example, with A held and B
    // holding a later line, filling B writes nothing, and filling A then writes A and B.
    while (!Places.empty() && !Places.front().Open) {
        SyncProgress.RunLog.Append(Places.front().Lines);
        Places.pop_front();
    }
}

void RunLog::Add(std::string_view line) {
    std::lock_guard lock(Guard);
    // With no place in the list, nothing waits ahead, so the line goes out at once.
    if (Places.empty()) {
        AddLogLine(line);
        return;
    }
    // A line must not join the open place of a copy in flight. A closed place after it keeps the
    // line behind that copy's lines, and later lines join this closed place while it is last.
    if (Places.back().Open)
        Places.emplace_back().Open = false;
    AppendLogLine(Places.back().Lines, line);
}

} // namespace varnholt
