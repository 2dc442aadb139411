#include "lib.qtx/source/audio_formats/multi_format_model.h"

#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace {

TMultiAudioFileFormatConfig ThreeFormats()
{
    TMultiAudioFileFormatConfig formats;
    for (const char* path : {"%factory%/Wav 16 bit.dat", "Podcast MP3.dat", "%factory%/Flac.dat"}) {
        TMultiFormatEntry entry;
        entry.presetPath = QString::fromUtf8(path);
        formats.appendFormat(entry);
    }
    return formats;
}

TEST(MultiFormatModelTest, ShowsTheEntries)
{
    TMultiAudioFileFormatModel model(ThreeFormats());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Wav 16 bit"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Podcast MP3"));
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(int(model.flags(model.index(0, 0))), 0x31);
    EXPECT_EQ(int(model.flags(model.index(0, 1))), 0x23);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Subfolder"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x84);
    EXPECT_TRUE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString().contains(
        QStringLiteral("Preset name of audio file format")));
}

TEST(MultiFormatModelTest, EditsAreCleaned)
{
    TMultiAudioFileFormatModel model(ThreeFormats());
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("MP3/../Final"), Qt::EditRole));
    EXPECT_EQ(model.formatAt(0).subfolder, QDir::toNativeSeparators(QStringLiteral("MP3/Final")));
    EXPECT_TRUE(model.setData(model.index(0, 2), QStringLiteral("_mp3   "), Qt::EditRole));
    EXPECT_EQ(model.formatAt(0).suffix, QStringLiteral("_mp3"));
    EXPECT_TRUE(model.setData(model.index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(model.formatAt(1).active);
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("x"), Qt::DisplayRole));
    // An index kept across a removal points past the list.
    const QModelIndex stale = model.index(2, 0);
    model.removeFormat(2);
    TLogCapture capture;
    EXPECT_FALSE(model.setData(stale, QStringLiteral("x"), Qt::EditRole));
    EXPECT_FALSE(model.data(stale, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.flags(stale), Qt::NoItemFlags);
}

TEST(MultiFormatModelTest, AddAndRemoveRows)
{
    TMultiAudioFileFormatModel model(ThreeFormats());
    TMultiFormatEntry entry;
    entry.presetPath = QStringLiteral("Extra.dat");
    EXPECT_EQ(model.addFormat(entry).row(), 3);
    EXPECT_EQ(model.removeFormat(3).row(), 2); // the new last row
    EXPECT_EQ(model.removeFormat(0).row(), 0);
    EXPECT_TRUE(model.setData(model.index(0, 0), QVariant(), TMultiAudioFileFormatModel::kRemoveRowRole));
    EXPECT_FALSE(model.removeFormat(0).isValid()); // the only row
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(MultiFormatModelTest, TheModelIsACopy)
{
    const TMultiAudioFileFormatConfig formats = ThreeFormats();
    TMultiAudioFileFormatModel model(formats);
    model.setData(model.index(0, 2), QStringLiteral("_x"), Qt::EditRole);
    EXPECT_TRUE(formats.formatAt(0).suffix.isEmpty());
    EXPECT_NE(model.differs(formats), 0);
}

} // namespace
