#pragma once

// The about box's texts, without a toolkit: the product, its tag line, the release read from
// the program's own version record, and the maker's addresses its links open.

#include <string>
#include <string_view>

namespace varnholt::ui_model {

inline constexpr std::string_view AboutCaption = "About Varnholt";
inline constexpr std::string_view ProductName = "Varnholt";
inline constexpr std::string_view TagLine =
    "Keeps backup copies of your folders on network storage.";
inline constexpr std::string_view GuideLinkText = "Online user guide";

// "Release 1.2.3.4", from the version text of GetFileVersionString ("0" for none).
std::string ReleaseText(std::string_view version);

// The links show the address they open (util/version.h); the e-mail one opens a new message.
std::string MailtoAddress();

} // namespace varnholt::ui_model
