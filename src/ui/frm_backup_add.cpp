#include "ui/frm_backup_add.h"

#include "jobstore/job_actions.h"
#include "ui/images.h"
#include "ui/message_boxes.h"
#include "ui/widget_style.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <filesystem>

namespace varnholt::ui {
namespace {

// Folders are kept as full paths: a relative one would name another folder for every
// working folder the program happens to start in.
bool IsFullPath(const std::string& folder) {
    return std::filesystem::path(folder).is_absolute();
}

} // namespace

TFrmBackupAdd::TFrmBackupAdd(TDmConfig& config, QWidget* parent) : QDialog(parent), Config(config) {
    SetUpFixedDialog(this, QStringLiteral("Add new path to backup"), 407, 205);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 7, 8);
    layout->setSpacing(4);
    layout->addWidget(CreateGroupBox());

    LblInfo =
        Named(new QLabel(QStringLiteral("Note: Target path will be always updated with source "
                                        "folder. All others data in target folder will be "
                                        "deleted.")),
              "LblInfo");
    LblInfo->setWordWrap(true);
    LblInfo->setFixedSize(353, 29);
    SetDarkText(LblInfo);
    layout->addWidget(LblInfo);
    LblBeCareful = Named(FontLabel(QStringLiteral("Be careful !!!"), 16, false), "LblBeCareful");
    SetDarkText(LblBeCareful);
    layout->addWidget(LblBeCareful);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "BtnCancel");
    BtnAdd = Named(new QPushButton(QStringLiteral("Add backup")), "BtnAdd");
    BtnAdd->setDefault(true);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnAdd);
    layout->addLayout(buttons);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmBackupAdd::BtnAddClick);

    setTabOrder(BtnCancel, BtnAdd);
    setTabOrder(BtnAdd, EdtSourceFolder);
    setTabOrder(EdtSourceFolder, EdtTargetFolder);
    setTabOrder(EdtTargetFolder, EdtInterval);
    setTabOrder(EdtInterval, RbtModeMirror);
    setTabOrder(RbtModeMirror, RbtModeCopy);
    BtnCancel->setFocus();
}

QWidget* TFrmBackupAdd::CreateGroupBox() {
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("GbxMain"));
    box->setFixedSize(392, 129);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    auto addLabel = [grid](const QString& text, int row) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
    };

    auto addFolderRow = [&](const QString& text, int row, QLineEdit*& edit, QToolButton*& button,
                            void (TFrmBackupAdd::*click)(), const char* editName,
                            const char* buttonName) {
        addLabel(text, row);
        edit = Named(new QLineEdit, editName);
        edit->setFixedWidth(234);
        grid->addWidget(edit, row, 1);
        button = Named(CreateFolderButton(), buttonName);
        grid->addWidget(button, row, 2);
        connect(button, &QToolButton::clicked, this, click);
    };
    addFolderRow(QStringLiteral("Source folder (PC)"), 0, EdtSourceFolder, BtnSourceFolder,
                 &TFrmBackupAdd::BtnSourceFolderClick, "EdtSourceFolder", "BtnSourceFolder");
    addFolderRow(QStringLiteral("Target folder (NAS)"), 1, EdtTargetFolder, BtnTargetFolder,
                 &TFrmBackupAdd::BtnTargetFolderClick, "EdtTargetFolder", "BtnTargetFolder");

    addLabel(QStringLiteral("Backup interval"), 2);
    auto* interval = new QHBoxLayout;
    EdtInterval = Named(new QLineEdit(QStringLiteral("7")), "EdtInterval");
    EdtInterval->setFixedWidth(42);
    interval->addWidget(EdtInterval);
    interval->addWidget(new QLabel(QStringLiteral("days")));
    interval->addStretch(1);
    grid->addLayout(interval, 2, 1, 1, 2);

    auto* modes = new QHBoxLayout;
    RbtModeMirror = Named(new QRadioButton(QStringLiteral("Mirror")), "RbtModeMirror");
    RbtModeMirror->setChecked(true);
    RbtModeCopy =
        Named(new QRadioButton(QStringLiteral("Copy (don't delete on target)")), "RbtModeCopy");
    modes->addWidget(RbtModeMirror);
    modes->addWidget(RbtModeCopy);
    modes->addStretch(1);
    grid->addLayout(modes, 3, 1, 1, 2);
    connect(RbtModeMirror, &QRadioButton::clicked, this, &TFrmBackupAdd::RbtModeClick);
    connect(RbtModeCopy, &QRadioButton::clicked, this, &TFrmBackupAdd::RbtModeClick);
    return box;
}

QToolButton* TFrmBackupAdd::CreateFolderButton() {
    auto* button = new QToolButton;
    button->setFixedSize(23, 22);
    button->setAutoRaise(true);
    button->setIcon(QIcon(FolderImage()));
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TFrmBackupAdd::keyPressEvent(QKeyEvent* event) {
    // No button answers Esc.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmBackupAdd::RbtModeClick() {
    bool mirror = RbtModeMirror->isChecked();
    LblInfo->setVisible(mirror);
    LblBeCareful->setVisible(mirror);
}

void TFrmBackupAdd::BtnSourceFolderClick() {
    ChooseFolder(EdtSourceFolder, QStringLiteral("Choose source folder"));
}

void TFrmBackupAdd::BtnTargetFolderClick() {
    ChooseFolder(EdtTargetFolder, QStringLiteral("Choose target folder"));
}

void TFrmBackupAdd::ChooseFolder(QLineEdit* edit, const QString& title) {
    QString start =
        QDir(edit->text()).exists() && !edit->text().isEmpty() ? edit->text() : QString();
    QString chosen =
        QFileDialog::getExistingDirectory(this, title, start, QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

void TFrmBackupAdd::BtnAddClick() {
    std::string source = TrimFolderText(EdtSourceFolder->text().toStdString());
    EdtSourceFolder->setText(QString::fromStdString(source));
    std::string target = TrimFolderText(EdtTargetFolder->text().toStdString());
    EdtTargetFolder->setText(QString::fromStdString(target));

    QString error = QString::fromStdString(CheckNewJobFolders(source, target));
    if (error.isEmpty() && !IsFullPath(source))
        error = SourceNotFullError;
    if (error.isEmpty() && !IsFullPath(target))
        error = TargetNotFullError;
    if (!error.isEmpty()) {
        ShowErrorBox(this, error);
        return;
    }
    std::int32_t interval = ParseIntervalText(EdtInterval->text().toStdString());
    bool added = ReportErrors(
        this, [&] { AddBackupJob(Config, source, target, interval, RbtModeMirror->isChecked()); });
    if (added)
        accept();
}

} // namespace varnholt::ui
