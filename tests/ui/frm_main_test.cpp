// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user drives it: its handlers, keys and clicks on the real
// widgets, over a real job file and a running backup thread.

#include "jobstore/job_actions.h"
#include "jobstore/job_excludes.h"
#include "jobstore/job_holds.h"
#include "platform/autostart.h"
#include "platform/executable_path.h"
#include "platform/thread_priority.h"
#include "support/scoped_variable.h"
#include "support/session_bus.h"
#include "sync/sync_progress.h"
#include "ui/frm_main.h"
#include "ui/qt_text.h"
#include "ui/support/find_control.h"
#include "ui/support/ui_test_support.h"
#include "ui/widget_style.h"
#include "ui_model/start_up.h"
#include "ui_model/window_settings.h"
#include "ui_model/window_texts.h"
#include "util/version.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <filesystem>
#include <memory>

using namespace varnholt;
using namespace varnholt::ui;
using varnholt::test::FieldText;
using varnholt::test::FindControl;
using varnholt::test::JobsInFile;
using varnholt::test::ModalAnswerer;
using varnholt::test::SeedJobs;

// Takes the file URLs the window would hand to the file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The file URLs received, in the order they were asked for.
    QList<QUrl> Urls;
public slots:
    // Passed to setUrlHandler by the name "Open", so it must stay a public slot under that name.
    void Open(const QUrl& url) { Urls << url; }
};

// Each test builds its own window over the job file in Environment's config folder. BackupThread
// and SyncProgress are shared by all the windows, so init resets the progress, and each window is
// destroyed before the next one is built.
class FrmMainTest : public QObject {
    Q_OBJECT

private:
    test::UiEnvironment Environment;
    test::TempFolder Folders;

    // Puts the program name first, as the first command-line argument would be. TrayAvailable is
    // forced on, so the window acts as if a system tray exists.
    std::unique_ptr<TFrmMainVarnholt> NewWindow(QStringList arguments = {}) {
        arguments.prepend(QStringLiteral("varnholt"));
        auto window = std::make_unique<TFrmMainVarnholt>(arguments);
        window->TrayAvailable = true;
        return window;
    }

    // Seeds job #1 for a and a-copy and job #2 for b and b-copy. Several tests rely on a run of
    // these jobs failing because the source folder is missing.
    void SeedTwoJobs() {
        SeedJobs({{Folders / "a", Folders / "a-copy"}, {Folders / "b", Folders / "b-copy"}});
    }

private slots:
    // ClearProgress wipes the shared counters, status and pause that earlier tests left in
    // SyncProgress.
    void init() {
        std::filesystem::remove_all(Environment.ConfigFolder());
        ClearProgress();
    }

    void autostartSwitchMatchesWholeArgumentIgnoringAsciiCase_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("matches");
        // The switch matches only a whole argument, with letters in any ASCII case, in the "/"
        // form or in the "--" form. An appended digit, another leading character, a leading blank
        // or a missing slash does not match.
        QTest::newRow("as written") << "/autostart" << true;
        QTest::newRow("capitals") << "/AUTOSTART" << true;
        QTest::newRow("mixed") << "/AutoStart" << true;
        QTest::newRow("this platform's form") << "--autostart" << true;
        QTest::newRow("something appended") << "/autostart1" << false;
        QTest::newRow("other leading character") << "-autostart" << false;
        QTest::newRow("leading blank") << " /autostart" << false;
        QTest::newRow("no slash") << "autostart" << false;
    }
    void autostartSwitchMatchesWholeArgumentIgnoringAsciiCase() {
        QFETCH(QString, argument);
        QFETCH(bool, matches);
        QCOMPARE(ui_model::IsAutostartSwitch(argument.toStdString()), matches);
    }

    void creationLoadsJobsStartsTheThreadAndWritesAutostartEntry() {
        SeedTwoJobs();
        auto window = NewWindow();
        // Both seeded jobs are loaded. Column 4 is the source folder, the column later tests cut
        // and hover over.
        QCOMPARE(FindControl<JobGridModel>(*window, "DtsBackups")->rowCount(), 2);
        QCOMPARE(FindControl<JobGridModel>(*window, "DtsBackups")
                     ->headerData(4, Qt::Horizontal)
                     .toString(),
                 QStringLiteral("Source folder"));
        // Building the window starts the shared backup thread.
        QVERIFY(BackupThread.load() != nullptr);
        QVERIFY(!window->AutostartPresent());
        QVERIFY(window->StartupErrors().isEmpty());
        // A first start with no entry writes one, since "Start with my logon" starts checked.
        QVERIFY(std::filesystem::exists(Environment.AutostartEntryPath()));
        // The priority panel starts at level 5.
        QCOMPARE(FindControl<ClickLabel>(*window, "PnlPriority")->text(), QStringLiteral("5"));
    }

    void autostartEntryIsWrittenKeptOrRewritten_data() {
        QTest::addColumn<QString>("before"); // empty: no entry
        QTest::addColumn<QString>("after");
        const QString program = QString::fromStdString(platform::ExecutablePath());
        // Missing: the entry is written as this executable followed by " /autostart". Another
        // path: it is rewritten the same way. This executable with any other arguments: it is kept
        // as it is.
        QTest::newRow("missing: written") << "" << program + " /autostart";
        QTest::newRow("another path: rewritten")
            << "/opt/old/varnholt /autostart" << program + " /autostart";
        QTest::newRow("this path with anything after: kept")
            << program + " --minimized" << program + " --minimized";
    }
    void autostartEntryIsWrittenKeptOrRewritten() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        if (!before.isEmpty()) {
            // Splits the before value at its first blank into program and arguments. For example,
            // "/opt/old/varnholt /autostart" gives "/opt/old/varnholt" and "/autostart". Both the
            // write and the read report success by returning a value that tests false.
            qsizetype blank = before.indexOf(' ');
            QVERIFY(!platform::WriteAutostartValue("Varnholt", before.left(blank).toStdString(),
                                                   before.mid(blank + 1).toStdString()));
        }
        auto window = NewWindow();
        std::string value;
        QVERIFY(!platform::ReadAutostartValue("Varnholt", value));
        QCOMPARE(QString::fromStdString(value), after);
    }

    // Unchecked, "Start with my logon" removes the entry, which the next start leaves away;
    // checked again, it writes it.
    void logonStartItemTurnsTheEntryOffAcrossAStartAndOnAgain() {
        const auto entryThere = [&] {
            return std::filesystem::exists(Environment.AutostartEntryPath());
        };
        {
            auto window = NewWindow();
            auto* item = FindControl<QAction>(*window, "MniLogonStart");
            QCOMPARE(item->text(), QStringLiteral("Start with my logon"));
            QVERIFY(item->isCheckable());
            QVERIFY(item->isChecked());
            QVERIFY(entryThere());
            // Unchecking removes the entry at once, not only at close.
            item->trigger();
            QVERIFY(!item->isChecked());
            QVERIFY(!entryThere());
            window->MniCloseClick();
        }
        // Unlike the first start in creationLoadsJobs..., this start does not write the entry
        // again: the unchecked state lasts across a restart.
        auto window = NewWindow();
        auto* item = FindControl<QAction>(*window, "MniLogonStart");
        QVERIFY(!item->isChecked());
        QVERIFY(!entryThere());
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(entryThere());
        QVERIFY(window->StartupErrors().isEmpty());
    }

    void autostartedWindowStaysHiddenAndTheTrayTogglesIt() {
        // The switch counts wherever it stands among the arguments.
        auto window = NewWindow({"--other", "/AutoStart"});
        QVERIFY(window->AutostartPresent());
        QVERIFY(!window->isVisible());
        // The first tray click shows the window and clears AutostartPresent. The second click
        // hides it again, and the tray menu's item shows it.
        window->TrayIconClick();
        QVERIFY(window->isVisible());
        QVERIFY(!window->AutostartPresent());
        window->TrayIconClick();
        QVERIFY(!window->isVisible());
        FindControl<QAction>(*window, "MniShowMainWindow")->trigger();
        QVERIFY(window->isVisible());
    }

    void timerShowsStatusCountersAndPathInFull() {
        auto window = NewWindow();
        SyncProgress.StatusText.Set("Backup #3 is running");
        // These values are beyond the 32-bit range: 2147483648 is 2^31 and 4294967296 is 2^32.
        // 9223372036854775807 is the largest 64-bit signed value. All are shown in full, without
        // wrapping.
        SyncProgress.FolderCount = 2147483648LL;
        SyncProgress.FileCount = 9000000000000LL;
        SyncProgress.CopiedFiles = 4294967296LL;
        SyncProgress.CopiedBytes = 9223372036854775807LL;
        SyncProgress.CurrentPath.Set("/data/photos/2026/");
        window->TimLiTimer();
        QCOMPARE(FindControl<ClickLabel>(*window, "LblStatus")->text(),
                 QStringLiteral("Backup #3 is running"));
        QCOMPARE(FindControl<QLabel>(*window, "SbaMainPanel0")->text(),
                 QStringLiteral("folders: 2147483648; files: 9000000000000"));
        QCOMPARE(FindControl<QLabel>(*window, "SbaMainPanel1")->text(),
                 QStringLiteral("copied files: 4294967296; 8388608.0 TiB"));
        QCOMPARE(FindControl<QLabel>(*window, "SbaMainPanel2")->text(),
                 QStringLiteral("/data/photos/2026/"));

        SyncProgress.StatusText.Set(WaitingText);
        // With the waiting text and the pause on, one tick appends "Paused..." as a line of its
        // own.
        FindControl<QAction>(*window, "MniPause")->trigger();
        window->TimLiTimer();
        QCOMPARE(FindControl<ClickLabel>(*window, "LblStatus")->text(),
                 QStringLiteral("Waiting... \nChecking each 15 min.\nor click here...\nPaused..."));
        // The tray's tooltip names the pause too, and lets go of it with the status.
        QCOMPARE(FindControl<QSystemTrayIcon>(*window, "TrayIcon")->toolTip(),
                 QStringLiteral("Varnholt\nPaused..."));
        // Opening the tray menu must show the pause as checked.
        window->PopupMenuPopup();
        QVERIFY(FindControl<QAction>(*window, "MniPause")->isChecked());
        // A second trigger lets go of the pause, and the next tick removes its line and the tray's
        // extra line.
        FindControl<QAction>(*window, "MniPause")->trigger();
        QVERIFY(!SyncProgress.Paused);
        window->TimLiTimer();
        QVERIFY(!FindControl<ClickLabel>(*window, "LblStatus")->text().contains("Paused"));
        QCOMPARE(FindControl<QSystemTrayIcon>(*window, "TrayIcon")->toolTip(),
                 QStringLiteral("Varnholt"));
    }

    void windowKeepsItsWidthOverALongPathAndElidesItInTheMiddle() {
        auto window = NewWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const int width = window->width();
        // The path is 9 + 290 + 9 = 308 characters, far wider than the status panel.
        const QString path = QStringLiteral("/mnt/nas/") + QString(290, QLatin1Char('p')) +
                             QStringLiteral("/last.jpg");
        SyncProgress.CurrentPath.Set(path.toStdString());
        window->TimLiTimer();
        QCoreApplication::processEvents();
        // A long path must not widen the window.
        QCOMPARE(window->width(), width);
        auto* panel = FindControl<QLabel>(*window, "SbaMainPanel2");
        QVERIFY(panel->text().startsWith(QStringLiteral("/mnt/nas/")));
        QVERIFY(panel->text().endsWith(QStringLiteral("/last.jpg")));
        // The path is cut in the middle: U+2026 stands where characters were left out, the start
        // and end are kept, and the text fits the panel's width.
        QVERIFY(panel->text().contains(QChar(0x2026)));
        QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <=
                panel->contentsRect().width());
        // The tooltip keeps the whole path.
        QCOMPARE(panel->toolTip(), path);
        // A wider window shows more of it.
        const qsizetype shown = panel->text().size();
        window->resize(width + 200, window->height());
        // QTRY_VERIFY waits, since the text is cut anew only when the resize event arrives.
        QTRY_VERIFY(panel->text().size() > shown);
        QCOMPARE(window->width(), width + 200);
    }

    void gridShowsCutCellsWholeFitsADateAndKeepsDraggedWidths() {
        SeedTwoJobs();
        {
            TDmConfig config;
            config.LoadBackups();
            config.KbmBackups.Edit();
            // Gives the first job a last update, so the date column has text to measure.
            config.KbmBackups.FieldByName("LastUpdate").SetAsDateTime(46000.5);
            config.KbmBackups.Post();
            config.SaveBackups();
        }
        // A copy of the job file's bytes, compared after the restart.
        const std::string jobFile = test::ReadFile(Environment.JobFilePath());
        {
            auto window = NewWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            auto* grid = FindControl<JobGridView>(*window, "DgsBackups");
            // Column 6 is the date. The date must fit inside the column's width at its start size.
            const QModelIndex date = grid->model()->index(0, 6);
            QVERIFY(!date.data().toString().isEmpty());
            QVERIFY(grid->fontMetrics().horizontalAdvance(date.data().toString()) <
                    grid->columnWidth(6));

            // A cell whose text fits has no tooltip; a cut one shows its text whole.
            auto hover = [grid](const QModelIndex& index) {
                const QPoint at = grid->visualRect(index).center();
                QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
                QCoreApplication::sendEvent(grid->viewport(), &help);
            };
            hover(grid->model()->index(0, 0));
            QVERIFY(!QToolTip::isVisible());
            // Narrowing the source column to 40 pixels cuts its path, so this cell shows a tooltip
            // and the first one did not.
            grid->horizontalHeader()->resizeSection(4, 40);
            const QModelIndex source = grid->model()->index(0, 4);
            hover(source);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), source.data().toString());
            QToolTip::hideText();

            FindControl<QAction>(*window, "MniClose")->trigger();
            // ShutDown reports true once the close has ended the window's work.
            QVERIFY(window->ShutDown());
        }
        // The dragged width comes back at the next start; the job file keeps its columns.
        auto again = NewWindow();
        // The dragged width of 40 comes back, while the job file stays byte for byte the same, so
        // the width is kept outside the job file.
        QCOMPARE(FindControl<JobGridView>(*again, "DgsBackups")->columnWidth(4), 40);
        QCOMPARE(test::ReadFile(Environment.JobFilePath()), jobFile);
    }

    void tabWalksTheControlsInOrderAndEnterOrSpaceActivatesThem() {
        SeedTwoJobs();
        auto window = NewWindow();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The walk starts at the grid, so the order below begins there.
        FindControl<JobGridView>(*window, "DgsBackups")->setFocus();
        QStringList order;
        // Records each control before its Tab, seven in all, which is enough to go once through
        // the window.
        for (int i = 0; i < 7; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"DgsBackups", "DmeLog", "LblStatus", "LblBackupAdd",
                                     "LblBackupRemove", "LblAbout", "PnlPriority"}));

        // The priority digit: Space as a left click (faster), Shift+Enter as a right one.
        auto* priority = FindControl<ClickLabel>(*window, "PnlPriority");
        // Space acts as a left click and raises the priority, so 5 becomes 4. Shift+Enter acts as
        // a right click, so 4 becomes 5 again.
        QTest::keyClick(priority, Qt::Key_Space);
        QCOMPARE(priority->text(), QStringLiteral("4"));
        QTest::keyClick(priority, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(priority->text(), QStringLiteral("5"));
        // A link: Enter asks the remove question as a click does.
        ModalAnswerer boxes;
        boxes.Answer(QMessageBox::No);
        // Enter on the remove link asks the same question as a click. The queued No leaves both
        // jobs in the file.
        QTest::keyClick(FindControl<ClickLabel>(*window, "LblBackupRemove"), Qt::Key_Enter);
        QCOMPARE(boxes.Texts, QStringList({ToQString(ui_model::RemoveQuestion)}));
        QCOMPARE(JobsInFile().size(), std::size_t(2));
    }

    void jobMenuRunsOpensAndCopiesForTheRowItWasAskedAt() {
        SeedTwoJobs();
        auto window = NewWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* grid = FindControl<JobGridView>(*window, "DgsBackups");
        auto* menu = FindControl<QMenu>(*window, "JobMenu");
        QStringList texts;
        // Empty texts are the menu's separators, and "&" marks each item's key letter.
        for (QAction* action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, QStringList({"&Run now", "Re&move", "", "Open &source folder",
                                     "Open &target folder", "&Copy log", "", "Run &anyway",
                                     "R&estore\u2026", "Open &versions folder", "",
                                     "E&xclusions\u2026", "", "&Pause"}));

        // The menu key opens it for the current row; a right click on a row makes that row
        // the current one first.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint());
        // The keyboard event goes to the grid itself, which then uses the current row. The mouse
        // event goes to the viewport with a position, so the clicked row becomes current first.
        QCoreApplication::sendEvent(grid, &key);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        const QRect cell = grid->visualRect(grid->model()->index(1, 4));
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                                grid->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid->viewport(), &click);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        // The right click on row 1 made it the current row, so the items below act on job #2.
        QCOMPARE(grid->currentIndex().row(), 1);

        UrlCatcher catcher;
        // File URLs are caught instead of opened. They arrive target first, then source, in the
        // order the items were triggered, each with a slash at the end.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        FindControl<QAction>(*window, "MniOpenTarget")->trigger();
        FindControl<QAction>(*window, "MniOpenSource")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.Urls,
                 QList<QUrl>({QUrl::fromLocalFile(QString::fromStdString(Folders / "b-copy/")),
                              QUrl::fromLocalFile(QString::fromStdString(Folders / "b/"))}));

        // Run now: the job runs at once (its source is missing, so it fails) and the log of
        // that run is what Copy log takes.
        FindControl<QAction>(*window, "MniRunNow")->trigger();
        // Waits up to 20 seconds for the thread to record job #2's outcome.
        QTRY_VERIFY_WITH_TIMEOUT(window->Outcomes().Of(2) != nullptr, 20000);
        QTRY_VERIFY(!FindControl<QPlainTextEdit>(*window, "DmeLog")->toPlainText().isEmpty());
        FindControl<QAction>(*window, "MniCopyLog")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 FindControl<QPlainTextEdit>(*window, "DmeLog")->toPlainText());
        // The copied log begins with the reason the run failed.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            QStringLiteral("source folder not reachable: ")));
    }

    // Without a file manager the desktop's opener fails where nobody sees it: a box says so.
    void aFolderThatNoFileManagerOpensIsToldInABox() {
        SeedTwoJobs();
        auto window = NewWindow();
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(0);
        test::TempFolder empty;
        test::ScopedVariable data("XDG_DATA_HOME", empty.Path().c_str());
        test::ScopedVariable dataDirs("XDG_DATA_DIRS", empty.Path().c_str());
        test::ScopedVariable configDirs("XDG_CONFIG_DIRS", empty.Path().c_str());
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        ModalAnswerer boxes;
        boxes.Answer(QMessageBox::Ok);
        FindControl<QAction>(*window, "MniOpenSource")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The box names the folder with its slash at the end and a full stop after it.
        QCOMPARE(boxes.Texts,
                 QStringList({QStringLiteral("No file manager could open the folder ") +
                              QString::fromStdString(Folders / "a/") + "."}));
        // The catcher stays empty: the window tells of the missing file manager instead of handing
        // the URL on.
        QVERIFY(catcher.Urls.isEmpty());
    }

    void runNowRunsAtOnceAndItsFailureStaysShownAfterARestart() {
        // A reason that takes the status text past its four lines.
        const std::string missing = Folders / "a long folder name/missing";
        SeedJobs({{missing, Folders / "missing-copy"}});
        {
            auto window = NewWindow();
            FindControl<JobGridView>(*window, "DgsBackups")->selectRow(0);
            // The count-down is 15 minutes: only the check that Run now asks for runs it.
            FindControl<QAction>(*window, "MniRunNow")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(window->Outcomes().Of(1) != nullptr, 20000);
            // The run failed, since its source does not exist.
            QVERIFY(window->Outcomes().Of(1)->Failed);
            window->MniCloseClick();
        }
        // The new window reads the failure back, so the outcome was stored across the restart.
        auto window = NewWindow();
        QVERIFY(window->Outcomes().Of(1) != nullptr);
        QVERIFY(window->Outcomes().Of(1)->Failed);
        window->TimLiTimer();
        // One tick sets the tray to its failed image.
        QCOMPARE(window->TrayImageIndex(), ui_model::FailedTrayImage);
        // The whole reason is there to read: the box wraps it onto as many lines as it
        // takes, and its tooltip holds it.
        auto* status = FindControl<ClickLabel>(*window, "LblStatus");
        QVERIFY(status->text().contains(QStringLiteral("Backup #1 failed at ")));
        // The status ends with the missing folder and its slash at the end.
        QVERIFY(status->text().endsWith(QString::fromStdString(missing + "/")));
        QCOMPARE(status->toolTip(), status->text());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The label must be taller than 58 pixels, and at least as tall as its text needs at its
        // present width.
        QVERIFY(status->height() > 58);
        QVERIFY(status->height() >= status->heightForWidth(status->width()));
        // The log line of that run gives the counts and the reason.
        QVERIFY(FindControl<QPlainTextEdit>(*window, "DmeLog")
                    ->toPlainText()
                    .contains(QStringLiteral(" 0 deleted, failed: source folder not reachable")));
    }

    void trayIconBlinksWhileABackupRuns() {
        auto window = NewWindow();
        // The flag is set directly, so no real backup has to run.
        SyncProgress.BackupRunning = true;
        QList<int> images;
        for (int tick = 0; tick < 4; ++tick) {
            window->TimLiTimer();
            images << window->TrayImageIndex();
        }
        // The tray alternates on each tick, starting with image 1 on the first one.
        QCOMPARE(images, (QList<int>{1, 0, 1, 0}));
        window->TimLiTimer();
        // A fifth tick leaves it at 1, so each pass of the loop below starts on image 1.
        QCOMPARE(window->TrayImageIndex(), 1);
        // The two icons the tray alternates differ in most of their pixels, at every size.
        auto* tray = FindControl<QSystemTrayIcon>(*window, "TrayIcon");
        // Each pass ticks twice: it takes the running image at 1, ticks to the resting image at 0,
        // and ticks back to 1 for the next size.
        for (int size : {16, 22, 32}) {
            const QImage running = tray->icon().pixmap(size).toImage();
            window->TimLiTimer();
            const QImage resting = tray->icon().pixmap(size).toImage();
            window->TimLiTimer();
            QCOMPARE(running.size(), resting.size());
            int differing = 0;
            for (int y = 0; y < running.height(); ++y)
                for (int x = 0; x < running.width(); ++x)
                    differing += running.pixel(x, y) != resting.pixel(x, y) ? 1 : 0;
            // At least half the pixels must differ. For a 16 by 16 icon that is 128 of 256.
            QVERIFY2(differing >= running.width() * running.height() / 2,
                     qPrintable(QString::number(differing)));
        }
        // When no backup runs, the tray goes back to image 0 at the next tick.
        SyncProgress.BackupRunning = false;
        window->TimLiTimer();
        QCOMPARE(window->TrayImageIndex(), 0);
    }

    void priorityPanelMovesOneLevelAndStopsAtBothEnds_data() {
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QString>("digit");
        QTest::addColumn<int>("priority");
        QTest::addColumn<QColor>("colour");
        // From level 5, a left press lowers the digit by one and a right press raises it, stopping
        // at 1 and 6, and a middle press changes nothing. Six left presses stop at 1 (Highest,
        // red). Three right presses stop at 6 (Idle, blue). Two left presses give 3, and a middle
        // press keeps it (Normal, yellow).
        const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
        QTest::newRow("left once")
            << QList<int>{left} << "4" << int(platform::ThreadPriority::Lower) << QColor(0, 128, 0);
        QTest::newRow("left past 1") << QList<int>(6, left) << "1"
                                     << int(platform::ThreadPriority::Highest) << QColor(255, 0, 0);
        QTest::newRow("right past 6") << QList<int>{right, right, right} << "6"
                                      << int(platform::ThreadPriority::Idle) << QColor(0, 0, 255);
        QTest::newRow("middle keeps the level")
            << QList<int>{left, left, middle} << "3" << int(platform::ThreadPriority::Normal)
            << QColor(255, 255, 0);
    }
    void priorityPanelMovesOneLevelAndStopsAtBothEnds() {
        QFETCH(QList<int>, buttons);
        QFETCH(QString, digit);
        QFETCH(int, priority);
        QFETCH(QColor, colour);
        auto window = NewWindow();
        for (int button : buttons)
            QTest::mousePress(FindControl<ClickLabel>(*window, "PnlPriority"),
                              Qt::MouseButton(button));
        QCOMPARE(FindControl<ClickLabel>(*window, "PnlPriority")->text(), digit);
        // The backup thread's priority follows the panel.
        QCOMPARE(int(BackupThread.load()->Priority()), priority);
        QCOMPARE(FindControl<ClickLabel>(*window, "PnlPriority")->palette().color(QPalette::Window),
                 colour);
    }

    void priorityDigitReadsOnEveryLevelsColour() {
        auto window = NewWindow();
        auto* panel = FindControl<ClickLabel>(*window, "PnlPriority");
        // Six left presses from 5 stop at 1, so the loop below can step through 1 to 6.
        for (int press = 0; press < 6; ++press)
            QTest::mousePress(panel, Qt::LeftButton);
        for (int digit = 1; digit <= 6; ++digit) {
            QCOMPARE(panel->text(), QString::number(digit));
            const QPalette& palette = panel->palette();
            // Each level's text must reach a contrast ratio of at least 4.5 against its fill. On
            // levels 4 and 6 the text is white.
            QVERIFY2(ContrastRatio(palette.color(QPalette::WindowText),
                                   palette.color(QPalette::Window)) >= 4.5,
                     qPrintable(panel->text()));
            if (digit == 4 || digit == 6)
                QCOMPARE(palette.color(QPalette::WindowText), QColor(Qt::white));
            QTest::mousePress(panel, Qt::RightButton);
        }
    }

    // The pane, its texts and links and the log take their colours from the palette, also when
    // the desktop changes it while the window is open, and every text reads on its ground.
    void panesFollowTheDesktopsPaletteAndTheirTextsRead() {
        // light is the application's palette as it is now. dark copies it and changes the seven
        // roles the window uses.
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        for (auto [role, colour] : {std::pair{QPalette::Window, QColor(45, 45, 48)},
                                    std::pair{QPalette::WindowText, QColor(230, 230, 230)},
                                    std::pair{QPalette::Base, QColor(30, 30, 32)},
                                    std::pair{QPalette::Text, QColor(230, 230, 230)},
                                    std::pair{QPalette::ToolTipBase, QColor(60, 60, 64)},
                                    std::pair{QPalette::ToolTipText, QColor(230, 230, 230)},
                                    std::pair{QPalette::Shadow, QColor(0, 0, 0)}})
            dark.setColor(role, colour);
        auto window = NewWindow();
        auto* strip = FindControl<QWidget>(*window, "ShpMain");
        // The strip is filled with the palette's Base colour, not with its Window colour.
        QCOMPARE(strip->palette().color(QPalette::Window), light.color(QPalette::Base));
        // The palette is changed while the window is open. processEvents delivers the change
        // before the colours are read.
        QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        const QColor pane = strip->palette().color(QPalette::Window);
        QCOMPARE(pane, dark.color(QPalette::Base));
        const QList<QLabel*> labels = strip->findChildren<QLabel*>();
        // At least 6 labels, so the contrast loop cannot pass on an empty list.
        QVERIFY(labels.size() >= 6);
        for (QLabel* label : labels) {
            // Each text on its own fill where it has one (the priority digit), else on the pane.
            const QColor ground =
                label->autoFillBackground() ? label->palette().color(QPalette::Window) : pane;
            QVERIFY2(ContrastRatio(label->palette().color(QPalette::WindowText), ground) >= 4.5,
                     qPrintable(label->text()));
        }
        const QPalette log = FindControl<QPlainTextEdit>(*window, "DmeLog")->palette();
        // The log box is grounded on the palette's ToolTipBase colour.
        QCOMPARE(log.color(QPalette::Base), dark.color(QPalette::ToolTipBase));
        QVERIFY(ContrastRatio(log.color(QPalette::Text), log.color(QPalette::Base)) >= 4.5);
        // The application palette is global, so the light one is put back for the later tests.
        QApplication::setPalette(light);
    }

    // The frame lies on the screen's free area, however large the window was; its size and
    // place come back at the next start, but not a place that no screen shows any more.
    void windowFitsTheScreenAndKeepsItsPlaceUnlessNoScreenShowsIt() {
        // The window settings file is found from the job file's path. Its folder is created, so
        // the settings can be written before any window exists.
        const std::string settings = ui_model::WindowSettingsPath(Environment.JobFilePath());
        std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
        const auto inScreen = [](const QWidget& window) {
            return window.screen()->availableGeometry().contains(window.frameGeometry());
        };
        // Stores a place that starts off screen and is larger than the screen. The window must
        // still show whole inside the screen's free area.
        QVERIFY(!ui_model::WriteWindowSettings(
            settings, {{}, ui_model::WindowPlace{-500, -400, 6000, 5000, false}}));
        {
            auto window = NewWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTRY_VERIFY(inScreen(*window));
            window->move(30, 40);
            window->resize(500, 300);
            // QTRY_COMPARE waits for the window manager to carry out the move before the close
            // stores the place.
            QTRY_COMPARE(window->pos(), QPoint(30, 40));
            window->MniCloseClick();
        }
        {
            auto window = NewWindow();
            // The stored place and size come back before the window is shown.
            QCOMPARE(window->pos(), QPoint(30, 40));
            QCOMPARE(window->size(), QSize(500, 300));
        }
        // No screen shows 9000, 9000, so that place must not be used.
        QVERIFY(!ui_model::WriteWindowSettings(
            settings, {{}, ui_model::WindowPlace{9000, 9000, 500, 300, false}}));
        auto window = NewWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(inScreen(*window));
        // Opened as at a first start: its first size, not the size kept with that place.
        const int frame = window->frameGeometry().width() - window->width();
        QCOMPARE(window->frameGeometry().width(),
                 std::min(TextScaled(827) + frame, window->screen()->availableSize().width()));
    }

    void forceByDoubleClickOrCtrlFClearsStatusAndLastUpdate() {
        SeedTwoJobs();
        {
            TDmConfig config;
            config.LoadBackups();
            config.KbmBackups.MoveTo(1);
            config.KbmBackups.Edit();
            // Gives a job a last update, so the force can be seen clearing it.
            config.KbmBackups.FieldByName("LastUpdate").SetAsDateTime(46000.5);
            config.KbmBackups.Post();
            config.SaveBackups();
        }
        auto window = NewWindow();
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(1);
        // F without modifiers does not force: row 1's status stays " ".
        QTest::keyClick(FindControl<JobGridView>(*window, "DgsBackups"), Qt::Key_F);
        QCOMPARE(FieldText(JobsInFile()[1], JobField::Status), std::string(" "));
        // Ctrl+Shift+F forces the current job. Its status and last update go back to the variant's
        // first alternative, its date cell empties, and job #1 is left as it was.
        QTest::keyClick(FindControl<JobGridView>(*window, "DgsBackups"), Qt::Key_F,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(
            FindControl<JobGridModel>(*window, "DtsBackups")->index(1, 6).data().toString(),
            QString());
        auto jobs = JobsInFile();
        QVERIFY(jobs[1][JobField::Status].index() == 0);
        QVERIFY(jobs[1][JobField::LastUpdate].index() == 0);
        QCOMPARE(FieldText(jobs[0], JobField::Status), std::string(" "));

        // The title row forces the current job as well.
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(0);
        // Emitting the header's signal counts as a double click on the title row. It forces the
        // current row, which is now row 0.
        emit FindControl<JobGridView>(*window, "DgsBackups")
            ->horizontalHeader()
            ->sectionDoubleClicked(2);
        QVERIFY(JobsInFile()[0][JobField::Status].index() == 0);
    }

    void forceOnAnEmptyTableStoresNoBlankJob() {
        auto window = NewWindow();
        // Forcing with no current job neither makes a blank record nor writes a job file.
        window->ForceBackup();
        QCOMPARE(window->DmConfig().KbmBackups.RecordCount(), 0);
        QVERIFY(!std::filesystem::exists(Environment.JobFilePath()));
    }

    void removeAsksAndDeletesTheCurrentJobOnYes() {
        auto window = NewWindow();
        ModalAnswerer boxes;
        // With no job there is nothing to remove, so no question is asked.
        window->LblBackupRemoveClick();
        QCOMPARE(boxes.Texts.size(), 0); // an empty table: nothing asked

        SeedTwoJobs();
        // The old window is destroyed before the new one is built over the two seeded jobs.
        window.reset();
        window = NewWindow();
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(0);
        boxes.Answer(QMessageBox::No);
        window->LblBackupRemoveClick();
        QCOMPARE(JobsInFile().size(), std::size_t(2));
        boxes.Answer(QMessageBox::Yes);
        // The first answer, No, kept both jobs. This Yes removes row 0, job #1.
        window->LblBackupRemoveClick();
        QCOMPARE(boxes.Texts, (QStringList{ToQString(ui_model::RemoveQuestion),
                                           ToQString(ui_model::RemoveQuestion)}));
        QCOMPARE(boxes.Buttons[0], QMessageBox::Yes | QMessageBox::No);
        auto jobs = JobsInFile();
        QCOMPARE(jobs.size(), std::size_t(1));
        // The remaining job keeps its ID 2: IDs are not renumbered.
        QCOMPARE(FieldText(jobs[0], JobField::ID), std::string("2"));
        QTRY_COMPARE(FindControl<JobGridModel>(*window, "DtsBackups")->rowCount(), 1);
        QCOMPARE(boxes.Unexpected, 0);
    }

    void ctrlDeleteRemovesFromTheGridAndFromTheFileAtTheNextSave() {
        SeedTwoJobs();
        auto window = NewWindow();
        ModalAnswerer boxes;
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(1);
        boxes.Answer(QMessageBox::Cancel);
        QTest::keyClick(FindControl<JobGridView>(*window, "DgsBackups"), Qt::Key_Delete,
                        Qt::ControlModifier);
        // Cancel keeps the row.
        QCOMPARE(window->DmConfig().KbmBackups.RecordCount(), 2);
        boxes.Answer(QMessageBox::Ok);
        QTest::keyClick(FindControl<JobGridView>(*window, "DgsBackups"), Qt::Key_Delete,
                        Qt::ControlModifier);
        QCOMPARE(boxes.Texts, (QStringList{ToQString(ui_model::DeleteRecordQuestion),
                                           ToQString(ui_model::DeleteRecordQuestion)}));
        QCOMPARE(boxes.Buttons[1], QMessageBox::Ok | QMessageBox::Cancel);
        // Ok removes the row from the grid, while the file keeps both jobs until the next save.
        QTRY_COMPARE(FindControl<JobGridModel>(*window, "DtsBackups")->rowCount(), 1);
        QCOMPARE(JobsInFile().size(), std::size_t(2));
        // The force saves the table, and the file then holds one job.
        window->ForceBackup();
        QCOMPARE(JobsInFile().size(), std::size_t(1));
    }

    void closeBoxAsksAndYesHidesWithBackupsGoingOn() {
        auto window = NewWindow();
        window->show();
        ModalAnswerer boxes;
        QSignalSpy closed(window.get(), &TFrmMainVarnholt::Closed);
        boxes.Answer(QMessageBox::Yes);
        // The window's close asks MinimizeQuestion. Yes only hides the window: ShutDown stays
        // false, the thread keeps running and Closed is not emitted.
        window->close();
        QCOMPARE(boxes.Texts, QStringList{ToQString(ui_model::MinimizeQuestion)});
        QCOMPARE(boxes.Buttons[0], QMessageBox::Yes | QMessageBox::Close);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->ShutDown());
        QVERIFY(BackupThread.load() != nullptr && !BackupThread.load()->Finished());
        QCOMPARE(closed.count(), 0);

        // The tray shows the window again before the second close. The answer Close ends
        // everything: Closed fires once, the thread is gone and the job file is saved.
        window->TrayIconClick();
        boxes.Answer(QMessageBox::Close);
        window->close();
        QVERIFY(window->ShutDown());
        QCOMPARE(closed.count(), 1);
        QVERIFY(BackupThread.load() == nullptr);
        QVERIFY(std::filesystem::exists(Environment.JobFilePath()));
    }

    void escapeOrTheBoxCloseButtonHidesAndTheBackupsGoOn_data() {
        QTest::addColumn<bool>("escape"); // else the box's own close button
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }
    void escapeOrTheBoxCloseButtonHidesAndTheBackupsGoOn() {
        QFETCH(bool, escape);
        auto window = NewWindow();
        window->show();
        ModalAnswerer boxes;
        QSignalSpy closed(window.get(), &TFrmMainVarnholt::Closed);
        // Leaving the question by Escape or by its own close button must act like Yes: the window
        // is hidden and the backups go on.
        boxes.OnDialog([escape](QWidget* box) {
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        window->close();
        QCOMPARE(boxes.Texts, QStringList{ToQString(ui_model::MinimizeQuestion)});
        QCOMPARE(boxes.Pending(), 0);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->ShutDown());
        QVERIFY(BackupThread.load() != nullptr && !BackupThread.load()->Finished());
        QCOMPARE(closed.count(), 0);
    }

    void shiftF10AndTheMenuKeyOpenTheJobMenuAtTheCurrentRow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void shiftF10AndTheMenuKeyOpenTheJobMenuAtTheCurrentRow() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        SeedTwoJobs();
        auto window = NewWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* grid = FindControl<JobGridView>(*window, "DgsBackups");
        auto* menu = FindControl<QMenu>(*window, "JobMenu");
        // Row 1 is made current by the keyboard path, so no click is involved.
        grid->setCurrentIndex(grid->model()->index(1, 4));
        // F10 alone opens nothing.
        QTest::keyClick(grid, Qt::Key_F10);
        QVERIFY(!menu->isVisible());
        // Both keys open the menu at the current row, and leave row 1 current.
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers::fromInt(modifiers));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QCOMPARE(grid->currentIndex().row(), 1);
    }

    void trayMenuCloseEndsWithoutAsking() {
        SeedTwoJobs();
        auto window = NewWindow();
        window->show();
        ModalAnswerer boxes;
        QSignalSpy closed(window.get(), &TFrmMainVarnholt::Closed);
        // Deleting the file makes its return below proof that the shutdown saved the table.
        std::filesystem::remove(Environment.JobFilePath());
        // The tray menu's close ends without the minimize question, and Closed fires once.
        FindControl<QAction>(*window, "MniClose")->trigger();
        QCOMPARE(boxes.Texts.size(), 0);
        QCOMPARE(closed.count(), 1);
        QVERIFY(window->ShutDown());
        // The shutdown step saved the table.
        QCOMPARE(JobsInFile().size(), std::size_t(2));
    }

    void backupThreadChangesShowAtOnceAndAFailureIsNotified() {
        std::string source = Folders / "src";
        std::filesystem::create_directories(source);
        test::WriteFile(source + "/a.txt", "alpha");
        // Job #1 has a source with a.txt. Job #2's source does not exist, so its run fails.
        SeedJobs({{source, Folders / "dst"}, {Folders / "missing", Folders / "dst2"}});
        auto window = NewWindow();
        QSignalSpy notified(window.get(), &TFrmMainVarnholt::NotificationShown);
        // A click on the status starts a check at once instead of waiting for the timer.
        window->LblStatusClick();
        // Waits up to 20 seconds for job #1's date cell to fill. Its status cell then reads " ".
        QTRY_VERIFY_WITH_TIMEOUT(!FindControl<JobGridModel>(*window, "DtsBackups")
                                      ->index(0, 6)
                                      .data()
                                      .toString()
                                      .isEmpty(),
                                 20000);
        QCOMPARE(FindControl<JobGridModel>(*window, "DtsBackups")->index(0, 1).data().toString(),
                 QStringLiteral(" "));
        QVERIFY(std::filesystem::exists(Folders / "dst/a.txt"));
        // The failure of job #2 brings exactly one notification, with its title and its reason.
        QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 1, 20000);
        QCOMPARE(notified[0][0].toString(), QStringLiteral("Backup #2 failed"));
        // The notification names the folder that could not be reached.
        QCOMPARE(notified[0][1].toString(),
                 QString::fromStdString("source folder not reachable: " + Folders / "missing/"));
        // The failed job keeps no last update; its log is shown when it is selected.
        auto* model = FindControl<JobGridModel>(*window, "DtsBackups");
        QCOMPARE(model->index(1, 6).data().toString(), QString());

        // Once the notification is gone the failure stays in sight: the row is marked and
        // says when and why, the status text and the tray name it, the log box shows it.
        const QString reason =
            QString::fromStdString("source folder not reachable: " + Folders / "missing/");
        // Only the failed row gets a mark in the row header, and only its source cell has a
        // tooltip, which starts with the time and ends with the reason.
        QVERIFY(!model->headerData(1, Qt::Vertical, Qt::DecorationRole).isNull());
        QVERIFY(model->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());
        QVERIFY(model->index(1, 4)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("Last run failed at ")));
        QVERIFY(model->index(1, 4).data(Qt::ToolTipRole).toString().endsWith(reason));
        QVERIFY(model->index(0, 4).data(Qt::ToolTipRole).isNull());
        // \d\d:\d\d matches the time of the failure in hours and minutes, and escape keeps the
        // path's characters literal.
        const QRegularExpression failure(QStringLiteral("Backup #2 failed at \\d\\d:\\d\\d: ") +
                                         QRegularExpression::escape(reason));
        // The notification comes as the job ends; the status text names the failure once the
        // pass has ended, at the next tick after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            (window->TimLiTimer(),
             FindControl<QLabel>(*window, "LblStatus")->text().contains(failure)),
            20000);
        QVERIFY(
            failure.match(FindControl<QSystemTrayIcon>(*window, "TrayIcon")->toolTip()).hasMatch());
        QCOMPARE(window->TrayImageIndex(), TFrmMainVarnholt::FailedImage);
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(1);
        QVERIFY(FindControl<QPlainTextEdit>(*window, "DmeLog")->toPlainText().startsWith(reason));

        // Its source is back and it runs again: the mark, the status and the tray let go.
        test::WriteFile(Folders / "missing/b.txt", "beta");
        window->LblStatusClick();
        QTRY_VERIFY_WITH_TIMEOUT(model->headerData(1, Qt::Vertical, Qt::DecorationRole).isNull(),
                                 20000);
        // A success clears the stored last failure, and after one tick the status no longer names
        // it and the tray is back at image 0.
        QVERIFY(!window->Outcomes().LastFailure());
        window->TimLiTimer();
        QVERIFY(!FindControl<QLabel>(*window, "LblStatus")->text().contains(failure));
        QCOMPARE(window->TrayImageIndex(), 0);
    }

    // Where the desktop has a notification service, a failure is told through it.
    void aFailureIsToldThroughTheDesktopsNotificationService() {
        // A private session bus with a notification service on it. The variable points this
        // process at that bus, so nothing reaches the desktop's own service.
        test::SessionBus bus;
        QVERIFY(!bus.Address().empty());
        test::NotificationService service(bus.Address());
        QVERIFY(service.Running());
        test::ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
        SeedJobs({{Folders / "never there", Folders / "never there-copy"}});
        auto window = NewWindow();
        QSignalSpy notified(window.get(), &TFrmMainVarnholt::NotificationShown);
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(0);
        FindControl<QAction>(*window, "MniRunNow")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 1, 20000);
        const std::vector<test::ReceivedNotification> received = service.Received();
        QCOMPARE(received.size(), std::size_t(1));
        QCOMPARE(received[0].AppName, std::string("Varnholt"));
        // The icon the package installs, by the name of the menu entry.
        QCOMPARE(received[0].Icon, std::string(AppId));
        // -1 leaves it to the service when the notification goes.
        QCOMPARE(received[0].Timeout, -1);
        QCOMPARE(received[0].Summary, std::string("Backup #1 failed"));
        QCOMPARE(received[0].Body, "source folder not reachable: " + Folders / "never there/");
        window->MniCloseClick();
    }

    // A held job is marked with the hold's text, the tray counts it, and only its menu offers
    // "Run anyway".
    void aHeldJobIsMarkedAndOnlyItsMenuOffersRunAnyway() {
        SeedTwoJobs();
        // Holds job #2 with a reason. As with the other writers, a false result means success.
        QVERIFY(!WriteHold(TDmConfig().GetCSVPath(), 2, "would delete 60 of 100 files"));
        auto window = NewWindow();
        auto* model = FindControl<JobGridModel>(*window, "DtsBackups");
        QVERIFY(!model->headerData(1, Qt::Vertical, Qt::DecorationRole).isNull());
        QVERIFY(model->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());
        QVERIFY(model->index(1, 4)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral(
                        "Held, nothing was changed:\nwould delete 60 of 100 files\n")));
        QVERIFY(model->index(0, 4).data(Qt::ToolTipRole).isNull());
        window->TimLiTimer();
        // A tick puts the count of held jobs on the tray tooltip's last line.
        QVERIFY(FindControl<QSystemTrayIcon>(*window, "TrayIcon")
                    ->toolTip()
                    .endsWith(QStringLiteral("\n1 backup held")));

        auto* menu = FindControl<QMenu>(*window, "JobMenu");
        auto* runAnyway = FindControl<QAction>(*window, "MniRunAnyway");
        // Emitting aboutToShow runs the menu's update without popping it up. With row 0 current,
        // Run anyway is off; with the held row 1 current, it is on.
        emit menu->aboutToShow();
        QVERIFY(!runAnyway->isEnabled());
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(1);
        emit menu->aboutToShow();
        QVERIFY(runAnyway->isEnabled());
    }

    // The dialog names a bad line as it is typed, counts what the patterns leave out of the
    // source, and saves the list and its setting; the grid's tooltip names them afterwards.
    void exclusionsEditsTheJobsPatternsAndTheGridNamesThem() {
        SeedTwoJobs();
        // Three files under job #2's source give the count in the dialog something to match.
        for (const char* file : {"b/a.txt", "b/old.tmp", "b/cache/c.txt"})
            test::WriteFile(Folders / file, "x");
        const std::string jobFile = TDmConfig().GetCSVPath();
        // Gives job #2 the pattern *.iso before the window is built, so the grid's tooltip can
        // name it at once.
        QVERIFY(!ChangeJobExcludes(jobFile, 2, {{"*.iso"}, {}, {}}));
        auto window = NewWindow();
        auto* model = FindControl<JobGridModel>(*window, "DtsBackups");
        QCOMPARE(model->index(1, 4).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Leaves out 1 pattern: *.iso"));
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(1);

        ModalAnswerer boxes;
        QString shownText;
        QString badLines;
        QString count;
        boxes.OnDialog([&](QWidget* dialog) {
            auto* patterns = FindControl<QPlainTextEdit>(*dialog, "EdtPatterns");
            shownText = patterns->toPlainText();
            patterns->setPlainText(QStringLiteral("*.tmp\nfile[0-9\n"));
            badLines = FindControl<QLabel>(*dialog, "LblBadLines")->text();
            patterns->setPlainText(QStringLiteral("*.tmp\ncache/\n"));
            // The count is made in the background, so the test waits up to 20 seconds for it to
            // stop showing "Counting".
            QTRY_VERIFY_WITH_TIMEOUT(
                !FindControl<QLabel>(*dialog, "LblCount")->text().startsWith("Counting"), 20000);
            count = FindControl<QLabel>(*dialog, "LblCount")->text();
            FindControl<QCheckBox>(*dialog, "ChkDeleteExcluded")->setChecked(true);
            FindControl<QPushButton>(*dialog, "BtnSave")->click();
        });
        FindControl<QAction>(*window, "MniExclusions")->trigger();
        QCOMPARE(boxes.Unexpected, 0);
        QCOMPARE(shownText, QStringLiteral("*.iso\n"));
        QCOMPARE(badLines, QStringLiteral("Line 2: \"file[0-9\" cannot be used: its [ has no ]"));
        QCOMPARE(count, QStringLiteral("The patterns leave out 1 file and 1 folder with all in it "
                                       "of the source folder now."));
        // The checkbox is saved as a "#! delete_excluded = yes" line before the patterns, one per
        // line.
        QCOMPARE(test::ReadFile(JobExcludesPath(jobFile, 2)),
                 std::string("#! delete_excluded = yes\n*.tmp\ncache/\n"));
        QCOMPARE(model->index(1, 4).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Leaves out 2 patterns: *.tmp, cache/"));
    }

    void theLogReadsReasonsFirstAndTheStoredLogStaysAsItWas() {
        SeedTwoJobs();
        // A reason line followed by a line of folders, both ending in "\r\n".
        const std::string stored = "cannot read /a/x: Permission denied\r\n"
                                   "-1 ||| /a/ ||| /b/\r\n";
        {
            TDmConfig config;
            config.LoadBackups();
            config.KbmBackups.Edit();
            config.KbmBackups.FieldByName("Log").SetAsString(stored);
            config.KbmBackups.Post();
            config.SaveBackups();
        }
        auto window = NewWindow();
        FindControl<JobGridView>(*window, "DgsBackups")->selectRow(0);
        // The shown log puts the reason first, then a block with each folder pair joined by an
        // arrow, with only "\n" between lines.
        QCOMPARE(FindControl<QPlainTextEdit>(*window, "DmeLog")->toPlainText(),
                 QString::fromUtf8("cannot read /a/x: Permission denied\n\nIn the folders "
                                   "(innermost first):\n  /a/ \u2192 /b/\n"));
        // The shown form is only for display: the stored field keeps its exact text and its "\r\n"
        // line ends.
        QCOMPARE(FieldText(JobsInFile()[0], JobField::Log), stored);
    }

    void unreadableJobFileIsReportedAndBackupsStillStart() {
        // The "x7" cell makes the file unreadable. The window reports one startup error and still
        // starts the backup thread.
        test::WriteFile(Environment.JobFilePath(), "\"ID\",\"Days\",\r\n\"1\",\"x7\",\r\n");
        auto window = NewWindow();
        QCOMPARE(window->StartupErrors().size(), 1);
        QVERIFY(BackupThread.load() != nullptr);
        ModalAnswerer boxes;
        window->ShowStartupErrors();
        QCOMPARE(boxes.Texts, window->StartupErrors());
        QCOMPARE(boxes.Icons[0], QMessageBox::Critical);
    }

    void damagedJobFileIsToldOnceAndLeftAsItIsUntilAChange() {
        const std::string job = "\"3\",\" \",\"M\",\"7\",\"/home/me/\",\"/srv/nas/me/\",,,\n";
        const std::string content = "\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target "
                                    "folder\",\"Last update\",\"Log\",\n" +
                                    job + job + "\"9\",\" \",\"M\",\"7\",\"/ho";
        test::WriteFile(Environment.JobFilePath(), content);
        auto window = NewWindow();
        QCOMPARE(window->StartupErrors().size(), 0);
        QCOMPARE(window->StartupWarnings().size(), 2);
        QVERIFY(
            window->StartupWarnings()[0].startsWith(QStringLiteral("The last line, line 4 of")));
        QVERIFY(window->StartupWarnings()[1].startsWith(
            QStringLiteral("Job #3 on line 3 of \"%1\" has the ID of a job before it: it is "
                           "job #10 now.")
                .arg(QString::fromStdString(Environment.JobFilePath()))));
        // Both lines with ID 3 load as rows, and the cut line is not loaded.
        QCOMPARE(FindControl<JobGridModel>(*window, "DtsBackups")->rowCount(), 2);
        ModalAnswerer boxes;
        window->ShowStartupErrors();
        // All warnings show in one Warning box, joined by newlines.
        QCOMPARE(boxes.Texts, QStringList{window->StartupWarnings().join(QLatin1Char('\n'))});
        QCOMPARE(boxes.Icons[0], QMessageBox::Warning);

        // Closing changes nothing, so the file stays as the user left it.
        FindControl<QAction>(*window, "MniClose")->trigger();
        QVERIFY(window->ShutDown());
        // Closing changes nothing, so the file keeps its bytes, damaged lines included.
        QCOMPARE(test::ReadFile(Environment.JobFilePath()), content);
        const auto folder = std::filesystem::path(Environment.JobFilePath()).parent_path();
        // No "backups.csv.unread-" copy may be left beside the job file.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            QVERIFY2(!entry.path().filename().string().starts_with("backups.csv.unread-"),
                     "nothing was moved aside");
    }
};

QTEST_MAIN(FrmMainTest)
#include "frm_main_test.moc"
