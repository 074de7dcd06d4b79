// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's modal boxes: errors, and the questions with their fixed button sets.

#include "ui_model/window_actions.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace varnholt::ui {

// An error box with the error icon and the single button OK.
void ShowErrorBox(QWidget* parent, const QString& text);
// The same with the warning icon, for what the program could work around.
void ShowWarningBox(QWidget* parent, const QString& text);
// The same with the information icon, for what went well.
void ShowInformationBox(QWidget* parent, const QString& text);

// The close box's question, with the buttons Yes and Close. Escape and the box's own close
// button answer neither: Dismissed.
ui_model::Answer AskYesClose(QWidget* parent, const QString& text);
// A question with the buttons Yes and No; true only for Yes.
bool AskYesNo(QWidget* parent, const QString& text);
// A confirmation with the buttons OK and Cancel; true only for OK.
bool AskOkCancel(QWidget* parent, const QString& text);

// Runs a step of a handler and shows any error of the job store or of saving in an error box
// with the error's own text; the program goes on. Gives false when the step failed.
bool ReportErrors(QWidget* parent, const std::function<void()>& step);

} // namespace varnholt::ui
