#include "ui_model/start_up.h"

#include "platform/text_values.h"

namespace varnholt::ui_model {

const std::string_view UsageText =
    "Usage: varnholt [--autostart]\n"
    "\n"
    "Keeps backup copies of folders in other folders (a NAS share or any folder\n"
    "this machine can reach). The desktop program lives in the notification area;\n"
    "its window lists the backup jobs with the selected job's last log, and runs\n"
    "the due jobs at every check, every 15 minutes. Mirror mode makes the target\n"
    "follow the source, deletions included; copy mode never deletes.\n"
    "\n"
    "At every start it makes sure it starts with the user's logon: it writes\n"
    "Varnholt.desktop in $XDG_CONFIG_HOME/autostart (~/.config when that is unset),\n"
    "which starts this program with /autostart. One instance runs per user: a\n"
    "later start brings the running window to the front and ends. SIGTERM and\n"
    "SIGINT stop the running copy at its next check and save the job list.\n"
    "\n"
    "Options:\n"
    "  /autostart, --autostart\n"
    "        Start hidden, with only the icon in the notification area (the logon\n"
    "        start).\n"
    "  -h, --help  show this text\n"
    "\n"
    "The job list is kept in zan/Varnholt/backups.csv in the user's application-data\n"
    "folder: $XDG_CONFIG_HOME, or ~/.config when that is unset; %APPDATA% on Windows.\n"
    "varnholt-cli runs the same jobs without a display.\n";

bool IsHelpSwitch(std::string_view argument) {
    return argument == "-h" || argument == "--help";
}

bool IsAutostartSwitch(std::string_view argument) {
    return platform::SameWordIgnoringCase(argument, "/autostart") ||
           platform::SameWordIgnoringCase(argument, "--autostart");
}

bool HasAutostartSwitch(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (IsAutostartSwitch(argument))
            return true;
    return false;
}

StartRole StartRoleOf(bool lockTaken, bool lockError) {
    return lockTaken && !lockError ? StartRole::First : StartRole::HandOver;
}

HandOverStep HandOverStepOf(bool runningWindowFound) {
    return runningWindowFound ? HandOverStep::BringForward : HandOverStep::EndSilently;
}

} // namespace varnholt::ui_model
