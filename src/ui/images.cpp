#include "ui/images.h"

#include "ui_model/program_tile.h"

#include <QPainter>
#include <QPainterPath>

namespace varnholt::ui {

QPixmap TrayImage(int index, int size) {
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Drawn on the tile's grid and scaled, so every size shows the same figure.
    const double scale = double(size) / ui_model::TileUnits;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ui_model::TileRect& rect : ui_model::TileRects(index))
        painter.fillRect(QRectF(rect.Left, rect.Top, rect.Width, rect.Height),
                         QColor(rect.Colour.Red, rect.Colour.Green, rect.Colour.Blue));
    return image;
}

QPixmap FailureMark(int size) {
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(size / 16.0, size / 16.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A white rim keeps the disc apart from a dark or a red background.
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.setBrush(QColor(200, 30, 30));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(QRectF(6.75, 3, 2.5, 6.5), 1, 1);
    painter.drawEllipse(QRectF(6.75, 10.75, 2.5, 2.5));
    return image;
}

QPixmap FailedTrayImage(int size) {
    QPixmap image = TrayImage(0, size);
    QPainter painter(&image);
    const int mark = size * 5 / 8;
    painter.drawPixmap(size - mark, size - mark, FailureMark(mark));
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(TrayImage(0, size));
    return icon;
}

QPixmap FolderImage() {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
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
