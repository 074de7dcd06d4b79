// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window tests reach a window's controls the way a tool would: by the name each control
// is given where it is created.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace varnholt::test {

// The control of a window known by that name; ends the test program when there is none.
template <typename Control> Control* FindControl(const QObject& owner, const char* name) {
    auto* control = owner.findChild<Control*>(QLatin1String(name));
    if (control == nullptr)
        qFatal("no control named %s", name);
    return control;
}

} // namespace varnholt::test
