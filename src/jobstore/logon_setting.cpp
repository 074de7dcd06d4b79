// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/logon_setting.h"

#include "jobstore/run_settings.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"
#include "platform/text_values.h"

#include <optional>
#include <string_view>
#include <vector>

namespace varnholt {
namespace {

using platform::SameWordIgnoringCase;

// The name is matched in any letter case, so "Start_With_Logon = no" turns the setting off as
// well.
constexpr std::string_view SettingName = "start_with_logon";

// Gives nothing for a value that is none of the words, such as "maybe", so that the caller picks
// the default itself.
std::optional<bool> ReadSwitch(std::string_view value) {
    for (std::string_view on : {"yes", "true", "on", "1"})
        if (SameWordIgnoringCase(value, on))
            return true;
    for (std::string_view off : {"no", "false", "off", "0"})
        if (SameWordIgnoringCase(value, off))
            return false;
    return std::nullopt;
}

} // namespace

std::string LogonSettingPath(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "logon.ini");
}

// Starts on and stays on when the file is missing or cannot be read; the refusals gathered in
// unread are dropped, so a read failure is not told. Every matching line sets the result anew, so
// "start_with_logon = no" followed by "start_with_logon = maybe" ends on.
bool ReadStartWithLogon(const std::string& jobFilePath) {
    bool on = true;
    std::string text;
    std::vector<std::string> unread;
    if (!ini::ReadFile(LogonSettingPath(jobFilePath), text, unread))
        return on;
    ini::ForEachLine(text, [&](std::size_t, std::string_view line) {
        std::string_view name;
        std::string_view value;
        if (ini::SplitSetting(line, name, value) && SameWordIgnoringCase(name, SettingName))
            on = ReadSwitch(value).value_or(true);
    });
    return on;
}

// The file is written with this one line alone, so any other line it held is lost; "yes" and "no"
// are words ReadSwitch reads back.
std::error_code WriteStartWithLogon(const std::string& jobFilePath, bool on) {
    const std::string path = LogonSettingPath(jobFilePath);
    // The setting may come before the job file was first saved.
    if (std::error_code error = platform::CreateFolderPath(platform::ParentFolder(path)))
        return error;
    return platform::ReplaceFileContent(path, std::string(SettingName) + " = " +
                                                  (on ? "yes" : "no") + "\n");
}

} // namespace varnholt
