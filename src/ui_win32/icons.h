// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Icons made from the model's pictures (ui_model/tray_pixels.h), scaled to the size asked for.

#include "ui_model/tray_pixels.h"
#include "ui_win32/win32.h"

namespace varnholt::ui_win32 {

// A new icon of size by size pixels; the caller destroys it (DestroyIcon).
HICON MakeIcon(const ui_model::Picture& picture, int size);

// An icon kept for the life of the object.
class OwnedIcon {
public:
    OwnedIcon() = default;
    ~OwnedIcon() { Reset(nullptr); }
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;
    void Reset(HICON icon) {
        if (Handle != nullptr)
            ::DestroyIcon(Handle);
        Handle = icon;
    }
    HICON Get() const { return Handle; }

private:
    HICON Handle = nullptr;
};

} // namespace varnholt::ui_win32
