// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include <string>

namespace varnholt::platform {
namespace {

// Gives each EntryError value a name and a readable message, so codes made by MakeErrorCode print
// sensibly.
class EntryErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "entry"; }
    std::string message(int value) const override {
        switch (static_cast<EntryError>(value)) {
        case EntryError::CloudOnly:
            return "kept only in the cloud; not downloaded for a backup";
        }
        // Reached for an integer that names no EntryError value.
        return "unknown entry error";
    }
};

} // namespace

std::error_code MakeErrorCode(EntryError error) {
    // One category object serves every code, since error codes compare their categories by
    // address.
    static const EntryErrorCategory category;
    return {static_cast<int>(error), category};
}

} // namespace varnholt::platform
