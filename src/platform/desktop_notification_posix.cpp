// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the desktop notification: the method Notify of org.freedesktop.Notifications
// on the session bus, through libdbus, on a connection of its own that ends with the call. A
// notification is rare (a run failed or was held), so nothing is kept open between them, and
// the toolkit's own connection, if it has one, is never shared.

#include "platform/desktop_notification.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace varnholt::platform {
namespace {

constexpr const char* Service = "org.freedesktop.Notifications";
constexpr const char* ObjectPath = "/org/freedesktop/Notifications";
constexpr const char* Interface = "org.freedesktop.Notifications";
// A service answers at once; one that hangs must not hold the window for long.
constexpr int ReplyMilliseconds = 5000;

struct ConnectionEnd {
    void operator()(DBusConnection* connection) const {
        // A private connection is closed by its owner before it is let go.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionEnd>;

struct MessageEnd {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageEnd>;

class Error {
public:
    Error() { dbus_error_init(&Value); }
    ~Error() { dbus_error_free(&Value); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    DBusError* operator&() { return &Value; }
    bool Named(const char* name) const { return dbus_error_has_name(&Value, name); }

private:
    DBusError Value;
};

std::error_code NoneThere() {
    return std::make_error_code(std::errc::not_supported);
}

// The session bus's address as the environment gives it, or else the bus socket in the user's
// runtime folder, where the desktop's session manager keeps it. Only the transports that
// connect to a socket are kept: "autolaunch:" and "unixexec:" would start a program.
std::string SessionBusAddress() {
    if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        given != nullptr && *given != '\0') {
        std::string kept;
        std::string_view rest = given;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view entry = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (entry.starts_with("unix:") || entry.starts_with("tcp:") ||
                entry.starts_with("nonce-tcp:"))
                kept.append(kept.empty() ? "" : ";").append(entry);
        }
        return kept;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (escaped == nullptr)
        return {};
    std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

// The text as valid UTF-8, which the bus requires of every string: a byte that begins no
// character (a file name in another encoding) becomes U+FFFD, as any text view would show it.
std::string ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto at = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
        };
        const unsigned lead = at(0);
        // The length of the character, and the range of its second byte (which rules out
        // overlong forms, surrogates and code points past U+10FFFF).
        std::size_t length = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (lead >= 0x01 && lead <= 0x7F)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = k == 1 ? at(k) >= low && at(k) <= high : at(k) >= 0x80 && at(k) <= 0xBF;
        if (whole) {
            valid.append(text.substr(i, length));
            i += length;
        } else {
            valid.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return valid;
}

// The body as a service that reads markup in it shows it as written.
std::string WithoutMarkup(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

Message NewCall(const char* method) {
    return Message(dbus_message_new_method_call(Service, ObjectPath, Interface, method));
}

// Sends the call and waits for its answer; an error names why there is none.
Message Call(DBusConnection* connection, const Message& call, std::error_code& failure) {
    Error error;
    Message reply(dbus_connection_send_with_reply_and_block(connection, call.get(),
                                                            ReplyMilliseconds, &error));
    if (reply)
        return reply;
    if (error.Named(DBUS_ERROR_SERVICE_UNKNOWN) || error.Named(DBUS_ERROR_NAME_HAS_NO_OWNER))
        failure = NoneThere();
    else if (error.Named(DBUS_ERROR_NO_REPLY) || error.Named(DBUS_ERROR_TIMEOUT))
        failure = std::make_error_code(std::errc::timed_out);
    else
        failure = std::make_error_code(std::errc::io_error);
    return nullptr;
}

// Whether the service reads markup in a body; false where it cannot tell.
bool ReadsMarkup(const Message& capabilities) {
    DBusMessageIter reply;
    DBusMessageIter names;
    if (!dbus_message_iter_init(capabilities.get(), &reply) ||
        dbus_message_iter_get_arg_type(&reply) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&reply) != DBUS_TYPE_STRING)
        return false;
    dbus_message_iter_recurse(&reply, &names);
    for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING;
         dbus_message_iter_next(&names)) {
        const char* name = nullptr;
        dbus_message_iter_get_basic(&names, &name);
        if (std::string_view(name) == "body-markup")
            return true;
    }
    return false;
}

// Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout).
bool AppendNotification(const Message& call, const DesktopNotification& notification, bool markup) {
    const std::string texts[] = {ValidUtf8(notification.AppName), ValidUtf8(notification.IconName),
                                 ValidUtf8(notification.Summary),
                                 markup ? WithoutMarkup(ValidUtf8(notification.Body))
                                        : ValidUtf8(notification.Body)};
    const char* appName = texts[0].c_str();
    const char* icon = texts[1].c_str();
    const char* summary = texts[2].c_str();
    const char* body = texts[3].c_str();
    const dbus_uint32_t replaces = 0;
    const dbus_int32_t timeout = notification.TimeoutMilliseconds;
    DBusMessageIter args;
    DBusMessageIter actions;
    DBusMessageIter hints;
    dbus_message_iter_init_append(call.get(), &args);
    return dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &appName) &&
           dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
           dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
           dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
           dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body) &&
           dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
           dbus_message_iter_close_container(&args, &actions) &&
           dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
           dbus_message_iter_close_container(&args, &hints) &&
           dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
}

} // namespace

std::error_code ShowDesktopNotification(const DesktopNotification& notification) {
    const std::string address = SessionBusAddress();
    if (address.empty())
        return NoneThere();
    Error error;
    Connection connection(dbus_connection_open_private(address.c_str(), &error));
    // A bus that cannot be reached is as good as none.
    if (!connection)
        return NoneThere();
    if (!dbus_bus_register(connection.get(), &error))
        return NoneThere();

    std::error_code failure;
    const Message ask = NewCall("GetCapabilities");
    if (!ask)
        return std::make_error_code(std::errc::not_enough_memory);
    const Message capabilities = Call(connection.get(), ask, failure);
    if (failure == NoneThere())
        return failure;
    // A service that does not tell its capabilities may still show a plain notification.
    const bool markup = capabilities && ReadsMarkup(capabilities);

    const Message notify = NewCall("Notify");
    if (!notify || !AppendNotification(notify, notification, markup))
        return std::make_error_code(std::errc::not_enough_memory);
    failure.clear();
    Call(connection.get(), notify, failure);
    return failure;
}

} // namespace varnholt::platform
