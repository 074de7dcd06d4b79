/*
 * Keeps the grid's column widths in an INI file beside the job file, as a list of number strings
 * under one key. Loading gives either every width or none: a single bad entry empties the result,
 * so the grid never mixes saved widths with its start widths.
 */
#include "ui/window_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace varnholt::ui {
namespace {

const QString ColumnWidthsKey = QStringLiteral("Grid/ColumnWidths");

} // namespace

QString WindowSettingsPath(const std::string& jobFilePath) {
    QFileInfo jobFile(QString::fromStdString(jobFilePath));
    return jobFile.absolutePath() + QStringLiteral("/window.ini");
}

QList<int> LoadColumnWidths(const QString& settingsPath) {
    QSettings settings(settingsPath, QSettings::IniFormat);
    QList<int> widths;
    // A missing key reads as an empty string list, which gives the empty result of a first start.
    for (const QString& text : settings.value(ColumnWidthsKey).toStringList()) {
        bool number = false;
        int width = text.toInt(&number);
        // A hand-edited or damaged value keeps the widths the grid starts with.
        if (!number || width <= 0 || width > 10000)
            return {};
        widths << width;
    }
    return widths;
}

void SaveColumnWidths(const QString& settingsPath, const QList<int>& widths) {
    QStringList texts;
    for (int width : widths)
        texts << QString::number(width);
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(ColumnWidthsKey, texts);
}

} // namespace varnholt::ui
