// Shows the main window with a few jobs, the add-job dialog and the about box on the screen,
// and writes what the screen shows of each to a PNG file. Run by tools/screenshot.sh under a
// virtual X server, so that anyone can look at the program without starting it.

#include "jobstore/job_actions.h"
#include "sync/sync_progress.h"
#include "ui/frm_about.h"
#include "ui/frm_backup_add.h"
#include "ui/frm_main.h"

#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace varnholt;

namespace {

bool Capture(QWidget* widget, const QString& file) {
    QApplication::processEvents();
    QPixmap shot = widget->screen()->grabWindow(widget->winId());
    if (shot.isNull() || !shot.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    {
        TDmConfig config;
        AddBackupJob(config, "/home/anna/Documents", "/mnt/nas/backup/Documents", 7, true);
        AddBackupJob(config, "/home/anna/Photos", "/mnt/nas/backup/Photos", 30, false);
        AddBackupJob(config, "/home/anna/Projects", "/mnt/nas/backup/Projects", 1, true);
    }
    ui::TFrmMainVarnholt window({QStringLiteral("varnholt")});
    SyncProgress.StatusText.Set("Backup #2 is running");
    SyncProgress.FolderCount = 1284;
    SyncProgress.FileCount = 30512;
    SyncProgress.CopiedFiles = 312;
    SyncProgress.CopiedBytes = 1843200417;
    SyncProgress.CurrentPath.Set("/home/anna/Photos/2026/Summer/");
    window.TimLiTimer();
    window.show();
    Settle();
    bool ok = Capture(&window, folder + QStringLiteral("/main-window.png"));

    ui::TFrmBackupAdd add(window.DmConfig(), &window);
    add.EdtSourceFolder->setText(QStringLiteral("/home/anna/Music"));
    add.EdtTargetFolder->setText(QStringLiteral("/mnt/nas/backup/Music"));
    add.show();
    Settle();
    ok = Capture(&add, folder + QStringLiteral("/add-dialog.png")) && ok;
    add.hide();

    ui::TFrmAbout about(&window);
    about.show();
    Settle();
    ok = Capture(&about, folder + QStringLiteral("/about-box.png")) && ok;
    about.hide();
    window.MniCloseClick();
    return ok ? 0 : 1;
}
