#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/application.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

TAutoSetting* ApplicationGroup()
{
    for (TAutoSetting* g = AutoSettingList() ? AutoSettingList()->head() : nullptr; g;
         g = TFlexList<TAutoSetting>::next(g)) {
        if (g->name == "Application")
            return g;
    }
    return nullptr;
}

// The group "Application" written and read back, as a start reads it.
void ReadApplicationGroupBack(TAutoSetting& group)
{
    TArchiveSerializer writer(0, "OneTempFolder");
    group.write(writer);
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, false, false);
    group.read(reader);
}

bool PutLeftover(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("left by an earlier run") > 0;
}

} // namespace

// The settings group "Application" reads as many "TempFolder" entries as the
// list holds: with none, a stored folder would never be read.
TEST(OneTempFolder, TheListHoldsExactlyOneEntry)
{
    struct TCase
    {
        const char* name;
        QStringList before;
        QStringList after;
    };
    const TCase cases[] = {
        {"none becomes one empty entry", {}, {QString()}},
        {"one is kept", {QStringLiteral("/data/tmp")}, {QStringLiteral("/data/tmp")}},
        {"extra entries are dropped",
         {QStringLiteral("/data/tmp"), QStringLiteral("/other"), QString()},
         {QStringLiteral("/data/tmp")}},
    };
    QStringList& folders = AppFolderValues().tempFolders;
    const QStringList saved = folders;
    for (const TCase& c : cases) {
        folders = c.before;
        TApplication::ensureOneTempFolder();
        EXPECT_EQ(folders, c.after) << c.name;
        TApplication::ensureOneTempFolder(); // a second call changes nothing
        EXPECT_EQ(folders, c.after) << c.name;
    }
    folders = saved;
}

// The stored folder is read back, and only the user's one running instance
// empties it: another process may share it with an instance at work.
TEST(OneTempFolder, OnlyTheOneInstanceEmptiesTheStoredFolderAtStart)
{
    TAutoSetting* group = ApplicationGroup();
    ASSERT_NE(group, nullptr);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString stored = temp.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(stored));
    const TAppFolderValues saved = AppFolderValues();

    for (const bool oneInstance : {false, true}) {
        TAppFolderValues& values = AppFolderValues();
        values.tempFolders = {TPath(stored).text()};
        values.cachePath = TPath(temp.path()).text();
        values.emptyTempFolderAtStart = oneInstance;
        const QString ownFolder = TPath(TAppSettings::tempFolderPath(0)).toSystemPath();
        ASSERT_TRUE(QDir().mkpath(ownFolder));
        const QString leftover = ownFolder + QStringLiteral("/render.tmp");
        ASSERT_TRUE(PutLeftover(leftover));
        TApplication::ensureOneTempFolder();

        ReadApplicationGroupBack(*group);

        EXPECT_EQ(TPath(TAppSettings::tempFolderAt(0)).toSystemPath(), stored) << oneInstance;
        EXPECT_EQ(QFile::exists(leftover), !oneInstance) << oneInstance;
        EXPECT_TRUE(QFileInfo(ownFolder).isDir()) << "the folder itself stays";
    }
    AppFolderValues() = saved;
}
