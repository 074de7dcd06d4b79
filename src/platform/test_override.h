// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A text that tests set for the whole process to move a per-user place aside (the
// application-data folder, the instance lock), read by the platform on every use. No OS call.

#include <mutex>
#include <string>
#include <utility>

namespace varnholt::platform {

class TestOverride {
public:
    // Sets the text, empty for none, and gives back the one it replaces.
    std::string Exchange(const std::string& text) {
        std::lock_guard guard(Guard);
        return std::exchange(Text, text);
    }
    std::string Get() {
        std::lock_guard guard(Guard);
        return Text;
    }

private:
    std::mutex Guard;
    std::string Text;
};

} // namespace varnholt::platform
