// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_backup_add.h"

#include "ui/images.h"
#include "ui/message_boxes.h"
#include "ui/qt_text.h"
#include "ui/widget_style.h"
#include "ui_model/add_job_dialog.h"
#include "ui_model/exclusion_defaults.h"
#include "ui_model/window_texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace varnholt::ui {
// Keeps a reference to the configuration, so the configuration must outlive the dialog;
// BtnAddClick adds the new job to it.
TFrmBackupAdd::TFrmBackupAdd(TDmConfig& config, QWidget* parent) : QDialog(parent), Config(config) {
    SetUpFixedDialog(this, ToQString(ui_model::AddDialogCaption), 407, 291);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(TextScaled(8), TextScaled(8), TextScaled(7), TextScaled(8));
    layout->setSpacing(4);
    layout->addWidget(CreateGroupBox());

    LblInfo = Named(new QLabel(ToQString(ui_model::MirrorNote)), "LblInfo");
    LblInfo->setWordWrap(true);
    LblInfo->setFixedSize(TextScaled(353, 29));
    const QColor background = QApplication::palette().color(QPalette::Window);
    SetDarkText(LblInfo, background);
    layout->addWidget(LblInfo);
    LblBeCareful = Named(FontLabel(ToQString(ui_model::BeCarefulText), 16, false), "LblBeCareful");
    SetDarkText(LblBeCareful, background);
    layout->addWidget(LblBeCareful);
    // The stretch keeps the buttons at the bottom when RbtModeClick hides the two notes.
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnCancel = Named(new QPushButton(ToQString(ui_model::CancelText)), "BtnCancel");
    BtnAdd = Named(new QPushButton(ToQString(ui_model::AddText)), "BtnAdd");
    // Add is the default button, so Enter in any of the line edits runs BtnAddClick.
    BtnAdd->setDefault(true);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnAdd);
    layout->addLayout(buttons);
    // Cancel rejects the dialog with nothing added, while Add closes it only once the job was
    // added.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmBackupAdd::BtnAddClick);

    // Each folder's button right after its box, so that the keyboard reaches the pickers.
    setTabOrder(BtnCancel, BtnAdd);
    // The chain runs from Add through the source box and its picker, the target box and its
    // picker, the two day boxes and the mode buttons, then on to the exclusion boxes.
    setTabOrder(BtnAdd, EdtSourceFolder);
    setTabOrder(EdtSourceFolder, BtnSourceFolder);
    setTabOrder(BtnSourceFolder, EdtTargetFolder);
    setTabOrder(EdtTargetFolder, BtnTargetFolder);
    setTabOrder(BtnTargetFolder, EdtInterval);
    setTabOrder(EdtInterval, EdtKeepDays);
    setTabOrder(EdtKeepDays, RbtModeMirror);
    setTabOrder(RbtModeMirror, RbtModeCopy);
    QWidget* last = RbtModeCopy;
    for (QCheckBox* check : ChkExclusions)
        setTabOrder(std::exchange(last, check), check);
}

void TFrmBackupAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus goes to the source box at every showing, after the base class has shown the
    // dialog.
    EdtSourceFolder->setFocus();
}

QWidget* TFrmBackupAdd::CreateGroupBox() {
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("GbxMain"));
    box->setFixedSize(TextScaled(392, 215));
    // Column 0 holds the right-aligned labels, column 1 the edits and column 2 the folder buttons;
    // the day rows, the modes and the exclusions span columns 1 and 2.
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    auto addLabel = [grid](const QString& text, int row) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
    };

    // The edit and the button are taken as references to the member pointers, so the lambda fills
    // the source pair and the target pair; click is the member function the button's clicked
    // signal calls.
    auto addFolderRow = [&](const QString& text, int row, QLineEdit*& edit, QToolButton*& button,
                            void (TFrmBackupAdd::*click)(), const char* editName,
                            const char* buttonName) {
        addLabel(text, row);
        edit = Named(new QLineEdit, editName);
        edit->setFixedWidth(TextScaled(234));
        grid->addWidget(edit, row, 1);
        button = Named(CreateFolderButton(), buttonName);
        grid->addWidget(button, row, 2);
        connect(button, &QToolButton::clicked, this, click);
    };
    addFolderRow(ToQString(ui_model::SourceFolderLabel), 0, EdtSourceFolder, BtnSourceFolder,
                 &TFrmBackupAdd::BtnSourceFolderClick, "EdtSourceFolder", "BtnSourceFolder");
    addFolderRow(ToQString(ui_model::TargetFolderLabel), 1, EdtTargetFolder, BtnTargetFolder,
                 &TFrmBackupAdd::BtnTargetFolderClick, "EdtTargetFolder", "BtnTargetFolder");

    addLabel(ToQString(ui_model::IntervalLabel), 2);
    grid->addLayout(NumberRow(EdtInterval, "EdtInterval", ui_model::StartIntervalText), 2, 1, 1, 2);
    addLabel(ToQString(ui_model::KeepDaysLabel), 3);
    grid->addLayout(NumberRow(EdtKeepDays, "EdtKeepDays", ui_model::StartKeepDaysText), 3, 1, 1, 2);

    auto* modes = new QHBoxLayout;
    RbtModeMirror = Named(new QRadioButton(ToQString(ui_model::MirrorText)), "RbtModeMirror");
    RbtModeMirror->setChecked(true);
    RbtModeCopy = Named(new QRadioButton(ToQString(ui_model::CopyText)), "RbtModeCopy");
    modes->addWidget(RbtModeMirror);
    modes->addWidget(RbtModeCopy);
    modes->addStretch(1);
    grid->addLayout(modes, 4, 1, 1, 2);
    // Both radio buttons run the same slot, which only reads whether mirror is checked.
    connect(RbtModeMirror, &QRadioButton::clicked, this, &TFrmBackupAdd::RbtModeClick);
    connect(RbtModeCopy, &QRadioButton::clicked, this, &TFrmBackupAdd::RbtModeClick);

    addLabel(ToQString(ui_model::LeaveOutLabel), 5);
    auto* exclusions = new QGridLayout;
    exclusions->setContentsMargins(0, 0, 0, 0);
    exclusions->setVerticalSpacing(2);
    const std::vector<ui_model::ExclusionDefault>& defaults = ui_model::ExclusionDefaults();
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        auto* check = Named(new QCheckBox(ToQString(defaults[i].Name)),
                            std::string(defaults[i].ControlName).c_str());
        check->setToolTip(ToQString(ui_model::JoinedPatterns(defaults[i])));
        // Two to a column, the short names first, so that the long ones have the room.
        exclusions->addWidget(check, static_cast<int>(i % 2), static_cast<int>(i / 2));
        // ChkExclusions keeps the boxes in the order of ExclusionDefaults, and BtnAddClick reads
        // their flags back by that position.
        ChkExclusions.push_back(check);
    }
    grid->addLayout(exclusions, 5, 1, 2, 2);
    return box;
}

// A short box for a number of days, with "days" after it.
QLayout* TFrmBackupAdd::NumberRow(QLineEdit*& edit, const char* name, std::string_view text) {
    auto* row = new QHBoxLayout;
    edit = Named(new QLineEdit(ToQString(text)), name);
    edit->setFixedWidth(TextScaled(42));
    row->addWidget(edit);
    row->addWidget(new QLabel(ToQString(ui_model::DaysLabel)));
    row->addStretch(1);
    return row;
}

QToolButton* TFrmBackupAdd::CreateFolderButton() {
    auto* button = new QToolButton;
    button->setFixedSize(TextScaled(23, 22));
    button->setAutoRaise(true);
    button->setIcon(QIcon(FolderImage()));
    button->setIconSize(QSize(16, 16));
    // StrongFocus lets Tab reach the picker, as the tab order set in the constructor expects.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void TFrmBackupAdd::Reset() {
    EdtSourceFolder->clear();
    EdtTargetFolder->clear();
    EdtInterval->setText(ToQString(ui_model::StartIntervalText));
    EdtKeepDays->setText(ToQString(ui_model::StartKeepDaysText));
    RbtModeMirror->setChecked(true);
    for (QCheckBox* check : ChkExclusions)
        check->setChecked(false);
    // setChecked does not emit clicked, so the slot is called directly to bring the notes back in
    // line with the mirror button.
    RbtModeClick();
    EdtSourceFolder->setFocus();
}

void TFrmBackupAdd::RbtModeClick() {
    const bool shown = ui_model::ModeNotesShown(RbtModeMirror->isChecked());
    LblInfo->setVisible(shown);
    LblBeCareful->setVisible(shown);
}

void TFrmBackupAdd::BtnSourceFolderClick() {
    ChooseFolder(EdtSourceFolder, ToQString(ui_model::ChooseSourceTitle));
}

void TFrmBackupAdd::BtnTargetFolderClick() {
    ChooseFolder(EdtTargetFolder, ToQString(ui_model::ChooseTargetTitle));
}

void TFrmBackupAdd::ChooseFolder(QLineEdit* edit, const QString& title) {
    QString start =
        QDir(edit->text()).exists() && !edit->text().isEmpty() ? edit->text() : QString();
    QString chosen =
        QFileDialog::getExistingDirectory(this, title, start, QFileDialog::ShowDirsOnly);
    // An empty result means the picker was cancelled, and the box keeps its text.
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

void TFrmBackupAdd::BtnAddClick() {
    // The four boxes go over as typed, together with the mirror flag; checking them is left to
    // AddNewJob.
    ui_model::NewJobInput input{EdtSourceFolder->text().toStdString(),
                                EdtTargetFolder->text().toStdString(),
                                EdtInterval->text().toStdString(),
                                EdtKeepDays->text().toStdString(), RbtModeMirror->isChecked()};
    for (const QCheckBox* check : ChkExclusions)
        input.Exclusions.push_back(check->isChecked());
    const ui_model::NewJobCheck check =
        ui_model::AddNewJob(Config, input, [this](std::string_view question) {
            return AskYesNo(this, ToQString(question));
        });
    // Both folder boxes take the paths AddNewJob gives back, even when the job was not added, so
    // they show the paths in the form the check used.
    EdtSourceFolder->setText(ToQString(check.Source));
    EdtTargetFolder->setText(ToQString(check.Target));
    // A job added with its settings unwritten is there all the same: the error says so.
    if (!check.Error.empty())
        ShowErrorBox(this, ToQString(check.Error));
    // Without Added the dialog stays open with its entries kept, so they can be corrected.
    if (check.Added)
        accept();
}

} // namespace varnholt::ui
