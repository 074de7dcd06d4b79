// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/modal_dialog.h"

#include "ui_model/window_texts.h"
#include "ui_win32/controls.h"
#include "ui_win32/keyboard.h"

#include <array>

namespace varnholt::ui_win32 {
namespace {

// An empty template: the style, no controls, at no size (the dialog sizes itself), with no
// menu, the dialog class and no title (each a zero word after the header).
struct EmptyTemplate {
    DLGTEMPLATE Header;
    std::array<WORD, 3> Ends;
};

} // namespace

ModalDialog::ModalDialog(std::wstring caption, int width, int height)
    : Caption(std::move(caption)), Width(width), Height(height) {}

INT_PTR ModalDialog::Run(HWND owner) {
    alignas(DWORD) EmptyTemplate empty{};
    empty.Header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &empty.Header, owner, Procedure,
                                     reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK ModalDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<ModalDialog*>(lParam)->Dialog = dialog;
    }
    auto* self = reinterpret_cast<ModalDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR ModalDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        ::SetWindowTextW(Dialog, Caption.c_str());
        Dpi = DpiOf(Dialog);
        TextFont.Make(TextPixels, false, Dpi);
        SizeClientArea(Dialog, Width, Height, ::GetWindow(Dialog, GW_OWNER));
        Create();
        ShowFocusCues(Dialog);
        // The dialog manager puts the focus on the first control that Tab reaches.
        return TRUE;
    case WM_COMMAND:
        return Command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY:
        return Notify(*reinterpret_cast<const NMHDR*>(lParam)) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<INT_PTR>(
            StaticColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(Dialog, &paint);
        Paint(dc);
        ::EndPaint(Dialog, &paint);
        return TRUE;
    }
    case WM_CLOSE:
        // The close box: as Cancel, unless the dialog has a word of its own for it.
        if (!Command(IDCLOSE, 0))
            End(IDCANCEL);
        return TRUE;
    default:
        return OtherMessage(message, wParam, lParam) ? TRUE : FALSE;
    }
}

void ModalDialog::AddClosingButtons(int cancelId, std::string_view okText, int right, int top) {
    AddControl(Dialog, WC_BUTTON, Wide(ui_model::CancelText), BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
               cancelId);
    PlaceItem(cancelId, {right - 166, top, 80, 23});
    AddControl(Dialog, WC_BUTTON, Wide(okText), BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK);
    PlaceItem(IDOK, {right - 80, top, 80, 23});
}

} // namespace varnholt::ui_win32
