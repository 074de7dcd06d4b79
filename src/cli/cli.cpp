// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include "util/version.h"

#include <ostream>
#include <string_view>
#include <utility>

namespace varnholt::cli {
namespace {

// The one help text for every command. RunCli writes it to Out when -h, --help or help is asked
// for, and to Err when no command is given. Its closing exit statuses are the values of ExitOk,
// ExitFailed, ExitUsage and ExitInterrupted in cli.h. Its command summaries should agree with the
// Commands table below and with each command's own usage line, such as ExcludeUsage and
// IncludeUsage.
const char* const UsageText =
    "Usage: varnholt-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Keeps backup copies of folders in other folders (a NAS share or any folder\n"
    "this machine can reach).\n"
    "\n"
    "Commands:\n"
    "  sync [--mode mirror|copy] [--allow-empty-source] SOURCE TARGET\n"
    "       [-n|--dry-run] [--yes] [-v|--verbose] [-q|--quiet] [--json]\n"
    "       [--transfers N]\n"
    "       [--exclude PATTERN]... [--exclude-from FILE]... [--delete-excluded]\n"
    "        Bring TARGET in line with SOURCE once. Mirror (the default) copies new\n"
    "        and changed files and deletes from TARGET what SOURCE no longer has;\n"
    "        copy never deletes anything. An empty SOURCE never empties TARGET\n"
    "        unless --allow-empty-source is given. Ctrl+C, SIGTERM or a closed\n"
    "        terminal (SIGHUP) stops the run cleanly.\n"
    "        --dry-run prints each step the run would take (copy, replace, delete,\n"
    "        delete folder, create folder, set mode, rename PATH) and changes\n"
    "        nothing; --verbose prints them as the run takes them. On a terminal a\n"
    "        mirror that would delete more than 1,000 entries or more than half of\n"
    "        TARGET asks first; --yes goes on without asking. --transfers N copies\n"
    "        up to N files at once (1 to 64; unless told, 1 onto a local disk and 16\n"
    "        onto a network share or other mount). --quiet prints nothing but\n"
    "        what failed (for cron). --exclude PATTERN leaves out what the\n"
    "        pattern names, as in .gitignore (*.tmp, node_modules/, /Downloads/,\n"
    "        **/cache/**, !keep.tmp); --exclude-from FILE reads one a line. What\n"
    "        is left out stays in TARGET unless --delete-excluded is given\n"
    "        (mirror only); --verbose prints \"excluded PATH\" for each entry\n"
    "        left out.\n"
    "  jobs [--json]\n"
    "        List the backup jobs: ID, S (R = running, empty = forced, H = held),\n"
    "        M (mirror or copy), Days, Source folder, Target folder, Last update,\n"
    "        Next run, Last result (ok, failed and its first reason, held,\n"
    "        running, stopped, never ran); below them why each held job is held.\n"
    "  log ID [--run N] [--json]\n"
    "        Show the job's last runs, newest first (up to 10: start and end,\n"
    "        result, counters, log); --run N shows run N alone (1 = latest).\n"
    "  add SOURCE TARGET [--interval DAYS] [--mode mirror|copy]\n"
    "      [--keep-days N] [--keep-versions N] [--hold-files N] [--hold-percent N]\n"
    "      [--exclude PATTERN]... [--delete-excluded]\n"
    "        Add a backup job (every 7 days, mirror, unless told otherwise; DAYS from\n"
    "        1 to 36500). It runs at the next check. A run moves the files it\n"
    "        replaces or deletes into TARGET/.varnholt/versions and keeps them\n"
    "        --keep-days N days (30; 0 keeps none), the newest --keep-versions N of\n"
    "        each file (3) whatever their age. A scheduled run that would replace\n"
    "        or delete at least --hold-files N files (50) or --hold-percent N\n"
    "        percent of the backup (25), whichever is more, or whose source is\n"
    "        empty while the backup is not, is held: it changes nothing until\n"
    "        approved. TARGET may not be, hold or lie in another job's target.\n"
    "        --exclude and --delete-excluded as for sync, kept with the job.\n"
    "  remove ID\n"
    "        Remove a backup job (its backup folder stays as it is).\n"
    "  force ID [--yes]\n"
    "        Run the job at the next check, whatever its interval; --yes approves\n"
    "        that run too.\n"
    "  approve ID\n"
    "        Let the job's next run go once, whatever it would change (a held job).\n"
    "  exclude ID [PATTERN...] [--delete-excluded | --keep-excluded]\n"
    "        Add patterns of what the job's runs leave out, and list them all.\n"
    "        --delete-excluded makes its mirror runs delete what the backup holds\n"
    "        of what is left out; --keep-excluded keeps it (the default).\n"
    "  include ID PATTERN...\n"
    "        Take patterns out of the job's list, each as exclude lists it.\n"
    "  run [-n|--dry-run [-v|--verbose]] [--yes] [-q|--quiet] [--json]\n"
    "        Run the due jobs now, once. --dry-run prints what each due job would\n"
    "        do and changes nothing, the job list included; with --verbose, also\n"
    "        what each job's patterns leave out. --yes lets every job that would be\n"
    "        held go. --quiet prints nothing but what failed.\n"
    "  versions ID [PATH]\n"
    "        List the runs whose versions the job's store keeps (stamp, local time,\n"
    "        files replaced, deleted, added); with PATH (below the backup) the kept\n"
    "        versions of that file (run, kind, size, time).\n"
    "  restore ID (--at TIME | --run STAMP) [--path PATH]\n"
    "      [--to DIR] [--dry-run] [--yes]\n"
    "        Bring back the backup as it was at TIME (local, 2026-12-13T18:46:00; a\n"
    "        date alone means its end) or just before run STAMP, into DIR (made if\n"
    "        missing; unless told, TARGET-restored-TIME beside the target). --path\n"
    "        restores one file or folder only; --dry-run lists what it would write.\n"
    "        Into the job's source it asks first (--yes does not ask), only adds\n"
    "        and replaces, and moves the files it replaces to\n"
    "        varnholt-replaced-NOW in DIR.\n"
    "  daemon\n"
    "        Run the due jobs at every check, every 15 minutes, until stopped by\n"
    "        Ctrl+C, SIGTERM or SIGHUP. A failed run is also shown as a desktop\n"
    "        notification where the session has a notification service.\n"
    "\n"
    "The job list is kept in zan/Varnholt/backups.csv in the user's application-data\n"
    "folder: $XDG_CONFIG_HOME, or ~/.config when that is unset; %APPDATA% on Windows.\n"
    "Jobs may be changed while the desktop program or the daemon runs; one of\n"
    "them runs the backups at a time, the other waits to take over, and run\n"
    "refuses while another runs them (locks beside the job list). A line\n"
    "transfers=N in settings.ini beside the job list sets how many files the\n"
    "scheduled runs copy at once; a line on_failure=COMMAND starts COMMAND when a\n"
    "scheduled run fails (its words split as a shell splits them, but never run\n"
    "by a shell: nothing is expanded), with the job's ID and the first reason in\n"
    "VARNHOLT_JOB_ID and VARNHOLT_REASON; the next job waits for it to end. Each\n"
    "job's keep and hold settings are kept in jobs.ini beside the job list, its\n"
    "hold and approval in the holds folder, its last 10 runs in outcomes/ID.runs,\n"
    "its patterns in excludes/ID.ignore. A file .varnholtignore in a source\n"
    "folder adds patterns for that folder and below, as a .gitignore does.\n"
    "\n"
    "Output: the steps, summaries and lists go to standard output; every line\n"
    "that tells of a failure (a run's reasons, the folders they were met in, a\n"
    "held run) goes to standard error. --json prints one JSON object a line on\n"
    "standard output instead: each step ({\"event\":\"step\",\"action\":\"copy\",\n"
    "\"path\":...}), each log line ({\"event\":\"log\",\"kind\":\"reason\",...}),\n"
    "each job and the summary. Texts are UTF-8; a byte of a path that is not\n"
    "valid UTF-8 is written as \\udcXX (XX its value, 80 to ff), a lone surrogate\n"
    "that no valid text holds, so the exact bytes come back by undoing those\n"
    "escapes (Python: s.encode(\"utf-8\", \"surrogateescape\")).\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 success, 1 failed (a run, a held run, a refused job, an\n"
    "unreadable job file), 2 bad arguments, 130 stopped by Ctrl+C, SIGTERM or\n"
    "SIGHUP.\n";

} // namespace

// Streams is taken by value, but Out and Err are references, so the copy still writes to the
// caller's streams.
void PrintError(Streams streams, const std::string& message) {
    // Written whatever Quiet or Json say, so a failure reaches Err even under --quiet or --json.
    streams.Err << "varnholt-cli: " << message << '\n';
}

// Same shape as PrintError with "warning: " after the program name. It is used for problems that
// don't stop the command, such as the refusals ChangeExcludes reports before it goes on.
void PrintWarning(Streams streams, const std::string& message) {
    streams.Err << "varnholt-cli: warning: " << message << '\n';
}

// Checks run in a fixed order: no arguments, help, version, then the command table; anything else
// is an unknown command.
int RunCli(const std::vector<std::string>& args, Streams streams) {
    // A bare call is a usage error, so the help goes to Err with status 2 and a script reading Out
    // gets nothing.
    if (args.empty()) {
        streams.Err << UsageText;
        return ExitUsage;
    }
    // Only the first word is a command; everything after it belongs to that command.
    const std::string& command = args.front();
    // The command receives its arguments from index 0, e.g. ["log","3","--run","2"] gives
    // LogCommand ["3","--run","2"].
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Only recognised as the first word; "varnholt-cli sync --help" reaches SyncCommand, which
    // parses its own help, as ReadChange does for exclude and include.
    if (command == "-h" || command == "--help" || command == "help") {
        // Help that was asked for goes to Out with status 0, unlike the bare call above.
        streams.Out << UsageText;
        return ExitOk;
    }
    // -V and --version are recognised only in first place; after a command they are that command's
    // arguments.
    if (command == "-V" || command == "--version") {
        // VersionText comes from util/version.h.
        streams.Out << "varnholt-cli " << VersionText << '\n';
        return ExitOk;
    }
    using Command = int (*)(const std::vector<std::string>&, Streams);
    // Maps each name to its function; static constexpr builds it once, and string_view names
    // compare directly with the std::string command. The 13 names are distinct, so order does not
    // matter. A new command needs its declaration in cli.h, an entry here and a summary in
    // UsageText.
    static constexpr std::pair<std::string_view, Command> Commands[] = {
        {"sync", SyncCommand},         {"jobs", JobsCommand},       {"log", LogCommand},
        {"add", AddCommand},           {"remove", RemoveCommand},   {"force", ForceCommand},
        {"run", RunCommand},           {"daemon", DaemonCommand},   {"approve", ApproveCommand},
        {"versions", VersionsCommand}, {"restore", RestoreCommand}, {"exclude", ExcludeCommand},
        {"include", IncludeCommand},
    };
    // Exact, case-sensitive match over the table; the command's own return value becomes the exit
    // status unchanged.
    for (const auto& [name, run] : Commands)
        if (command == name)
            return run(rest, streams);
    // Also reached when an option comes before the command, e.g. "varnholt-cli --json jobs" names
    // the command "--json". Only the help and version switches are recognised in first place.
    PrintError(streams,
               "unknown command '" + command + "'; varnholt-cli --help lists the commands");
    // Status 2, as for other bad arguments. Only a pointer to --help is printed, not the whole
    // text.
    return ExitUsage;
}

} // namespace varnholt::cli
