// The item-view histories section: its layout, the round trip through the
// dialog base's store, merging on load, and damaged sections.

#include "lib.qtx/source/dialogs/base/item_histories.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray ItemHistoriesBytes(const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, "Test");
    fill(writer);
    writer.finish();
    return writer.data();
}

TEST(ItemHistoriesTest, TheStoreWritesTheSectionTheWidgetLayerReads)
{
    TItemHistories store;
    store.addToHistory(QStringLiteral("markers"), QStringLiteral("name"), QStringLiteral("older"));
    store.addToHistory(QStringLiteral("markers"), QStringLiteral("name"), QStringLiteral("newer"));
    store.addToHistory(QStringLiteral("nameEdit"), QStringLiteral("plain"));
    const QByteArray bytes = ItemHistoriesBytes([&](TArchiveSerializer& writer) { store.save(writer); });

    TArchiveDeserializer reader(0, bytes, false, false);
    {
        // The layout itself: view, cell, texts in order.
        const TArchiveReadSection section(reader, TArchiveKey("ItemViewHistories2"));
        ASSERT_TRUE(section.exists());
        const TArchiveReadSection view(reader, TArchiveKey("ItemView", 0));
        ASSERT_TRUE(view.exists());
        EXPECT_EQ(reader.readString(QString(), TArchiveKey("nam")), QStringLiteral("markers"));
        const TArchiveReadSection cell(reader, TArchiveKey("CellHistory", 0));
        ASSERT_TRUE(cell.exists());
        EXPECT_EQ(reader.readString(QString(), TArchiveKey("nam")), QStringLiteral("name"));
        EXPECT_EQ(reader.readString(QString(), TArchiveKey("h", 0)), QStringLiteral("newer"));
        EXPECT_EQ(reader.readString(QString(), TArchiveKey("h", 1)), QStringLiteral("older"));
    }
    TItemViewHistories read;
    TArchiveDeserializer again(0, bytes, false, false);
    ASSERT_TRUE(ReadItemViewHistories(again, read));
    EXPECT_EQ(read, store.histories());

    TItemHistories reloaded;
    TArchiveDeserializer third(0, bytes, false, false);
    reloaded.load(third, false);
    EXPECT_EQ(reloaded.historyFor(QStringLiteral("nameEdit")), QStringList{QStringLiteral("plain")});
}

TEST(ItemHistoriesTest, EmptyHistoriesWriteNothingAndLoadingCanMerge)
{
    const QByteArray empty = ItemHistoriesBytes([](TArchiveSerializer& writer) { TItemHistories().save(writer); });
    TArchiveDeserializer reader(0, empty, false, false);
    TItemViewHistories read{{QStringLiteral("stale"), {{QString(), {QStringLiteral("x")}}}}};
    EXPECT_FALSE(ReadItemViewHistories(reader, read));
    EXPECT_TRUE(read.isEmpty());

    TItemHistories saved;
    saved.addToHistory(QStringLiteral("a"), QStringLiteral("from file"));
    const QByteArray bytes = ItemHistoriesBytes([&](TArchiveSerializer& writer) { saved.save(writer); });
    for (const bool keep : {false, true}) {
        TItemHistories store;
        store.addToHistory(QStringLiteral("b"), QStringLiteral("in memory"));
        TArchiveDeserializer fileReader(0, bytes, false, false);
        store.load(fileReader, keep);
        EXPECT_EQ(store.historyFor(QStringLiteral("a")), QStringList{QStringLiteral("from file")}) << keep;
        EXPECT_EQ(store.historyFor(QStringLiteral("b")).isEmpty(), !keep) << keep;
    }
}

TEST(ItemHistoriesTest, DamagedSectionsKeepWhatIsReadable)
{
    const QByteArray bytes = ItemHistoriesBytes([](TArchiveSerializer& writer) {
        const TArchiveWriteSection section(writer, TArchiveKey("ItemViewHistories2"));
        {
            // No name: skipped.
            const TArchiveWriteSection view(writer, TArchiveKey("ItemView", 0));
            const TArchiveWriteSection cell(writer, TArchiveKey("CellHistory", 0));
            writer.writeString(QStringLiteral("x"), TArchiveKey("h", 0));
        }
        {
            // No cells: dropped.
            const TArchiveWriteSection view(writer, TArchiveKey("ItemView", 1));
            writer.writeString(QStringLiteral("bare"), TArchiveKey("nam"));
        }
        {
            // A gap in the texts ends them.
            const TArchiveWriteSection view(writer, TArchiveKey("ItemView", 2));
            writer.writeString(QStringLiteral("list"), TArchiveKey("nam"));
            const TArchiveWriteSection cell(writer, TArchiveKey("CellHistory", 0));
            writer.writeString(QStringLiteral("first"), TArchiveKey("h", 0));
            writer.writeString(QStringLiteral("lost"), TArchiveKey("h", 2));
        }
        {
            // After a gap in the views nothing more is read.
            const TArchiveWriteSection view(writer, TArchiveKey("ItemView", 4));
            writer.writeString(QStringLiteral("late"), TArchiveKey("nam"));
            const TArchiveWriteSection cell(writer, TArchiveKey("CellHistory", 0));
        }
    });
    TArchiveDeserializer reader(0, bytes, false, false);
    TItemViewHistories read;
    ASSERT_TRUE(ReadItemViewHistories(reader, read));
    const TItemViewHistories expected{{QStringLiteral("list"), {{QString(), {QStringLiteral("first")}}}}};
    EXPECT_EQ(read, expected);
}

} // namespace
