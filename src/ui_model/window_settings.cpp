#include "ui_model/window_settings.h"

#include "jobstore/run_settings.h"
#include "platform/file_system.h"
#include "platform/replacing_file.h"
#include "util/line_escape.h"

#include <string_view>

namespace varnholt::ui_model {
namespace {

// Far beyond any screen; a larger number is damage, not a place.
constexpr int Largest = 100000;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<int> ReadNumber(std::string_view text, int least) {
    int number = 0;
    if (!ReadStoredNumber(Trimmed(text), number) || number < least || number > Largest)
        return std::nullopt;
    return number;
}

// "60, 200, 200": every width or none.
std::vector<int> ReadWidths(std::string_view text) {
    std::vector<int> widths;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::optional<int> width = ReadNumber(text.substr(0, comma), 1);
        if (!width || *width > 10000)
            return {};
        widths.push_back(*width);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return widths;
}

struct PlaceValues {
    std::optional<int> Left, Top, Width, Height;
    bool Maximized = false;
};

void ReadPlaceValue(std::string_view name, std::string_view value, PlaceValues& place) {
    if (name == "Left")
        place.Left = ReadNumber(value, -Largest);
    else if (name == "Top")
        place.Top = ReadNumber(value, -Largest);
    else if (name == "Width")
        place.Width = ReadNumber(value, 1);
    else if (name == "Height")
        place.Height = ReadNumber(value, 1);
    else if (name == "Maximized")
        place.Maximized = Trimmed(value) == "true";
}

} // namespace

std::string WindowSettingsPath(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "window.ini");
}

WindowSettings ReadWindowSettings(const std::string& path) {
    WindowSettings settings;
    std::string text;
    if (platform::ReadWholeFile(path, text))
        return settings;
    std::string_view section;
    PlaceValues place;
    ForEachLine(text, [&](std::string_view line) {
        line = Trimmed(line);
        if (line.starts_with('[') && line.ends_with(']')) {
            section = line.substr(1, line.size() - 2);
            return true;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return true;
        const std::string_view name = Trimmed(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        if (section == "Grid" && name == "ColumnWidths")
            settings.ColumnWidths = ReadWidths(value);
        else if (section == "Window")
            ReadPlaceValue(name, value, place);
        return true;
    });
    if (place.Left && place.Top && place.Width && place.Height)
        settings.Place =
            WindowPlace{*place.Left, *place.Top, *place.Width, *place.Height, place.Maximized};
    return settings;
}

std::error_code WriteWindowSettings(const std::string& path, const WindowSettings& settings) {
    std::string text;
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
    return platform::ReplaceFileContent(path, text);
}

} // namespace varnholt::ui_model
