// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program on Windows: the native view of the window model.

#include "ui_win32/desktop_program.h"
#include "util/autostart.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace varnholt;
    return ui_win32::RunDesktopProgram({ui_win32::CommandLineArguments(), AutostartName});
}
