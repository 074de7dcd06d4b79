#pragma once

// The main window: the job grid with the current job's log, what the backup thread is doing
// twice a second, the priority panel, the notification-area icon with its menu; and the
// program's start (creation of the job store and the backup thread) and its shutdown.

#include "jobstore/dm_config.h"
#include "scheduler/backup_thread.h"
#include "ui/click_label.h"
#include "ui/elided_label.h"
#include "ui/job_grid.h"
#include "ui_model/job_outcomes.h"
#include "ui_model/menus.h"
#include "ui_model/priority.h"
#include "ui_model/window_actions.h"
#include "ui_model/window_texts.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

namespace varnholt::ui {

class TFrmBackupAdd;
class TFrmAbout;

class TFrmMainVarnholt : public QMainWindow {
    Q_OBJECT
public:
    // Runs the creation: job store, job file, backup thread, command line, autostart entry.
    explicit TFrmMainVarnholt(const QStringList& arguments, QWidget* parent = nullptr);
    ~TFrmMainVarnholt() override;

    // True while the window is in the state a start with "/autostart" left it in.
    bool AutostartPresent = false;
    bool FirstPaint = true;
    // Ticks of the 500 ms timer; its parity makes the tray icon blink.
    std::int32_t SecondsFromStartApp = 0;
    // False where the desktop has no notification area: hiding the window would then leave
    // no way back to it, so the window is minimised instead.
    bool TrayAvailable = false;

    TDmConfig& DmConfig() { return *Dm; }
    // The errors met while the window was created (the job file, the autostart entry), shown
    // in error boxes once the window is up; then, in one warning box, what the job file held
    // that could not be taken as it stood.
    const QStringList& StartupErrors() const { return CreateErrors; }
    const QStringList& StartupWarnings() const { return CreateWarnings; }
    void ShowStartupErrors();

    // Makes the current job due at the next check and saves.
    void ForceBackup();

    // The handlers, public so that the program entry and the tests can drive them.
    void TimLiTimer();
    void LblStatusClick();
    void LblBackupAddClick();
    void LblBackupRemoveClick();
    void LblAboutClick();
    void PnlPriorityMouseDown(Qt::MouseButton button);
    void DgsBackupsDeleteRecord();
    void TrayIconClick();
    void PopupMenuPopup();
    void MniPauseClick();
    // Closes without the question: the menu's Close, the end of the session, a signal.
    void MniCloseClick();
    // The job menu's: the current job runs at once; its folder opens in the file manager.
    void MniRunNowClick();
    void OpenJobFolder(JobField field);
    // Brings the window up, restored and in front, out of an autostart's hidden state too:
    // the tray's show and another start of the program asking for the window.
    void ShowFromOtherInstance();
    // The shutdown step: the backup thread is told to stop and waited for, then the job
    // file is saved. Runs once, whichever way the program ends.
    void FormCloseQuery();
    // The same step when the session or a signal ends the program: nobody may be there to
    // answer a box, so an error of the last save goes to the error output instead.
    void FormCloseQueryUnattended();
    bool ShutDown() const { return ShutdownDone; }

    // The tray image shown now: 0 or 1 (they alternate while a backup runs), or FailedImage.
    int TrayImageIndex() const { return CurrentImage; }
    static constexpr int FailedImage = ui_model::FailedTrayImage;
    // What each job's last run in this program's life came to.
    const ui_model::JobOutcomes& Outcomes() const { return LastOutcomes; }
    TFrmBackupAdd* FrmBackupAdd() const { return AddDialog; }
    TFrmAbout* FrmAbout() const { return AboutBox; }

signals:
    // The window has closed for good: the program ends.
    void Closed();
    // A notification was shown at the tray icon.
    void NotificationShown(const QString& title, const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The controls, each named after its member: tests find them by that name.
    ClickLabel* LblStatus = nullptr;
    ClickLabel* PnlPriority = nullptr;
    ClickLabel* LblBackupAdd = nullptr;
    ClickLabel* LblBackupRemove = nullptr;
    ClickLabel* LblAbout = nullptr;
    JobGridView* DgsBackups = nullptr;
    JobGridModel* DtsBackups = nullptr;
    QPlainTextEdit* DmeLog = nullptr;
    std::array<QLabel*, 3> SbaPanels{};
    ElidedLabel* PathPanel = nullptr; // the third of them
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* JobMenu = nullptr;
    // The menus' actions, one a command; the pause switch is in both menus.
    std::map<ui_model::MenuCommand, QAction*> MenuActions;
    QTimer* TimLi = nullptr;

    void FormCreate(const QStringList& arguments);
    void CreateControls();
    QWidget* CreateLeftPane();
    QWidget* CreateMainPanel();
    void CreateStatusBar();
    void CreateTrayIcon();
    void CreateJobMenu();
    QMenu* CreateMenu(const char* name, const std::vector<ui_model::MenuItem>& items);
    QAction* ActionFor(const ui_model::MenuItem& item);
    void RunMenuCommand(ui_model::MenuCommand command);
    void StartBackupThread();
    void WatchBackupThread();
    void StopBackupThread();
    // Shows the job table and the current job anew; runs on this thread only.
    void RefreshViews();
    void QueueRefresh();
    void GridRowChanged(int row);
    void ShowCurrentLog();
    void ShowNotification(const ui_model::Notice& notice);
    void RecordOutcome(std::int32_t id, bool ok, const std::string& log, double when);
    void ShowTrayState();
    void ShowHidden();

    std::unique_ptr<TDmConfig> Dm;
    // The window's own backup thread. BackupThread names it too, for the signal handler of the
    // program entry, which can reach nothing else.
    std::unique_ptr<TBackupThread> Thread;
    QStringList CreateErrors;
    QStringList CreateWarnings;
    std::atomic<bool> RefreshQueued{false};
    bool Refreshing = false;
    bool CloseWithoutQuestion = false;
    bool ShutdownDone = false;
    bool Unattended = false;
    int CurrentImage = 0;
    // The two tray images and the failed one, drawn once.
    std::array<QIcon, 3> TrayImages;
    ui_model::JobOutcomes LastOutcomes;
    int PriorityDigit = ui_model::StartPriorityDigit;
    TFrmBackupAdd* AddDialog = nullptr;
    TFrmAbout* AboutBox = nullptr;
};

} // namespace varnholt::ui
