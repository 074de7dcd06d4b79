// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/keyboard.h"

namespace varnholt::ui_win32 {
namespace {

// Subclass procedure for a multi-line edit box. It gets the box's own answer first and only
// narrows it, so Enter, the arrows and the rest of the box's keys keep their default handling.
LRESULT CALLBACK TabLeaves(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR) {
    // WM_NCDESTROY is the window's last message, so the subclass is removed there. The message
    // itself still goes on to the default handling below.
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(edit, TabLeaves, 0);
    LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
    // The dialog manager asks before it moves the focus on Tab: the box declines that key.
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    // lParam is null when the dialog manager asks in general rather than about one key, so the
    // check needs the pointer first. Only a pending Tab key-down loses the want flags; Shift+Tab
    // arrives as VK_TAB too, so both directions leave the box.
    if (message == WM_GETDLGCODE && key != nullptr && key->message == WM_KEYDOWN &&
        key->wParam == VK_TAB)
        result &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
    return result;
}

// Draws only while the control has the focus and its UI state does not hide focus cues. It draws
// over the whole client rectangle, after the control has painted itself.
void DrawFocus(HWND control) {
    if (::GetFocus() != control ||
        (::SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
        return;
    RECT box{};
    ::GetClientRect(control, &box);
    HDC dc = ::GetDC(control);
    ::DrawFocusRect(dc, &box);
    ::ReleaseDC(control, dc);
}

// Sends a button-down and then its release. The release is down + 1: WM_LBUTTONUP follows
// WM_LBUTTONDOWN and WM_RBUTTONUP follows WM_RBUTTONDOWN. lParam 0 places the press at the client
// area's top-left corner.
void Press(HWND control, bool right) {
    const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    const WPARAM button = right ? MK_RBUTTON : MK_LBUTTON;
    ::SendMessageW(control, down, button, 0);
    ::SendMessageW(control, down + 1, 0, 0); // the button's release
}

LRESULT CALLBACK KeyboardPresses(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    switch (message) {
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(control, KeyboardPresses, 0);
        break;
    case WM_GETDLGCODE: {
        // Enter would otherwise go to the window's default button.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        const LRESULT code = ::DefSubclassProc(control, message, wParam, lParam);
        return key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN
                   ? code | DLGC_WANTMESSAGE
                   : code;
    }
    // GetKeyState is negative while Shift is held, and that picks the right button. Returning 0
    // keeps the key from the control's default key handling.
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_SPACE) {
            Press(control, ::GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        break;
    // Repaints on focus and UI-state changes, so the focus rectangle appears or disappears with
    // them.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
        ::InvalidateRect(control, nullptr, TRUE);
        break;
    // The default paint runs first and the focus rectangle is drawn on top of it; the other order
    // would paint over the rectangle.
    case WM_PAINT: {
        const LRESULT result = ::DefSubclassProc(control, message, wParam, lParam);
        DrawFocus(control);
        return result;
    }
    default:
        break;
    }
    return ::DefSubclassProc(control, message, wParam, lParam);
}

} // namespace

// WS_TABSTOP lets the dialog manager's Tab stop on the control, which it would otherwise pass by.
void PressableByKeyboard(HWND control) {
    ::SetWindowLongPtrW(control, GWL_STYLE, ::GetWindowLongPtrW(control, GWL_STYLE) | WS_TABSTOP);
    ::SetWindowSubclass(control, KeyboardPresses, 0, 0);
}

void LetTabLeave(HWND edit) {
    ::SetWindowSubclass(edit, TabLeaves, 0, 0);
}

// UIS_CLEAR clears the flags that hide focus rectangles and access-key underlines. The window
// passes the change to its children as WM_UPDATEUISTATE, which KeyboardPresses repaints on.
void ShowFocusCues(HWND window) {
    ::SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                   0);
}

} // namespace varnholt::ui_win32
