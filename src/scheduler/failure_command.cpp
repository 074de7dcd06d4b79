// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/failure_command.h"

#include "platform/child_process.h"
#include "sync/run_log.h"
#include "util/command_words.h"

namespace varnholt {

// Splits the command into words, starts that program with the job's ID and the reason given only
// as environment entries, and reads its exit status. Each problem comes back as one line naming
// the command: an unsplittable command, a failed start, or a nonzero status; success gives "".
std::string RunFailureCommand(const std::string& command, std::int32_t id,
                              const std::string& reason) {
    const std::string named = "on_failure command '" + command + "'";
    const std::optional<std::vector<std::string>> words = SplitCommandWords(command);
    if (!words)
        return named + " is not used: a quote is left open, or it names no program";
    int status = 0;
    if (std::error_code error = platform::RunProgram(
            *words, {{JobIdVariable, std::to_string(id)}, {ReasonVariable, reason}}, status))
        return named + " cannot be started: " + ReasonText(error);
    if (status != 0)
        return named + " ended with status " + std::to_string(status);
    return {};
}

} // namespace varnholt
