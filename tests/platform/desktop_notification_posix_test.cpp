// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's notification service, asked on a session bus of the test's own.

#include "platform/desktop_notification.h"
#include "support/scoped_variable.h"
#include "support/session_bus.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varnholt::test {
namespace {

using platform::DesktopNotification;
using platform::ShowDesktopNotification;

// App name, icon and summary stay fixed, so the cases differ only in the body.
DesktopNotification Notice(std::string body) {
    return {"Varnholt", "org.example.varnholt.Varnholt", "Backup #4 failed", std::move(body)};
}

// Each case starts a service on the test's own bus with the listed capabilities. The body is
// escaped for markup only when "body-markup" is among them. Bytes that do not form valid UTF-8
// arrive as the encoded replacement character, and valid sequences pass unchanged.
TEST(DesktopNotification, TheServiceOnTheSessionBusIsAskedToShowIt) {
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty());
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    const struct {
        const char* Name;
        std::vector<std::string> Capabilities;
        std::string Body;
        std::string Shown;
    } cases[] = {
        {"plain",
         {"body"},
         "source folder not reachable: /mnt/nas",
         "source folder not reachable: /mnt/nas"},
        {"a service that reads markup gets it escaped",
         {"body", "body-markup"},
         "/home/me/<a> & b",
         "/home/me/&lt;a&gt; &amp; b"},
        {"one that does not gets it as it is", {"body"}, "/home/me/<a> & b", "/home/me/<a> & b"},
        {"bytes that are no UTF-8 show as such",
         {"body"},
         "/home/me/caf\xE9 \xC3\xA9t\xC3",
         "/home/me/caf\xEF\xBF\xBD \xC3\xA9t\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh service per case means Received holds exactly the one call made by that case.
        NotificationService service(bus.Address(), c.Capabilities);
        ASSERT_TRUE(service.Running());
        EXPECT_FALSE(ShowDesktopNotification(Notice(c.Body)));
        const std::vector<ReceivedNotification> received = service.Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].AppName, "Varnholt");
        EXPECT_EQ(received[0].Icon, "org.example.varnholt.Varnholt");
        EXPECT_EQ(received[0].Summary, "Backup #4 failed");
        EXPECT_EQ(received[0].Body, c.Shown);
        // The timeout must be sent as -1.
        EXPECT_EQ(received[0].Timeout, -1);
    }
}

// Without a service the caller hears so, and shows the notice its own way.
TEST(DesktopNotification, WithoutAServiceItSaysSoAndStartsNothing) {
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty());
    TempFolder temp;
    const std::string started = temp / "started";
    // An address of the unixexec kind would run /bin/touch on the file "started". The check at the
    // end shows that no case makes the notifier start a program.
    const std::string starter = "unixexec:path=/bin/touch,argv0=touch,argv1=" + started;
    const struct {
        const char* Name;
        const char* Address; // null: none given
        std::string Runtime;
    } cases[] = {
        {"a bus without the service", bus.Address().c_str(), temp.Path()},
        {"no bus at all", nullptr, temp.Path()},
        {"no bus and no runtime folder", nullptr, ""},
        {"only an address that would start a program", starter.c_str(), temp.Path()},
        {"a bus that is gone", "unix:path=/nonexistent/bus", temp.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.Address);
        // An empty Runtime leaves XDG_RUNTIME_DIR unset for that case.
        ScopedVariable runtime("XDG_RUNTIME_DIR", c.Runtime.empty() ? nullptr : c.Runtime.c_str());
        // Every way of lacking the service gives not_supported, not some other error, so the
        // caller can tell that case apart.
        EXPECT_EQ(ShowDesktopNotification(Notice("why")), std::errc::not_supported);
    }
    EXPECT_FALSE(std::filesystem::exists(started));
}

} // namespace
} // namespace varnholt::test
