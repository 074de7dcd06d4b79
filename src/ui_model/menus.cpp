#include "ui_model/menus.h"

namespace varnholt::ui_model {
namespace {

MenuItem PauseItem(bool paused) {
    return {MenuCommand::Pause, "&Pause", "MniPause", true, paused};
}

constexpr MenuItem Line{MenuCommand::Separator, {}, {}};

} // namespace

std::vector<MenuItem> TrayMenuItems(bool paused) {
    return {
        {MenuCommand::ShowMainWindow, "Show main window", "MniShowMainWindow"},
        PauseItem(paused),
        Line,
        {MenuCommand::About, "About", "MniAbout"},
        {MenuCommand::Close, "&Close", "MniClose"},
    };
}

std::vector<MenuItem> JobMenuItems(bool paused) {
    return {
        {MenuCommand::RunNow, "&Run now", "MniRunNow"},
        {MenuCommand::Remove, "Re&move", "MniRemove"},
        Line,
        {MenuCommand::OpenSource, "Open &source folder", "MniOpenSource"},
        {MenuCommand::OpenTarget, "Open &target folder", "MniOpenTarget"},
        {MenuCommand::CopyLog, "&Copy log", "MniCopyLog"},
        Line,
        PauseItem(paused),
    };
}

} // namespace varnholt::ui_model
