// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/session_bus.h"

#include <dbus/dbus.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

constexpr const char* Service = "org.freedesktop.Notifications";

// A session bus that anyone of this user may use, with no folder of services to start.
std::string BusConfig() {
    // The policy lets any connection send to any destination, eavesdrop and own any name. With
    // tmpdir, the daemon makes a fresh socket under /tmp and prints its address.
    return "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:tmpdir=/tmp</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

// The daemon writes its address to the pipe's write end, which it is given by descriptor number
// through --print-address. When pipe or fork fails, Process stays -1 and the address stays empty.
SessionBus::SessionBus() {
    // Temp is a member, so its folder and this file outlive the destructor body that stops the
    // daemon.
    const std::string config = Temp / "bus.conf";
    WriteFile(config, BusConfig());
    int channel[2];
    if (::pipe(channel) != 0)
        return;
    // Everything the child needs is made before the fork.
    std::string configArgument = "--config-file=" + config;
    // The child inherits channel[1] across exec because pipe() sets no close-on-exec flag.
    std::string addressArgument = "--print-address=" + std::to_string(channel[1]);
    char program[] = "dbus-daemon";
    char noFork[] = "--nofork";
    char* argv[] = {program, configArgument.data(), noFork, addressArgument.data(), nullptr};
    const pid_t child = ::fork();
    // If exec fails, _exit ends the child without running the parent's exit handlers. The reader
    // then sees end of file, so the address stays empty.
    if (child == 0) {
        ::close(channel[0]);
        ::execvp(program, argv);
        ::_exit(127);
    }
    ::close(channel[1]);
    // The parent's write end is closed first, so the read below ends at end of file if the daemon
    // dies before printing.
    if (child < 0) {
        ::close(channel[0]);
        return;
    }
    Process = child;
    // The address comes as one line once the bus listens.
    char c = 0;
    // Reading byte by byte stops exactly at the newline and keeps only the text before it.
    while (::read(channel[0], &c, 1) == 1 && c != '\n')
        BusAddress += c;
    ::close(channel[0]);
}

SessionBus::~SessionBus() {
    // Process is -1 unless a child was forked. The waitpid reaps the daemon after SIGTERM, so no
    // zombie is left.
    if (Process <= 0)
        return;
    ::kill(Process, SIGTERM);
    ::waitpid(Process, nullptr, 0);
}

NotificationService::NotificationService(const std::string& address,
                                         std::vector<std::string> capabilities)
    : Capabilities(std::move(capabilities)) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    // The bus requires the Hello call that dbus_bus_register makes before any other call.
    // DO_NOT_QUEUE makes the name request fail at once if another connection already owns the
    // name. On any failure the private connection must be closed before its last unref, and
    // Connection stays null, so no thread is started.
    if (connection != nullptr &&
        (!dbus_bus_register(connection, &error) ||
         dbus_bus_request_name(connection, Service, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
             DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    dbus_error_free(&error);
    if (connection == nullptr)
        return;
    Connection = connection;
    // read_write waits at most 50 ms, so Stop is checked at least that often. It returns false
    // once the connection drops, which also ends the loop.
    Loop = std::thread([this] {
        while (!Stop && dbus_connection_read_write(Connection, 50))
            while (DBusMessage* message = dbus_connection_pop_message(Connection)) {
                // Signals the bus sends, such as NameAcquired, are dropped unanswered.
                if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                    Answer(message);
                dbus_message_unref(message);
            }
    });
}

NotificationService::~NotificationService() {
    if (Connection == nullptr)
        return;
    // The thread is joined before the connection is closed, so it never touches a closed
    // connection.
    Stop = true;
    Loop.join();
    dbus_connection_close(Connection);
    dbus_connection_unref(Connection);
}

std::vector<ReceivedNotification> NotificationService::Received() const {
    // A copy is returned under the lock because Answer appends from the loop thread.
    std::lock_guard<std::mutex> hold(Lock);
    return Shown;
}

void NotificationService::Answer(DBusMessage* call) {
    DBusMessage* reply = nullptr;
    // The reply is an array of strings, one per capability, in the order given.
    if (dbus_message_is_method_call(call, Service, "GetCapabilities")) {
        reply = dbus_message_new_method_return(call);
        DBusMessageIter args;
        DBusMessageIter names;
        dbus_message_iter_init_append(reply, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &names);
        for (const std::string& capability : Capabilities) {
            const char* name = capability.c_str();
            dbus_message_iter_append_basic(&names, DBUS_TYPE_STRING, &name);
        }
        dbus_message_iter_close_container(&args, &names);
    } else if (dbus_message_is_method_call(call, Service, "Notify")) {
        // Four strings and a number around them (app_name, replaces_id, app_icon, summary,
        // body), the actions and the hints, then the timeout.
        const char* texts[4] = {"", "", "", ""};
        ReceivedNotification notification;
        DBusMessageIter args;
        // Arguments are taken by type, not position. The first four strings fill texts in order,
        // so the uint32 replaces_id and the containers are skipped. The last INT32 seen sets
        // Timeout. Strings that are missing stay "".
        if (dbus_message_iter_init(call, &args)) {
            int index = 0;
            do {
                const int type = dbus_message_iter_get_arg_type(&args);
                if (type == DBUS_TYPE_STRING && index < 4)
                    dbus_message_iter_get_basic(&args, &texts[index++]);
                if (type == DBUS_TYPE_INT32) {
                    dbus_int32_t timeout = 0;
                    dbus_message_iter_get_basic(&args, &timeout);
                    notification.Timeout = timeout;
                }
            } while (dbus_message_iter_next(&args));
        }
        // The texts point into the call message, which the loop unrefs after Answer returns, so
        // they are copied into strings here.
        notification.AppName = texts[0];
        notification.Icon = texts[1];
        notification.Summary = texts[2];
        notification.Body = texts[3];
        dbus_uint32_t id = 0;
        {
            std::lock_guard<std::mutex> hold(Lock);
            Shown.push_back(notification);
            // The id is the count after the push: 1 for the first notification, 2 for the second,
            // and never 0.
            id = static_cast<dbus_uint32_t>(Shown.size());
        }
        reply = dbus_message_new_method_return(call);
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    } else {
        // Any other call on any interface gets an UnknownMethod error.
        reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not this method");
    }
    dbus_connection_send(Connection, reply, nullptr);
    // Flushing sends the reply now rather than at the next read_write.
    dbus_connection_flush(Connection);
    dbus_message_unref(reply);
}

} // namespace varnholt::test
