// Text exports and the file-dialog bytes kept across runs.

#include "lib.qtx/source/dialogs/file_dialog_settings.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/dialogs/save_text_file.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/run_mode.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

QByteArray TextExportFileBytes(const QString& path)
{
    QFile file(TPath(path).toSystemPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class SaveTextFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetRunModeFromFirstArgument(u"--unit_test");
        ASSERT_TRUE(temp.isValid());
        SpectrumExportFolder() = TPath(temp.path()).text();
    }
    void TearDown() override
    {
        TFileSelector::SetBackend({});
        SetTextSaveAsRunner({});
        SpectrumExportFolder().clear();
        SetRunModeFromFirstArgument(u"");
    }
    // The save dialog answers this file and records where it started.
    void answer(const QString& name)
    {
        TFileSelector::SetBackend([this, name](const TFileDialogRequest& request, QString*) {
            startedIn = request.location;
            return name.isEmpty() ? QStringList() : QStringList{QDir(temp.path()).filePath(name)};
        });
    }

    QTemporaryDir temp;
    QString startedIn;
};

TEST_F(SaveTextFileTest, WritesUtf8WithWindowsLineEnds)
{
    const struct
    {
        const char* name;
        QString text;
        QByteArray written;
    } cases[] = {
        {"plain", QStringLiteral("a\nb\n"), QByteArray("a\r\nb\r\n")},
        {"already windows", QStringLiteral("a\r\nb\n"), QByteArray("a\r\nb\n")},
        {"non-ascii", QStringLiteral("\u00e9t\u00e9"), QByteArray("\xc3\xa9t\xc3\xa9")},
    };
    for (const auto& c : cases) {
        answer(QStringLiteral("export"));
        const QString written = SaveTextFileAs(nullptr, c.text);
        ASSERT_EQ(written, TPath(temp.path(), QStringLiteral("export.txt")).text()) << c.name;
        EXPECT_EQ(TextExportFileBytes(written), c.written) << c.name;
    }
    EXPECT_EQ(startedIn, TPath::nativeText(TPath(temp.path()).text()));
}

TEST_F(SaveTextFileTest, TheExportFolderFollowsTheLastChoice)
{
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("sub")));
    answer(QStringLiteral("sub/spectrum.txt"));
    ASSERT_FALSE(SaveTextFileAs(nullptr, QStringLiteral("x")).isEmpty());
    EXPECT_EQ(SpectrumExportFolder(), TPath(temp.path(), QStringLiteral("sub")).text());

    // A cancel changes nothing.
    answer(QString());
    EXPECT_TRUE(SaveTextFileAs(nullptr, QStringLiteral("x")).isEmpty());
    EXPECT_EQ(SpectrumExportFolder(), TPath(temp.path(), QStringLiteral("sub")).text());
}

TEST_F(SaveTextFileTest, AFailedWriteIsShownAndGivesNoFile)
{
    // The chosen folder does not exist and is not made.
    answer(QStringLiteral("missing/export.txt"));
    TLogCapture capture;
    EXPECT_TRUE(SaveTextFileAs(nullptr, QStringLiteral("x")).isEmpty());
    int boxes = 0;
    for (const QString& text : capture.texts())
        boxes += text.startsWith(QStringLiteral("Message box: ")) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
}

TEST_F(SaveTextFileTest, TheSaveAsRunnerAsksWithTheExportNames)
{
    QString title;
    QByteArray suffix;
    QByteArray config;
    SetTextSaveAsRunner([&](TFileSelector& selector, const QString& t, const QByteArray& s, const char* c) {
        title = t;
        suffix = s;
        config = c;
        EXPECT_EQ(selector.mode, TFileSelector::kSaveFile);
        EXPECT_EQ(selector.defaultSuffix, QStringLiteral("txt"));
        EXPECT_EQ(selector.initialFolder, SpectrumExportFolder());
        return false;
    });
    EXPECT_TRUE(SaveTextFileAs(nullptr, QStringLiteral("x")).isEmpty());
    EXPECT_EQ(title, QStringLiteral("Text"));
    EXPECT_EQ(suffix, QByteArray("txt"));
    EXPECT_EQ(config, QByteArray("ExportFftAsAscii"));
}

TEST_F(SaveTextFileTest, FileDialogBytesSurviveARestartUnchanged)
{
    for (TAutoSetting* group : {&FileDialogStateGroup(), &FileDialogGeometryGroup()}) {
        SCOPED_TRACE(group->name.constData());
        EXPECT_EQ(group->kind, 6);
        QByteArray* (*bytesOf)() = group == &FileDialogStateGroup() ? &FileDialogState : &FileDialogGeometry;
        // Without a settings file the bytes exist and are empty.
        group->load(nullptr);
        ASSERT_NE(bytesOf(), nullptr);
        EXPECT_TRUE(bytesOf()->isEmpty());
        const QByteArray stored("\x00bytes\xff", 7);
        *bytesOf() = stored;

        TArchiveSerializer writer(0, "GlobalObjects");
        group->save(false, &writer);
        EXPECT_EQ(bytesOf(), nullptr);
        writer.finish();
        const QByteArray file = writer.data();
        TArchiveDeserializer reader(0, file, false, false);
        group->load(&reader);
        ASSERT_NE(bytesOf(), nullptr);
        EXPECT_EQ(*bytesOf(), stored);

        // A damaged settings file gives empty bytes, not none.
        const QByteArray damaged = file.left(file.size() / 2);
        TArchiveDeserializer damagedReader(0, damaged, false, false);
        group->load(&damagedReader);
        ASSERT_NE(bytesOf(), nullptr);
        EXPECT_TRUE(bytesOf()->isEmpty());
        group->save(false, nullptr);
        EXPECT_EQ(bytesOf(), nullptr);
    }
}

} // namespace
