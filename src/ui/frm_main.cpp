#include "ui/frm_main.h"

#include "jobstore/job_actions.h"
#include "sync/sync_progress.h"
#include "ui/frm_about.h"
#include "ui/frm_backup_add.h"
#include "ui/images.h"
#include "ui/message_boxes.h"
#include "ui/qt_text.h"
#include "ui/widget_style.h"
#include "ui/window_settings.h"
#include "ui_model/job_grid_rows.h"
#include "ui_model/priority.h"
#include "ui_model/shutdown.h"
#include "ui_model/start_up.h"
#include "ui_model/window_texts.h"
#include "util/autostart.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <optional>

namespace varnholt::ui {
namespace {

QLabel* BoldLabel(std::string_view text) {
    return FontLabel(ToQString(text), 0, true);
}

ClickLabel* Link(std::string_view text, const char* name) {
    auto* link = Named(new ClickLabel(ToQString(text)), name);
    link->MakeLink();
    return link;
}

} // namespace

TFrmMainVarnholt::TFrmMainVarnholt(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent) {
    CreateControls();
    FormCreate(arguments);
}

TFrmMainVarnholt::~TFrmMainVarnholt() {
    StopBackupThread();
    Dm->KbmBackups.SetViewsChanged(nullptr);
}

void TFrmMainVarnholt::FormCreate(const QStringList& arguments) {
    AutostartPresent = false;
    FirstPaint = true;
    SecondsFromStartApp = 0;
    Dm = std::make_unique<TDmConfig>();
    // The grid and the log show the user interface's cursor. Its change notice comes on the
    // thread that made the change, with the job store's lock held: only queue a refresh.
    Dm->KbmBackups.SetViewsChanged([this] { QueueRefresh(); });
    try {
        Dm->LoadBackups();
    } catch (const std::exception& error) {
        // The jobs that were read are kept, the file stays until the first save moves it
        // aside, and the backups of the jobs that were read still run.
        CreateErrors << QString::fromUtf8(error.what());
    }
    for (const std::string& warning : Dm->LoadWarnings())
        CreateWarnings << ToQString(warning);
    DgsBackups->SetCharacterWidths(Dm->DateTimeFormats());
    DgsBackups->SetColumnWidths(LoadColumnWidths(WindowSettingsPath(Dm->GetCSVPath())));
    RefreshViews();
    StartBackupThread();
    std::vector<std::string> switches;
    for (const QString& argument : arguments.mid(1))
        switches.push_back(argument.toStdString());
    AutostartPresent = ui_model::HasAutostartSwitch(switches);
    try {
        if (!IsAutostartSet(AutostartName))
            SetAutostart(AutostartName);
    } catch (const std::exception& error) {
        CreateErrors << QString::fromUtf8(error.what());
    }
}

void TFrmMainVarnholt::ShowStartupErrors() {
    for (const QString& error : CreateErrors)
        ShowErrorBox(this, error);
    if (!CreateWarnings.isEmpty())
        ShowWarningBox(this, CreateWarnings.join(QLatin1Char('\n')));
}

void TFrmMainVarnholt::StartBackupThread() {
    ClearProgress();
    Thread = std::make_unique<TBackupThread>(*Dm);
    BackupThread = Thread.get();
    WatchBackupThread();
    Thread->Init();
}

void TFrmMainVarnholt::WatchBackupThread() {
    // Told on the backup thread; shown on this one. A run cut short by the shutdown reports
    // nothing.
    Thread->JobStarted = [this](std::int32_t id) {
        QMetaObject::invokeMethod(
            this, [this, id] { LastOutcomes.Started(id); }, Qt::QueuedConnection);
    };
    Thread->JobFinished = [this](std::int32_t id, bool ok, const std::string& log) {
        double when = Thread->Now();
        QMetaObject::invokeMethod(
            this, [this, id, ok, log, when] { RecordOutcome(id, ok, log, when); },
            Qt::QueuedConnection);
    };
    Thread->PassFailed = [this](const std::string& message) {
        QMetaObject::invokeMethod(
            this, [this, message] { ShowNotification(ui_model::PassFailedNotice(message)); },
            Qt::QueuedConnection);
    };
}

void TFrmMainVarnholt::StopBackupThread() {
    ui_model::StopBackupThread(Thread);
}

void TFrmMainVarnholt::FormCloseQuery() {
    if (ShutdownDone)
        return;
    ShutdownDone = true;
    SaveColumnWidths(WindowSettingsPath(Dm->GetCSVPath()), DgsBackups->ColumnWidths());
    const std::string error = ui_model::ShutDownBackups(Thread, *Dm);
    if (error.empty())
        return;
    if (Unattended)
        std::fprintf(stderr, "varnholt: %s\n", error.c_str());
    else
        ShowErrorBox(this, ToQString(error));
}

void TFrmMainVarnholt::FormCloseQueryUnattended() {
    Unattended = true;
    FormCloseQuery();
}

void TFrmMainVarnholt::closeEvent(QCloseEvent* event) {
    const ui_model::CloseRequest request =
        CloseWithoutQuestion ? ui_model::CloseRequest::MenuClose : ui_model::CloseRequest::CloseBox;
    if (ui_model::AsksBeforeClose(request, ShutdownDone) &&
        ui_model::AfterCloseQuestion(AskYesClose(this, ToQString(ui_model::MinimizeQuestion))) ==
            ui_model::CloseOutcome::Hide) {
        event->ignore();
        ShowHidden();
        return;
    }
    FormCloseQuery();
    event->accept();
    TimLi->stop();
    TrayIcon->hide();
    emit Closed();
}

void TFrmMainVarnholt::ShowHidden() {
    if (TrayAvailable)
        hide();
    else
        showMinimized();
}

void TFrmMainVarnholt::paintEvent(QPaintEvent* event) {
    FirstPaint = false;
    QMainWindow::paintEvent(event);
}

void TFrmMainVarnholt::MniCloseClick() {
    CloseWithoutQuestion = true;
    close();
}

// ---- Controls ----

void TFrmMainVarnholt::CreateControls() {
    setWindowTitle(ToQString(ui_model::MainWindowTitle));
    setWindowIcon(ProgramIcon());
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateLeftPane());
    layout->addWidget(CreateMainPanel(), 1);
    setCentralWidget(central);
    CreateStatusBar();
    CreateTrayIcon();
    CreateJobMenu();
    // Tab goes from the grid to the log, the status text, the links and the priority digit.
    const std::array<QWidget*, 7> tabOrder{DgsBackups,      DmeLog,   LblStatus,  LblBackupAdd,
                                           LblBackupRemove, LblAbout, PnlPriority};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    resize(827, 486);

    TimLi = Named(new QTimer(this), "TimLi");
    TimLi->setInterval(500);
    connect(TimLi, &QTimer::timeout, this, &TFrmMainVarnholt::TimLiTimer);
    TimLi->start();
}

QWidget* TFrmMainVarnholt::CreateLeftPane() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("ShpMain"));
    strip->setFixedWidth(193);
    SetBackground(strip, Qt::white);
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(4);

    auto* heading = new QHBoxLayout;
    heading->addWidget(BoldLabel(ui_model::StatusHeading));
    heading->addStretch(1);
    heading->addWidget(new QLabel(ToQString(ui_model::PriorityCaption)));
    PnlPriority =
        Named(new ClickLabel(QString::number(ui_model::StartPriorityDigit)), "PnlPriority");
    PnlPriority->setFixedSize(16, 16);
    PnlPriority->setAlignment(Qt::AlignCenter);
    PnlPriority->setFrameStyle(QFrame::Box | QFrame::Plain);
    PnlPriority->setLineWidth(1);
    PnlPriority->setToolTip(DisplayText(ui_model::PriorityToolTip));
    SetBackground(PnlPriority,
                  ToQColor(ui_model::PriorityLevelOf(ui_model::StartPriorityDigit).Colour));
    connect(PnlPriority, &ClickLabel::MousePressed, this, &TFrmMainVarnholt::PnlPriorityMouseDown);
    heading->addWidget(PnlPriority);
    layout->addLayout(heading);

    LblStatus = Named(new ClickLabel(ToQString(ui_model::StartStatusText)), "LblStatus");
    LblStatus->setFixedSize(161, 58);
    LblStatus->setWordWrap(true);
    LblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetDarkText(LblStatus);
    connect(LblStatus, &ClickLabel::Clicked, this, &TFrmMainVarnholt::LblStatusClick);
    layout->addWidget(LblStatus);
    layout->addSpacing(8);

    layout->addWidget(BoldLabel(ui_model::BackupsHeading));
    LblBackupAdd = Link(ui_model::AddLinkText, "LblBackupAdd");
    connect(LblBackupAdd, &ClickLabel::Clicked, this, &TFrmMainVarnholt::LblBackupAddClick);
    layout->addWidget(LblBackupAdd);
    LblBackupRemove = Link(ui_model::RemoveLinkText, "LblBackupRemove");
    connect(LblBackupRemove, &ClickLabel::Clicked, this, &TFrmMainVarnholt::LblBackupRemoveClick);
    layout->addWidget(LblBackupRemove);
    layout->addStretch(1);

    LblAbout = Link(ui_model::AboutLinkText, "LblAbout");
    connect(LblAbout, &ClickLabel::Clicked, this, &TFrmMainVarnholt::LblAboutClick);
    layout->addWidget(LblAbout, 0, Qt::AlignRight | Qt::AlignBottom);
    return strip;
}

QWidget* TFrmMainVarnholt::CreateMainPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("PnlMain"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);

    DgsBackups = Named(new JobGridView, "DgsBackups");
    DtsBackups = Named(new JobGridModel(this), "DtsBackups");
    DgsBackups->setModel(DtsBackups);
    connect(DgsBackups->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { GridRowChanged(current.row()); });
    connect(DgsBackups, &JobGridView::ForceRequested, this, &TFrmMainVarnholt::ForceBackup);
    connect(DgsBackups, &JobGridView::DeleteRequested, this,
            &TFrmMainVarnholt::DgsBackupsDeleteRecord);
    connect(DgsBackups, &JobGridView::JobMenuRequested, this,
            [this](const QPoint& at) { JobMenu->popup(at); });
    layout->addWidget(DgsBackups, 1);

    DmeLog = Named(new QPlainTextEdit, "DmeLog");
    DmeLog->setReadOnly(true);
    DmeLog->setTabChangesFocus(true);
    DmeLog->setFixedHeight(55);
    DmeLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DmeLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = DmeLog->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    DmeLog->setPalette(palette);
    layout->addWidget(DmeLog);
    return panel;
}

void TFrmMainVarnholt::CreateStatusBar() {
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("SbaMain"));
    // Each known by the status bar's name and its number: "SbaMainPanel0" and so on. The
    // path takes the rest of the width and elides what does not fit.
    const int widths[] = {150, 200};
    for (std::size_t i = 0; i < 2; ++i) {
        SbaPanels[i] = new QLabel;
        SbaPanels[i]->setFixedWidth(widths[i]);
        bar->addWidget(SbaPanels[i]);
    }
    PathPanel = new ElidedLabel;
    SbaPanels[2] = PathPanel;
    bar->addWidget(PathPanel, 1);
    for (std::size_t i = 0; i < SbaPanels.size(); ++i)
        SbaPanels[i]->setObjectName(QStringLiteral("SbaMainPanel%1").arg(i));
    setStatusBar(bar);
}

// The menu of a job's row: what the links and the grid's keys do to a job, and where its
// folders and its log are, reachable from the keyboard too (the menu key, Shift+F10).
void TFrmMainVarnholt::CreateJobMenu() {
    JobMenu = CreateMenu("JobMenu", ui_model::JobMenuItems(SyncProgress.Paused));
}

QMenu* TFrmMainVarnholt::CreateMenu(const char* name,
                                    const std::vector<ui_model::MenuItem>& items) {
    QMenu* menu = Named(new QMenu(this), name);
    for (const ui_model::MenuItem& item : items) {
        if (item.Command == ui_model::MenuCommand::Separator)
            menu->addSeparator();
        else
            menu->addAction(ActionFor(item));
    }
    connect(menu, &QMenu::aboutToShow, this, &TFrmMainVarnholt::PopupMenuPopup);
    return menu;
}

QAction* TFrmMainVarnholt::ActionFor(const ui_model::MenuItem& item) {
    QAction*& action = MenuActions[item.Command];
    if (action != nullptr)
        return action;
    action = Named(new QAction(ToQString(item.Text), this), item.Name.data());
    action->setCheckable(item.Checkable);
    action->setChecked(item.Checked);
    connect(action, &QAction::triggered, this,
            [this, command = item.Command] { RunMenuCommand(command); });
    return action;
}

void TFrmMainVarnholt::RunMenuCommand(ui_model::MenuCommand command) {
    using ui_model::MenuCommand;
    switch (command) {
    case MenuCommand::ShowMainWindow:
        return TrayIconClick();
    case MenuCommand::Pause:
        return MniPauseClick();
    case MenuCommand::About:
        return LblAboutClick();
    case MenuCommand::Close:
        return MniCloseClick();
    case MenuCommand::RunNow:
        return MniRunNowClick();
    case MenuCommand::Remove:
        return LblBackupRemoveClick();
    case MenuCommand::OpenSource:
        return OpenJobFolder(JobField::Source);
    case MenuCommand::OpenTarget:
        return OpenJobFolder(JobField::Target);
    case MenuCommand::CopyLog:
        QGuiApplication::clipboard()->setText(DmeLog->toPlainText());
        return;
    case MenuCommand::Separator:
        return;
    }
}

void TFrmMainVarnholt::MniRunNowClick() {
    ForceBackup();
    LblStatusClick();
}

void TFrmMainVarnholt::OpenJobFolder(JobField field) {
    const std::optional<std::string> folder =
        ui_model::JobFolderOf(DtsBackups->Jobs(), DgsBackups->currentIndex().row(), field);
    if (folder && !QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(*folder))))
        ShowErrorBox(this, ToQString(ui_model::CannotOpenFolderText(*folder)));
}

void TFrmMainVarnholt::CreateTrayIcon() {
    PopupMenu = CreateMenu("PopupMenu", ui_model::TrayMenuItems(SyncProgress.Paused));

    TrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    TrayImages = {QIcon(TrayImage(0)), QIcon(TrayImage(1)), QIcon(FailedTrayImage())};
    TrayIcon = Named(new QSystemTrayIcon(TrayImages[0], this), "TrayIcon");
    TrayIcon->setToolTip(ToQString(ui_model::TrayToolTip));
    TrayIcon->setContextMenu(PopupMenu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    TrayIconClick();
            });
    TrayIcon->show();
}

// ---- The job table's views ----

void TFrmMainVarnholt::QueueRefresh() {
    if (RefreshQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            RefreshQueued = false;
            RefreshViews();
        },
        Qt::QueuedConnection);
}

void TFrmMainVarnholt::RefreshViews() {
    std::vector<JobRecord> jobs;
    int current = -1;
    {
        // The copy and the current place at one moment, whatever the backup thread does.
        auto unit = Dm->LockUnit();
        jobs = Dm->Jobs();
        current = Dm->KbmBackups.Position();
    }
    LastOutcomes.KeepOnly(ui_model::JobIDs(jobs));
    Refreshing = true;
    DtsBackups->Show(std::move(jobs), current, Dm->DateTimeFormats(), LastOutcomes);
    if (current >= 0)
        DgsBackups->selectionModel()->setCurrentIndex(DtsBackups->index(current, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    Refreshing = false;
    ShowCurrentLog();
}

void TFrmMainVarnholt::GridRowChanged(int row) {
    if (Refreshing || row < 0)
        return;
    Dm->KbmBackups.MoveTo(row);
    DtsBackups->SetCurrentRow(row);
    ShowCurrentLog();
}

void TFrmMainVarnholt::ShowCurrentLog() {
    const auto& jobs = DtsBackups->Jobs();
    int row = DgsBackups->currentIndex().row();
    const QString log = row >= 0 && row < static_cast<int>(jobs.size())
                            ? DisplayText(ui_model::LogBoxText(jobs[row], LastOutcomes))
                            : QString();
    if (DmeLog->toPlainText() != log)
        DmeLog->setPlainText(log);
}

// ---- Handlers ----

void TFrmMainVarnholt::TimLiTimer() {
    ++SecondsFromStartApp;
    ShowTrayState();
    const QString status = DisplayText(
        ui_model::StatusText(SyncProgress.StatusText.Get(), SyncProgress.Paused, LastOutcomes));
    if (LblStatus->text() != status) {
        LblStatus->setText(status);
        // Its box has a fixed size: the whole text, a long path included, is in its tooltip.
        LblStatus->setToolTip(status);
    }
    const ProgressCounters counters = ReadCounters();
    SbaPanels[0]->setText(ToQString(ui_model::FolderCountsText(counters)));
    SbaPanels[1]->setText(ToQString(ui_model::CopiedText(counters)));
    PathPanel->SetFullText(ToQString(SyncProgress.CurrentPath.Get()));
}

// The tray icon blinks while a backup runs and shows the failure mark after a failed run
// until that job runs again; its tooltip says which.
void TFrmMainVarnholt::ShowTrayState() {
    const ui_model::TrayState state = ui_model::TrayStateOf(
        SyncProgress.BackupRunning, SecondsFromStartApp, SyncProgress.StatusText.Get(),
        ReadCounters().FileCount, LastOutcomes);
    if (state.Image != CurrentImage) {
        CurrentImage = state.Image;
        TrayIcon->setIcon(TrayImages[state.Image]);
    }
    if (const QString tip = ToQString(state.ToolTip); TrayIcon->toolTip() != tip)
        TrayIcon->setToolTip(tip);
}

void TFrmMainVarnholt::LblStatusClick() {
    if (Thread)
        Thread->WaitCounter = 0;
}

void TFrmMainVarnholt::LblBackupAddClick() {
    if (AddDialog == nullptr)
        AddDialog = new TFrmBackupAdd(*Dm, this);
    AddDialog->exec();
}

void TFrmMainVarnholt::LblAboutClick() {
    if (AboutBox == nullptr)
        AboutBox = new TFrmAbout(this);
    AboutBox->exec();
}

void TFrmMainVarnholt::LblBackupRemoveClick() {
    if (!ui_model::AsksBeforeRemove(Dm->KbmBackups.RecordCount()))
        return;
    if (!AskYesNo(this, ToQString(ui_model::RemoveQuestion)))
        return;
    ReportErrors(this, [this] { RemoveBackup(*Dm); });
}

void TFrmMainVarnholt::DgsBackupsDeleteRecord() {
    if (!ui_model::AsksBeforeRemove(Dm->KbmBackups.RecordCount()))
        return;
    if (!AskOkCancel(this, ToQString(ui_model::DeleteRecordQuestion)))
        return;
    // The grid's own deletion: the file follows at the next save of any kind.
    ReportErrors(this, [this] {
        auto unit = Dm->LockUnit();
        if (Dm->KbmBackups.RecordCount() > 0)
            Dm->KbmBackups.Delete();
    });
}

void TFrmMainVarnholt::ForceBackup() {
    ReportErrors(this, [this] { varnholt::ForceBackup(*Dm); });
}

void TFrmMainVarnholt::PnlPriorityMouseDown(Qt::MouseButton button) {
    const ui_model::PressedButton pressed = button == Qt::LeftButton ? ui_model::PressedButton::Left
                                            : button == Qt::RightButton
                                                ? ui_model::PressedButton::Right
                                                : ui_model::PressedButton::Other;
    PriorityDigit = ui_model::NextPriorityDigit(PriorityDigit, pressed);
    const ui_model::PriorityLevel& level = ui_model::PriorityLevelOf(PriorityDigit);
    PnlPriority->setText(QString::number(level.Digit));
    SetBackground(PnlPriority, ToQColor(level.Colour));
    if (Thread)
        Thread->SetPriority(level.Priority);
}

void TFrmMainVarnholt::TrayIconClick() {
    if (ui_model::TrayClickAction(isVisible(), isMinimized(), AutostartPresent) ==
        ui_model::TrayClick::Hide) {
        hide();
        return;
    }
    ShowFromOtherInstance();
}

void TFrmMainVarnholt::ShowFromOtherInstance() {
    AutostartPresent = false;
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TFrmMainVarnholt::PopupMenuPopup() {
    for (const ui_model::MenuItem& item : ui_model::TrayMenuItems(SyncProgress.Paused))
        if (item.Checkable)
            MenuActions.at(item.Command)->setChecked(item.Checked);
}

void TFrmMainVarnholt::MniPauseClick() {
    SyncProgress.Paused = !SyncProgress.Paused;
    PopupMenuPopup();
}

void TFrmMainVarnholt::ShowNotification(const ui_model::Notice& notice) {
    const QString title = ToQString(notice.Title);
    const QString text = ToQString(notice.Text);
    TrayIcon->showMessage(title, text, QSystemTrayIcon::Warning);
    emit NotificationShown(title, text);
}

void TFrmMainVarnholt::RecordOutcome(std::int32_t id, bool ok, const std::string& log,
                                     double when) {
    LastOutcomes.Record(id, ok, log, when);
    // Told before the refresh, which forgets a job removed while it ran.
    if (!ok)
        ShowNotification(ui_model::RunFailedNotice(id, *LastOutcomes.Of(id)));
    RefreshViews();
    ShowTrayState();
}

} // namespace varnholt::ui
