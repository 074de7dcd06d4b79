// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/icons.h"

#include <vector>

namespace varnholt::ui_win32 {

HICON MakeIcon(const ui_model::Picture& picture, int size) {
    // A top-down 32-bit bitmap with its alpha, each pixel the nearest of the picture's.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    // A negative height makes the bitmap top-down, so row 0 is the top row.
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    // With these masks each 32-bit pixel holds alpha, red, green and blue from the high byte down.
    // Picture entries are copied into it unchanged.
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (colour == nullptr)
        return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // This is a nearest-neighbour lookup: output pixel (x, y) reads picture pixel
            // (x·PictureSize/size, y·PictureSize/size). At twice PictureSize, each picture pixel
            // fills a 2 by 2 block.
            const int from = (y * ui_model::PictureSize / size) * ui_model::PictureSize +
                             x * ui_model::PictureSize / size;
            pixels[y * size + x] = picture[static_cast<std::size_t>(from)];
        }
    // The alpha decides; the mask only has to be there.
    std::vector<BYTE> zeros(static_cast<std::size_t>((size + 15) / 16 * 2 * size), 0);
    // A monochrome bitmap pads each row to 16 bits, giving (size + 15) / 16 * 2 bytes a row. A
    // 20-pixel icon needs 4 bytes a row, 80 in all.
    HBITMAP mask = ::CreateBitmap(size, size, 1, 1, zeros.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
    // made. On failure the result is null.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
    return icon;
}

} // namespace varnholt::ui_win32
