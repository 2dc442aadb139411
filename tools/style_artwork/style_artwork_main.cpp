// Writes the style's artwork below the folder given as the only argument and
// the resource list "style_artwork.qrc" beside it. The output depends on
// nothing but this program, so every build writes the same bytes.

#include "tools/style_artwork/artwork.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kz_style_artwork <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(root);
    QStringList files;
    if (!WriteArtworkImages(root, files) || !WriteShippedPalettes(root, files)) {
        std::fprintf(stderr, "kz_style_artwork: writing below %s failed\n", argv[1]);
        return 1;
    }
    files.sort();
    QByteArray list = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& file : files)
        list += "    <file>" + file.toUtf8() + "</file>\n";
    list += "</qresource>\n</RCC>\n";
    QFile qrc(root + QStringLiteral("/style_artwork.qrc"));
    if (!qrc.open(QIODevice::WriteOnly) || qrc.write(list) != list.size()) {
        std::fprintf(stderr, "kz_style_artwork: the resource list was not written\n");
        return 1;
    }
    return 0;
}
