// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry of the desktop program: one instance per user; a later start hands the
// user over to the running one and ends.

#include "jobstore/instance_lock.h"
#include "platform/single_instance.h"
#include "platform/terminal.h"
#include "scheduler/backup_thread.h"
#include "ui/frm_main.h"
#include "ui/instance_handover.h"
#include "ui_model/start_up.h"
#include "ui_model/window_texts.h"
#include "util/version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSessionManager>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

using namespace varnholt;

// Runs in signal context: atomic stores only. The running copy stops at its next check; the
// window then closes on its own thread, once its timer sees the request.
void EndOnSignal(void* endRequested) {
    static_cast<std::atomic<bool>*>(endRequested)->store(true);
    if (TBackupThread* thread = BackupThread.load())
        thread->Terminate();
}

// `lockError` is why the lock could not be tried, empty when another instance holds it.
int HandOver(int argc, char** argv, const std::string& lockError) {
    // No window, no job file, no thread, no autostart entry: only the request.
    QCoreApplication app(argc, argv);
    if (ui::HandOverToRunningInstance(ui::HandOverAddress()))
        return 0;
    if (lockError.empty())
        std::fputs("varnholt: another Varnholt instance is running (the desktop program)\n",
                   stderr);
    else
        std::fprintf(stderr, "varnholt: cannot take the single-instance lock %s: %s\n",
                     InstanceLockPath().c_str(), lockError.c_str());
    return 0;
}

int RunFirstInstance(int argc, char** argv) {
    QApplication app(argc, argv);
    // Where windows are matched to their menu entry by its id (Wayland), for its name and icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppId));
    QApplication::setQuitOnLastWindowClosed(false);

    ui::TFrmMainVarnholt window(QApplication::arguments());
    ui::InstanceServer server;
    if (!server.Listen(ui::HandOverAddress()))
        std::fprintf(stderr, "varnholt: a later start cannot bring this window forward: %s\n",
                     server.ErrorText().toLocal8Bit().constData());
    QObject::connect(&server, &ui::InstanceServer::ShowRequested, &window,
                     &ui::TFrmMainVarnholt::ShowFromOtherInstance);
    QObject::connect(&window, &ui::TFrmMainVarnholt::Closed, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     &ui::TFrmMainVarnholt::FormCloseQueryUnattended);
    // The session is ending: stop the backups and save, as a close would.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.FormCloseQueryUnattended(); });

    // SIGTERM and SIGINT are how a session or service manager ends a program here.
    std::atomic<bool> endRequested{false};
    platform::InterruptWatch interrupt(EndOnSignal, &endRequested);
    QTimer endWatch;
    QObject::connect(&endWatch, &QTimer::timeout, &window, [&window, &endRequested] {
        // Also while a box or dialog waits for an answer: quitting ends its loop too.
        if (endRequested) {
            window.FormCloseQueryUnattended();
            QCoreApplication::quit();
        }
    });
    endWatch.start(100);

    if (!window.AutostartPresent()) {
        window.show();
    } else if (!window.TrayAvailable) {
        window.showMinimized();
    }
    QTimer::singleShot(0, &window, &ui::TFrmMainVarnholt::ShowStartupErrors);
    int status = QApplication::exec();
    interrupt.Stop();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Before the lock and the toolkit: --help needs neither a display nor a free instance.
    for (int i = 1; i < argc; ++i)
        if (ui_model::IsHelpSwitch(argv[i])) {
            std::fwrite(ui_model::UsageText.data(), 1, ui_model::UsageText.size(), stdout);
            return 0;
        }
    platform::SingleInstanceLock lock;
    bool held = false;
    std::error_code error = TakeInstanceLock(lock, held);
    if (ui_model::StartRoleOf(held, static_cast<bool>(error)) == ui_model::StartRole::HandOver)
        return HandOver(argc, argv, error ? error.message() : std::string());
    // The lock stays held while the window lives: a later start hands over to this one.
    return RunFirstInstance(argc, argv);
}
