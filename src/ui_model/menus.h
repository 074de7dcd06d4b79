// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's two menus, decided without a toolkit: the tray icon's menu and a job's row menu,
// each item with its text (window_texts.h), the name the tests find it by, and whether it
// carries a check mark.

#include <string_view>
#include <vector>

namespace varnholt::ui_model {

enum class MenuCommand {
    Separator,
    ShowMainWindow,
    Pause,
    About,
    Close,
    RunNow,
    Remove,
    OpenSource,
    OpenTarget,
    CopyLog,
    RunAnyway,
    Restore,
    OpenVersions,
    Exclusions,
    LogonStart,
};

struct MenuItem {
    MenuCommand Command;
    std::string_view Text;
    std::string_view Name;
    bool Checkable = false;
    bool Checked = false;
    bool Enabled = true;
};

// "Show main window", "&Pause" (checked while the backups are paused), "Start with my logon"
// (checked while the program keeps its logon-start entry), a line, "About", "&Close".
std::vector<MenuItem> TrayMenuItems(bool paused, bool logonStart);

// What the links and the grid's keys do to a job, and where its folders and log are; then
// its versions: "Run anyway" (enabled only while the job is held), "Restore...", "Open
// versions folder"; "Exclusions..." (what its runs leave out); the tray menu's pause switch at the
// end, so that it is at hand in the window as well.
std::vector<MenuItem> JobMenuItems(bool paused, bool held = false);

} // namespace varnholt::ui_model
