// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The numbers and names by which the window's controls, commands and private messages are
// known: to the view itself, and to the tests that drive it from another process.

#include "ui_model/menus.h"

namespace varnholt::ui_win32 {

// The main window's class, by which a later start finds the running instance.
inline constexpr const wchar_t* MainWindowClass = L"TFrmMainVarnholt";
// Registered once per session: asks the running instance to show its window.
inline constexpr const wchar_t* ShowWindowMessageName = L"Varnholt.ShowMainWindow";

// The main window's controls.
enum ControlId : int {
    IdJobList = 100,
    IdLog,
    IdStatusBar,
    IdStatusText,
    IdPriority,
    IdStatusHeading,
    IdPriorityCaption,
    IdBackupsHeading,
    IdAddLink,
    IdRemoveLink,
    IdAboutLink,
    // Commands of the grid's keys.
    IdForceBackup = 200,
    IdDeleteRecord,
};

// The add-job dialog's controls. "Add backup" is the default button, IDOK.
enum AddDialogId : int {
    IdSourceEdit = 300,
    IdTargetEdit,
    IdIntervalEdit,
    IdSourceBrowse,
    IdTargetBrowse,
    IdMirror,
    IdCopy,
    IdAddCancel,
    IdNote,
    IdBeCareful,
    IdKeepDaysEdit,
    IdLeaveOutLabel,
    // One a group of ui_model::ExclusionDefaults, in its order.
    IdFirstExclusion,
};

// The restore dialog's controls. "Restore" is the default button, IDOK.
enum RestoreDialogId : int {
    IdRunList = 500,
    IdRestoreFolderEdit,
    IdRestoreFolderBrowse,
};

// The exclusions dialog's controls. "Save" is the default button, IDOK.
enum ExclusionsDialogId : int {
    IdPatternsEdit = 600,
    IdBadLines,
    IdLeftOutCount,
    IdDeleteExcluded,
};

// The about box's links.
enum AboutId : int {
    IdWebSiteLink = 400,
    IdEmailLink,
    IdGuideLink,
};

// A menu item's command number: the model's command after this base.
inline constexpr int MenuCommandBase = 1000;
inline constexpr int MenuCommandId(ui_model::MenuCommand command) {
    return MenuCommandBase + static_cast<int>(command);
}

} // namespace varnholt::ui_win32
