// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/tray_icon.h"

#include "ui_model/elided_text.h"
#include "ui_model/window_texts.h"
#include "ui_win32/controls.h"

#include <shellapi.h>

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

constexpr UINT IconId = 1;

// Copies the text into a fixed field of the notification data. A longer one leaves out its
// middle: a failure's reason ends in the path it names, and the pause and the held backups
// are the tooltip's last lines.
template <std::size_t N> void CopyText(wchar_t (&field)[N], std::string_view text) {
    const std::wstring fitted =
        Wide(ui_model::ElideMiddle(text, static_cast<int>(N - 1), [](std::string_view part) {
            return static_cast<int>(Wide(part).size());
        }));
    const std::size_t length = std::min(fitted.size(), N - 1);
    fitted.copy(field, length);
    field[length] = L'\0';
}

} // namespace

TrayIcon::TrayIcon(HWND window) : Window(window), ToolTip(ui_model::TrayToolTip) {
    const int size = ::GetSystemMetrics(SM_CXSMICON);
    for (int image = 0; image < static_cast<int>(Images.size()); ++image)
        Images[static_cast<std::size_t>(image)].Reset(MakeIcon(ui_model::TrayPicture(image), size));
}

TrayIcon::~TrayIcon() {
    Remove();
}

UINT TrayIcon::TaskbarCreatedMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

NOTIFYICONDATAW TrayIcon::Data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = Window;
    data.uID = IconId;
    data.uFlags = flags;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = Images[static_cast<std::size_t>(CurrentImage)].Get();
    CopyText(data.szTip, ToolTip);
    return data;
}

bool TrayIcon::Add() {
    NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // A busy taskbar may take the icon and still answer too late for the call: then the icon
    // is there, and only a change of it tells.
    Added = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE ||
            ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    return Added;
}

void TrayIcon::Remove() {
    if (!Added)
        return;
    NOTIFYICONDATAW data = Data(0);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    Added = false;
}

void TrayIcon::Show(int image, std::string_view toolTip) {
    if (image == CurrentImage && toolTip == ToolTip)
        return;
    CurrentImage = image;
    ToolTip = toolTip;
    NOTIFYICONDATAW data = Data(NIF_ICON | NIF_TIP);
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::Notify(std::string_view title, std::string_view text) {
    NOTIFYICONDATAW data = Data(NIF_INFO);
    CopyText(data.szInfoTitle, title);
    CopyText(data.szInfo, text);
    data.dwInfoFlags = NIIF_WARNING;
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

} // namespace varnholt::ui_win32
