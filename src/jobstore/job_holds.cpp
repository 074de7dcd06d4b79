// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job_holds.h"

#include "jobstore/run_settings.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"

namespace varnholt {
namespace {

// Keeps each job's hold and approval in files of their own, named by job ID plus an extension, in
// the holds folder beside the job file. Writes first create that folder, then replace the file's
// content. A hold is read back as the file's text, and clearing it counts a missing file as
// success. An approval is used up by deleting its file, so only the caller whose delete succeeds
// gets it.
std::string HoldFile(const std::string& jobFilePath, std::int32_t id, const char* extension) {
    return platform::JoinPath(HoldsFolder(jobFilePath), std::to_string(id) + extension);
}

std::error_code WriteHoldFile(const std::string& jobFilePath, std::int32_t id,
                              const char* extension, const std::string& text) {
    // The folder may not exist yet before the first hold or approval, so each write creates it
    // first.
    if (std::error_code error = platform::CreateFolderPath(HoldsFolder(jobFilePath)))
        return error;
    return platform::ReplaceFileContent(HoldFile(jobFilePath, id, extension), text);
}

// A file that is not there is no failure: it is gone either way.
std::error_code RemoveHoldFile(const std::string& jobFilePath, std::int32_t id,
                               const char* extension) {
    std::error_code error = platform::DeleteFile(HoldFile(jobFilePath, id, extension));
    // Only a missing file is forgiven; any other failure goes back to the caller.
    if (error && platform::KindOf(error) == platform::FailureKind::NotFound)
        return {};
    return error;
}

constexpr const char* Held = ".held";
constexpr const char* Approved = ".approved";

} // namespace

std::string HoldsFolder(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "holds");
}

std::optional<std::string> ReadHold(const std::string& jobFilePath, std::int32_t id) {
    std::string text;
    // Any read failure, not only a missing file, reads as not held.
    if (platform::ReadWholeFile(HoldFile(jobFilePath, id, Held), text))
        return std::nullopt;
    return text;
}

std::error_code WriteHold(const std::string& jobFilePath, std::int32_t id,
                          const std::string& text) {
    return WriteHoldFile(jobFilePath, id, Held, text);
}

std::error_code ClearHold(const std::string& jobFilePath, std::int32_t id) {
    return RemoveHoldFile(jobFilePath, id, Held);
}

std::error_code Approve(const std::string& jobFilePath, std::int32_t id) {
    // This text is never read back: TakeApproval only checks whether the delete succeeded.
    return WriteHoldFile(jobFilePath, id, Approved, "approved\n");
}

bool TakeApproval(const std::string& jobFilePath, std::int32_t id) {
    // Taken by removing it: of two processes that both look, one alone gets it.
    return !platform::DeleteFile(HoldFile(jobFilePath, id, Approved));
}

} // namespace varnholt
