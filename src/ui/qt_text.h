// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The model's texts (UTF-8, CR LF line ends) as Qt shows them.

#include <QString>

#include <string_view>

namespace varnholt::ui {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text with CR LF line ends as a label or text box shows it.
inline QString DisplayText(std::string_view text) {
    QString shown = ToQString(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

} // namespace varnholt::ui
