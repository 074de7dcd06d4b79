// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A D-Bus session bus of the test's own, and a notification service on it that only records
// what it is asked to show, so that no notification reaches the desktop of whoever runs the
// tests.

#include "support/temp_folder.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace varnholt::test {

// dbus-daemon with a configuration that starts no service of its own accord; ended with the
// object.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the bus did not start.
    const std::string& Address() const { return BusAddress; }

private:
    TempFolder Temp;
    int Process = -1;
    std::string BusAddress;
};

// What the service was asked to show.
struct ReceivedNotification {
    std::string AppName;
    std::string Icon;
    std::string Summary;
    std::string Body;
    int Timeout = 0;
};

// Owns org.freedesktop.Notifications on the bus and answers its calls on a thread of its own
// until it ends. It tells the capabilities it is given.
class NotificationService {
public:
    explicit NotificationService(const std::string& address,
                                 std::vector<std::string> capabilities = {"body"});
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // False when it could not take the name.
    bool Running() const { return Connection != nullptr; }
    std::vector<ReceivedNotification> Received() const;

private:
    void Answer(DBusMessage* call);

    DBusConnection* Connection = nullptr;
    std::vector<std::string> Capabilities;
    mutable std::mutex Lock;
    std::vector<ReceivedNotification> Shown;
    std::atomic<bool> Stop{false};
    std::thread Loop;
};

} // namespace varnholt::test
