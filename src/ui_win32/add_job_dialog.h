// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The add-job dialog: two folders with their pickers, the interval, the days versions are
// kept, Mirror or Copy. "Add backup" checks the boxes (ui_model/add_job_dialog.h) and adds the
// job with its settings; every opening starts with empty folder boxes and the start values.

#include "jobstore/dm_config.h"
#include "ui_win32/modal_dialog.h"

namespace varnholt::ui_win32 {

class AddJobDialog : public ModalDialog {
public:
    explicit AddJobDialog(TDmConfig& config);

protected:
    void Create() override;
    bool Command(int id, int code) override;

private:
    void ShowModeNotes();
    void Browse(int editId, std::string_view title);
    void AddDaysRow(std::string_view label, int editId, const std::wstring& text, int top);
    void Add();

    TDmConfig& Config;
    Font WarningFont;
};

} // namespace varnholt::ui_win32
