// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real files in a fresh temporary folder per test.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace varnholt::test {

namespace stdfs = std::filesystem;

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return Root; }
    // The path of a name below the folder; '/' in the relative part stands for the platform's
    // separator.
    std::string operator/(std::string_view relative) const;

private:
    std::string Root;
};

// Writes a file, creating its folders.
void WriteFile(const std::string& path, std::string_view content);
std::string ReadFile(const std::string& path);
// Every entry below root as a relative path; folders end with '/', and '/' separates the
// levels on every OS. Links are not followed.
std::set<std::string> TreeOf(const std::string& root);
// The same without the backup's own folder at the top (".varnholt": its marker and versions),
// for comparing a job's backup with its source.
std::set<std::string> BackupTreeOf(const std::string& root);
// Sets the modification time to the given seconds since the epoch (of a link, the link's own).
void SetModified(const std::string& path, std::int64_t seconds);
// Sets the modification time to the given seconds and nanoseconds since the epoch, links
// followed. Windows keeps the time in steps of 100 ns.
void SetModifiedExactly(const std::string& path, std::int64_t seconds, long nanoseconds);
// The modification time in nanoseconds since the epoch.
std::int64_t ModifiedNs(const std::string& path);
#ifndef _WIN32
// The permission bits.
unsigned Permissions(const std::string& path);
#endif

} // namespace varnholt::test
