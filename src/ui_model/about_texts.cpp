#include "ui_model/about_texts.h"

#include "util/version.h"

namespace varnholt::ui_model {

std::string ReleaseText(std::string_view version) {
    return "Release " + std::string(version);
}

std::string MailtoAddress() {
    return std::string("mailto:") + EmailAddress;
}

} // namespace varnholt::ui_model
