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

bool AsksBeforeRemove(int jobCount) {
    return jobCount > 0;
}

} // namespace varnholt::ui_model
