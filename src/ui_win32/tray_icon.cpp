#include "ui_win32/tray_icon.h"

#include "ui_model/window_texts.h"
#include "ui_win32/controls.h"

#include <shellapi.h>

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

constexpr UINT IconId = 1;

// Copies the text into a fixed field of the notification data, cut to fit.
template <std::size_t N> void CopyText(wchar_t (&field)[N], std::wstring_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    text.copy(field, length);
    field[length] = L'\0';
}

} // namespace

TrayIcon::TrayIcon(HWND window) : Window(window), ToolTip(Wide(ui_model::TrayToolTip)) {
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
    const std::wstring tip = Wide(toolTip);
    if (image == CurrentImage && tip == ToolTip)
        return;
    CurrentImage = image;
    ToolTip = tip;
    NOTIFYICONDATAW data = Data(NIF_ICON | NIF_TIP);
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::Notify(std::string_view title, std::string_view text) {
    NOTIFYICONDATAW data = Data(NIF_INFO);
    CopyText(data.szInfoTitle, Wide(title));
    CopyText(data.szInfo, Wide(text));
    data.dwInfoFlags = NIIF_WARNING;
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

} // namespace varnholt::ui_win32
