#include "source/audio_files/output_formats/recent_formats.h"

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecentFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecentFormats().clear();
        RecentFormatsChanged() = false;
    }
    void TearDown() override { SetUp(); }

    static TAudioFileFormatConfig Format(int32_t fileType, int32_t audioFormat, const char* context)
    {
        TAudioFileFormatConfig config;
        config.fileType = fileType;
        config.audioFormat = audioFormat;
        config.contextName = context;
        return config;
    }
    // Appended at the back, as if read from the file.
    static TAudioFileFormatConfig& Append(int32_t fileType, int32_t audioFormat, const char* context)
    {
        RecentFormats().push_back(Format(fileType, audioFormat, context));
        return RecentFormats().back();
    }

    QTemporaryDir m_folder;
};

TEST_F(RecentFormatsTest, FindWalksFromTheFront)
{
    EXPECT_EQ(FindRecentFormat("Record", 0, 0), nullptr);
    TAudioFileFormatConfig& front = Append(3, 3, "Record");
    TAudioFileFormatConfig& wave8 = Append(3, 8, "Other");
    TAudioFileFormatConfig& first8 = Append(8, 8, "A");
    TAudioFileFormatConfig& second8 = Append(8, 8, "B");
    EXPECT_EQ(FindRecentFormat("nobody", 0, 0), &front);
    EXPECT_EQ(FindRecentFormat("", 0, 0), &front);
    EXPECT_EQ(FindRecentFormat("Other", 0, 0), &wave8);
    // No entry carries the name: the matching type nearest the back.
    EXPECT_EQ(FindRecentFormat("nobody", 8, 8), &second8);
    EXPECT_EQ(FindRecentFormat("A", 8, 8), &first8);
    EXPECT_EQ(FindRecentFormat("", 8, 8), &first8);
    // No entry of that type: the frontmost with that audio format.
    EXPECT_EQ(FindRecentFormat("nobody", 22, 8), &wave8);
    EXPECT_EQ(FindRecentFormat("nobody", 3, 17), nullptr);
}

TEST_F(RecentFormatsTest, RememberingTwiceKeepsOneEntryAtTheFront)
{
    TAudioFileFormatConfig format = Format(3, 3, "");
    format.sampleRate = 44100;
    RememberRecentFormat("RenderWave", format);
    RememberRecentFormat("Record", Format(4, 4, ""));
    format.sampleRate = 48000;
    TAudioFileFormatConfig& remembered = RememberRecentFormat("RenderWave", format);
    ASSERT_EQ(RecentFormats().size(), 2u);
    EXPECT_EQ(&remembered, &RecentFormats().front());
    EXPECT_EQ(remembered.sampleRate, 48000);
    EXPECT_EQ(remembered.contextName, QByteArray("RenderWave"));
    EXPECT_TRUE(RecentFormatsChanged());
    // Remembering an entry of the list itself.
    RememberRecentFormat("RenderWave", RecentFormats().front());
    EXPECT_EQ(RecentFormats().size(), 2u);
}

TEST_F(RecentFormatsTest, SaveAndLoadRoundTrip)
{
    const QString path = m_folder.filePath(QStringLiteral("Presets/AudioFileFormat/Recents.dat"));
    TAudioFileFormatConfig mp3 = Format(8, 8, "");
    mp3.updateDerived();
    RememberRecentFormat("Record", mp3);
    RememberRecentFormat("RenderWave", Format(3, 3, ""));
    SaveRecentFormats(path);
    EXPECT_TRUE(RecentFormats().empty());
    ASSERT_TRUE(QFile::exists(path));
    LoadRecentFormats(path);
    ASSERT_EQ(RecentFormats().size(), 2u);
    EXPECT_EQ(RecentFormats().front().contextName, QByteArray("RenderWave"));
    EXPECT_EQ(RecentFormats().back().contextName, QByteArray("Record"));
    EXPECT_EQ(RecentFormats().back().audioFormat, 8);
    EXPECT_FALSE(RecentFormatsChanged());

    // Unchanged: nothing is written, and the list still empties.
    QFile::remove(path);
    SaveRecentFormats(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(RecentFormats().empty());
}

TEST_F(RecentFormatsTest, OlderFilesAndForeignFiles)
{
    const QString older = m_folder.filePath(QStringLiteral("older.dat"));
    {
        TArchiveSerializer writer(0, "TAudioFileFormatConfigPtr");
        TArchiveWriteSection section(writer, "cfg");
        writer.writeInt(2, "Siz");
        for (int i = 0; i < 2; ++i)
            Format(3, 3, i == 0 ? "first" : "second").writeTo(writer, TArchiveKey("E", i));
        ASSERT_TRUE(writer.saveAs(older));
    }
    LoadRecentFormats(older);
    ASSERT_EQ(RecentFormats().size(), 2u);
    EXPECT_EQ(RecentFormats().front().contextName, QByteArray("first"));

    const QString foreign = m_folder.filePath(QStringLiteral("foreign.dat"));
    {
        TArchiveSerializer writer(0, "SomethingElse");
        TArchiveWriteSection section(writer, "sta");
        writer.writeInt(1, "cnt");
        Format(4, 4, "x").writeTo(writer, TArchiveKey("itm", 0));
        ASSERT_TRUE(writer.saveAs(foreign));
    }
    LoadRecentFormats(foreign);
    EXPECT_EQ(RecentFormats().size(), 2u); // untouched

    // A lying count reads the items that exist.
    const QString lying = m_folder.filePath(QStringLiteral("lying.dat"));
    {
        TArchiveSerializer writer(0, "TAudioFileFormatConfigPtr");
        TArchiveWriteSection section(writer, "sta");
        writer.writeInt(0x7FFFFFFF, "cnt");
        Format(4, 4, "only").writeTo(writer, TArchiveKey("itm", 0));
        ASSERT_TRUE(writer.saveAs(lying));
    }
    LoadRecentFormats(lying);
    ASSERT_EQ(RecentFormats().size(), 1u);
    EXPECT_EQ(RecentFormats().front().contextName, QByteArray("only"));
}

TEST_F(RecentFormatsTest, DamagedFilesKeepTheList)
{
    const QString damaged = m_folder.filePath(QStringLiteral("damaged.dat"));
    ASSERT_TRUE(Put(damaged, QByteArray(200, '\x5A')));
    Append(3, 3, "kept");
    TLogCapture capture;
    LoadRecentFormats(damaged);
    ASSERT_EQ(RecentFormats().size(), 1u);
    EXPECT_EQ(RecentFormats().front().contextName, QByteArray("kept"));
}

} // namespace
