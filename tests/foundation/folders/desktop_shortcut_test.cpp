#include "foundation/folders/desktop_shortcut.h"
#include "foundation/paths/path.h"
#include "tests/support/fresh_process.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <string>

namespace {

// Runs in a fresh process: the desktop folder is $HOME/Desktop of a
// temporary home, with no XDG user-dirs file to point elsewhere.
template <typename Check>
void WithTemporaryHome(bool makeDesktop, Check check)
{
    ExpectInFreshProcess([&]() -> std::string {
        QTemporaryDir home;
        if (!home.isValid())
            return "no temporary folder";
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        qunsetenv("XDG_DESKTOP_DIR");
        if (makeDesktop && !QDir(home.path()).mkdir("Desktop"))
            return "no desktop folder";
        return check(home.filePath("Desktop"));
    });
}

TEST(DesktopShortcut, WritesALinkEntryToTheTarget)
{
    WithTemporaryHome(true, [](const QString& desktop) -> std::string {
        if (!CreateDesktopShortcut("Song take 2", "/home/user/Music/take 2.wav"))
            return "not saved";
        const QString path = desktop + "/Song take 2.desktop";
        const QByteArray expected = "[Desktop Entry]\nVersion=1.0\nType=Link\nName=Song take 2\n"
                                    "URL=file:///home/user/Music/take%202.wav\n";
        if (ReadAll(path) != expected)
            return "wrong entry: " + ReadAll(path).toStdString();
        if (!(QFileInfo(path).permissions() & QFileDevice::ExeOwner))
            return "not marked executable";
        // Stored paths with backslashes name the same file.
        if (!CreateDesktopShortcut("Song take 2", "\\home\\user\\a.wav")
            || !ReadAll(path).contains("URL=file:///home/user/a.wav\n"))
            return "not replaced: " + ReadAll(path).toStdString();
        return {};
    });
}

TEST(DesktopShortcut, NamesCannotLeaveTheDesktopOrAddKeys)
{
    WithTemporaryHome(true, [](const QString& desktop) -> std::string {
        if (!CreateDesktopShortcut("../evil/x", "/tmp/a.wav"))
            return "not saved";
        const QStringList entries = QDir(desktop).entryList(QDir::Files | QDir::Hidden);
        if (entries.size() != 1 || entries[0].contains('/') || !entries[0].endsWith(".desktop"))
            return "unexpected files: " + entries.join(',').toStdString();
        if (QFileInfo::exists(desktop + "/../evil"))
            return "left the desktop";
        if (!CreateDesktopShortcut("Title\nExec=rm -rf ~", "/tmp/a\nb.wav"))
            return "not saved";
        for (const QString& name : QDir(desktop).entryList(QDir::Files | QDir::Hidden)) {
            const QByteArray entry = ReadAll(desktop + '/' + name);
            if (entry.contains("\nExec="))
                return "key injected: " + entry.toStdString();
        }
        return {};
    });
}

TEST(DesktopShortcut, ReplacesASymbolicLinkInsteadOfWritingThroughIt)
{
    WithTemporaryHome(true, [](const QString& desktop) -> std::string {
        const QString victim = desktop + "/../victim.txt";
        QFile file(victim);
        if (!file.open(QIODevice::WriteOnly) || file.write("keep") != 4)
            return "no victim";
        file.close();
        if (!QFile::link(victim, desktop + "/Doc.desktop"))
            return "no link";
        if (!CreateDesktopShortcut("Doc", "/tmp/doc.wav"))
            return "not saved";
        if (ReadAll(victim) != "keep")
            return "written through the link";
        if (QFileInfo(desktop + "/Doc.desktop").isSymLink())
            return "link not replaced";
        return {};
    });
}

TEST(DesktopShortcut, RefusesWhatCannotBecomeALink)
{
    WithTemporaryHome(false, [](const QString&) -> std::string {
        if (CreateDesktopShortcut("Doc", "/tmp/doc.wav"))
            return "saved without a desktop folder";
        return {};
    });
    WithTemporaryHome(true, [](const QString& desktop) -> std::string {
        if (CreateDesktopShortcut("", "/tmp/doc.wav") || CreateDesktopShortcut("Doc", ""))
            return "saved with an empty name or target";
        if (!QDir(desktop).isEmpty())
            return "left a file";
        return {};
    });
}

TEST(CommonAppDataFolder, FirstAbsoluteDataFolderCachedAfterwards)
{
    ExpectInFreshProcess([]() -> std::string {
        qputenv("XDG_DATA_DIRS", "relative/share::/opt/kz/share/:/usr/share");
        const TPath first = CommonAppDataFolder();
        if (first.text() != "\\opt\\kz\\share")
            return "wrong folder: " + first.text().toStdString();
        qputenv("XDG_DATA_DIRS", "/elsewhere");
        if (CommonAppDataFolder() != first)
            return "not cached";
        return {};
    });
    ExpectInFreshProcess([]() -> std::string {
        qunsetenv("XDG_DATA_DIRS");
        const TPath folder = CommonAppDataFolder();
        return folder.toSystemPath() == "/usr/local/share" ? std::string() : folder.text().toStdString();
    });
}

} // namespace
