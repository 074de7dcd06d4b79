// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's pictures, drawn in code: the tray images, the failure mark, the window icon and the
// folder button's picture.

#include <QIcon>
#include <QPixmap>

namespace varnholt::ui {

// Image 0: a green tile with a white hollow square at its centre, joined to the middle of each
// edge by a short white line. Image 1, its blink while a backup runs: the negative inside the
// rim, white with the lines and the filled square in green.
// Drawn at 16 x 16 pixels, or at a multiple for screens with more pixels.
QPixmap TrayImage(int index, int size = 16);

// Image 0 with the failure mark in its lower right corner: the tray icon after a failed run.
QPixmap FailedTrayImage(int size = 16);

// The failure mark: a red disc with a white exclamation mark, which reads on a light and on a
// dark background alike. Marks a failed job's row.
QPixmap FailureMark(int size = 16);
// A held job's mark, as large.
QPixmap HeldMark(int size = 16);

// The window's and the program's icon: image 0 at the usual sizes.
QIcon ProgramIcon();

// A 16 x 16 open yellow folder.
QPixmap FolderImage();

} // namespace varnholt::ui
