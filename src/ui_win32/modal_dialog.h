// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A modal dialog made in code: an empty dialog template whose controls the subclass creates
// when the dialog opens, in 96-DPI pixels scaled for its monitor. The dialog manager gives it
// Tab, the default button on Enter, and the access keys.

#include "ui_win32/dpi.h"
#include "ui_win32/fonts.h"

#include <string>
#include <string_view>

namespace varnholt::ui_win32 {

class ModalDialog {
public:
    ModalDialog(std::wstring caption, int width, int height);
    virtual ~ModalDialog() = default;
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Shows the dialog until it ends: the code given to End.
    INT_PTR Run(HWND owner);
    HWND Handle() const { return Dialog; }

protected:
    // Creates the controls and places them.
    virtual void Create() = 0;
    // A WM_COMMAND; true when handled.
    virtual bool Command(int id, int code) = 0;
    // A WM_NOTIFY; true when handled.
    virtual bool Notify(const NMHDR&) { return false; }
    // The colours of a static control; null for the dialog's own.
    virtual HBRUSH StaticColours(HDC, HWND) { return nullptr; }
    // Extra painting of the dialog's background.
    virtual void Paint(HDC) {}
    // Any other message (a timer, one of the dialog's own); true when handled.
    virtual bool OtherMessage(UINT, WPARAM, LPARAM) { return false; }

    void End(INT_PTR code) { ::EndDialog(Dialog, code); }
    HWND Item(int id) const { return ::GetDlgItem(Dialog, id); }
    void PlaceItem(int id, Box box) const { Place(Item(id), box, Dpi); }
    // "Cancel" and the default button (IDOK) side by side, their row at `top` and its right
    // end at `right`, each starting a tab stop.
    void AddClosingButtons(int cancelId, std::string_view okText, int right, int top);

    HWND Dialog = nullptr;
    UINT Dpi = 96;
    Font TextFont;

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring Caption;
    int Width;
    int Height;
};

} // namespace varnholt::ui_win32
