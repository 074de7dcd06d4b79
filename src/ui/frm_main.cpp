// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_main.h"

#include "platform/file_manager.h"
#include "ui/frm_about.h"
#include "ui/frm_backup_add.h"
#include "ui/frm_exclusions.h"
#include "ui/frm_restore.h"
#include "ui/images.h"
#include "ui/message_boxes.h"
#include "ui/qt_text.h"
#include "ui/widget_style.h"
#include "ui_model/desktop_notice.h"
#include "ui_model/priority.h"
#include "ui_model/window_place.h"
#include "ui_model/window_texts.h"
#include "util/autostart.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace varnholt::ui {
namespace {

QLabel* BoldLabel(std::string_view text) {
    return FontLabel(ToQString(text), 0, true);
}

// This is a clickable label drawn as a link in the pane's colour. ApplyColours draws it again
// whenever the palette changes.
ClickLabel* Link(std::string_view text, const char* name) {
    auto* link = Named(new ClickLabel(ToQString(text)), name);
    link->MakeLink(PaneColour());
    return link;
}

// Qt's available geometry leaves out what the desktop reserves, such as panels, so each screen is
// offered only its free area.
ui_model::ScreenRect ToScreenRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

// Model is made in the initializer with this window as its view, so it exists when CreateControls
// builds the menus from it. FormCreate needs the grid, so it runs after the controls.
TFrmMainVarnholt::TFrmMainVarnholt(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      Model(std::make_unique<ui_model::MainWindowModel>(static_cast<WindowView&>(*this))) {
    CreateControls();
    FormCreate(arguments);
}

TFrmMainVarnholt::~TFrmMainVarnholt() {
    // The backup thread tells this view what it does: it ends while the view is whole.
    Model->StopBackupThread();
}

void TFrmMainVarnholt::FormCreate(const QStringList& arguments) {
    Model->LoadJobs();
    DgsBackups->SetCharacterWidths(DmConfig().DateTimeFormats());
    // The window settings live at a path made from the job CSV's path. ShuttingDown writes the
    // widths and the place back to that same path.
    Settings = ui_model::ReadWindowSettings(ui_model::WindowSettingsPath(DmConfig().GetCSVPath()));
    DgsBackups->SetColumnWidths(
        QList<int>(Settings.ColumnWidths.begin(), Settings.ColumnWidths.end()));
    PlaceOnScreen(Settings.Place);
    std::vector<std::string> switches;
    // Every entry after the first is handed to the model as a switch.
    for (const QString& argument : arguments.mid(1))
        switches.push_back(argument.toStdString());
    Model->Start(switches, AutostartName);
    // The menus' check marks as the start found them (the logon start may be off).
    PopupMenuPopup();
}

namespace {

QStringList ToQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << ToQString(text);
    return list;
}

} // namespace

QStringList TFrmMainVarnholt::StartupErrors() const {
    return ToQStringList(Model->StartupErrors());
}

QStringList TFrmMainVarnholt::StartupWarnings() const {
    return ToQStringList(Model->StartupWarnings());
}

void TFrmMainVarnholt::FormCloseQuery() {
    Model->ShutDown(false);
}

void TFrmMainVarnholt::FormCloseQueryUnattended() {
    Model->ShutDown(true);
}

// This keeps the grid's current column widths and the window's place in Settings, then writes them
// where FormCreate read them.
void TFrmMainVarnholt::ShuttingDown() {
    const QList<int> widths = DgsBackups->ColumnWidths();
    Settings.ColumnWidths.assign(widths.begin(), widths.end());
    Settings.Place = CurrentPlace();
    // Like the column widths before, a place that cannot be kept is not worth a box at the end.
    (void)ui_model::WriteWindowSettings(ui_model::WindowSettingsPath(DmConfig().GetCSVPath()),
                                        Settings);
}

// ---- Place on the screen ----

ui_model::FrameMargins TFrmMainVarnholt::FrameMarginsNow() const {
    // The margins are the frame's thickness on each side. A frame at x 100 around contents at x
    // 108 gives Left 8, and Right and Bottom are measured from the inner edges outward.
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void TFrmMainVarnholt::PlaceOnScreen(const std::optional<ui_model::WindowPlace>& remembered) {
    std::vector<ui_model::ScreenRect> screens;
    std::size_t opening = 0;
    // Screens are listed in Qt's order. opening is the index of the screen the window is on now,
    // and it stays 0 if none matches.
    for (QScreen* each : QGuiApplication::screens()) {
        if (each == screen())
            opening = screens.size();
        screens.push_back(ToScreenRect(each->availableGeometry()));
    }
    ui_model::FrameMargins frame = FrameMarginsNow();
    // Before it is first shown the desktop has not framed the window yet: room for a title
    // bar, as the style draws one, until the real frame is known.
    if (windowHandle() == nullptr)
        frame.Top = std::max(frame.Top, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // PlaceWindow gets a start size of 827 by 486, scaled to the text. It also gets the remembered
    // place, the frame margins, the free area of every screen and the index of the current one.
    const ui_model::WindowPlace place = ui_model::PlaceWindow(
        remembered, TextScaled(827), TextScaled(486), frame, screens, opening);
    // A window's position is that of its frame; its size that of what the frame holds.
    move(place.Left, place.Top);
    resize(place.Width, place.Height);
    // The window is moved and sized before it is maximized, so the place set above is the normal
    // geometry it returns to later.
    if (place.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

ui_model::WindowPlace TFrmMainVarnholt::CurrentPlace() const {
    const bool maximized = isMaximized();
    // While maximized or minimized, the window's geometry is not its normal one, so normalGeometry
    // is taken instead. Subtracting the margins gives the frame's position, which move() expects:
    // inner x 108 with Left 8 is stored as 100.
    const QRect inner = maximized || isMinimized() ? normalGeometry() : geometry();
    const ui_model::FrameMargins frame = FrameMarginsNow();
    return {inner.x() - frame.Left, inner.y() - frame.Top, inner.width(), inner.height(),
            maximized};
}

void TFrmMainVarnholt::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Once the desktop has framed the window, the frame it drew must fit too.
    if (!Framed && !isMaximized()) {
        Framed = true;
        QTimer::singleShot(0, this, [this] { PlaceOnScreen(CurrentPlace()); });
    }
}

void TFrmMainVarnholt::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ApplyColours();
}

// The colours that stand apart from the desktop's: the pane, its grey status text and its
// links, the log's note colours. Taken from the palette, again whenever it changes.
void TFrmMainVarnholt::ApplyColours() {
    // A palette change can arrive before CreateLeftPane has made the pane. CreateControls applies
    // the colours once the controls exist.
    if (ShpMain == nullptr)
        return;
    SetPaneBackground(ShpMain);
    SetDarkText(LblStatus, PaneColour());
    for (ClickLabel* link : {LblBackupAdd, LblBackupRemove, LblAbout})
        link->MakeLink(PaneColour());
    const QPalette application = QApplication::palette();
    QPalette palette = DmeLog->palette();
    // The log is drawn on the palette's tooltip background, with the tooltip text colour passed
    // through ReadableOn against that background.
    const QColor note = application.color(QPalette::ToolTipBase);
    palette.setColor(QPalette::Base, note);
    palette.setColor(QPalette::Text, ReadableOn(application.color(QPalette::ToolTipText), note));
    DmeLog->setPalette(palette);
}

void TFrmMainVarnholt::closeEvent(QCloseEvent* event) {
    // When the model answers Hide, the close box only hides the window and the program runs on.
    // Otherwise the tick timer and the tray icon are stopped before Closed is emitted.
    if (Model->Close(ui_model::CloseRequest::CloseBox) == ui_model::CloseOutcome::Hide) {
        event->ignore();
        ShowHidden();
        return;
    }
    event->accept();
    TimLi->stop();
    TrayIcon->hide();
    emit Closed();
}

void TFrmMainVarnholt::ShowHidden() {
    // Without a system tray there is no icon to bring a hidden window back, so the window is
    // minimized instead.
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
    // Once shut down, the close box's own close asks nothing.
    Model->Close(ui_model::CloseRequest::MenuClose);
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
    // Each widget is chained to the one before it: seven widgets take six setTabOrder calls.
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    ApplyColours();

    // Every 500 ms the model gets a Tick. The timer runs from construction until closeEvent stops
    // it.
    TimLi = Named(new QTimer(this), "TimLi");
    TimLi->setInterval(500);
    connect(TimLi, &QTimer::timeout, this, &TFrmMainVarnholt::TimLiTimer);
    TimLi->start();
}

QWidget* TFrmMainVarnholt::CreateLeftPane() {
    // ShpMain is also the field ApplyColours tests, so colours are applied only once this pane
    // exists.
    auto* strip = ShpMain = Named(new QWidget, "ShpMain");
    strip->setFixedWidth(TextScaled(193));
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(TextScaled(8), TextScaled(8), TextScaled(8), TextScaled(6));
    layout->setSpacing(TextScaled(4));

    auto* heading = new QHBoxLayout;
    heading->addWidget(BoldLabel(ui_model::StatusHeading));
    heading->addStretch(1);
    heading->addWidget(new QLabel(ToQString(ui_model::PriorityCaption)));
    // The priority box starts at the start digit and that level's colour. PnlPriorityMouseDown
    // replaces both with the level the model returns.
    PnlPriority =
        Named(new ClickLabel(QString::number(ui_model::StartPriorityDigit)), "PnlPriority");
    PnlPriority->setFixedSize(TextScaled(16, 16));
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
    // Four lines at the least; a longer text, a failure's reason with its path, wraps onto
    // more lines, as many as eight. Its tooltip holds it whole all the same.
    LblStatus->setFixedWidth(TextScaled(161));
    LblStatus->setMinimumHeight(TextScaled(58));
    // The upper bound is eight lines of the label's font, but never less than the minimum. At a
    // line spacing of 16 it is 128 pixels.
    LblStatus->setMaximumHeight(
        std::max(TextScaled(58), 8 * LblStatus->fontMetrics().lineSpacing()));
    LblStatus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    LblStatus->setWordWrap(true);
    LblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(LblStatus, &ClickLabel::Clicked, this, &TFrmMainVarnholt::LblStatusClick);
    layout->addWidget(LblStatus);
    layout->addSpacing(TextScaled(8));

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
    layout->setContentsMargins(TextScaled(4), TextScaled(4), TextScaled(4), TextScaled(4));
    layout->setSpacing(0);

    DgsBackups = Named(new JobGridView, "DgsBackups");
    DtsBackups = Named(new JobGridModel(this), "DtsBackups");
    DgsBackups->setModel(DtsBackups);
    // Only the row of the new current index is passed on. GridRowChanged ignores it while ShowRows
    // is filling the grid.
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
    DmeLog->setFixedHeight(TextScaled(55));
    DmeLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DmeLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
        SbaPanels[i]->setFixedWidth(TextScaled(widths[i]));
        bar->addWidget(SbaPanels[i]);
    }
    // The third panel is the eliding path label. It is kept both in SbaPanels and as PathPanel, so
    // ShowProgress can give it the full text.
    PathPanel = new ElidedLabel;
    SbaPanels[2] = PathPanel;
    bar->addWidget(PathPanel, 1);
    // Names are given after all three panels exist, so the path panel is named too.
    for (std::size_t i = 0; i < SbaPanels.size(); ++i)
        SbaPanels[i]->setObjectName(QStringLiteral("SbaMainPanel%1").arg(i));
    setStatusBar(bar);
}

// The menu of a job's row: what the links and the grid's keys do to a job, and where its
// folders and its log are, reachable from the keyboard too (the menu key, Shift+F10).
void TFrmMainVarnholt::CreateJobMenu() {
    JobMenu = CreateMenu("JobMenu", Model->JobMenu());
}

QMenu* TFrmMainVarnholt::CreateMenu(const char* name,
                                    const std::vector<ui_model::MenuItem>& items) {
    QMenu* menu = Named(new QMenu(this), name);
    // Separators become menu lines. Every other item gets the one action ActionFor keeps for its
    // command.
    for (const ui_model::MenuItem& item : items) {
        if (item.Command == ui_model::MenuCommand::Separator)
            menu->addSeparator();
        else
            menu->addAction(ActionFor(item));
    }
    // Each time either menu opens, PopupMenuPopup brings its check marks and enabled states up to
    // date.
    connect(menu, &QMenu::aboutToShow, this, &TFrmMainVarnholt::PopupMenuPopup);
    return menu;
}

QAction* TFrmMainVarnholt::ActionFor(const ui_model::MenuItem& item) {
    // MenuActions holds one action per command. A command found in both the tray menu and the job
    // menu shares that action, so its text, state and handler are set only when it is first made.
    QAction*& action = MenuActions[item.Command];
    if (action != nullptr)
        return action;
    action = Named(new QAction(ToQString(item.Text), this), item.Name.data());
    action->setCheckable(item.Checkable);
    action->setChecked(item.Checked);
    action->setEnabled(item.Enabled);
    connect(action, &QAction::triggered, this,
            [this, command = item.Command] { RunMenuCommand(command); });
    return action;
}

// Several commands reuse the handlers of the links and the tray click, so a menu entry and its
// link act alike. Separator has no action and does nothing.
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
    case MenuCommand::RunAnyway:
        return MniRunAnywayClick();
    case MenuCommand::Restore:
        return MniRestoreClick();
    case MenuCommand::OpenVersions:
        return Model->OpenVersionsFolder();
    case MenuCommand::Exclusions:
        return MniExclusionsClick();
    // The model toggles the logon start, and the menus are refreshed at once so the check mark
    // shows the new state.
    case MenuCommand::LogonStart:
        Model->ToggleLogonStart();
        return PopupMenuPopup();
    case MenuCommand::Separator:
        return;
    }
}

void TFrmMainVarnholt::MniRunNowClick() {
    Model->RunNow();
}

void TFrmMainVarnholt::MniRunAnywayClick() {
    Model->RunAnyway();
}

void TFrmMainVarnholt::MniRestoreClick() {
    // With no subject from the model no dialog opens. Otherwise the dialog runs modally and is
    // destroyed at the end of the block.
    if (std::optional<ui_model::RestoreSubject> subject = Model->RestoreSubjectOfCurrent()) {
        TFrmRestore dialog(std::move(*subject), this);
        dialog.exec();
    }
}

void TFrmMainVarnholt::MniExclusionsClick() {
    if (std::optional<ui_model::ExclusionsSubject> subject = Model->ExclusionsSubjectOfCurrent()) {
        TFrmExclusions dialog(std::move(*subject), this);
        // The grid's tooltips name the patterns.
        if (dialog.exec() == QDialog::Accepted)
            Model->RefreshViews();
    }
}

void TFrmMainVarnholt::OpenJobFolder(JobField field) {
    Model->OpenJobFolder(field);
}

void TFrmMainVarnholt::CreateTrayIcon() {
    PopupMenu = CreateMenu("PopupMenu", Model->TrayMenu());

    // TrayAvailable is read once here. ShowHidden uses it to choose between hiding and minimizing.
    TrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    // These are the two tray images and the failed one, in that order. ShowTray picks one by the
    // index in the tray state.
    TrayImages = {QIcon(TrayImage(0)), QIcon(TrayImage(1)), QIcon(FailedTrayImage())};
    TrayIcon = Named(new QSystemTrayIcon(TrayImages[0], this), "TrayIcon");
    TrayIcon->setToolTip(ToQString(ui_model::TrayToolTip));
    TrayIcon->setContextMenu(PopupMenu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click opens the window. The context menu is left to the tray.
                if (reason == QSystemTrayIcon::Trigger)
                    TrayIconClick();
            });
    TrayIcon->show();
}

// ---- What the model asks of its view ----

void TFrmMainVarnholt::Post(std::function<void()> step) {
    // The step runs later from this window's event loop, after the caller's own code has returned,
    // whichever thread posts it.
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

// YesClose returns its own answer. YesNo and OkCancel map yes or OK to Yes and anything else to
// No. Dismissed is left only for a Buttons value outside those three.
ui_model::Answer TFrmMainVarnholt::Ask(const ui_model::Question& question) {
    using ui_model::Answer;
    const QString text = ToQString(question.Text);
    switch (question.Buttons) {
    case ui_model::AnswerButtons::YesClose:
        return AskYesClose(this, text);
    case ui_model::AnswerButtons::YesNo:
        return AskYesNo(this, text) ? Answer::Yes : Answer::No;
    case ui_model::AnswerButtons::OkCancel:
        return AskOkCancel(this, text) ? Answer::Yes : Answer::No;
    }
    return Answer::Dismissed;
}

void TFrmMainVarnholt::ShowError(std::string_view text) {
    ShowErrorBox(this, ToQString(text));
}

void TFrmMainVarnholt::ShowWarning(std::string_view text) {
    ShowWarningBox(this, ToQString(text));
}

void TFrmMainVarnholt::Notify(const ui_model::Notice& notice) {
    const QString title = ToQString(notice.Title);
    const QString text = ToQString(notice.Text);
    // The desktop's own notifications where it has them; the tray's balloon is only drawn by
    // some trays, and by none that lacks the old protocol.
    if (!ui_model::NotifyOnDesktop(notice))
        TrayIcon->showMessage(title, text, QSystemTrayIcon::Warning);
    // NotificationShown is emitted whichever way the notice was shown.
    emit NotificationShown(title, text);
}

void TFrmMainVarnholt::ShowRows(const std::vector<ui_model::GridRow>& rows, int current) {
    // Refreshing is set while the model's rows are shown, so the selection changes this causes do
    // not come back to the model through GridRowChanged. A current of -1 leaves the selection as
    // the grid model's Show left it.
    Refreshing = true;
    DtsBackups->Show(rows, current);
    if (current >= 0)
        DgsBackups->selectionModel()->setCurrentIndex(DtsBackups->index(current, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    Refreshing = false;
}

int TFrmMainVarnholt::CurrentRow() const {
    return DgsBackups->currentIndex().row();
}

void TFrmMainVarnholt::GridRowChanged(int row) {
    // A row of -1 means there is no current index and is not passed on. Otherwise the grid model
    // learns the row before the model is told.
    if (Refreshing || row < 0)
        return;
    DtsBackups->SetCurrentRow(row);
    Model->CurrentRowChanged(row);
}

void TFrmMainVarnholt::ShowLog(const std::string& text) {
    const QString log = DisplayText(text);
    // The text is replaced only when it differs, so showing the same log again leaves the pane's
    // cursor and scroll position alone.
    if (DmeLog->toPlainText() != log)
        DmeLog->setPlainText(log);
}

void TFrmMainVarnholt::ShowTray(const ui_model::TrayState& state) {
    // CurrentImage holds the index last set, so the icon is replaced only on a change. The tooltip
    // is compared in the same way.
    if (state.Image != CurrentImage) {
        CurrentImage = state.Image;
        TrayIcon->setIcon(TrayImages[state.Image]);
    }
    if (const QString tip = ToQString(state.ToolTip); TrayIcon->toolTip() != tip)
        TrayIcon->setToolTip(tip);
}

void TFrmMainVarnholt::ShowProgress(const ui_model::ProgressTexts& texts) {
    const QString status = DisplayText(texts.Status);
    // Only the status label compares before setting, because its tooltip follows its text. The
    // panels are set every time, and the path goes through SetFullText so it can be elided.
    if (LblStatus->text() != status) {
        LblStatus->setText(status);
        // A text longer than its box shows, a long path included, is whole in its tooltip.
        LblStatus->setToolTip(status);
    }
    SbaPanels[0]->setText(ToQString(texts.FolderCounts));
    SbaPanels[1]->setText(ToQString(texts.Copied));
    PathPanel->SetFullText(ToQString(texts.CurrentPath));
}

bool TFrmMainVarnholt::OpenFolder(const std::string& folder) {
    // The desktop's opener is started whether or not it finds a program for folders, and then
    // fails where nobody sees it: without a file manager the user hears so from the model.
    return platform::HasFileManager() &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(folder)));
}

// ---- Handlers ----

void TFrmMainVarnholt::TimLiTimer() {
    Model->Tick();
}

void TFrmMainVarnholt::LblStatusClick() {
    Model->CheckNow();
}

void TFrmMainVarnholt::LblBackupAddClick() {
    // The add dialog is made on first use, parented to this window, and kept for later clicks.
    if (AddDialog == nullptr)
        AddDialog = new TFrmBackupAdd(DmConfig(), this);
    AddDialog->Reset();
    AddDialog->exec();
}

void TFrmMainVarnholt::LblAboutClick() {
    // The about box is made once in the same way, then shown modally each time.
    if (AboutBox == nullptr)
        AboutBox = new TFrmAbout(this);
    AboutBox->exec();
}

void TFrmMainVarnholt::LblBackupRemoveClick() {
    Model->RemoveJob();
}

void TFrmMainVarnholt::DgsBackupsDeleteRecord() {
    Model->DeleteRecord();
}

void TFrmMainVarnholt::ForceBackup() {
    Model->ForceBackup();
}

void TFrmMainVarnholt::PnlPriorityMouseDown(Qt::MouseButton button) {
    // Left and right presses map to their own kinds and any other button to Other. The model picks
    // the level from that.
    const ui_model::PressedButton pressed = button == Qt::LeftButton ? ui_model::PressedButton::Left
                                            : button == Qt::RightButton
                                                ? ui_model::PressedButton::Right
                                                : ui_model::PressedButton::Other;
    const ui_model::PriorityLevel& level = Model->PressPriority(pressed);
    PnlPriority->setText(QString::number(level.Digit));
    SetBackground(PnlPriority, ToQColor(level.Colour));
}

void TFrmMainVarnholt::TrayIconClick() {
    // The model decides from whether the window is visible and whether it is minimized. Unless it
    // answers Hide, the window is brought forward.
    if (Model->TrayClicked(isVisible(), isMinimized()) == ui_model::TrayClick::Hide) {
        hide();
        return;
    }
    ShowFromOtherInstance();
}

void TFrmMainVarnholt::ShowFromOtherInstance() {
    Model->WindowShown();
    // Only the minimized bit is cleared, so a maximized window comes back maximized. show, raise
    // and activateWindow then bring it to the front.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TFrmMainVarnholt::PopupMenuPopup() {
    // Both menus are walked, and each action's enabled state, and the check mark of a checkable
    // one, are set from the model's items. MenuActions.at expects an action for every command,
    // which CreateMenu makes for both menus in CreateControls, before FormCreate first calls this.
    for (const auto& items : {Model->TrayMenu(), Model->JobMenu()})
        for (const ui_model::MenuItem& item : items) {
            if (item.Command == ui_model::MenuCommand::Separator)
                continue;
            QAction* action = MenuActions.at(item.Command);
            if (item.Checkable)
                action->setChecked(item.Checked);
            action->setEnabled(item.Enabled);
        }
}

void TFrmMainVarnholt::MniPauseClick() {
    // The pause state lives in the model. The menus are refreshed so its check mark follows.
    Model->TogglePause();
    PopupMenuPopup();
}

} // namespace varnholt::ui
