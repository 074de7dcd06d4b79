// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// varnholt-cli, the headless front end. Commands run in-process with the given streams, so
// tests drive them as a user would.

#include <iosfwd>
#include <string>
#include <vector>

namespace varnholt::cli {

// Exit statuses of the commands.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130;

struct Streams {
    std::ostream& Out;
    std::ostream& Err;
    // Show the live progress line on Err (only where Err is a terminal).
    bool LiveProgress = false;
    // Where answers come from, and whether a question may be put at all: only where input and
    // output are a terminal, with someone at it.
    std::istream* In = nullptr;
    bool Interactive = false;
    // Set by a command from its options: --quiet prints nothing but what failed (on Err);
    // --json prints each record as one JSON object a line on Out (json_line.h).
    bool Quiet = false;
    bool Json = false;
};

// Runs the command line (without the program name) and gives the exit status.
int RunCli(const std::vector<std::string>& args, Streams streams);

// The commands.
int SyncCommand(const std::vector<std::string>& args, Streams streams);
int JobsCommand(const std::vector<std::string>& args, Streams streams);
int LogCommand(const std::vector<std::string>& args, Streams streams);
int AddCommand(const std::vector<std::string>& args, Streams streams);
int RemoveCommand(const std::vector<std::string>& args, Streams streams);
int ForceCommand(const std::vector<std::string>& args, Streams streams);
int RunCommand(const std::vector<std::string>& args, Streams streams);
int DaemonCommand(const std::vector<std::string>& args, Streams streams);
int ApproveCommand(const std::vector<std::string>& args, Streams streams);
int ExcludeCommand(const std::vector<std::string>& args, Streams streams);
int IncludeCommand(const std::vector<std::string>& args, Streams streams);
int VersionsCommand(const std::vector<std::string>& args, Streams streams);
int RestoreCommand(const std::vector<std::string>& args, Streams streams);
// run --dry-run: what each due job would do, with nothing changed, the job file included;
// `verbose` names each entry the job's patterns leave out.
int DueJobsDryRun(Streams streams, bool verbose);

// Writes "varnholt-cli: " and the message to Err.
void PrintError(Streams streams, const std::string& message);
// Writes "varnholt-cli: warning: " and the message to Err.
void PrintWarning(Streams streams, const std::string& message);

} // namespace varnholt::cli
