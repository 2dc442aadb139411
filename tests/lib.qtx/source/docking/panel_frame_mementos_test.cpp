#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/panel_frame_mementos.h"

#include "panel_frame_test_support.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TFloatingWindowMemento MakePanelFrameMemento(int n)
{
    TFloatingWindowMemento memento;
    memento.geometry = QByteArray("geometry-") + QByteArray::number(n);
    memento.size = QSize(100 + n, 50 + n);
    memento.transparency = n % 2 == 1;
    memento.captionHidden = n % 3 == 0;
    return memento;
}

QByteArray WrittenPanelFrameMementos()
{
    TArchiveSerializer writer(0, QByteArrayLiteral("PanelFrameGlobalMementos"));
    WriteFloatingMementos(writer);
    return writer.data();
}

void ReadPanelFrameMementos(const QByteArray& bytes)
{
    TArchiveDeserializer reader(0, bytes, false, false);
    ReadFloatingMementos(reader);
}

// The older section: each key one binary entry.
void WriteLegacyPanelFrameMementos(TArchiveSerializer& writer, const QList<QByteArray>& keys)
{
    TArchiveWriteSection section(writer, "fmm");
    writer.writeInt(int(keys.size()), "cnt");
    for (int i = 0; i < keys.size(); ++i) {
        writer.writeBytes(keys[i], TArchiveKey("key", i));
        TArchiveWriteSection value(writer, TArchiveKey("val", i));
        writer.writeBytes("old", "geo");
        ArchiveWriteSize(QSize(10, 20), writer, "sz");
        writer.writeBool(true, "atr");
    }
}

class PanelFrameMementosTest : public ::testing::Test
{
protected:
    TPanelFrameTestScope scope;
};

TEST_F(PanelFrameMementosTest, FloatingMementosRoundTrip)
{
    InsertFloatingMemento("Markers", MakePanelFrameMemento(1));
    InsertFloatingMemento("Meter", MakePanelFrameMemento(2));
    InsertFloatingMemento("", MakePanelFrameMemento(3)); // a frame without panel
    const TFloatingMementoStore before = *FloatingMementoStore();

    const QByteArray bytes = WrittenPanelFrameMementos();
    ReleaseFloatingMementos();
    ReadPanelFrameMementos(bytes);
    ASSERT_NE(FloatingMementoStore(), nullptr);
    EXPECT_EQ(*FloatingMementoStore(), before);

    // An empty store writes nothing, and reading that leaves no store.
    ReleaseFloatingMementos();
    ReadPanelFrameMementos(WrittenPanelFrameMementos());
    EXPECT_TRUE(!FloatingMementoStore() || FloatingMementoStore()->isEmpty());
}

TEST_F(PanelFrameMementosTest, OlderSectionLoadsAndIsWrittenBackWithTextKeys)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("PanelFrameGlobalMementos"));
    WriteLegacyPanelFrameMementos(writer, {"Markers", "Meter"});
    ReadPanelFrameMementos(writer.data());
    ASSERT_NE(FloatingMementoStore(), nullptr);
    ASSERT_EQ(FloatingMementoStore()->size(), 2);
    const TFloatingWindowMemento markers = FloatingMementoStore()->value("Markers");
    EXPECT_EQ(markers.geometry, "old");
    EXPECT_EQ(markers.size, QSize(10, 20));
    EXPECT_TRUE(markers.transparency);
    EXPECT_FALSE(markers.captionHidden);

    TArchiveDeserializer reader(0, WrittenPanelFrameMementos(), false, false);
    EXPECT_FALSE(reader.hasKey("fmm"));
    TArchiveReadSection section(reader, "Fmm");
    ASSERT_TRUE(section.exists());
    EXPECT_EQ(reader.readInt(0, "cnt"), 2);
    TArchiveReadSection key(reader, "key");
    ASSERT_TRUE(key.exists());
    const QByteArray first = reader.readCString(QByteArray(), "s");
    EXPECT_TRUE(first == "Markers" || first == "Meter");
}

TEST_F(PanelFrameMementosTest, NewerSectionWinsWhenItHoldsAnEntry)
{
    InsertFloatingMemento("New", MakePanelFrameMemento(4));
    TArchiveSerializer writer(0, QByteArrayLiteral("PanelFrameGlobalMementos"));
    WriteFloatingMementos(writer);
    WriteLegacyPanelFrameMementos(writer, {"Old"});
    ReadPanelFrameMementos(writer.data());
    ASSERT_NE(FloatingMementoStore(), nullptr);
    EXPECT_EQ(FloatingMementoStore()->keys(), QList<QByteArray>{"New"});
}

TEST_F(PanelFrameMementosTest, DamagedRecordsReadBoundedAndKeepDefaults)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("PanelFrameGlobalMementos"));
    {
        TArchiveWriteSection section(writer, "Fmm");
        writer.writeInt(2000000000, "cnt"); // far more than there are
        {
            TArchiveWriteSection key(writer, TArchiveKey("key", 1));
            writer.writeCString(QByteArray("Lonely"), "s");
        }
        // Entry 1 has no value section: it gets the defaults.
    }
    ReadPanelFrameMementos(writer.data());
    ASSERT_NE(FloatingMementoStore(), nullptr);
    EXPECT_EQ(FloatingMementoStore()->keys(), QList<QByteArray>{"Lonely"});
    EXPECT_EQ(FloatingMementoStore()->value("Lonely"), TFloatingWindowMemento());

    // Bytes that are no archive at all leave no entries and no crash.
    InsertFloatingMemento("Kept", MakePanelFrameMemento(5));
    ReadPanelFrameMementos(QByteArray("\x01\x02garbage", 9));
    EXPECT_TRUE(!FloatingMementoStore() || FloatingMementoStore()->isEmpty());
}

TEST_F(PanelFrameMementosTest, LayoutMementoRoundTripsAndFillsGaps)
{
    TPanelFrameLayoutMemento memento;
    memento.key = "Markers";
    memento.geometry = "geo-bytes";
    memento.contentData = "content";
    memento.unfoldedSize = QSize(300, 0);
    memento.folded = true;
    memento.hidden = true;

    TArchiveSerializer writer(0, QByteArrayLiteral("WindowLayout4"));
    {
        TArchiveWriteSection section(writer, "frm");
        memento.write(writer);
    }
    TArchiveDeserializer reader(0, writer.data(), false, false);
    TPanelFrameLayoutMemento read;
    {
        TArchiveReadSection section(reader, "frm");
        read.read(reader);
    }
    EXPECT_EQ(read, memento);
    TPanelFrameLayoutMemento other = memento;
    other.unfoldedSize.setHeight(1);
    EXPECT_NE(other, memento);

    // Without "usz" the unfolded size is unset; other missing fields keep theirs.
    TArchiveSerializer partial(0, QByteArrayLiteral("WindowLayout4"));
    partial.writeBool(false, "fol");
    TArchiveDeserializer partialReader(0, partial.data(), false, false);
    TPanelFrameLayoutMemento gaps = memento;
    gaps.read(partialReader);
    EXPECT_EQ(gaps.unfoldedSize, QSize(-1, -1));
    EXPECT_FALSE(gaps.folded);
    EXPECT_EQ(gaps.key, "Markers");
    EXPECT_EQ(gaps.contentData, "content");
    EXPECT_TRUE(gaps.hidden);
}

TEST_F(PanelFrameMementosTest, StoringWritesTheFileAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TAutoSetting& group = PanelFrameGlobalMementosGroup();
    const QString oldFolder = group.folder;
    group.folder = folder.path();

    {
        // The frame owns the panel's widget, here the panel itself.
        TPanelFrame frame(nullptr, new TPanelFrameTestPanel("Markers"), false);
        frame.storeFloatingMemento(MakePanelFrameMemento(6));
    }
    const QString path = folder.path() + QStringLiteral("/Cache/Window Config/FloatingWindowOptions.dat");
    EXPECT_TRUE(QFileInfo::exists(path));

    ReleaseFloatingMementos();
    group.load(nullptr);
    ASSERT_NE(FloatingMementoStore(), nullptr);
    EXPECT_EQ(FloatingMementoStore()->value("Markers"), MakePanelFrameMemento(6));
    group.folder = oldFolder;
}

TEST_F(PanelFrameMementosTest, PanelThatNeverFloatedTakesItsCaptionFlagFromItsDockFlags)
{
    for (const int flags : {int(kDockFitsWide), kDockFitsWide | kDockAutoCaptionBar}) {
        TPanelFrame frame(nullptr, new TPanelFrameTestPanel("Never", flags), false);
        const TFloatingWindowMemento memento = frame.floatingMemento();
        EXPECT_TRUE(memento.geometry.isEmpty());
        EXPECT_EQ(memento.size, QSize(-1, -1));
        EXPECT_FALSE(memento.transparency);
        EXPECT_EQ(memento.captionHidden, (flags & kDockAutoCaptionBar) != 0);
    }
}

} // namespace
