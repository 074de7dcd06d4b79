// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dialog that edits what a job leaves out: its patterns one a line, its delete-excluded
// setting, the lines that cannot be used named as they are typed, and a count of what the
// patterns leave out of the source, made anew a moment after the typing stops.

#include "ui_model/exclusions_dialog.h"
#include "ui_model/left_out_count.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace varnholt::ui {

class TFrmExclusions : public QDialog {
    Q_OBJECT
public:
    TFrmExclusions(ui_model::ExclusionsSubject subject, QWidget* parent);

    void BtnSaveClick();

private:
    void PatternsChanged();
    void ShowCount();

    QPlainTextEdit* EdtPatterns = nullptr;
    QCheckBox* ChkDeleteExcluded = nullptr;
    QLabel* LblBadLines = nullptr;
    QLabel* LblCount = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnSave = nullptr;
    QTimer* CountTimer = nullptr;

    ui_model::ExclusionsSubject Subject;
    // Last, so that its count stops before anything it tells is gone.
    ui_model::LeftOutCounter Counter;
};

} // namespace varnholt::ui
