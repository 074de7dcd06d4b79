// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/restore_dialog.h"

#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/folder_picker.h"
#include "ui_win32/message_boxes.h"

namespace varnholt::ui_win32 {

using namespace ui_model;

// The base dialog is built first, so its caption reads subject.JobId before the subject is moved
// into Subject; swapping the two steps would read a moved-from value.
RestoreDialog::RestoreDialog(ui_model::RestoreSubject subject)
    : ModalDialog(Wide(RestoreCaption(subject.JobId)), 460, 300), Subject(std::move(subject)) {}

void RestoreDialog::Create() {
    Place(AddControl(Dialog, WC_STATIC, Wide(RunsLabel), SS_LEFT, -1), {12, 10, 436, 18}, Dpi);
    // LBS_NOINTEGRALHEIGHT keeps the list at the height PlaceItem gives it instead of shrinking it
    // to whole rows.
    HWND runs = AddControl(Dialog, WC_LISTBOX, L"",
                           WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, IdRunList,
                           WS_EX_CLIENTEDGE);
    PlaceItem(IdRunList, {12, 30, 436, 160});
    // The list has no LBS_SORT, so a row's index is its index in Subject.Runs, which Restore
    // relies on.
    for (const RunChoice& run : Subject.Runs)
        ::SendMessageW(runs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(run.Text).c_str()));
    ::SendMessageW(runs, LB_SETCURSEL, 0, 0);

    Place(AddControl(Dialog, WC_STATIC, Wide(RestoreFolderLabel), SS_LEFT, -1), {12, 200, 436, 18},
          Dpi);
    AddControl(Dialog, WC_EDIT, L"", WS_TABSTOP | ES_AUTOHSCROLL, IdRestoreFolderEdit,
               WS_EX_CLIENTEDGE);
    PlaceItem(IdRestoreFolderEdit, {12, 220, 404, 21});
    AddControl(Dialog, WC_BUTTON, Wide(BrowseButtonText), BS_PUSHBUTTON | WS_TABSTOP,
               IdRestoreFolderBrowse);
    // The button's right edge (422 + 26 = 448) lines up with the list's (12 + 436). It sits one
    // unit higher and two taller than the edit.
    PlaceItem(IdRestoreFolderBrowse, {422, 219, 26, 23});

    AddClosingButtons(IDCANCEL, RestoreButtonText, 448, 264);
    // Runs after every child exists, so each control gets the dialog's font.
    SetFontOfChildren(Dialog, TextFont.Handle());
}

// The notification code is ignored. Ids not named here, such as the run list's, return false and
// are left to the caller.
bool RestoreDialog::Command(int id, int) {
    switch (id) {
    case IdRestoreFolderBrowse:
        Browse();
        return true;
    case IDOK:
        Restore();
        return true;
    case IDCANCEL:
    case IDCLOSE:
        End(IDCANCEL);
        return true;
    default:
        return false;
    }
}

// The picker opens at the edit's current text. An empty answer leaves the edit as it was.
void RestoreDialog::Browse() {
    std::wstring chosen =
        PickFolder(Dialog, Wide(ChooseRestoreFolderTitle), TextOf(Item(IdRestoreFolderEdit)));
    if (!chosen.empty())
        ::SetWindowTextW(Item(IdRestoreFolderEdit), chosen.c_str());
}

void RestoreDialog::Restore() {
    // LB_GETCURSEL gives a negative value when no row is selected; the range check below catches
    // that, and any index past the runs.
    const LRESULT run = ::SendMessageW(Item(IdRunList), LB_GETCURSEL, 0, 0);
    if (run < 0 || run >= static_cast<LRESULT>(Subject.Runs.size()))
        return;
    const RestoreResult result =
        RestoreInto(Subject.Target, Subject.Runs[static_cast<std::size_t>(run)].Time,
                    Utf8(TextOf(Item(IdRestoreFolderEdit))));
    // On failure the dialog stays open, so another folder can be tried.
    if (!result.Ok) {
        ShowErrorBox(Dialog, result.Text);
        return;
    }
    ShowInformationBox(Dialog, result.Text);
    End(IDOK);
}

} // namespace varnholt::ui_win32
