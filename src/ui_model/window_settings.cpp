// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/window_settings.h"

#include "jobstore/run_settings.h"
#include "platform/file_system.h"
#include "platform/replacing_file.h"
#include "platform/text_values.h"
#include "util/line_escape.h"

#include <string_view>

namespace varnholt::ui_model {
namespace {

// Far beyond any screen; a larger number is damage, not a place.
constexpr int Largest = 100000;

// Reads a stored whole number after blanks are removed. Text that does not read, or a number below
// `least` or above Largest, gives none, and the caller drops that value.
std::optional<int> ReadNumber(std::string_view text, int least) {
    int number = 0;
    if (!ReadStoredNumber(platform::WithoutBlanks(text), number) || number < least ||
        number > Largest)
        return std::nullopt;
    return number;
}

// "60, 200, 200": every width or none.
std::vector<int> ReadWidths(std::string_view text) {
    std::vector<int> widths;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::optional<int> width = ReadNumber(text.substr(0, comma), 1);
        // One bad width, or one over 10000, discards the whole list, so columns are never restored
        // in part: "60, x, 200" gives no widths.
        if (!width || *width > 10000)
            return {};
        widths.push_back(*width);
        // Without a further comma the last item has been read and the loop ends. A trailing comma
        // leaves empty text, so "60," ends there too.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return widths;
}

// Holds each place value apart until the file is read, because the place is built only when all
// four numbers arrived.
struct PlaceValues {
    std::optional<int> Left, Top, Width, Height;
    bool Maximized = false;
};

void ReadPlaceValue(std::string_view name, std::string_view value, PlaceValues& place) {
    // Left and Top may be negative, while Width and Height must be at least 1. Unknown names are
    // ignored, and Maximized is true only for the exact text "true".
    if (name == "Left")
        place.Left = ReadNumber(value, -Largest);
    else if (name == "Top")
        place.Top = ReadNumber(value, -Largest);
    else if (name == "Width")
        place.Width = ReadNumber(value, 1);
    else if (name == "Height")
        place.Height = ReadNumber(value, 1);
    else if (name == "Maximized")
        place.Maximized = value == "true";
}

} // namespace

std::string WindowSettingsPath(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "window.ini");
}

WindowSettings ReadWindowSettings(const std::string& path) {
    WindowSettings settings;
    std::string text;
    std::vector<std::string> unread;
    // A file that cannot be read gives empty settings: no widths and no place.
    if (!ini::ReadFile(path, text, unread))
        return settings;
    std::string_view section;
    PlaceValues place;
    // A section line sets the section for the lines after it, and lines that are neither a section
    // nor a setting are skipped. Only ColumnWidths in [Grid] and the place names in [Window] are
    // read, and a repeated name overwrites the earlier value.
    ini::ForEachLine(text, [&](std::size_t, std::string_view line) {
        std::string_view name;
        std::string_view value;
        if (std::optional<std::string_view> named = ini::SectionOf(line))
            section = *named;
        else if (!ini::SplitSetting(line, name, value))
            return;
        else if (section == "Grid" && name == "ColumnWidths")
            settings.ColumnWidths = ReadWidths(value);
        else if (section == "Window")
            ReadPlaceValue(name, value, place);
    });
    // A place that lacks any of its four numbers is left out entirely, so the window opens centred
    // rather than at a partial place.
    if (place.Left && place.Top && place.Width && place.Height)
        settings.Place =
            WindowPlace{*place.Left, *place.Top, *place.Width, *place.Height, place.Maximized};
    return settings;
}

std::error_code WriteWindowSettings(const std::string& path, const WindowSettings& settings) {
    std::string text;
    // A section with nothing to keep is not written, so empty settings give an empty file. When
    // both sections are written, a blank line separates them.
    if (!settings.ColumnWidths.empty()) {
        text += "[Grid]\nColumnWidths=";
        for (std::size_t i = 0; i < settings.ColumnWidths.size(); ++i)
            text += (i > 0 ? ", " : "") + std::to_string(settings.ColumnWidths[i]);
        text += "\n";
    }
    if (const std::optional<WindowPlace>& place = settings.Place) {
        text += text.empty() ? "" : "\n";
        text += "[Window]\nLeft=" + std::to_string(place->Left) +
                "\nTop=" + std::to_string(place->Top) + "\nWidth=" + std::to_string(place->Width) +
                "\nHeight=" + std::to_string(place->Height) +
                "\nMaximized=" + (place->Maximized ? "true" : "false") + "\n";
    }
    // The file's content is replaced as a whole, and its error code is what the caller gets.
    return platform::ReplaceFileContent(path, text);
}

} // namespace varnholt::ui_model
