// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The about box: the product, its tag line and release on a white band, the maker's two links,
// which open in the system's browser and mail program, and "OK", which closes it as Escape does.

#include "ui_win32/modal_dialog.h"

#include <array>

namespace varnholt::ui_win32 {

class AboutBox : public ModalDialog {
public:
    AboutBox();

protected:
    void Create() override;
    bool Command(int id, int code) override;
    bool Notify(const NMHDR& header) override;
    HBRUSH StaticColours(HDC dc, HWND control) override;
    void Paint(HDC dc) override;

private:
    Font NameFont;
    Font ReleaseFont;
    Font LinkFont;
    Font GuideFont;
    // The texts on the white band.
    std::array<HWND, 3> OnBand{};
};

// Opens an address (a web page, a new mail) in the program the system has for it.
void OpenAddress(const std::string& address);

} // namespace varnholt::ui_win32
