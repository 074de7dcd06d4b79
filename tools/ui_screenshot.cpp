// Shows the desktop program's windows on the screen and writes what the screen shows of each
// to a PNG file: the main window during a backup, a failed job selected, a run over a long
// path, the job menu, the add-job dialog, the about box, and the main window under a dark
// palette. Run by tools/screenshot.sh under a virtual X server, so that anyone can look at
// the program without starting it.

#include "jobstore/job_actions.h"
#include "sync/sync_progress.h"
#include "ui/frm_about.h"
#include "ui/frm_backup_add.h"
#include "ui/frm_main.h"
#include "ui/job_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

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

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Real folders for the runs: two sources that are there, one that is not.
    QTemporaryDir home;
    const std::string anna = QDir(home.path()).filePath(QStringLiteral("anna")).toStdString();
    for (const char* name : {"/Documents", "/Projects", "/nas"})
        QDir().mkpath(QString::fromStdString(anna + name));
    {
        TDmConfig config;
        AddBackupJob(config, anna + "/Documents", anna + "/nas/Documents", 7, true);
        AddBackupJob(config, anna + "/Photos", anna + "/nas/Photos", 30, false);
        AddBackupJob(config, anna + "/Projects", anna + "/nas/Projects", 1, true);
    }
    ui::TFrmMainVarnholt window({QStringLiteral("varnholt")});
    window.show();
    // The first check runs the three jobs; the one whose source is missing fails.
    window.LblStatusClick();
    bool ok = WaitFor([&window] { return window.Outcomes().Of(3) != nullptr; });
    SyncProgress.Paused = true;

    SyncProgress.BackupRunning = true;
    SyncProgress.StatusText.Set("Backup #3 is running");
    SyncProgress.FolderCount = 1284;
    SyncProgress.FileCount = 30512;
    SyncProgress.CopiedFiles = 312;
    SyncProgress.CopiedBytes = 1843200417;
    SyncProgress.CurrentPath.Set(anna + "/Projects/2026/Summer/");
    window.TimLiTimer();
    Settle();
    ok = Capture(&window, folder + QStringLiteral("/main-window.png")) && ok;

    SyncProgress.CurrentPath.Set(anna + "/Projects/" + std::string(240, 'p') + "/report.odt");
    window.TimLiTimer();
    Settle();
    ok = Capture(&window, folder + QStringLiteral("/long-path.png")) && ok;

    SyncProgress.BackupRunning = false;
    SyncProgress.Paused = false;
    SyncProgress.StatusText.Set("Waiting...");
    SyncProgress.CurrentPath.Set("");
    auto* grid = Find<ui::JobGridView>(window, "DgsBackups");
    grid->selectRow(1);
    window.TimLiTimer();
    Settle();
    ok = Capture(&window, folder + QStringLiteral("/failed-job.png")) && ok;

    auto* menu = Find<QMenu>(window, "JobMenu");
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint());
    QCoreApplication::sendEvent(grid, &key);
    Settle();
    ok = CaptureArea(&window, window.frameGeometry().united(menu->geometry()),
                     folder + QStringLiteral("/job-menu.png")) &&
         ok;
    menu->hide();

    ui::TFrmBackupAdd add(window.DmConfig(), &window);
    Find<QLineEdit>(add, "EdtSourceFolder")->setText(QStringLiteral("/home/anna/Music"));
    Find<QLineEdit>(add, "EdtTargetFolder")->setText(QStringLiteral("/mnt/nas/backup/Music"));
    add.show();
    Settle();
    ok = Capture(&add, folder + QStringLiteral("/add-dialog.png")) && ok;
    add.hide();

    ui::TFrmAbout about(&window);
    about.show();
    Settle();
    ok = Capture(&about, folder + QStringLiteral("/about-box.png")) && ok;
    about.hide();

    SetDarkPalette();
    Settle();
    ok = Capture(&window, folder + QStringLiteral("/dark-palette.png")) && ok;
    window.MniCloseClick();
    return ok ? 0 : 1;
}
