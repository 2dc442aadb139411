#include "foundation/folders/standard_location.h"

#include "foundation/paths/path.h"
#include "tests/support/log_capture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(SpecialLocations, FoldersOfTheProcess)
{
    EXPECT_EQ(TPath(ESpecialLocation::CurrentFolder), TPath(QDir::currentPath()));
    EXPECT_EQ(TPath(ESpecialLocation::SystemTempFolder), TPath(QDir::tempPath()));
    const TPath executable(ESpecialLocation::ExecutableFile);
    EXPECT_EQ(executable.toSystemPath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(TPath(ESpecialLocation::ProgramFile), executable);
    EXPECT_EQ(TPath(ESpecialLocation::ProgramFolder), TPath::parentPath(executable));
    EXPECT_EQ(TPath(ESpecialLocation::ProgramFolder, u"System"), TPath(TPath::parentPath(executable), u"System"));
    EXPECT_TRUE(TPath(ESpecialLocation::WindowsFolder).isEmpty());
}

TEST(SpecialLocations, ApplicationTempFolderAsksTheProvider)
{
    EXPECT_EQ(TPath(ESpecialLocation::ApplicationTempFolder), TPath(QDir::tempPath()));
    SetTempFolderProvider([] { return QStringLiteral("/var/tmp/kz"); });
    EXPECT_EQ(TPath(ESpecialLocation::ApplicationTempFolder).text(), QStringLiteral("\\var\\tmp\\kz"));
    SetTempFolderProvider({});
    EXPECT_EQ(TPath(ESpecialLocation::ApplicationTempFolder), TPath(QDir::tempPath()));
}

TEST(SpecialLocations, UnknownLocationsAreEmptyAndWarnOnce)
{
    TLogCapture capture;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(TPath(static_cast<ESpecialLocation>(0)).isEmpty());
        EXPECT_TRUE(TPath(static_cast<ESpecialLocation>(8)).isEmpty());
    }
    int warnings = 0;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.category == "Log.NoGoZone" && message.text.contains(QStringLiteral("TPath")))
            ++warnings;
    }
    EXPECT_EQ(warnings, 1);
}

} // namespace
