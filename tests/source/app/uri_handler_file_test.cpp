// The ".desktop" handler of the program's URI scheme, as the build makes it
// for the installation.

#include "tests/support/test_files.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>

TEST(UriHandlerFile, HandsTheURIToTheProgramAsOneOptionValue)
{
    const QString path = TestBinaryDir() + QStringLiteral("/source/app/net-halvorn-korvanezentho.desktop");
    const QString text = QString::fromUtf8(ReadAll(path));
    ASSERT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    const QStringList lines = text.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=x-scheme-handler/net-halvorn-korvanezentho;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(lines.contains(QStringLiteral("NoDisplay=true")));
    QString exec;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
    }
    // The installed program, quoted, then the URI as the value of its option
    // (its own argument, never inside quotes).
    EXPECT_TRUE(exec.startsWith(u'"')) << exec.toStdString();
    EXPECT_TRUE(exec.endsWith(QStringLiteral("/korvane-zentho\" --protocol-uri %u"))) << exec.toStdString();
    EXPECT_EQ(exec.count(QStringLiteral("%")), 1) << exec.toStdString();
}
