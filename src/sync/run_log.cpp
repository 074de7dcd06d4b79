#include "sync/run_log.h"

#include "sync/sync_progress.h"

namespace varnholt {

namespace {

struct SharedLog final : LineSink {
    void Add(std::string_view line) override { AddLogLine(line); }
};

void AppendLine(std::string& lines, std::string_view line) {
    lines.append(line);
    lines.append("\r\n");
}

} // namespace

LineSink& SharedRunLog() {
    static SharedLog log;
    return log;
}

void RunLog::Place::Add(std::string_view line) {
    AppendLine(Lines, line);
}

RunLog::~RunLog() {
    for (const Place& place : Places)
        SyncProgress.RunLog.Append(place.Lines);
}

RunLog::Place& RunLog::Hold() {
    std::lock_guard lock(Guard);
    return Places.emplace_back();
}

void RunLog::Fill(Place& place) {
    std::lock_guard lock(Guard);
    place.Open = false;
    while (!Places.empty() && !Places.front().Open) {
        SyncProgress.RunLog.Append(Places.front().Lines);
        Places.pop_front();
    }
}

void RunLog::Add(std::string_view line) {
    std::lock_guard lock(Guard);
    if (Places.empty()) {
        AddLogLine(line);
        return;
    }
    if (Places.back().Open)
        Places.emplace_back().Open = false;
    AppendLine(Places.back().Lines, line);
}

} // namespace varnholt
