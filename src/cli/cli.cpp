#include "cli/cli.h"

#include "util/version.h"

#include <ostream>

namespace varnholt::cli {
namespace {

const char* const UsageText =
    "Usage: varnholt-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Keeps backup copies of folders in other folders (a NAS share or any folder\n"
    "this machine can reach).\n"
    "\n"
    "Commands:\n"
    "  sync [--mode mirror|copy] SOURCE TARGET\n"
    "        Bring TARGET in line with SOURCE once. Mirror (the default) copies new\n"
    "        and changed files and deletes from TARGET what SOURCE no longer has;\n"
    "        copy never deletes anything. Ctrl+C stops the run cleanly.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 success, 1 the run failed, 2 bad arguments, 130 stopped by Ctrl+C.\n";

} // namespace

void PrintError(Streams streams, const std::string& message) {
    streams.Err << "varnholt-cli: " << message << '\n';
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
    if (command == "sync")
        return SyncCommand(rest, streams);
    PrintError(streams, "unknown command '" + command + "'");
    streams.Err << UsageText;
    return ExitUsage;
}

} // namespace varnholt::cli
