// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dialog in which the user describes a new backup job: source and target folder, interval
// in days, the days its versions are kept, mode, and what it leaves out of the usual clutter. It
// checks the folders, appends the job with the next ID and saves, and writes the job's settings. It
// asks before a job whose first run would replace or delete files already in its target.

#include "jobstore/dm_config.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <vector>

namespace varnholt::ui {

class TFrmBackupAdd : public QDialog {
    Q_OBJECT
public:
    TFrmBackupAdd(TDmConfig& config, QWidget* parent);

    // Empties the boxes and sets the start values: the dialog opens so every time, so that
    // Enter never adds the last job again.
    void Reset();
    void BtnAddClick();
    void BtnSourceFolderClick();
    void BtnTargetFolderClick();
    void RbtModeClick();

protected:
    // Every opening starts at the source folder's box.
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* EdtSourceFolder = nullptr;
    QLineEdit* EdtTargetFolder = nullptr;
    QLineEdit* EdtInterval = nullptr;
    QLineEdit* EdtKeepDays = nullptr;
    QToolButton* BtnSourceFolder = nullptr;
    QToolButton* BtnTargetFolder = nullptr;
    QRadioButton* RbtModeMirror = nullptr;
    QRadioButton* RbtModeCopy = nullptr;
    // One a group of ui_model::ExclusionDefaults, in its order.
    std::vector<QCheckBox*> ChkExclusions;
    QLabel* LblInfo = nullptr;
    QLabel* LblBeCareful = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnAdd = nullptr;

    QWidget* CreateGroupBox();
    QToolButton* CreateFolderButton();
    QLayout* NumberRow(QLineEdit*& edit, const char* name, std::string_view text);
    void ChooseFolder(QLineEdit* edit, const QString& title);

    TDmConfig& Config;
};

} // namespace varnholt::ui
