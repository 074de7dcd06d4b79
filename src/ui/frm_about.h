// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The about box: the product name, what it is for, the release of the running program, links
// to the maker's web site and e-mail address, and "OK", which closes it as Escape does.

#include "ui/click_label.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace varnholt::ui {

class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent);

    void LblWebSiteClick();
    void LblEmailClick();
    void LblGuideClick();

protected:
    // Works the release text out anew at every showing.
    void showEvent(QShowEvent* event) override;

private:
    QLabel* LblRelease = nullptr;
    ClickLabel* LblGuide = nullptr;
    ClickLabel* LblWebSite = nullptr;
    ClickLabel* LblEmail = nullptr;
    QPushButton* BtnOk = nullptr;

    QWidget* CreateBand();
};

} // namespace varnholt::ui
