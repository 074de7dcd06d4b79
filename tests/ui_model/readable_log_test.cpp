// SPDX-License-Identifier: GPL-3.0-or-later
// A run's log as the window shows it: reasons first, then the folders they were met in.

#include "ui_model/readable_log.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

// A line with two " ||| " separators counts as a walk line. Walk lines move after every other
// line, under a heading, and are rewritten as "first → second" with the leading number dropped.
// All other lines keep their order. A line with one separator stays an ordinary line. When no
// ordinary line exists, FirstReason returns the first walk line as written, as the LF case shows.
TEST(ReadableLog, PutsReasonsFirstAndTheFoldersAfterThemWithoutSeparators) {
    const struct {
        const char* Name;
        std::string Log;
        std::string Readable;
        std::string FirstReason;
    } cases[] = {
        {"empty", "", "", ""},
        {"a failure four levels down",
         "cannot read /etc/ssl/private/key.pem: Permission denied\r\n"
         "-1 ||| /etc/ssl/private/ ||| /mnt/nas/etc/ssl/private/\r\n"
         "cannot delete /mnt/nas/etc/old: Read-only file system\r\n"
         "1 ||| /etc/ ||| /mnt/nas/etc/\r\n"
         "0 ||| /etc/ssl/ ||| /mnt/nas/etc/ssl/\r\n",
         "cannot read /etc/ssl/private/key.pem: Permission denied\r\n"
         "cannot delete /mnt/nas/etc/old: Read-only file system\r\n"
         "\r\n"
         "In the folders (innermost first):\r\n"
         "  /etc/ssl/private/ \u2192 /mnt/nas/etc/ssl/private/\r\n"
         "  /etc/ \u2192 /mnt/nas/etc/\r\n"
         "  /etc/ssl/ \u2192 /mnt/nas/etc/ssl/\r\n",
         "cannot read /etc/ssl/private/key.pem: Permission denied"},
        {"a run that could not begin", "source folder not reachable: /mnt/nas/Photos/\r\n",
         "source folder not reachable: /mnt/nas/Photos/\r\n",
         "source folder not reachable: /mnt/nas/Photos/"},
        {"walk lines alone, LF line ends", "-1 ||| /a/ ||| /b/\n",
         "In the folders (innermost first):\r\n  /a/ \u2192 /b/\r\n", "-1 ||| /a/ ||| /b/"},
        {"a long name passed over, CR line ends and blank lines",
         "/b/long exceeded 255 characters\r\r", "/b/long exceeded 255 characters\r\n",
         "/b/long exceeded 255 characters"},
        {"one separator is no walk line", "a ||| b", "a ||| b\r\n", "a ||| b"},
    };
    for (const auto& c : cases) {
        // Whatever line ends come in (CRLF, LF or bare CR), the readable text ends each line with
        // CRLF and drops blank lines. The one exception is the single empty line before the
        // heading. An empty log gives two empty results.
        EXPECT_EQ(ReadableLog(c.Log), c.Readable) << c.Name;
        EXPECT_EQ(FirstReason(c.Log), c.FirstReason) << c.Name;
    }
}

} // namespace
} // namespace varnholt::ui_model
