// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/add_job_dialog.h"

#include "ui_model/add_job_dialog.h"
#include "ui_model/exclusion_defaults.h"
#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/folder_picker.h"
#include "ui_win32/message_boxes.h"

namespace varnholt::ui_win32 {

using namespace ui_model;

// Config is held by reference, so the job store must outlive the dialog.
AddJobDialog::AddJobDialog(TDmConfig& config)
    : ModalDialog(Wide(AddDialogCaption), 407, 281), Config(config) {}

// A short box for a number of days, its label before it and "days" after it.
void AddJobDialog::AddDaysRow(std::string_view label, int editId, const std::wstring& text,
                              int top) {
    // The label is right-aligned in x 12 to 128, the box fills 132 to 174, and "days" starts at
    // 180. The two rows are called at tops 76 and 104, each 28 below the one before, as the folder
    // rows are.
    Place(AddControl(Dialog, WC_STATIC, Wide(label), SS_RIGHT | SS_CENTERIMAGE, -1),
          {12, top, 116, 21}, Dpi);
    AddControl(Dialog, WC_EDIT, text, WS_TABSTOP | ES_AUTOHSCROLL, editId, WS_EX_CLIENTEDGE);
    PlaceItem(editId, {132, top, 42, 21});
    Place(AddControl(Dialog, WC_STATIC, Wide(DaysLabel), SS_CENTERIMAGE, -1), {180, top, 40, 21},
          Dpi);
}

// Controls are added in tab order. WS_GROUP on Mirror starts the radio group, and Copy, lacking
// it, joins that group. The WS_GROUP on the Leave out label closes the group, so the arrow keys
// move only between the two modes.
void AddJobDialog::Create() {
    const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = SS_RIGHT | SS_CENTERIMAGE;
    Place(AddControl(Dialog, WC_BUTTON, L"", BS_GROUPBOX, -1), {8, 4, 392, 205}, Dpi);
    const struct {
        std::string_view Label;
        int Edit;
        int Browse;
        int Top;
    } folders[] = {
        {SourceFolderLabel, IdSourceEdit, IdSourceBrowse, 20},
        {TargetFolderLabel, IdTargetEdit, IdTargetBrowse, 48},
    };
    for (const auto& folder : folders) {
        Place(AddControl(Dialog, WC_STATIC, Wide(folder.Label), label, -1),
              {12, folder.Top, 116, 21}, Dpi);
        AddControl(Dialog, WC_EDIT, L"", edit, folder.Edit, WS_EX_CLIENTEDGE);
        PlaceItem(folder.Edit, {132, folder.Top, 224, 21});
        // Tab reaches the picker right after its box.
        AddControl(Dialog, WC_BUTTON, Wide(BrowseButtonText), BS_PUSHBUTTON | WS_TABSTOP,
                   folder.Browse);
        // The picker button starts one unit higher and is two units taller than its box, so it
        // frames the box.
        PlaceItem(folder.Browse, {360, folder.Top - 1, 26, 23});
    }
    AddDaysRow(IntervalLabel, IdIntervalEdit, Wide(StartIntervalText), 76);
    AddDaysRow(KeepDaysLabel, IdKeepDaysEdit, Wide(StartKeepDaysText), 104);
    AddControl(Dialog, WC_BUTTON, Wide(MirrorText), BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
               IdMirror);
    PlaceItem(IdMirror, {132, 132, 62, 18});
    AddControl(Dialog, WC_BUTTON, Wide(CopyText), BS_AUTORADIOBUTTON, IdCopy);
    PlaceItem(IdCopy, {198, 132, 196, 18});
    ::CheckRadioButton(Dialog, IdMirror, IdCopy, IdMirror);

    // Two to a column, the short names first, so that the long ones have the room; none ticked.
    AddControl(Dialog, WC_STATIC, Wide(LeaveOutLabel), SS_RIGHT | WS_GROUP, IdLeaveOutLabel);
    PlaceItem(IdLeaveOutLabel, {12, 158, 116, 18});
    const std::vector<ExclusionDefault>& defaults = ExclusionDefaults();
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        // Add reads each box back by the same IdFirstExclusion plus index. Input.Exclusions
        // therefore lines up with ExclusionDefaults() only while that list keeps its order.
        const int id = IdFirstExclusion + static_cast<int>(i);
        AddControl(Dialog, WC_BUTTON, Wide(defaults[i].Name), BS_AUTOCHECKBOX | WS_TABSTOP, id);
        const bool first = i < 2;
        // Entries 0 and 1 take the narrow first column at x 132, and later ones take x 232. i % 2
        // picks the row, at 158 or 180. So entry 2 sits at (232, 158) and entry 3 at (232, 180).
        PlaceItem(id,
                  {first ? 132 : 232, 158 + static_cast<int>(i % 2) * 22, first ? 96 : 164, 18});
    }

    AddControl(Dialog, WC_STATIC, Wide(MirrorNote), SS_LEFT | WS_GROUP, IdNote);
    PlaceItem(IdNote, {16, 215, 353, 29});
    AddControl(Dialog, WC_STATIC, Wide(BeCarefulText), SS_LEFT, IdBeCareful);
    PlaceItem(IdBeCareful, {16, 246, 200, 24});
    AddClosingButtons(IdAddCancel, AddText, 398, 250);

    // The warning font is set after the shared font so that it overrides the shared font on the
    // "Be careful" text only.
    SetFontOfChildren(Dialog, TextFont.Handle());
    WarningFont.Make(16, false, Dpi);
    ::SendMessageW(Item(IdBeCareful), WM_SETFONT, reinterpret_cast<WPARAM>(WarningFont.Handle()),
                   TRUE);
    // This runs last so that the notes match the Mirror default from the start.
    ShowModeNotes();
}

void AddJobDialog::ShowModeNotes() {
    const int shown =
        ModeNotesShown(::IsDlgButtonChecked(Dialog, IdMirror) == BST_CHECKED) ? SW_SHOW : SW_HIDE;
    ::ShowWindow(Item(IdNote), shown);
    ::ShowWindow(Item(IdBeCareful), shown);
}

// A mode button acts only on BN_CLICKED but reports every notification as handled. Cancel, the
// close command and Escape all end with IDCANCEL, so the caller sees one cancel result.
bool AddJobDialog::Command(int id, int code) {
    switch (id) {
    case IdMirror:
    case IdCopy:
        if (code == BN_CLICKED)
            ShowModeNotes();
        return true;
    case IdSourceBrowse:
        Browse(IdSourceEdit, ChooseSourceTitle);
        return true;
    case IdTargetBrowse:
        Browse(IdTargetEdit, ChooseTargetTitle);
        return true;
    case IdAddCancel:
    case IDCLOSE:
    case IDCANCEL: // Escape
        End(IDCANCEL);
        return true;
    case IDOK:
        Add();
        return true;
    default:
        return false;
    }
}

// The picker opens at the folder already typed. An empty answer leaves the box unchanged.
void AddJobDialog::Browse(int editId, std::string_view title) {
    std::wstring chosen = PickFolder(Dialog, Wide(title), TextOf(Item(editId)));
    if (!chosen.empty())
        ::SetWindowTextW(Item(editId), chosen.c_str());
}

void AddJobDialog::Add() {
    NewJobInput input{Utf8(TextOf(Item(IdSourceEdit))), Utf8(TextOf(Item(IdTargetEdit))),
                      Utf8(TextOf(Item(IdIntervalEdit))), Utf8(TextOf(Item(IdKeepDaysEdit))),
                      ::IsDlgButtonChecked(Dialog, IdMirror) == BST_CHECKED};
    for (std::size_t i = 0; i < ExclusionDefaults().size(); ++i)
        input.Exclusions.push_back(
            ::IsDlgButtonChecked(Dialog, IdFirstExclusion + static_cast<int>(i)) == BST_CHECKED);
    // AddNewJob asks its questions through AskYesNo over this dialog. Its Source and Target are
    // written back into the boxes whether or not the job was added. When the job is not added, the
    // dialog stays open to be corrected.
    const NewJobCheck check = AddNewJob(
        Config, input, [this](std::string_view question) { return AskYesNo(Dialog, question); });
    ::SetWindowTextW(Item(IdSourceEdit), Wide(check.Source).c_str());
    ::SetWindowTextW(Item(IdTargetEdit), Wide(check.Target).c_str());
    // A job added with its settings unwritten is there all the same: the error says so.
    if (!check.Error.empty())
        ShowErrorBox(Dialog, check.Error);
    if (check.Added)
        End(IDOK);
}

} // namespace varnholt::ui_win32
