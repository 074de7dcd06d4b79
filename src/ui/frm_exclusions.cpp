// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_exclusions.h"

#include "ui/message_boxes.h"
#include "ui/qt_text.h"
#include "ui/widget_style.h"
#include "ui_model/window_texts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace varnholt::ui {

// The subject is moved in before anything reads it. The counter's callback only queues ShowCount,
// and ShowCount fetches the latest count itself, so no count travels between the threads.
TFrmExclusions::TFrmExclusions(ui_model::ExclusionsSubject subject, QWidget* parent)
    : QDialog(parent), Subject(std::move(subject)), Counter([this] {
          // Told on the counting thread: shown on this one.
          QMetaObject::invokeMethod(this, &TFrmExclusions::ShowCount, Qt::QueuedConnection);
      }) {
    SetUpFixedDialog(this, ToQString(ui_model::ExclusionsCaption(Subject.JobId)), 460, 360);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(ToQString(ui_model::PatternsLabel));
    label->setWordWrap(true);
    layout->addWidget(label);
    // The editor starts with the subject's saved text, and the check box starts with its saved
    // delete setting.
    EdtPatterns = Named(new QPlainTextEdit(ToQString(Subject.Text)), "EdtPatterns");
    EdtPatterns->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(EdtPatterns, 1);
    LblBadLines = Named(new QLabel, "LblBadLines");
    LblBadLines->setWordWrap(true);
    LblBadLines->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(LblBadLines);
    LblCount = Named(new QLabel, "LblCount");
    LblCount->setWordWrap(true);
    layout->addWidget(LblCount);
    ChkDeleteExcluded =
        Named(new QCheckBox(ToQString(ui_model::DeleteExcludedText)), "ChkDeleteExcluded");
    ChkDeleteExcluded->setChecked(Subject.DeleteExcluded);
    layout->addWidget(ChkDeleteExcluded);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnCancel = Named(new QPushButton(ToQString(ui_model::CancelText)), "BtnCancel");
    BtnSave = Named(new QPushButton(ToQString(ui_model::SaveButtonText)), "BtnSave");
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnSave);
    layout->addLayout(buttons);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSave, &QPushButton::clicked, this, &TFrmExclusions::BtnSaveClick);

    // The source is walked anew only once the typing stops.
    CountTimer = new QTimer(this);
    CountTimer->setSingleShot(true);
    CountTimer->setInterval(ui_model::ExclusionsCountDelayMs);
    connect(CountTimer, &QTimer::timeout, this,
            [this] { Counter.Start(Subject.Source, EdtPatterns->toPlainText().toStdString()); });
    connect(EdtPatterns, &QPlainTextEdit::textChanged, this, &TFrmExclusions::PatternsChanged);
    // This runs once for the starting text, so any bad lines show at once and the first count
    // starts after the usual delay.
    PatternsChanged();
}

// Each edit recomputes the bad lines at once and resets the count label to the text for no count
// yet. Restarting the single-shot timer pushes its timeout back, so steady typing keeps postponing
// the walk of the source.
void TFrmExclusions::PatternsChanged() {
    const std::string bad = ui_model::BadLinesText(EdtPatterns->toPlainText().toStdString());
    LblBadLines->setText(ToQString(bad));
    LblBadLines->setVisible(!bad.empty());
    LblCount->setText(ToQString(ui_model::LeftOutText(std::nullopt)));
    CountTimer->start();
}

void TFrmExclusions::ShowCount() {
    // A count of patterns typed over since is not shown: the next one is on its way.
    if (!CountTimer->isActive())
        if (std::optional<ui_model::LeftOutCount> count = Counter.Latest())
            LblCount->setText(ToQString(ui_model::LeftOutText(count)));
}

// SaveExclusions returns an empty text on success, or an error text. On an error the box is shown
// and the dialog stays open with the edits. Accepting lets the caller refresh its views.
void TFrmExclusions::BtnSaveClick() {
    const std::string error = ui_model::SaveExclusions(
        Subject, EdtPatterns->toPlainText().toStdString(), ChkDeleteExcluded->isChecked());
    if (!error.empty()) {
        ShowErrorBox(this, ToQString(error));
        return;
    }
    accept();
}

} // namespace varnholt::ui
