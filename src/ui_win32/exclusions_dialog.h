// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The exclusions dialog: the job's patterns one a line, the lines that cannot be used named as
// they are typed, a count of what the patterns leave out of the source made anew a moment
// after the typing stops, and the delete-excluded setting. "Save" writes them through the
// model (ui_model/exclusions_dialog.h); the dialog stays open on a refusal.

#include "ui_model/exclusions_dialog.h"
#include "ui_model/left_out_count.h"
#include "ui_win32/modal_dialog.h"

namespace varnholt::ui_win32 {

class ExclusionsDialog : public ModalDialog {
public:
    explicit ExclusionsDialog(ui_model::ExclusionsSubject subject);

protected:
    void Create() override;
    bool Command(int id, int code) override;
    bool OtherMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::string Patterns() const;
    void PatternsChanged();
    void Save();

    ui_model::ExclusionsSubject Subject;
    bool CountDue = false; // the timer runs: a count of older patterns is not shown
    // Last, so that its count stops before the dialog it tells is gone.
    ui_model::LeftOutCounter Counter;
};

} // namespace varnholt::ui_win32
