# SPDX-License-Identifier: GPL-3.0-or-later
# Who makes Varnholt, where it lives and how it describes itself, in this one place: the about
# box, the menu entry's id, the package's control fields, its copyright file and the AppStream
# entry all read these.

# The project's own domain; the menu entry's id is that domain reversed.
set(VARNHOLT_WEB_SITE "https://varnholt.org/")
set(VARNHOLT_GUIDE "https://varnholt.org/guide/")
set(VARNHOLT_EMAIL "support@varnholt.org")
set(VARNHOLT_APP_ID "org.varnholt.Varnholt")
set(VARNHOLT_DEVELOPER "Varnholt developers")
set(VARNHOLT_MAINTAINER "${VARNHOLT_DEVELOPER} <${VARNHOLT_EMAIL}>")
set(VARNHOLT_COPYRIGHT "2026 ${VARNHOLT_DEVELOPER}")
# The web site publishes docs/screenshots/ under screenshots/.
set(VARNHOLT_SCREENSHOT "${VARNHOLT_WEB_SITE}screenshots/main-window.png")

# One line, then paragraphs of plain text: no markup, since they go into the package's
# description and into the AppStream entry as they are, and no semicolon, which would part the
# list of paragraphs.
set(VARNHOLT_SUMMARY "Back up folders to network storage")
set(VARNHOLT_DESCRIPTION
    "Varnholt keeps backup copies of folders in other folders: on a NAS share or in any \
folder this machine can reach. Each backup job runs again once its interval has passed. \
Mirror mode makes the target follow the source, deletions included. Copy mode never deletes."
    "The desktop program varnholt lives in the notification area and shows what the backups \
are doing. varnholt-cli runs single syncs and the same backup jobs without a display, also as \
a systemd user service (varnholt-cli.service).")
