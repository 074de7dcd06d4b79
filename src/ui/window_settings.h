#pragma once

// What the window keeps from one start to the next that belongs to no job: the widths the
// user gave the grid's columns. They live in "window.ini" beside the job file, so that the
// job file keeps exactly its columns.

#include <QList>
#include <QString>

#include <string>

namespace varnholt::ui {

// The settings file beside the job file at that path.
QString WindowSettingsPath(const std::string& jobFilePath);

// The column widths kept, empty when none are (first start, or a file that cannot be read).
QList<int> LoadColumnWidths(const QString& settingsPath);
void SaveColumnWidths(const QString& settingsPath, const QList<int>& widths);

} // namespace varnholt::ui
