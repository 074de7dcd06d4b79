// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/about_box.h"

#include "platform/executable_path.h"
#include "ui_model/about_texts.h"
#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "util/version.h"
#include "util/version_text.h"

#include <shellapi.h>

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

constexpr int BandHeight = 169;

void SetFont(HWND control, const Font& font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), TRUE);
}

} // namespace

void OpenAddress(const std::string& address) {
    // A failure of the system to open it is not reported: the box stays as it is.
    ::ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

AboutBox::AboutBox() : ModalDialog(Wide(ui_model::AboutCaption), 523, 306) {}

void AboutBox::Create() {
    NameFont.Make(17, true, Dpi);
    ReleaseFont.Make(14, false, Dpi);
    LinkFont.Make(TextPixels, true, Dpi);
    GuideFont.Make(16, false, Dpi);

    const std::string release =
        ui_model::ReleaseText(GetFileVersionString(platform::ExecutablePath()));
    OnBand = {AddControl(Dialog, WC_STATIC, Wide(ui_model::ProductName), SS_LEFT, -1),
              AddControl(Dialog, WC_STATIC, Wide(ui_model::TagLine), SS_LEFT, -1),
              AddControl(Dialog, WC_STATIC, Wide(release), SS_LEFT, -1)};
    Place(OnBand[0], {24, 20, 470, 24}, Dpi);
    Place(OnBand[1], {24, 46, 470, 16}, Dpi);
    Place(OnBand[2], {24, 133, 470, 20}, Dpi);
    SetFont(OnBand[0], NameFont);
    SetFont(OnBand[1], TextFont);
    SetFont(OnBand[2], ReleaseFont);

    // "OK" first, so that it has the focus when the box opens and Enter closes it, rather than
    // open the link that Tab would reach first.
    AddControl(Dialog, WC_BUTTON, Wide(ui_model::AboutOkText),
               BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
    PlaceItem(IDOK, {523 - 24 - 80, 181, 80, 23});
    SetFont(Item(IDOK), TextFont);

    // The guide is not published yet: its link stays hidden.
    HWND guide = AddLink(Dialog, ui_model::GuideLinkText, IdGuideLink);
    ::ShowWindow(guide, SW_HIDE);
    Place(guide, {24, 181, 240, 20}, Dpi);
    SetFont(guide, GuideFont);
    HWND site = AddLink(Dialog, WebSiteAddress, IdWebSiteLink);
    HWND mail = AddLink(Dialog, EmailAddress, IdEmailLink, LWS_RIGHT);
    Place(site, {24, 274, 236, 16}, Dpi);
    Place(mail, {263, 274, 236, 16}, Dpi);
    SetFont(site, LinkFont);
    SetFont(mail, LinkFont);
    // The mail link ends at the right margin, whatever the link control makes of LWS_RIGHT.
    const int width = TextWidth(mail, Wide(EmailAddress)) + Scaled(4, Dpi);
    ::SetWindowPos(mail, nullptr, Scaled(523 - 24, Dpi) - width, Scaled(274, Dpi), width,
                   Scaled(16, Dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

bool AboutBox::Command(int id, int) {
    // "OK", Enter and Escape close the box.
    if (id == IDCANCEL || id == IDOK) {
        End(id);
        return true;
    }
    return false;
}

bool AboutBox::Notify(const NMHDR& header) {
    if (!IsLinkActivation(header))
        return false;
    switch (header.idFrom) {
    case IdWebSiteLink:
        OpenAddress(WebSiteAddress);
        return true;
    case IdEmailLink:
        OpenAddress(ui_model::MailtoAddress());
        return true;
    case IdGuideLink:
        OpenAddress(GuideAddress);
        return true;
    default:
        return false;
    }
}

HBRUSH AboutBox::StaticColours(HDC dc, HWND control) {
    if (std::find(OnBand.begin(), OnBand.end(), control) == OnBand.end())
        return nullptr;
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, RGB(0, 0, 0));
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}

void AboutBox::Paint(HDC dc) {
    RECT band{};
    ::GetClientRect(Dialog, &band);
    band.bottom = Scaled(BandHeight, Dpi);
    ::FillRect(dc, &band, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

} // namespace varnholt::ui_win32
