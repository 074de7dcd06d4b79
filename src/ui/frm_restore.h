// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dialog that brings a backup back as it was before one of its runs: the runs of the
// job's version store, newest first, and the folder to restore into. It stays open on a
// refusal, so that another folder can be chosen.

#include "ui_model/restore_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace varnholt::ui {

class TFrmRestore : public QDialog {
    Q_OBJECT
public:
    TFrmRestore(ui_model::RestoreSubject subject, QWidget* parent);

    void BtnRestoreClick();
    void BtnRestoreFolderClick();

private:
    QListWidget* LstRuns = nullptr;
    QLineEdit* EdtRestoreFolder = nullptr;
    QToolButton* BtnRestoreFolder = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnRestore = nullptr;

    ui_model::RestoreSubject Subject;
};

} // namespace varnholt::ui
