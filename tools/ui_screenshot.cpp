// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the desktop program's windows on the screen and writes what the screen shows of each
// to a PNG file: the main window with the last run of a job, during a backup, with a failed
// job selected and over a long path, the job menu, the add-job dialog and its question before
// a first mirror into a folder that holds files, the about box, the main window under a dark
// palette, and a held job with its menu. With "scaled" after the folder it shows only the
// whole screen with the main window on it, for a run at QT_SCALE_FACTOR=2. Run by
// tools/screenshot.sh under a virtual X server, so that anyone can look at the program without
// starting it.

#include "jobstore/job_actions.h"
#include "jobstore/job_holds.h"
#include "sync/sync_progress.h"
#include "ui/frm_about.h"
#include "ui/frm_backup_add.h"
#include "ui/frm_exclusions.h"
#include "ui/frm_main.h"
#include "ui/job_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace varnholt;

namespace {

bool Save(const QPixmap& shot, const QString& file) {
    if (shot.isNull() || !shot.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool Capture(QWidget* widget, const QString& file) {
    QApplication::processEvents();
    return Save(widget->screen()->grabWindow(widget->winId()), file);
}

// The screen's pixels in a rectangle: for a window with a menu open over it.
bool CaptureArea(QWidget* widget, const QRect& area, const QString& file) {
    QApplication::processEvents();
    return Save(widget->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                file);
}

void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

template <typename Control> Control* Find(const QObject& owner, const char* name) {
    return owner.findChild<Control*>(QLatin1String(name));
}

// Waits until the predicate holds, for up to 20 seconds.
template <typename Predicate> bool WaitFor(Predicate done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    return done();
}

void SetDarkPalette() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(dark);
}

} // namespace

// Real folders for the runs: two sources that are there, one that is not; and a source with a
// target that already holds other files, for the question before a first mirror.
std::string SeedJobs(const QTemporaryDir& home) {
    const std::string anna = QDir(home.path()).filePath(QStringLiteral("anna")).toStdString();
    for (const char* name : {"/Documents", "/Projects", "/nas", "/Music", "/nas/Music"})
        QDir().mkpath(QString::fromStdString(anna + name));
    for (const char* name : {"/Documents/letter.odt", "/Music/song.ogg", "/nas/Music/old.ogg",
                             "/nas/Music/older.ogg"}) {
        QFile file(QString::fromStdString(anna + name));
        file.open(QIODevice::WriteOnly);
        file.write("...");
    }
    TDmConfig config;
    AddBackupJob(config, anna + "/Documents", anna + "/nas/Documents", 7, true);
    AddBackupJob(config, anna + "/Photos", anna + "/nas/Photos", 30, false);
    AddBackupJob(config, anna + "/Projects", anna + "/nas/Projects", 1, true);
    return anna;
}

// The first check runs the three jobs; the one whose source is missing fails.
bool RunFirstCheck(ui::TFrmMainVarnholt& window) {
    window.LblStatusClick();
    bool ran = WaitFor([&window] { return window.Outcomes().Of(3) != nullptr; });
    window.TimLiTimer();
    Settle();
    return ran;
}

// Run again with QT_SCALE_FACTOR=2: the whole screen, to show that the window fits on it.
int ShowScaled(const QString& folder) {
    QTemporaryDir home;
    SeedJobs(home);
    ui::TFrmMainVarnholt window({QStringLiteral("varnholt")});
    window.show();
    bool ok = RunFirstCheck(window);
    QScreen* screen = window.screen();
    ok = Save(screen->grabWindow(0), folder + QStringLiteral("/scale-2.png")) && ok;
    window.MniCloseClick();
    return ok ? 0 : 1;
}

// The job menu of the current row, opened as the menu key opens it, with the window under it.
bool CaptureJobMenu(ui::TFrmMainVarnholt& window, const QString& file) {
    auto* menu = Find<QMenu>(window, "JobMenu");
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint());
    QCoreApplication::sendEvent(Find<ui::JobGridView>(window, "DgsBackups"), &key);
    Settle();
    const bool ok = CaptureArea(&window, window.frameGeometry().united(menu->geometry()), file);
    menu->hide();
    return ok;
}

// The add dialog with a mirror into a folder that holds files: the question it asks first,
// answered No.
bool CaptureFirstRunQuestion(ui::TFrmBackupAdd& add, const std::string& anna, const QString& file) {
    Find<QLineEdit>(add, "EdtSourceFolder")->setText(QString::fromStdString(anna + "/Music"));
    Find<QLineEdit>(add, "EdtTargetFolder")->setText(QString::fromStdString(anna + "/nas/Music"));
    bool ok = false;
    QTimer::singleShot(0, &add, [&] {
        WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); });
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        Settle();
        ok = CaptureArea(&add, add.frameGeometry().united(box->frameGeometry()), file);
        box->button(QMessageBox::No)->click();
    });
    Find<QPushButton>(add, "BtnAdd")->click();
    return ok;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (argc > 2 && QByteArray(argv[2]) == "scaled")
        return ShowScaled(folder);
    QTemporaryDir home;
    const std::string anna = SeedJobs(home);
    auto window = std::make_unique<ui::TFrmMainVarnholt>(QStringList{QStringLiteral("varnholt")});
    window->show();
    bool ok = RunFirstCheck(*window);
    auto* grid = Find<ui::JobGridView>(*window, "DgsBackups");
    // The log box of a job that ran: its last run in one line.
    grid->selectRow(0);
    Settle();
    ok = Capture(window.get(), folder + QStringLiteral("/last-run.png")) && ok;
    SyncProgress.Paused = true;

    SyncProgress.BackupRunning = true;
    SyncProgress.StatusText.Set("Backup #3 is running");
    SyncProgress.FolderCount = 1284;
    SyncProgress.FileCount = 30512;
    SyncProgress.CopiedFiles = 312;
    SyncProgress.CopiedBytes = 1843200417;
    SyncProgress.CurrentPath.Set(anna + "/Projects/2026/Summer/");
    window->TimLiTimer();
    Settle();
    ok = Capture(window.get(), folder + QStringLiteral("/main-window.png")) && ok;

    SyncProgress.CurrentPath.Set(anna + "/Projects/" + std::string(240, 'p') + "/report.odt");
    window->TimLiTimer();
    Settle();
    ok = Capture(window.get(), folder + QStringLiteral("/long-path.png")) && ok;

    SyncProgress.BackupRunning = false;
    SyncProgress.Paused = false;
    SyncProgress.StatusText.Set("Waiting...");
    SyncProgress.CurrentPath.Set("");
    grid->selectRow(1);
    window->TimLiTimer();
    Settle();
    ok = Capture(window.get(), folder + QStringLiteral("/failed-job.png")) && ok;
    ok = CaptureJobMenu(*window, folder + QStringLiteral("/job-menu.png")) && ok;

    {
        ui::TFrmBackupAdd add(window->DmConfig(), window.get());
        Find<QLineEdit>(add, "EdtSourceFolder")->setText(QStringLiteral("/home/anna/Music"));
        Find<QLineEdit>(add, "EdtTargetFolder")->setText(QStringLiteral("/mnt/nas/backup/Music"));
        add.show();
        Settle();
        ok = Capture(&add, folder + QStringLiteral("/add-dialog.png")) && ok;
        ok = CaptureFirstRunQuestion(add, anna,
                                     folder + QStringLiteral("/first-run-question.png")) &&
             ok;
        add.hide();
    }

    {
        ui::TFrmExclusions exclusions({TDmConfig().GetCSVPath(), 1, anna + "/Documents",
                                       "# build output\nbuild/\n*.tmp\n!keep.tmp\nfile[0-9\n",
                                       false},
                                      window.get());
        exclusions.show();
        WaitFor(
            [&] { return !Find<QLabel>(exclusions, "LblCount")->text().startsWith("Counting"); });
        Settle();
        ok = Capture(&exclusions, folder + QStringLiteral("/exclusions-dialog.png")) && ok;
        exclusions.hide();
    }

    {
        ui::TFrmAbout about(window.get());
        about.show();
        Settle();
        ok = Capture(&about, folder + QStringLiteral("/about-box.png")) && ok;
        about.hide();
    }

    const QPalette light = QApplication::palette();
    const QString style = QApplication::style()->name();
    SetDarkPalette();
    Settle();
    ok = Capture(window.get(), folder + QStringLiteral("/dark-palette.png")) && ok;
    QApplication::setStyle(style);
    QApplication::setPalette(light);

    // A run held for the user: the next start shows it marked, and its menu offers to run it
    // anyway. The window opens where the last one was left.
    window->MniCloseClick();
    window.reset();
    const std::string jobFile = TDmConfig().GetCSVPath();
    ok = !WriteHold(jobFile, 3, "would delete 60 of 100 files") && ok;
    window = std::make_unique<ui::TFrmMainVarnholt>(QStringList{QStringLiteral("varnholt")});
    window->show();
    Find<ui::JobGridView>(*window, "DgsBackups")->selectRow(2);
    window->TimLiTimer();
    Settle();
    ok = CaptureJobMenu(*window, folder + QStringLiteral("/held-job.png")) && ok;
    window->MniCloseClick();
    return ok ? 0 : 1;
}
