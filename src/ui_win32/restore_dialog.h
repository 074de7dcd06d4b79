// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The restore dialog: the runs of the job's version store, newest first, and the folder to
// restore into with its picker. "Restore" brings the backup back as it was before the chosen
// run (ui_model/restore_dialog.h); the dialog stays open on a refusal, so that another folder
// can be chosen.

#include "ui_model/restore_dialog.h"
#include "ui_win32/modal_dialog.h"

namespace varnholt::ui_win32 {

class RestoreDialog : public ModalDialog {
public:
    explicit RestoreDialog(ui_model::RestoreSubject subject);

protected:
    void Create() override;
    bool Command(int id, int code) override;

private:
    void Browse();
    void Restore();

    ui_model::RestoreSubject Subject;
};

} // namespace varnholt::ui_win32
