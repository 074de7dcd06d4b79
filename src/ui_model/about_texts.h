// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The about box's e-mail link, without a toolkit: the link shows the maker's address
// (util/version.h) and opens a new message to it. Its texts are in window_texts.h.

#include <string>

namespace varnholt::ui_model {

std::string MailtoAddress();

} // namespace varnholt::ui_model
