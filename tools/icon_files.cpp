// Writes the program's icon for an icon theme, all from the one tile of ui_model/program_tile.h:
//
//     icon_files FOLDER NAME SIZE...
//
// makes FOLDER/<SIZE>x<SIZE>/apps/NAME.png for each size and FOLDER/scalable/apps/NAME.svg.

#include "ui/images.h"
#include "ui_model/program_tile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: icon_files FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    // A build step has no display and needs none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString apps = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder.filePath(apps + "/" + name + ".png");
        if (size <= 0 || !folder.mkpath(apps) ||
            !varnholt::ui::TrayImage(0, size).save(path, "PNG")) {
            std::fprintf(stderr, "icon_files: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString path = folder.filePath("scalable/apps/" + name + ".svg");
    QFile svg(path);
    const std::string text = varnholt::ui_model::TileSvg();
    if (!folder.mkpath("scalable/apps") || !svg.open(QIODevice::WriteOnly) ||
        svg.write(text.data(), qint64(text.size())) != qint64(text.size()) || !svg.flush()) {
        std::fprintf(stderr, "icon_files: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
