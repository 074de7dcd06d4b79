// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_about.h"

#include "platform/executable_path.h"
#include "ui/qt_text.h"
#include "ui/widget_style.h"
#include "ui_model/about_texts.h"
#include "ui_model/window_texts.h"
#include "util/version.h"
#include "util/version_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace varnholt::ui {
namespace {

// Makes a bold link label whose colour is picked against the application palette's window colour,
// the background it sits on.
ClickLabel* BoldLink(const QString& text) {
    auto* link = new ClickLabel(text);
    QFont font = link->font();
    font.setBold(true);
    link->setFont(font);
    link->MakeLink(QApplication::palette().color(QPalette::Window));
    return link;
}

// A failure of the desktop to open an address is not reported: the box stays as it is.
void OpenAddress(const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent) {
    SetUpFixedDialog(this, ToQString(ui_model::AboutCaption), 523, 306);
    auto* layout = new QVBoxLayout(this);
    // No outer margins, so the band from CreateBand reaches the dialog's edges; the rows below set
    // their own margins.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateBand());

    LblGuide = Named(new ClickLabel(ToQString(ui_model::GuideLinkText)), "LblGuide");
    QFont guide = LblGuide->font();
    guide.setPixelSize(TextScaled(16));
    LblGuide->setFont(guide);
    LblGuide->MakeLink(QApplication::palette().color(QPalette::Window));
    // The guide link is built hidden; the stretch after it keeps OK at the right end of the row
    // whether it shows or not.
    LblGuide->setVisible(false);
    connect(LblGuide, &ClickLabel::Clicked, this, &TFrmAbout::LblGuideClick);
    BtnOk = Named(new QPushButton(ToQString(ui_model::AboutOkText)), "BtnOk");
    BtnOk->setDefault(true);
    // OK accepts the dialog, and Escape rejects it as QDialog does; both close it.
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* guideRow = new QHBoxLayout;
    guideRow->setContentsMargins(TextScaled(24), TextScaled(12), TextScaled(24), 0);
    guideRow->addWidget(LblGuide);
    guideRow->addStretch(1);
    guideRow->addWidget(BtnOk);
    layout->addLayout(guideRow);
    // This stretch takes all the spare height, so the row of links sits at the bottom edge.
    layout->addStretch(1);

    auto* links = new QHBoxLayout;
    links->setContentsMargins(TextScaled(24), 0, TextScaled(24), TextScaled(16));
    // Each link shows its address as its text; the e-mail link opens the address MailtoAddress
    // builds, not its own text.
    LblWebSite = Named(BoldLink(QString::fromUtf8(WebSiteAddress)), "LblWebSite");
    LblEmail = Named(BoldLink(QString::fromUtf8(EmailAddress)), "LblEmail");
    links->addWidget(LblWebSite);
    links->addStretch(1);
    links->addWidget(LblEmail);
    layout->addLayout(links);
    connect(LblWebSite, &ClickLabel::Clicked, this, &TFrmAbout::LblWebSiteClick);
    connect(LblEmail, &ClickLabel::Clicked, this, &TFrmAbout::LblEmailClick);
}

QWidget* TFrmAbout::CreateBand() {
    auto* band = new QWidget;
    band->setFixedHeight(TextScaled(169));
    SetPaneBackground(band);
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(TextScaled(24), TextScaled(20), TextScaled(24), TextScaled(16));
    layout->setSpacing(2);
    layout->addWidget(FontLabel(ToQString(ui_model::ProductName), 17, true));
    layout->addWidget(new QLabel(ToQString(ui_model::TagLine)));
    // The stretch pushes the release label to the foot of the fixed-height band; its text is left
    // empty here and filled in by showEvent.
    layout->addStretch(1);
    LblRelease = Named(FontLabel(QString(), 14, false), "LblRelease");
    layout->addWidget(LblRelease);
    return band;
}

void TFrmAbout::showEvent(QShowEvent* event) {
    // Reads the version from the running executable's file each time the box is shown.
    LblRelease->setText(
        ToQString(ui_model::ReleaseText(GetFileVersionString(platform::ExecutablePath()))));
    QDialog::showEvent(event);
    // Enter closes the box rather than open the link that Tab would reach first.
    BtnOk->setFocus();
}

void TFrmAbout::LblWebSiteClick() {
    // The site link opens the same address it shows as its text.
    OpenAddress(QString::fromUtf8(WebSiteAddress));
}

void TFrmAbout::LblEmailClick() {
    OpenAddress(ToQString(ui_model::MailtoAddress()));
}

void TFrmAbout::LblGuideClick() {
    OpenAddress(QString::fromUtf8(GuideAddress));
}

} // namespace varnholt::ui
