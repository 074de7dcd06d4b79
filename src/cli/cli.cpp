#include "cli/cli.h"

#include "util/version.h"

#include <ostream>
#include <string_view>
#include <utility>

namespace varnholt::cli {
namespace {

const char* const UsageText =
    "Usage: varnholt-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Keeps backup copies of folders in other folders (a NAS share or any folder\n"
    "this machine can reach).\n"
    "\n"
    "Commands:\n"
    "  sync [--mode mirror|copy] [--allow-empty-source] SOURCE TARGET\n"
    "       [--dry-run] [--yes] [--verbose] [--transfers N]\n"
    "        Bring TARGET in line with SOURCE once. Mirror (the default) copies new\n"
    "        and changed files and deletes from TARGET what SOURCE no longer has;\n"
    "        copy never deletes anything. An empty SOURCE never empties TARGET\n"
    "        unless --allow-empty-source is given. Ctrl+C stops the run cleanly.\n"
    "        --dry-run prints each step the run would take (copy, replace, delete,\n"
    "        delete folder, create folder, set mode, rename PATH) and changes\n"
    "        nothing; --verbose prints them as the run takes them. On a terminal a\n"
    "        mirror that would delete more than 1,000 entries or more than half of\n"
    "        TARGET asks first; --yes goes on without asking. --transfers N copies\n"
    "        up to N files at once (1 to 64; unless told, 1 onto a local disk and 16\n"
    "        onto a network share or other mount).\n"
    "  jobs  List the backup jobs: ID, S (R = running, empty = forced), M (mirror\n"
    "        or copy), Days, Source folder, Target folder, Last update.\n"
    "  log ID\n"
    "        Show the log of the job's last run.\n"
    "  add SOURCE TARGET [--interval DAYS] [--mode mirror|copy]\n"
    "        Add a backup job (every 7 days, mirror, unless told otherwise; DAYS from\n"
    "        1 to 36500). It runs at the next check.\n"
    "  remove ID\n"
    "        Remove a backup job (its backup folder stays as it is).\n"
    "  force ID\n"
    "        Run the job at the next check, whatever its interval.\n"
    "  run [--dry-run]\n"
    "        Run the due jobs now, once. --dry-run prints what each due job would\n"
    "        do and changes nothing, the job list included.\n"
    "  daemon\n"
    "        Run the due jobs at every check, every 15 minutes, until stopped by\n"
    "        Ctrl+C or SIGTERM.\n"
    "\n"
    "The job list is kept in zan/Varnholt/backups.csv in the user's application-data\n"
    "folder: $XDG_CONFIG_HOME, or ~/.config when that is unset; %APPDATA% on Windows.\n"
    "One instance of Varnholt runs at a time: the commands that change jobs or run\n"
    "backups refuse while another runs (a lock beside the job list). A line\n"
    "transfers=N in settings.ini beside the job list sets how many files the\n"
    "scheduled runs copy at once.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 success, 1 failed (a run, a refused job, an unreadable job\n"
    "file), 2 bad arguments, 130 stopped by Ctrl+C.\n";

} // namespace

void PrintError(Streams streams, const std::string& message) {
    streams.Err << "varnholt-cli: " << message << '\n';
}

void PrintWarning(Streams streams, const std::string& message) {
    streams.Err << "varnholt-cli: warning: " << message << '\n';
}

int RunCli(const std::vector<std::string>& args, Streams streams) {
    if (args.empty()) {
        streams.Err << UsageText;
        return ExitUsage;
    }
    const std::string& command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "-h" || command == "--help" || command == "help") {
        streams.Out << UsageText;
        return ExitOk;
    }
    if (command == "-V" || command == "--version") {
        streams.Out << "varnholt-cli " << VersionText << '\n';
        return ExitOk;
    }
    using Command = int (*)(const std::vector<std::string>&, Streams);
    static constexpr std::pair<std::string_view, Command> Commands[] = {
        {"sync", SyncCommand}, {"jobs", JobsCommand},     {"log", LogCommand},
        {"add", AddCommand},   {"remove", RemoveCommand}, {"force", ForceCommand},
        {"run", RunCommand},   {"daemon", DaemonCommand},
    };
    for (const auto& [name, run] : Commands)
        if (command == name)
            return run(rest, streams);
    PrintError(streams, "unknown command '" + command + "'");
    streams.Err << UsageText;
    return ExitUsage;
}

} // namespace varnholt::cli
