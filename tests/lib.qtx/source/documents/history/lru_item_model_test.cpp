// The recently used files model: columns, sorting by each comparator, check
// marks with the selection, removals written back, and the drag format that
// names the live source model.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/documents/audio_file_info.h"
#include "lib.qtx/source/documents/history/lru_item_model.h"

#include <QtCore/QMimeData>
#include <QtTest/QSignalSpy>

namespace {

TLruItem Row(const char* path, const QDateTime& date, bool written = false)
{
    TLruItem item;
    item.path = QString::fromLatin1(path);
    item.usageDate = date;
    item.written = written;
    return item;
}

QStringList PathsOf(const QList<TLruItem>& items)
{
    QStringList paths;
    for (const TLruItem& item : items)
        paths.append(item.path);
    return paths;
}

class LruItemModelTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        saved = FileHistorySettings();
        FileHistorySettings().lruMaxEx = 100;
    }
    void TearDown() override
    {
        FileHistorySettings() = saved;
        DocumentsTest::TearDown();
    }
    QString closed(const QString& name, const QDateTime& when)
    {
        const QString path = makeFile(name);
        manager->history().addRecentFile(path, "TestDoc", when, QDateTime(), TFilePathHistory::EContext::ClosingFile);
        return path;
    }

    TFileHistorySettings saved;
};

TEST(LruItemModelOrderTest, ComparatorsOrderRowsAsTheUserExpects)
{
    const QDateTime old(QDate(2020, 1, 1), QTime(10, 0));
    const QDateTime recent(QDate(2024, 1, 1), QTime(10, 0));
    // Name ties broken by written, then by folder.
    EXPECT_TRUE(TLruItemModel::lessByName(Row("C:\\y\\take.wav", old), Row("D:\\x\\take.wav", old)));
    EXPECT_TRUE(TLruItemModel::lessByName(Row("D:\\x\\take.wav", old, true), Row("C:\\y\\take.wav", old)));
    EXPECT_TRUE(TLruItemModel::lessByName(Row("\\a\\Alpha.wav", old), Row("\\a\\beta.wav", old)));
    // Folder first for the path column.
    EXPECT_TRUE(TLruItemModel::lessByFolder(Row("\\a\\z.wav", old), Row("\\b\\a.wav", old)));
    // Usage date: newer first, then dated before undated.
    EXPECT_TRUE(TLruItemModel::lessByUsageDate(Row("\\z.wav", recent), Row("\\a.wav", old)));
    EXPECT_TRUE(TLruItemModel::lessByUsageDate(Row("\\z.wav", old), Row("\\a.wav", QDateTime())));
    EXPECT_FALSE(TLruItemModel::lessByUsageDate(Row("\\a.wav", QDateTime()), Row("\\z.wav", old)));
    EXPECT_TRUE(TLruItemModel::lessByUsageDate(Row("\\a.wav", QDateTime()), Row("\\b.wav", QDateTime())));
}

// Audio information by file name, installed for one test.
class AudioInfoScope
{
public:
    explicit AudioInfoScope(QHash<QString, TAudioFileInfo> infos)
    {
        SetAudioFileInfoLookup([infos](const QFileInfo& file) { return infos.value(file.fileName()); });
    }
    ~AudioInfoScope() { SetAudioFileInfoLookup({}); }
};

TEST(LruItemModelOrderTest, AudioPropertiesOrderOnlyRowsWithAudioInformation)
{
    const AudioInfoScope infos({
        {QStringLiteral("cd.wav"), {44100, 16, 1411, 441000, 2}},
        {QStringLiteral("float.wav"), {96000, -32, 6144, 96000, 1}},
    });
    const QDateTime when(QDate(2024, 1, 1), QTime(10, 0));
    const TLruItem cd = Row("\\a\\cd.wav", when);
    const TLruItem fl = Row("\\a\\float.wav", when);
    const TLruItem none = Row("\\a\\notes.txt", when);
    const struct
    {
        int column;
        bool cdFirst;
    } cases[] = {
        {TLruItemModel::kSampleRate, true}, {TLruItemModel::kBits, false}, // float formats count negative
        {TLruItemModel::kBitRate, true},    {TLruItemModel::kLength, false},
        {TLruItemModel::kChannels, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TLruItemModel::lessByAudioProperty(cd, fl, c.column), c.cdFirst) << c.column;
        EXPECT_EQ(TLruItemModel::lessByAudioProperty(fl, cd, c.column), !c.cdFirst) << c.column;
        EXPECT_FALSE(TLruItemModel::lessByAudioProperty(none, cd, c.column)) << c.column;
        EXPECT_FALSE(TLruItemModel::lessByAudioProperty(cd, none, c.column)) << c.column;
    }
    // Columns without an audio property never order.
    EXPECT_FALSE(TLruItemModel::lessByAudioProperty(cd, fl, TLruItemModel::kName));

    for (const auto& [column, kind] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 3}, std::pair{3, 4},
                                       std::pair{7, 8}, std::pair{8, 0}, std::pair{-1, 0}})
        EXPECT_EQ(LruColumnToBrowserKind(column), kind) << column;
}

TEST_F(LruItemModelTest, AudioColumnsSortAndMirror)
{
    const QDateTime when(QDate(2024, 1, 1), QTime(10, 0));
    const QString low = closed(QStringLiteral("low.tst"), when);
    const QString high = closed(QStringLiteral("high.tst"), when.addSecs(60));
    const QString mid = closed(QStringLiteral("mid.tst"), when.addSecs(120));
    const AudioInfoScope infos({
        {QStringLiteral("low.tst"), {22050, 16, 352, 100, 1}},
        {QStringLiteral("mid.tst"), {44100, 16, 705, 200, 1}},
        {QStringLiteral("high.tst"), {96000, 24, 4608, 300, 2}},
    });
    TLruItemModel model(nullptr, 0, 0);
    model.load(kTestTypeId);
    QSignalSpy sorted(&model, &TLruItemModel::signalSorted);
    for (const int column : {int(TLruItemModel::kSampleRate), int(TLruItemModel::kLength)}) {
        model.sort(column, Qt::AscendingOrder);
        EXPECT_EQ(PathsOf(model.items()), (QStringList{low, mid, high})) << column;
        model.sort(column, Qt::DescendingOrder);
        EXPECT_EQ(PathsOf(model.items()), (QStringList{high, mid, low})) << column;
    }
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_EQ(sorted.last().first().toInt(), int(TLruItemModel::kLength));
}

TEST_F(LruItemModelTest, ColumnsFollowTheTypeMask)
{
    TLruItemModel model(nullptr, 0, 0);
    for (const auto& [mask, columns] : {std::pair{2, 8}, std::pair{1, 8}, std::pair{64, 8}, std::pair{3, 3},
                                        std::pair{0, 3}, std::pair{8, 3}}) {
        model.load(mask);
        EXPECT_EQ(model.columnCount(), columns) << mask;
    }
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Date of the last time the file was either saved or closed."));
    EXPECT_EQ(model.headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
}

TEST_F(LruItemModelTest, SortingByDateAndItsMirror)
{
    const QDateTime base = QDateTime::currentDateTime();
    const QString older = closed(QStringLiteral("older.tst"), base.addDays(-2));
    const QString newest = closed(QStringLiteral("newest.tst"), base);
    const QString middle = closed(QStringLiteral("middle.tst"), base.addDays(-1));
    TLruItemModel model(nullptr, 0, 0);
    QSignalSpy sorted(&model, &TLruItemModel::signalSorted);
    model.load(kTestTypeId);
    EXPECT_EQ(PathsOf(model.items()), (QStringList{newest, middle, older}));
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_EQ(sorted.front().front().toInt(), 2);
    model.sort(TLruItemModel::kUsageDate, Qt::DescendingOrder);
    EXPECT_EQ(PathsOf(model.items()), (QStringList{older, middle, newest}));
    model.sort(TLruItemModel::kName, Qt::AscendingOrder);
    EXPECT_EQ(PathsOf(model.items()), (QStringList{middle, newest, older}));
}

TEST_F(LruItemModelTest, TickingARowSelectsItAndReloadingClearsIt)
{
    const QDateTime base = QDateTime::currentDateTime();
    for (int i = 0; i < 5; ++i)
        closed(QStringLiteral("f%1.tst").arg(i), base.addSecs(-i));
    TLruItemModel model(nullptr, 0, 1);
    model.load(kTestTypeId);
    QItemSelectionModel selection(&model);
    model.setSelectionModel(&selection);
    EXPECT_TRUE(model.flags(model.index(3, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(3, 1)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(model.flags(model.index(9, 0)), Qt::NoItemFlags);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(model.index(3, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(changed.size(), 1);
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_TRUE(selection.isSelected(model.index(3, column))) << column;
    EXPECT_EQ(model.data(model.index(3, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(model.setData(model.index(3, 1), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(3, 0), QStringLiteral("x"), Qt::DisplayRole));
    model.load(kTestTypeId);
    EXPECT_EQ(model.data(model.index(3, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

TEST_F(LruItemModelTest, RemovalsAreWrittenBackOnTheNextLoad)
{
    const QDateTime base = QDateTime::currentDateTime();
    const QString keep = closed(QStringLiteral("keep.tst"), base);
    const QString drop = closed(QStringLiteral("drop.tst"), base.addSecs(-5));
    const QString left = makeFile(QStringLiteral("left.tst"));
    const QString gone = TPath(TPath(folder.path()).text(), QStringLiteral("gone.tst")).text();
    TLruItemModel model(nullptr, 0, 0);
    model.load(kTestTypeId);
    ASSERT_EQ(model.rowCount(), 2);
    model.removeSelected({model.index(1, 0), model.index(1, 1)}, nullptr);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.isModified());
    EXPECT_EQ(manager->history().recentFiles().size(), 2); // not yet written back
    model.load(kTestTypeId);
    ASSERT_EQ(manager->history().recentFiles().size(), 1);
    EXPECT_EQ(manager->history().recentFiles().first().path, keep);

    // A joined path goes when one of its files is missing.
    const QString right = makeFile(QStringLiteral("right.tst"));
    manager->history().addRecentFile(left + u'|' + right, "TestDoc", base.addSecs(10), QDateTime(),
                                     TFilePathHistory::EContext::ClosingFile);
    model.load(kTestTypeId);
    const qsizetype rows = model.rowCount();
    ASSERT_EQ(rows, 2);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("left.tst | right.tst"));
    QFile::remove(TPath(right).toSystemPath());
    (void)gone;
    EXPECT_EQ(model.removeNonExistent(), 1);
    EXPECT_EQ(model.rowCount(), rows - 1);
    (void)drop;
}

TEST_F(LruItemModelTest, DragsNameTheirLiveModelAndForeignTokensResolveToNothing)
{
    const QString file = closed(QStringLiteral("drag.tst"), QDateTime::currentDateTime());
    auto model = std::make_unique<TLruItemModel>(nullptr, 0, 0);
    model->load(kTestTypeId);
    EXPECT_EQ(model->mimeData({model->index(0, 1), model->index(0, 2)}), nullptr);
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(0, 0)}));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first().toLocalFile(), TPath(file).toSystemPath());
    EXPECT_EQ(LruItemModelOfDrag(data.get()), model.get());
    // The format carries a token, never the model's address.
    const QString address = QString::number(quintptr(model.get()));
    for (const QString& format : data->formats())
        EXPECT_FALSE(format.contains(address)) << format.toStdString();

    const struct
    {
        const char* name;
        QString format;
    } foreign[] = {
        {"an address", QStringLiteral("application/Ptr") + address},
        {"another number", QStringLiteral("application/Ptr12345")},
        {"not a number", QStringLiteral("application/Ptrxyz")},
        {"empty", QStringLiteral("application/Ptr")},
    };
    for (const auto& c : foreign) {
        QMimeData drop;
        drop.setData(c.format, QByteArray());
        EXPECT_EQ(LruItemModelOfDrag(&drop), nullptr) << c.name;
    }
    EXPECT_EQ(LruItemModelOfDrag(nullptr), nullptr);
    model.reset();
    EXPECT_EQ(LruItemModelOfDrag(data.get()), nullptr); // the source is gone
}

TEST_F(LruItemModelTest, TheProxyCanHideFilesNotWrittenByTheProgram)
{
    const QString closedFile = closed(QStringLiteral("closed.tst"), QDateTime::currentDateTime());
    const QString writtenFile = makeFile(QStringLiteral("written.tst"));
    manager->history().addRecentFile(writtenFile, "TestDoc", QDateTime::currentDateTime().addSecs(-10),
                                     QDateTime::currentDateTime(), TFilePathHistory::EContext::ClosingFile);
    TLruItemModel model(nullptr, 0, 0);
    model.load(kTestTypeId);
    model.proxy()->setSourceModel(&model);
    EXPECT_EQ(model.proxy()->rowCount(), 2);
    TLruFilterProxyModel::setOnlyWrittenFiles(model.proxy(), true);
    ASSERT_EQ(model.proxy()->rowCount(), 1);
    EXPECT_EQ(model.proxy()->index(0, 0).data().toString(), QStringLiteral("written.tst"));
    (void)closedFile;
}

} // namespace
