#include "lib.qtx/source/docking/file_item_tabs.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/project/file_item.h"

#include <gtest/gtest.h>

namespace {

TEST(FileItemTabsTest, IdsTravelAsVariantsAndOnlyRealIdsComeBack)
{
    const QList<TFileItemId> ids{TFileItemId(7), TFileItemId(9)};
    const QVariantList list = FileItemIdsToVariantList(ids);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].metaType(), QMetaType::fromType<TFileItemId>());
    EXPECT_EQ(FileItemIdsFromVariantList(list), ids);

    const QVariantList mixed{QVariant::fromValue(TFileItemId(5)), QVariant::fromValue(TFileItemId()),
                             QVariant(QStringLiteral("no id")), QVariant(qint64(12)), QVariant()};
    EXPECT_EQ(FileItemIdsFromVariantList(mixed), (QList<TFileItemId>{TFileItemId(5), TFileItemId(12)}));
}

TEST(FileItemTabsTest, WithoutADocumentTheTabShowsTheNativePaths)
{
    TFileItem item(nullptr);
    item.paths.folder = QStringLiteral("/music/set");
    item.paths.names = {QStringLiteral("a.L.wav"), QStringLiteral("a.R.wav")};
    item.paths.title = QStringLiteral("a.wav");
    item.id = TFileItemId(3);
    EXPECT_EQ(FileItemDisplayName(item), TPath::nativeText(QStringLiteral("/music/set/a.L.wav")) + " | "
                                             + TPath::nativeText(QStringLiteral("/music/set/a.R.wav")));
    TFileItem other(nullptr);
    other.id = TFileItemId(4);
    EXPECT_EQ(FileItemIds({&item, nullptr, &other}), (QList<TFileItemId>{TFileItemId(3), TFileItemId(4)}));
    // Items made one after the other are numbered in that order.
    EXPECT_EQ(other.serial, item.serial + 1);
}

} // namespace
