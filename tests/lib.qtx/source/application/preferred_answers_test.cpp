#include "lib.qtx/source/application/preferred_answers.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

TEST(PreferredAnswers, StoreLookUpForget)
{
    ForgetPreferredAnswer("pa-b");
    EXPECT_FALSE(LookupPreferredAnswer("pa-b").has_value());
    StorePreferredAnswer("pa-b", 1, 1);
    ASSERT_TRUE(LookupPreferredAnswer("pa-b").has_value());
    EXPECT_EQ(*LookupPreferredAnswer("pa-b")->value, 1);
    EXPECT_EQ(LookupPreferredAnswer("pa-b")->scope, 1);
    StorePreferredAnswer("pa-b", 2, 0);
    EXPECT_EQ(*LookupPreferredAnswer("pa-b")->value, 2);
    ForgetPreferredAnswer("pa-b");
    EXPECT_FALSE(LookupPreferredAnswer("pa-b").has_value());
}

TEST(PreferredAnswers, OnlySavedScopeSurvivesTheFile)
{
    if (AutoSettingList() == nullptr)
        GTEST_SKIP() << "no settings groups registered";
    QTemporaryDir folder;
    // Loading tells every group where the settings folder is.
    LoadAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    StorePreferredAnswer("pa-saved", 1, 0);
    StorePreferredAnswer("pa-session", 1, 1);
    SaveAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    ASSERT_TRUE(QFile::exists(folder.path() + "/Preferences/UserPreferredAnswers.dat"));
    ForgetPreferredAnswer("pa-saved");
    ForgetPreferredAnswer("pa-session");
    LoadAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
    ASSERT_TRUE(LookupPreferredAnswer("pa-saved").has_value());
    EXPECT_EQ(*LookupPreferredAnswer("pa-saved")->value, 1);
    EXPECT_FALSE(LookupPreferredAnswer("pa-session").has_value());
    ForgetPreferredAnswer("pa-saved");
}

} // namespace

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The answers file in the form the group writes, with count and entries
// chosen by the caller.
QByteArray AnswersFile(qint32 count, const QList<QByteArray>& keys, const QByteArray& root = "UserPreferredAnswers")
{
    TArchiveSerializer writer(0, root);
    {
        const TArchiveWriteSection own(writer, "bas");
        const TArchiveWriteSection section(writer, "upa");
        writer.writeInt(count, "cnt");
        for (qint32 i = 0; i < qint32(keys.size()); ++i) {
            writer.writeCString(keys[i], TArchiveKey("key", i));
            writer.writeBool(true, TArchiveKey("opt", i));
            writer.writeInt(i + 10, TArchiveKey("val", i));
        }
    }
    return writer.data();
}

TEST(PreferredAnswers, GroupIsAFileOfItsOwn)
{
    const TAutoSetting& group = PreferredAnswersGroup();
    EXPECT_EQ(group.name, QByteArray("DialogUtil"));
    EXPECT_EQ(group.kind, 3);
    EXPECT_EQ(group.sortKey, 102);
    EXPECT_EQ(group.flags, 19u);
    EXPECT_EQ(group.key, QByteArray("UserPreferredAnswers"));
    EXPECT_EQ(group.path, QStringLiteral("Preferences/UserPreferredAnswers.dat"));
    EXPECT_EQ(group.title, QByteArray("Preferred answers"));
}

TEST(PreferredAnswers, NeverWrittenIntoTheGeneralSettingsFile)
{
    QTemporaryDir folder;
    const QString general = QStringLiteral("Preferences/General.dat");
    LoadAutoSettings(folder.path(), general);
    StorePreferredAnswer("pa-general", 1, 0);
    SaveAutoSettings(folder.path(), general);
    ForgetPreferredAnswer("pa-general");
    const QByteArray generalBytes = FileBytes(folder.path() + u'/' + general);
    ASSERT_FALSE(generalBytes.isEmpty());
    TArchiveDeserializer reader(0, generalBytes, true, false);
    EXPECT_FALSE(reader.enterSection(TArchiveKey("DialogUtil")));
    EXPECT_FALSE(reader.hasKey(TArchiveKey("upa")));
    EXPECT_FALSE(generalBytes.contains("pa-general"));
    EXPECT_TRUE(FileBytes(folder.path() + QStringLiteral("/Preferences/UserPreferredAnswers.dat")).contains("pa-general"));
}

TEST(PreferredAnswers, FileRoundTripsByteForByte)
{
    QTemporaryDir folder;
    const QString general = QStringLiteral("Preferences/General.dat");
    const QString answers = folder.path() + QStringLiteral("/Preferences/UserPreferredAnswers.dat");
    WriteFile(answers, AnswersFile(2, {"pa-one", "pa-two"}));
    const QByteArray before = FileBytes(answers);
    LoadAutoSettings(folder.path(), general);
    ASSERT_TRUE(LookupPreferredAnswer("pa-two").has_value());
    EXPECT_EQ(*LookupPreferredAnswer("pa-two")->value, 11);
    // Nothing changed: the group keeps its file as it is.
    PreferredAnswersGroup().save(true, nullptr);
    EXPECT_EQ(FileBytes(answers), before);
    ForgetPreferredAnswer("pa-one");
    ForgetPreferredAnswer("pa-two");
}

TEST(PreferredAnswers, DamagedFilesLoadNothingAndKeepSessionAnswers)
{
    const QByteArray good = AnswersFile(1, {"pa-damaged"});
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"empty", QByteArray(), false},
        {"truncated", good.left(good.size() / 2), false},
        {"garbage", QByteArray(good.size(), 'Q'), false},
        {"foreign root", AnswersFile(1, {"pa-damaged"}, "GlobalObjects"), false},
        {"count beyond the entries", AnswersFile(2147483647, {"pa-damaged"}), true},
        {"negative count", AnswersFile(-5, {"pa-damaged"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        WriteFile(folder.path() + QStringLiteral("/Preferences/UserPreferredAnswers.dat"), c.bytes);
        StorePreferredAnswer("pa-session", 2, 1);
        LoadAutoSettings(folder.path(), QStringLiteral("Preferences/General.dat"));
        EXPECT_EQ(LookupPreferredAnswer("pa-damaged").has_value(), c.loads);
        ASSERT_TRUE(LookupPreferredAnswer("pa-session").has_value());
        ForgetPreferredAnswer("pa-damaged");
        ForgetPreferredAnswer("pa-session");
    }
}

} // namespace
