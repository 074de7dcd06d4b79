// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_restore.h"

#include "ui/images.h"
#include "ui/message_boxes.h"
#include "ui/qt_text.h"
#include "ui/widget_style.h"
#include "ui_model/window_texts.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace varnholt::ui {

// Subject is moved in, and the list shows Subject.Runs in the order they are held, so a row's
// number is also its index in Subject.Runs, which BtnRestoreClick relies on.
TFrmRestore::TFrmRestore(ui_model::RestoreSubject subject, QWidget* parent)
    : QDialog(parent), Subject(std::move(subject)) {
    SetUpFixedDialog(this, ToQString(ui_model::RestoreCaption(Subject.JobId)), 460, 300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ToQString(ui_model::RunsLabel)));
    LstRuns = Named(new QListWidget, "LstRuns");
    for (const ui_model::RunChoice& run : Subject.Runs)
        LstRuns->addItem(ToQString(run.Text));
    // With no runs there is no row 0, so nothing is selected and currentRow() stays -1; Restore
    // then does nothing.
    LstRuns->setCurrentRow(0);
    // The stretch factor of 1 gives the list all the height the other rows leave over.
    layout->addWidget(LstRuns, 1);

    layout->addWidget(new QLabel(ToQString(ui_model::RestoreFolderLabel)));
    auto* folder = new QHBoxLayout;
    EdtRestoreFolder = Named(new QLineEdit, "EdtRestoreFolder");
    folder->addWidget(EdtRestoreFolder, 1);
    BtnRestoreFolder = Named(new QToolButton, "BtnRestoreFolder");
    BtnRestoreFolder->setAutoRaise(true);
    BtnRestoreFolder->setIcon(QIcon(FolderImage()));
    folder->addWidget(BtnRestoreFolder);
    layout->addLayout(folder);
    connect(BtnRestoreFolder, &QToolButton::clicked, this, &TFrmRestore::BtnRestoreFolderClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnCancel = Named(new QPushButton(ToQString(ui_model::CancelText)), "BtnCancel");
    BtnRestore = Named(new QPushButton(ToQString(ui_model::RestoreButtonText)), "BtnRestore");
    // As the default button, Restore is pressed by Enter in the folder field as well.
    BtnRestore->setDefault(true);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnRestore);
    layout->addLayout(buttons);
    // Cancel closes at once; Restore closes the dialog only through accept() after a success.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnRestore, &QPushButton::clicked, this, &TFrmRestore::BtnRestoreClick);
}

void TFrmRestore::BtnRestoreFolderClick() {
    // The folder dialog opens at whatever the field holds, which may be empty.
    const QString chosen =
        QFileDialog::getExistingDirectory(this, ToQString(ui_model::ChooseRestoreFolderTitle),
                                          EdtRestoreFolder->text(), QFileDialog::ShowDirsOnly);
    // Cancelling the folder dialog returns an empty string, and the field keeps its text.
    if (!chosen.isEmpty())
        EdtRestoreFolder->setText(QDir::toNativeSeparators(chosen));
}

void TFrmRestore::BtnRestoreClick() {
    const int run = LstRuns->currentRow();
    // Guards against no current row (-1) and against a row outside Subject.Runs.
    if (run < 0 || run >= static_cast<int>(Subject.Runs.size()))
        return;
    // The folder goes as typed, possibly empty, in UTF-8; judging it is RestoreInto's job, as is
    // reporting the result.
    const ui_model::RestoreResult result =
        ui_model::RestoreInto(Subject.Target, Subject.Runs[static_cast<std::size_t>(run)].Time,
                              EdtRestoreFolder->text().toStdString());
    // On a refusal only the error box shows and the dialog stays open, so another folder can be
    // tried.
    if (!result.Ok) {
        ShowErrorBox(this, ToQString(result.Text));
        return;
    }
    ShowInformationBox(this, ToQString(result.Text));
    accept();
}

} // namespace varnholt::ui
