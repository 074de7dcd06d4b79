// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/menus.h"

#include "ui_model/window_texts.h"

namespace varnholt::ui_model {
namespace {

// Both menus build their pause item here, so both show the same pause switch: it is checkable, and
// its check mark follows `paused`.
MenuItem PauseItem(bool paused) {
    return {MenuCommand::Pause, PauseItemText, "MniPause", true, paused};
}

// A separator with empty text and name. The defaults leave it not checkable, unchecked and
// enabled.
constexpr MenuItem Line{MenuCommand::Separator, {}, {}};

} // namespace

// The items come back in the order the menu shows them. The logon-start item is checkable and is
// checked when `logonStart` is true.
std::vector<MenuItem> TrayMenuItems(bool paused, bool logonStart) {
    return {
        {MenuCommand::ShowMainWindow, ShowMainWindowItemText, "MniShowMainWindow"},
        PauseItem(paused),
        {MenuCommand::LogonStart, LogonStartItemText, "MniLogonStart", true, logonStart},
        Line,
        {MenuCommand::About, AboutItemText, "MniAbout"},
        {MenuCommand::Close, CloseItemText, "MniClose"},
    };
}

// "Run anyway" is the only item here whose Enabled comes from an argument. It is not checkable and
// is enabled only when `held` is true.
std::vector<MenuItem> JobMenuItems(bool paused, bool held) {
    return {
        {MenuCommand::RunNow, RunNowItemText, "MniRunNow"},
        {MenuCommand::Remove, RemoveItemText, "MniRemove"},
        Line,
        {MenuCommand::OpenSource, OpenSourceItemText, "MniOpenSource"},
        {MenuCommand::OpenTarget, OpenTargetItemText, "MniOpenTarget"},
        {MenuCommand::CopyLog, CopyLogItemText, "MniCopyLog"},
        Line,
        {MenuCommand::RunAnyway, RunAnywayItemText, "MniRunAnyway", false, false, held},
        {MenuCommand::Restore, RestoreItemText, "MniRestore"},
        {MenuCommand::OpenVersions, OpenVersionsItemText, "MniOpenVersions"},
        Line,
        {MenuCommand::Exclusions, ExclusionsItemText, "MniExclusions"},
        Line,
        PauseItem(paused),
    };
}

} // namespace varnholt::ui_model
