// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/about_texts.h"

#include "util/version.h"

namespace varnholt::ui_model {

// Puts the mailto scheme before the address, so the link opens a new message.
std::string MailtoAddress() {
    return std::string("mailto:") + EmailAddress;
}

} // namespace varnholt::ui_model
