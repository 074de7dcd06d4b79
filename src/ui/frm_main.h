// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window in Qt: the job grid with the current job's log, what the backup thread is
// doing twice a second, the priority panel, the notification-area icon with its menu. The
// window model (ui_model/main_window_model.h) owns the job store, the backup thread and what
// the window remembers; this view draws what it is told and hands the user's actions on.

#include "ui/click_label.h"
#include "ui/elided_label.h"
#include "ui/job_grid.h"
#include "ui_model/main_window_model.h"
#include "ui_model/menus.h"
#include "ui_model/window_settings.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <map>
#include <memory>

namespace varnholt::ui {

class TFrmBackupAdd;
class TFrmAbout;

class TFrmMainVarnholt : public QMainWindow, private ui_model::WindowView {
    Q_OBJECT
public:
    // Runs the creation: job store, job file, backup thread, command line, autostart entry.
    explicit TFrmMainVarnholt(const QStringList& arguments, QWidget* parent = nullptr);
    ~TFrmMainVarnholt() override;

    // True while the window is in the state a start with "/autostart" left it in.
    bool AutostartPresent() const { return Model->AutostartPresent(); }
    bool FirstPaint = true;
    // False where the desktop has no notification area: hiding the window would then leave
    // no way back to it, so the window is minimised instead.
    bool TrayAvailable = false;

    TDmConfig& DmConfig() { return Model->Config(); }
    // The errors met while the window was created (the job file, the autostart entry), shown
    // in error boxes once the window is up; then, in one warning box, what the job file held
    // that could not be taken as it stood.
    QStringList StartupErrors() const;
    QStringList StartupWarnings() const;
    void ShowStartupErrors() { Model->ShowStartupErrors(); }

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
    // The job menu's versions: a held job runs once whatever its plan; the restore dialog.
    void MniRunAnywayClick();
    void MniRestoreClick();
    void MniExclusionsClick();
    // Brings the window up, restored and in front, out of an autostart's hidden state too:
    // the tray's show and another start of the program asking for the window.
    void ShowFromOtherInstance();
    // The shutdown step: the backup thread is told to stop and waited for, then the job
    // file is saved. Runs once, whichever way the program ends.
    void FormCloseQuery();
    // The same step when the session or a signal ends the program: nobody may be there to
    // answer a box, so an error of the last save goes to the error output instead.
    void FormCloseQueryUnattended();
    bool ShutDown() const { return Model->ShutdownDone(); }

    // The tray image shown now: 0 or 1 (they alternate while a backup runs), or FailedImage.
    int TrayImageIndex() const { return CurrentImage; }
    static constexpr int FailedImage = ui_model::FailedTrayImage;
    // What each job's last run in this program's life came to.
    const ui_model::JobOutcomes& Outcomes() const { return Model->Outcomes(); }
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
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The controls, each named after its member: tests find them by that name.
    QWidget* ShpMain = nullptr;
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
    void GridRowChanged(int row);
    void ShowHidden();
    void ApplyColours();
    // Where the window opens (see ui_model/window_place.h) and where it is now, as kept.
    void PlaceOnScreen(const std::optional<ui_model::WindowPlace>& remembered);
    ui_model::WindowPlace CurrentPlace() const;
    ui_model::FrameMargins FrameMarginsNow() const;

    // The boxes the model asks for, and the file manager.
    ui_model::Answer Ask(const ui_model::Question& question) override;
    void ShowError(std::string_view text) override;
    void ShowWarning(std::string_view text) override;
    void Notify(const ui_model::Notice& notice) override;
    bool OpenFolder(const std::string& folder) override;
    // What the window shows of the jobs and the backups.
    void ShowRows(const std::vector<ui_model::GridRow>& rows, int current) override;
    int CurrentRow() const override;
    void ShowLog(const std::string& text) override;
    void ShowTray(const ui_model::TrayState& state) override;
    void ShowProgress(const ui_model::ProgressTexts& texts) override;
    // The model's steps on the window's thread, and its end.
    void Post(std::function<void()> step) override;
    void ShuttingDown() override;

    std::unique_ptr<ui_model::MainWindowModel> Model;
    // What window.ini held at the start; written back, with what changed, at the shutdown.
    ui_model::WindowSettings Settings;
    // True once the window has been fitted to the frame the desktop drew around it.
    bool Framed = false;
    // True while ShowRows selects the current row: the model knows it already.
    bool Refreshing = false;
    int CurrentImage = 0;
    // The two tray images and the failed one, drawn once.
    std::array<QIcon, 3> TrayImages;
    TFrmBackupAdd* AddDialog = nullptr;
    TFrmAbout* AboutBox = nullptr;
};

} // namespace varnholt::ui
