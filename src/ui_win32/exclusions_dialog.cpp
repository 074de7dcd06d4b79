// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/exclusions_dialog.h"

#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/message_boxes.h"

namespace varnholt::ui_win32 {
namespace {

// The timer's number within this dialog; it delays the count after typing.
constexpr UINT_PTR CountTimer = 1;
// The counting thread's word that its count is done.
constexpr UINT CountDoneMessage = WM_APP + 1;

} // namespace

using namespace ui_model;

// The counting thread posts rather than sends: it queues its word and goes on, and the dialog
// reads the result on its own thread through Counter.Latest.
ExclusionsDialog::ExclusionsDialog(ExclusionsSubject subject)
    : ModalDialog(Wide(ExclusionsCaption(subject.JobId)), 460, 360), Subject(std::move(subject)),
      Counter([this] {
          // A dialog already closed takes no message: nothing is told.
          ::PostMessageW(Dialog, CountDoneMessage, 0, 0);
      }) {}

void ExclusionsDialog::Create() {
    // The label has no number (-1), so it is placed through its handle, not by PlaceItem.
    Place(AddControl(Dialog, WC_STATIC, Wide(PatternsLabel), SS_LEFT, -1), {12, 10, 436, 32}, Dpi);
    AddControl(Dialog, WC_EDIT, EditBoxText(Subject.Text),
               WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                   ES_AUTOHSCROLL | ES_WANTRETURN,
               IdPatternsEdit, WS_EX_CLIENTEDGE);
    PlaceItem(IdPatternsEdit, {12, 44, 436, 170});
    AddControl(Dialog, WC_STATIC, L"", SS_LEFT, IdBadLines);
    PlaceItem(IdBadLines, {12, 220, 436, 40});
    AddControl(Dialog, WC_STATIC, L"", SS_LEFT, IdLeftOutCount);
    PlaceItem(IdLeftOutCount, {12, 262, 436, 30});
    AddControl(Dialog, WC_BUTTON, Wide(DeleteExcludedText), BS_AUTOCHECKBOX | WS_TABSTOP,
               IdDeleteExcluded);
    PlaceItem(IdDeleteExcluded, {12, 296, 436, 20});
    ::CheckDlgButton(Dialog, IdDeleteExcluded,
                     Subject.DeleteExcluded ? BST_CHECKED : BST_UNCHECKED);
    AddClosingButtons(IDCANCEL, SaveButtonText, 448, 326);
    // Fonts are set once every child exists; a control added after this keeps the default font.
    SetFontOfChildren(Dialog, TextFont.Handle());
    // The dialog manager selects the whole text with the focus: a key pressed then would
    // replace every pattern. The caret goes to the start instead, once the focus is there.
    ::PostMessageW(Item(IdPatternsEdit), EM_SETSEL, 0, 0);
    // This shows the bad lines of the initial patterns at once and schedules the first count.
    PatternsChanged();
}

std::string ExclusionsDialog::Patterns() const {
    // The text comes back with the "\r\n" line ends that the edit box holds.
    return Utf8(TextOf(Item(IdPatternsEdit)));
}

void ExclusionsDialog::PatternsChanged() {
    // SetTimer with the same number restarts a running timer, so each change pushes the count back
    // by ExclusionsCountDelayMs. Until then, nullopt shows the count as not yet known.
    ShowText(Item(IdBadLines), Wide(BadLinesText(Patterns())));
    ShowText(Item(IdLeftOutCount), Wide(LeftOutText(std::nullopt)));
    // The source is walked anew only once the typing stops.
    CountDue = true;
    ::SetTimer(Dialog, CountTimer, ExclusionsCountDelayMs, nullptr);
}

bool ExclusionsDialog::OtherMessage(UINT message, WPARAM wParam, LPARAM) {
    // The timer is killed first, or it would fire again every period. Clearing CountDue lets the
    // result of this count be shown.
    if (message == WM_TIMER && wParam == CountTimer) {
        ::KillTimer(Dialog, CountTimer);
        CountDue = false;
        Counter.Start(Subject.Source, Patterns());
        return true;
    }
    if (message == CountDoneMessage) {
        // Latest may be empty. A result is shown only when no newer count waits on the timer, so a
        // count of patterns already edited away never replaces the blank.
        if (std::optional<LeftOutCount> count = Counter.Latest(); count && !CountDue)
            ShowText(Item(IdLeftOutCount), Wide(LeftOutText(count)));
        return true;
    }
    return false;
}

bool ExclusionsDialog::Command(int id, int code) {
    switch (id) {
    case IdPatternsEdit:
        // Every notification of the edit box is taken as handled, but only EN_CHANGE does
        // anything.
        if (code == EN_CHANGE)
            PatternsChanged();
        return true;
    case IDOK:
        Save();
        return true;
    case IDCANCEL:
    case IDCLOSE:
        // The close box ends the dialog as Cancel does.
        End(IDCANCEL);
        return true;
    default:
        return false;
    }
}

void ExclusionsDialog::Save() {
    // The model returns empty text on success. Anything else is a refusal: it is shown in a box,
    // the dialog stays open and the typed patterns are kept.
    const std::string error = SaveExclusions(
        Subject, Patterns(), ::IsDlgButtonChecked(Dialog, IdDeleteExcluded) == BST_CHECKED);
    if (!error.empty()) {
        ShowErrorBox(Dialog, error);
        return;
    }
    End(IDOK);
}

} // namespace varnholt::ui_win32
