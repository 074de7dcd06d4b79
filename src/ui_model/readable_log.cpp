/*
 * Turns a run's log into the window's text. Each non-step line becomes a reason on its own CR LF
 * line. Each step line becomes an indented "source arrow target" line under a heading placed after
 * the reasons.
 */
#include "ui_model/readable_log.h"

#include "sync/run_log.h"
#include "ui_model/window_texts.h"

namespace varnholt::ui_model {

std::string ReadableLog(std::string_view log) {
    std::string reasons;
    std::string folders;
    for (std::string_view text : SplitRunLog(log)) {
        const RunLogLine line = ParseRunLogLine(text);
        if (line.Kind == RunLogLineKind::Step)
            folders += "  " + OneLineText(line.SourceFolder) + std::string(FolderPairArrow) +
                       OneLineText(line.TargetFolder) + "\r\n";
        else
            reasons.append(OneLineText(line.Text)).append("\r\n");
    }
    // A log without steps gives only the reasons. Otherwise a blank line separates the reasons
    // from the folder list.
    if (folders.empty())
        return reasons;
    if (!reasons.empty())
        reasons += "\r\n";
    return reasons + std::string(FoldersHeading) + "\r\n" + folders;
}

} // namespace varnholt::ui_model
