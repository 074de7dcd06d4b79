// varnholt-cli sync: one run of the engine over two folders given on the command line.

#include "cli/cli.h"
#include "cli/progress_display.h"
#include "platform/terminal.h"
#include "sync/path_text.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"

#include <ostream>

namespace varnholt::cli {
namespace {

const char* const SyncUsage = "Usage: varnholt-cli sync [--mode mirror|copy] SOURCE TARGET\n";

void RaiseSyncAbort() {
    SyncProgress.SyncAbort.store(true);
}

int Usage(Streams streams, const std::string& message) {
    PrintError(streams, message);
    streams.Err << SyncUsage;
    return ExitUsage;
}

// A job's folder: absolute, with a final separator.
PathString JobFolder(const std::string& text) {
    return AddSeparator(platform::AbsolutePath(PathString(text.begin(), text.end())));
}

} // namespace

int SyncCommand(const std::vector<std::string>& args, Streams streams) {
    std::uint8_t flags = SyncMirror;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            streams.Out << SyncUsage;
            return ExitOk;
        }
        if (arg == "--mode" || arg.starts_with("--mode=")) {
            std::string mode;
            if (arg == "--mode") {
                if (++i == args.size())
                    return Usage(streams, "--mode needs a value: mirror or copy");
                mode = args[i];
            } else {
                mode = arg.substr(7);
            }
            if (mode == "mirror")
                flags = SyncMirror;
            else if (mode == "copy")
                flags = SyncCopy;
            else
                return Usage(streams, "unknown mode '" + mode + "': use mirror or copy");
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
            return Usage(streams, "unknown option '" + arg + "'");
        } else if (arg != "--" || !folders.empty()) {
            folders.push_back(arg);
        }
    }
    if (folders.size() != 2)
        return Usage(streams, "sync needs a source folder and a target folder");
    if (folders[0].empty() || folders[1].empty())
        return Usage(streams, "a folder name is empty");

    PathString source = JobFolder(folders[0]);
    PathString target = JobFolder(folders[1]);
    if (!platform::FolderExists(source)) {
        PrintError(streams, "source folder not found or not a folder: " + PathToText(source));
        return ExitFailed;
    }

    ResetProgress("");
    SyncProgress.RunLog.Clear();
    SyncProgress.SyncAbort = false;
    platform::OnInterrupt(RaiseSyncAbort);
    ProgressDisplay display(streams);
    bool ok = SyncFolders(source, target, flags);
    display.Stop();
    platform::RestoreInterrupt();

    bool stopped = SyncProgress.SyncAbort.load();
    streams.Out << SummaryText(display.Elapsed()) << '\n';
    streams.Out << RunLogText(SyncProgress.RunLog.Get()) << std::flush;
    if (stopped) {
        PrintError(streams, "stopped by the user; the target holds what was copied so far");
        return ExitInterrupted;
    }
    if (!ok) {
        if (!platform::FolderExists(target))
            PrintError(streams, "target folder cannot be created: " + PathToText(target));
        else
            PrintError(streams, "the run failed; the log above names where");
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace varnholt::cli
