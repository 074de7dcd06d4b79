#include "ui_model/readable_log.h"

#include <vector>

namespace varnholt::ui_model {
namespace {

constexpr std::string_view Separator = " ||| ";

std::vector<std::string_view> Lines(std::string_view log) {
    std::vector<std::string_view> lines;
    while (!log.empty()) {
        std::size_t end = log.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = log.size();
        if (end > 0)
            lines.push_back(log.substr(0, end));
        log.remove_prefix(end);
        // One line end: CR LF, LF or CR.
        if (log.starts_with("\r\n"))
            log.remove_prefix(2);
        else if (!log.empty())
            log.remove_prefix(1);
    }
    return lines;
}

// "SOURCE -> TARGET" of a walk line, or nothing when the line is not one.
bool FolderPair(std::string_view line, std::string& pair) {
    std::size_t first = line.find(Separator);
    if (first == std::string_view::npos)
        return false;
    std::string_view rest = line.substr(first + Separator.size());
    std::size_t second = rest.find(Separator);
    if (second == std::string_view::npos)
        return false;
    pair = std::string(rest.substr(0, second)) + " \u2192 " +
           std::string(rest.substr(second + Separator.size()));
    return true;
}

} // namespace

std::string ReadableLog(std::string_view log) {
    std::string reasons;
    std::string folders;
    std::string pair;
    for (std::string_view line : Lines(log)) {
        if (FolderPair(line, pair))
            folders += "  " + pair + "\r\n";
        else
            reasons.append(line).append("\r\n");
    }
    if (folders.empty())
        return reasons;
    if (!reasons.empty())
        reasons += "\r\n";
    return reasons + "In the folders (innermost first):\r\n" + folders;
}

std::string FirstReason(std::string_view log) {
    std::vector<std::string_view> lines = Lines(log);
    for (std::string_view line : lines)
        if (line.find(Separator) == std::string_view::npos)
            return std::string(line);
    return lines.empty() ? std::string() : std::string(lines.front());
}

} // namespace varnholt::ui_model
