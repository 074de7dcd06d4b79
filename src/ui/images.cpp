// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/images.h"

#include "ui_model/program_tile.h"
#include "ui_model/tray_pixels.h"
#include "ui_model/window_texts.h"

#include <QImage>

#include <QPainter>
#include <QPainterPath>

namespace varnholt::ui {

// Each size is scaled from one drawing: scale = size / TileUnits, so a rect at Left units lands at
// Left * scale pixels.
QPixmap TrayImage(int index, int size) {
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Drawn on the tile's grid and scaled, so every size shows the same figure.
    const double scale = double(size) / ui_model::TileUnits;
    painter.scale(scale, scale);
    // Without antialiasing, rect edges are not blended into half-covered pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ui_model::TileRect& rect : ui_model::TileRects(index))
        painter.fillRect(QRectF(rect.Left, rect.Top, rect.Width, rect.Height),
                         QColor(rect.Colour.Red, rect.Colour.Green, rect.Colour.Blue));
    return image;
}

namespace {

// One of the model's 16-pixel pictures, scaled where a screen has more pixels.
QPixmap PictureImage(const ui_model::Picture& picture, int size) {
    // A QImage built over outside data does not copy it; image.copy() gives the pixmap pixels of
    // its own, independent of the picture's buffer.
    QImage image(reinterpret_cast<const uchar*>(picture.data()), ui_model::PictureSize,
                 ui_model::PictureSize, QImage::Format_ARGB32);
    QPixmap pixmap = QPixmap::fromImage(image.copy());
    // At the picture's own size it is returned as it is; any other size is resampled smoothly.
    if (size == ui_model::PictureSize)
        return pixmap;
    return pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QPixmap FailureMark(int size) {
    return PictureImage(ui_model::FailureMarkPicture(), size);
}

QPixmap HeldMark(int size) {
    return PictureImage(ui_model::HeldMarkPicture(), size);
}

QPixmap FailedTrayImage(int size) {
    return PictureImage(ui_model::TrayPicture(ui_model::FailedTrayImage), size);
}

QIcon ProgramIcon() {
    QIcon icon;
    // One pixmap per usual size from the same drawing, so the platform can take the one nearest to
    // what it needs.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(TrayImage(0, size));
    return icon;
}

QPixmap FolderImage() {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The path points sit on half pixels, so the 1-pixel outline falls on pixel centres and stays
    // sharp with antialiasing on.
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor outline(160, 120, 20);
    // The back of the folder with its tab.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(6.5, 4.5);
    back.lineTo(12.5, 4.5);
    back.lineTo(12.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    painter.setPen(outline);
    painter.setBrush(QColor(230, 185, 60));
    painter.drawPath(back);
    // The open front leaf, tilted forward.
    QPainterPath front;
    front.moveTo(3.5, 7.5);
    front.lineTo(15.0, 7.5);
    front.lineTo(12.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    painter.setBrush(QColor(255, 215, 90));
    painter.drawPath(front);
    return image;
}

} // namespace varnholt::ui
