#include "ui_model/window_actions.h"

namespace varnholt::ui_model {

bool AsksBeforeClose(CloseRequest request, bool shutdownDone) {
    return request == CloseRequest::CloseBox && !shutdownDone;
}

CloseOutcome AfterCloseQuestion(bool answeredYes) {
    return answeredYes ? CloseOutcome::Hide : CloseOutcome::Close;
}

TrayClick TrayClickAction(bool visible, bool minimized, bool autostartPresent) {
    return visible && !minimized && !autostartPresent ? TrayClick::Hide : TrayClick::Show;
}

std::string CannotOpenFolderText(std::string_view folder) {
    return "Cannot open the folder " + std::string(folder);
}

bool AsksBeforeRemove(int jobCount) {
    return jobCount > 0;
}

Notice RunFailedNotice(std::int32_t id, const JobOutcome& outcome) {
    return {"Backup #" + std::to_string(id) + " failed", outcome.Reason};
}

Notice PassFailedNotice(std::string_view message) {
    return {"Backup error", std::string(message)};
}

} // namespace varnholt::ui_model
