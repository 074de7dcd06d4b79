// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: its release text from the program's own version record, its links.

#include "ui/frm_about.h"
#include "ui/support/find_control.h"
#include "ui/widget_style.h"
#include "util/version.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace varnholt;
using namespace varnholt::ui;
using varnholt::test::FindControl;

class FrmAboutTest : public QObject {
    Q_OBJECT

public slots:
    // Stands in for the browser and the mail program.
    void OpenUrl(const QUrl& url) { Opened << url.toString(); }

private:
    // Collects every URL the three handlers receive, in the order they were opened. Tests clear it
    // after showing the box, so only their own clicks count.
    QStringList Opened;

private slots:
    // Points the three schemes at this object so that no real program starts. QDesktopServices
    // finds the slot by its name "OpenUrl", so that slot must stay a public slot under that name.
    void initTestCase() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenUrl");
    }

    // Undoes the registration, so the handlers do not outlive this object.
    void cleanupTestCase() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void showsTheReleaseOfTheRunningProgramAtEveryShowing() {
        TFrmAbout box(nullptr);
        box.show();
        QCOMPARE(FindControl<QLabel>(box, "LblRelease")->text(),
                 QStringLiteral("Release ") + QString::fromUtf8(VersionText));
        // Blanking the label and showing the box again shows that the text is written at every
        // showing, not once when the box is built.
        FindControl<QLabel>(box, "LblRelease")->setText(QString());
        box.hide();
        box.show();
        QCOMPARE(FindControl<QLabel>(box, "LblRelease")->text(),
                 QStringLiteral("Release ") + QString::fromUtf8(VersionText));
        // Laid out for the application's font.
        QCOMPARE(box.size(), TextScaled(523, 306));
        // The guide link stays hidden in this box.
        QVERIFY(!FindControl<ClickLabel>(box, "LblGuide")->isVisible());
    }

    void okEnterAndEscapeCloseTheBox_data() {
        QTest::addColumn<int>("key"); // 0: a click on the button
        QTest::newRow("a click on OK") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void okEnterAndEscapeCloseTheBox() {
        QFETCH(int, key);
        TFrmAbout box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        Opened.clear();
        auto* ok = FindControl<QPushButton>(box, "BtnOk");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isVisible());
        if (key == 0)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                   : static_cast<QWidget*>(&box),
                            Qt::Key(key));
        // QTRY_VERIFY waits and retries, since the box may be hidden only once the event loop has
        // run.
        QTRY_VERIFY(!box.isVisible());
        // Closing the box by any of the three ways must open no link.
        QVERIFY(Opened.isEmpty());
    }

    void linksOpenTheWebSiteAndANewMessage() {
        TFrmAbout box(nullptr);
        box.show();
        Opened.clear();
        QTest::mouseClick(FindControl<ClickLabel>(box, "LblWebSite"), Qt::LeftButton);
        QTest::mouseClick(FindControl<ClickLabel>(box, "LblEmail"), Qt::LeftButton);
        // The order matters: the web site first, then the mail address with "mailto:" put before
        // it, as the two clicks above were made.
        QCOMPARE(Opened,
                 (QStringList{QString::fromUtf8(WebSiteAddress),
                              QStringLiteral("mailto:") + QString::fromUtf8(EmailAddress)}));
        QCOMPARE(FindControl<ClickLabel>(box, "LblWebSite")->text(),
                 QString::fromUtf8(WebSiteAddress));
        QCOMPARE(FindControl<ClickLabel>(box, "LblEmail")->text(), QString::fromUtf8(EmailAddress));
    }
};

QTEST_MAIN(FrmAboutTest)
#include "frm_about_test.moc"
