#include "ui_model/start_up.h"

namespace varnholt::ui_model {

bool IsAutostartSwitch(std::string_view argument) {
    std::string lowered(argument);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered == "/autostart" || lowered == "--autostart";
}

bool HasAutostartSwitch(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (IsAutostartSwitch(argument))
            return true;
    return false;
}

StartRole StartRoleOf(bool lockTaken, bool lockError) {
    return lockTaken && !lockError ? StartRole::First : StartRole::HandOver;
}

HandOverStep HandOverStepOf(bool runningWindowFound) {
    return runningWindowFound ? HandOverStep::BringForward : HandOverStep::EndSilently;
}

} // namespace varnholt::ui_model
