#include "jobstore/run_settings.h"

#include "platform/file_system.h"
#include "sync/copies_in_flight.h"

#include <string_view>

namespace varnholt {
namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

int TransfersOf(std::string_view value) {
    if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != value.npos)
        return 0;
    const int count = std::stoi(std::string(value));
    return count <= MaxTransfers ? count : 0;
}

} // namespace

std::string RunSettingsPath(const std::string& jobFilePath) {
    const std::size_t slash = jobFilePath.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : jobFilePath.substr(0, slash + 1)) +
           "settings.ini";
}

RunSettings ReadRunSettings(const std::string& jobFilePath) {
    RunSettings settings;
    std::string text;
    if (platform::ReadWholeFile(RunSettingsPath(jobFilePath), text))
        return settings;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && Trimmed(line.substr(0, equals)) == "transfers")
            settings.Transfers = TransfersOf(Trimmed(line.substr(equals + 1)));
    }
    return settings;
}

} // namespace varnholt
