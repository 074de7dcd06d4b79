// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/version_store.h"

#include "platform/local_time.h"
#include "sync/write_access.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace varnholt {

namespace fs = platform;

namespace {

constexpr std::string_view VersionsName = "versions";
constexpr std::int64_t SecondsPerDay = 86400;
constexpr std::int32_t NanosecondsPerMillisecond = 1'000'000;
// Runs begun in one millisecond are rare; this many in one are a clock gone wrong.
constexpr int StampAttempts = 1000;

UtcTime ToMillisecond(const UtcTime& time) {
    // Truncates to the millisecond a stamp shows: 12.345678901 becomes 12.345000000, so the run's
    // Time and its stamp name the same instant.
    return {time.Seconds, time.Nanoseconds / NanosecondsPerMillisecond * NanosecondsPerMillisecond};
}

UtcTime NextMillisecond(UtcTime time) {
    time.Nanoseconds += NanosecondsPerMillisecond;
    if (time.Nanoseconds >= 1'000'000'000) {
        time.Nanoseconds -= 1'000'000'000;
        ++time.Seconds;
    }
    return time;
}

// The entries of a folder, links not followed, read whole before any of them moves: a folder
// changed while it is read may show an entry twice or not at all.
std::error_code ReadEntries(const PathString& folder, std::vector<fs::EntryInfo>& entries) {
    fs::FolderReader reader;
    if (std::error_code error = reader.Open(folder, fs::FollowLinks::No))
        return error;
    fs::EntryInfo entry;
    while (reader.Next(entry))
        entries.push_back(entry);
    // The entries read before a failure stay in the list while the error is still returned;
    // MoveFolderAsideLocked moves them anyway.
    return reader.Error();
}

} // namespace

PathString StoreFolder(const PathString& target) {
    return fs::JoinPath(target, PathString(ReservedFolderName));
}

PathString VersionsFolder(const PathString& target) {
    return fs::JoinPath(StoreFolder(target), PathString(VersionsName));
}

PathString RunFolder(const PathString& target, const std::string& stamp) {
    return fs::JoinPath(VersionsFolder(target), stamp);
}

PathString ManifestPath(const PathString& target, const std::string& stamp) {
    return fs::JoinPath(VersionsFolder(target), stamp + std::string(ManifestSuffix));
}

PathString VersionPath(const PathString& target, const std::string& stamp,
                       const std::string& path) {
    // A manifest path holds '/' between levels, so FromManifestPath turns it into the platform's
    // form before it is joined below the run folder.
    return fs::JoinPath(RunFolder(target, stamp), FromManifestPath(path));
}

std::string RunStamp(const UtcTime& time) {
    std::int64_t days = time.Seconds / SecondsPerDay;
    std::int64_t second = time.Seconds % SecondsPerDay;
    // This is floor division: Seconds -1 gives day -1 and second 86399, where plain truncation
    // would give day 0 and a negative second.
    if (second < 0) {
        second += SecondsPerDay;
        --days;
    }
    fs::CalendarTime date = fs::DecodeDateTime(static_cast<double>(days - fs::DateTimeEpochDays));
    char text[32];
    // Every field has a fixed width, so the stamps sort as text in time order; second 3725 prints
    // as 01-02-05, and Nanoseconds 123456789 as .123.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d-%02d-%02d.%03dZ", date.Year, date.Month,
                  date.Day, static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60), time.Nanoseconds / NanosecondsPerMillisecond);
    return text;
}

UtcTime UtcNow() {
    using namespace std::chrono;
    std::int64_t ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    std::int64_t seconds = ns / 1'000'000'000;
    std::int64_t rest = ns % 1'000'000'000;
    // The same floor step as in RunStamp keeps Nanoseconds between 0 and 999999999 for times
    // before the epoch.
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(rest)};
}

std::error_code RunVersions::Begin(const PathString& target, const UtcTime& time,
                                   std::int32_t jobId) {
    Target = target;
    // Every field of the run is reset before anything can fail, so a failed Begin leaves no
    // record, error or byte count of an earlier run.
    Record = Manifest{};
    Record.JobId = jobId;
    Record.Time = ToMillisecond(time);
    WriteError.clear();
    StoredBytes = 0;
    if (std::error_code error = fs::CreateFolderPath(VersionsFolder(target)))
        return error;
    // Hidden only so that the user's own tools pass it over: a store left visible works the
    // same, so a refusal is no reason to fail the run.
    fs::HideEntry(StoreFolder(target));
    std::error_code error;
    // Exclusive creation makes the stamp unique: when a manifest of that stamp exists, the time
    // moves on one millisecond and the stamp is tried again, at most StampAttempts times.
    // Record.Time moves with it, so the header's time matches the stamp.
    for (int attempt = 0; attempt < StampAttempts; ++attempt) {
        Record.Stamp = RunStamp(Record.Time);
        error =
            ManifestFile.Create(ManifestPath(target, Record.Stamp), fs::File::Existing::Exclusive);
        if (error != std::errc::file_exists)
            break;
        Record.Time = NextMillisecond(Record.Time);
    }
    if (error)
        return error;
    return Write(ManifestHeader(Record));
}

std::error_code RunVersions::Write(const std::string& text) {
    // Every write sets WriteError, and StoredBytes counts the manifest's own bytes as well as
    // those of the moved files.
    if (!(WriteError = ManifestFile.Write(text.data(), text.size())))
        StoredBytes += static_cast<std::int64_t>(text.size());
    return WriteError;
}

std::error_code RunVersions::Append(VersionEvent kind, const PathString& relative,
                                    std::int64_t size, const UtcTime& modified) {
    // Appending before Begin opened a manifest is an error that sticks like a failed write, so
    // every later Append and move fails at once.
    if (!WriteError && !ManifestFile.IsOpen())
        WriteError = std::make_error_code(std::errc::bad_file_descriptor);
    if (WriteError)
        return WriteError;
    // Written straight to the system, unbuffered: a kill of this process loses no line.
    return Write(ManifestLine({kind, ToManifestPath(relative), size, modified}));
}

std::error_code RunVersions::MoveAside(const PathString& relative, VersionEvent kind) {
    std::lock_guard lock(Guard);
    return MoveAsideLocked(relative, kind);
}

std::error_code RunVersions::MoveAsideLocked(const PathString& relative, VersionEvent kind) {
    // Only Replaced and Deleted keep a file; any other kind is refused with invalid_argument
    // before the target is touched.
    if (!KeepsVersion(kind))
        return std::make_error_code(std::errc::invalid_argument);
    fs::EntryInfo entry;
    if (std::error_code error = fs::DescribeEntry(fs::JoinPath(Target, relative), entry))
        return error;
    if (entry.IsFolder)
        return std::make_error_code(std::errc::is_a_directory);
    return MoveFile(relative, entry, kind);
}

std::error_code RunVersions::MoveFile(const PathString& relative, const fs::EntryInfo& entry,
                                      VersionEvent kind) {
    // The line is written before the move, so a kill leaves at worst a line with no file, never a
    // moved file that no manifest names.
    if (std::error_code error = Append(kind, relative, entry.Size, entry.ExactTime))
        return error;
    const PathString from = fs::JoinPath(Target, relative);
    const PathString to = VersionPath(Target, Record.Stamp, ToManifestPath(relative));
    if (std::error_code error = fs::CreateFolderPath(fs::ParentFolder(to)))
        return error;
    if (std::error_code error = WithWriteAccess(from, [&] { return fs::MoveEntry(from, to); }))
        return error;
    StoredBytes += entry.Size;
    // Opening up a read-only file for the move must not change the version it becomes.
    std::int32_t attr = 0;
    // A link keeps its attributes untouched, and a failed attribute read leaves the version as the
    // move made it.
    if (!entry.IsLink && !fs::GetAttributes(to, attr) && attr != entry.Attr)
        fs::SetAttributes(to, entry.Attr);
    return {};
}

std::error_code RunVersions::MoveFolderAside(const PathString& relative, TreeCount& moved) {
    std::lock_guard lock(Guard);
    return MoveFolderAsideLocked(relative, moved);
}

std::error_code RunVersions::MoveFolderAsideLocked(const PathString& relative, TreeCount& moved) {
    const PathString folder = fs::JoinPath(Target, relative);
    std::vector<fs::EntryInfo> entries;
    // A read that failed still moves the entries it gave; only a failure with no entries at all
    // stops before the folder's line is written.
    std::error_code first = ReadEntries(folder, entries);
    if (first && entries.empty())
        return first;
    if (std::error_code error = Append(VersionEvent::DeletedFolder, relative, 0, {}))
        return error;
    for (const fs::EntryInfo& entry : entries) {
        const PathString child = fs::JoinPath(relative, entry.Name);
        // A link moves itself, whatever it leads to, as the removal of a tree takes it.
        std::error_code error = entry.IsFolder ? MoveFolderAsideLocked(child, moved)
                                : entry.IsLink ? MoveFile(child, entry, VersionEvent::Deleted)
                                               : MoveAsideLocked(child, VersionEvent::Deleted);
        moved.Files += !entry.IsFolder && !error;
        // The first error is kept and the remaining entries still move, so one file that cannot
        // move leaves none of its siblings in place.
        if (!first)
            first = error;
    }
    if (!first)
        first = WithWriteAccess(folder, [&] { return fs::RemoveFolder(folder); });
    // moved counts only what left the target: a folder once it is removed, and a file or link once
    // its move succeeds.
    moved.Folders += !first;
    return first;
}

std::error_code RunVersions::RecordAdded(const PathString& relative, std::int64_t size,
                                         const UtcTime& modified) {
    std::lock_guard lock(Guard);
    return Append(VersionEvent::Added, relative, size, modified);
}

std::error_code RunVersions::RecordAddedFolder(const PathString& relative) {
    std::lock_guard lock(Guard);
    return Append(VersionEvent::AddedFolder, relative, 0, {});
}

std::error_code RunVersions::Finish() {
    std::lock_guard lock(Guard);
    // Finish reports the first of the sticky write error, the flush error and the close error;
    // with no manifest open, only the write error is left to report.
    std::error_code error = WriteError;
    if (!ManifestFile.IsOpen())
        return error;
    if (std::error_code flushed = ManifestFile.Flush(); !error)
        error = flushed;
    if (std::error_code closed = ManifestFile.Close(); !error)
        error = closed;
    return error;
}

} // namespace varnholt
