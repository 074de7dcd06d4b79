#include "jobstore/run_settings.h"

#include "platform/file_system.h"
#include "sync/copies_in_flight.h"
#include "util/text_values.h"

#include <string_view>

namespace varnholt {
namespace {

int TransfersOf(std::string_view value) {
    return ParseWholeNumber(WithoutBlanks(value), 1, MaxTransfers).value_or(0);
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
        if (equals != std::string_view::npos &&
            WithoutBlanks(line.substr(0, equals)) == "transfers")
            settings.Transfers = TransfersOf(line.substr(equals + 1));
    }
    return settings;
}

} // namespace varnholt
