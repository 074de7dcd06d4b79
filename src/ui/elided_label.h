// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A one-line label for paths: it takes the width its layout gives it, never asks for more, and
// shows as much of its text as fits with the middle left out ("/mnt/nas/…/last.jpg"); the
// whole text is its tooltip. A plain label would widen its window to fit a long path.

#include <QLabel>
#include <QString>

namespace varnholt::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return Full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString Full;
};

} // namespace varnholt::ui
