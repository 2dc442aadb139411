#include "source/wave_view/markers_window.h"

#include "source/audio_objects/views/markers_tool_window.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "source/markers/editable_markers.h"
#include "foundation/files/memory_file.h"
#include "lib.qtx/source/dialogs/item_views/item_delegates.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int64_t kMarkersWindowTestFrames = 1000;

// A stereo file of 1000 frames with four markers (one region pair, one
// locked marker), shown in the window.
class MarkersWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wave = makeWave();
        ASSERT_TRUE(m_wave);
        m_intro = addMarker(*m_wave, QStringLiteral("intro"), 100, kMarkerGeneric, 0);
        m_verse = addMarker(*m_wave, QStringLiteral("Verse"), 200, kMarkerRegionStart, 0);
        m_verseEnd = addMarker(*m_wave, QStringLiteral("Verse end"), 600, kMarkerRegionEnd, 0);
        m_zed = addMarker(*m_wave, QStringLiteral("Zed"), 50, kMarkerGeneric, kMarkerLocked);
        m_control->activatedDocument(nullptr, m_wave.get());
    }

    // Stereo, 16 bits, held in memory.
    static TRetainPtr<TWave> makeWave()
    {
        return TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(4 * kMarkersWindowTestFrames),
                                       TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
    }

    static TMarkerId addMarker(TWave& wave, const QString& name, int64_t position, int32_t type, int32_t flags)
    {
        TScopedWaveTransaction transaction(wave, WaveKinds::kNewMarker);
        return wave.writableMarkers().insertMarker(new TMarker(name, {}, position, type, flags, 0))->id();
    }

    TWaveMarkerListModel& model() const { return *m_control->model(); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model().data(model().index(row, column), role);
    }
    QStringList names() const
    {
        QStringList list;
        for (int row = 0; row < model().rowCount(); ++row)
            list << cell(row, TWaveMarkerListModel::k_colName).toString();
        return list;
    }
    qsizetype historySize() const { return m_wave->versionManager().history().size(); }
    QString lastUndoText() const { return m_wave->versionManager().history().constLast().undoText; }
    bool setTime(TMarkerId id, const QVariant& value)
    {
        return model().setData(model().index(model().rowOfMarker(id), TWaveMarkerListModel::k_colTime), value);
    }
    bool setName(TMarkerId id, const QString& name)
    {
        return model().setData(model().index(model().rowOfMarker(id), TWaveMarkerListModel::k_colName), name);
    }

    TRetainPtr<TWave> m_wave;
    std::unique_ptr<TWaveMarkerControl> m_control = std::make_unique<TWaveMarkerControl>();
    TMarkerId m_intro = 0;
    TMarkerId m_verse = 0;
    TMarkerId m_verseEnd = 0;
    TMarkerId m_zed = 0;
};

} // namespace

TEST_F(MarkersWindowTest, ListsTheMarkersByTimeWithTheirCells)
{
    ASSERT_EQ(model().columnCount(), 7);
    ASSERT_EQ(model().rowCount(), 4);
    const QString bothChannels = cell(0, TWaveMarkerListModel::k_colChannels).toString();
    const struct
    {
        QString name;
        QString time;
        QString length;
        int checked;
    } rows[] = {
        {"Zed", "50", "", Qt::Checked},
        {"intro", "100", "", Qt::Unchecked},
        {"Verse", "200", "400", Qt::Unchecked},
        {"Verse end", "600", "400", Qt::Unchecked},
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colName).toString(), rows[row].name);
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colName, Qt::EditRole).toString(), rows[row].name);
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colTime).toString(), rows[row].time);
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colTime, Qt::EditRole).toDouble(), rows[row].time.toDouble());
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colLength).toString(), rows[row].length);
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colChannels).toString(), bothChannels);
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colLocked, Qt::CheckStateRole).toInt(), rows[row].checked);
        EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colTime, 261).toDouble(), 0.0);
        EXPECT_GE(cell(row, TWaveMarkerListModel::k_colTime, 262).toDouble(), double(kMarkersWindowTestFrames));
    }
    // Only a marker of a pair has a partner pixmap.
    EXPECT_FALSE(cell(0, TWaveMarkerListModel::k_colLength, Qt::DecorationRole).isValid());
    EXPECT_TRUE(cell(2, TWaveMarkerListModel::k_colLength, Qt::DecorationRole).isValid());
    EXPECT_FALSE(bothChannels.isEmpty());
    // A marker on one channel names only that one.
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMarkerChannelChange);
        TScopedEditableMarker marker(static_cast<IMarkerOwner&>(*m_wave), m_wave->rawMarkers()->findById(m_zed).index);
        marker.setChannelMask(1);
    }
    const QString firstChannel = cell(model().rowOfMarker(m_zed), TWaveMarkerListModel::k_colChannels).toString();
    EXPECT_FALSE(firstChannel.isEmpty());
    EXPECT_NE(firstChannel, bothChannels);

    const QModelIndex name = model().index(0, TWaveMarkerListModel::k_colName);
    EXPECT_TRUE(model().flags(name) & Qt::ItemIsEditable);
    EXPECT_TRUE(model().flags(name.siblingAtColumn(TWaveMarkerListModel::k_colTime)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model().flags(name.siblingAtColumn(TWaveMarkerListModel::k_colLength)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model().flags(name.siblingAtColumn(TWaveMarkerListModel::k_colLocked)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model().headerData(TWaveMarkerListModel::k_colName, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model().headerData(TWaveMarkerListModel::k_colChannels, Qt::Horizontal).toString(),
              QStringLiteral("Channels"));

    // Beyond the rows, or without a document, nothing.
    EXPECT_FALSE(cell(4, TWaveMarkerListModel::k_colName).isValid());
    m_control->activatedDocument(m_wave.get(), nullptr);
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(MarkersWindowTest, SortsByTypeNameAndTimeAndKeepsOrderForOtherColumns)
{
    // A region start at the end's frame: by time the end comes first.
    addMarker(*m_wave, QStringLiteral("beta"), 600, kMarkerRegionStart, 0);
    model().rebuild(TWaveMarkerListModel::k_colTime, 0);
    const struct
    {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {TWaveMarkerListModel::k_colTime, Qt::AscendingOrder, {"Zed", "intro", "Verse", "Verse end", "beta"}},
        {TWaveMarkerListModel::k_colName, Qt::AscendingOrder, {"beta", "intro", "Verse", "Verse end", "Zed"}},
        {TWaveMarkerListModel::k_colName, Qt::DescendingOrder, {"Zed", "Verse end", "Verse", "intro", "beta"}},
        // Channels, Length, lock and the play column keep the order they find.
        {TWaveMarkerListModel::k_colChannels, Qt::AscendingOrder, {"Zed", "Verse end", "Verse", "intro", "beta"}},
        {TWaveMarkerListModel::k_colLength, Qt::AscendingOrder, {"Zed", "Verse end", "Verse", "intro", "beta"}},
        {TWaveMarkerListModel::k_colPlay, Qt::AscendingOrder, {"Zed", "Verse end", "Verse", "intro", "beta"}},
        {TWaveMarkerListModel::k_colType, Qt::DescendingOrder, {"Verse end", "Verse", "beta", "Zed", "intro"}},
        {TWaveMarkerListModel::k_colTime, Qt::DescendingOrder, {"beta", "Verse end", "Verse", "intro", "Zed"}},
    };
    for (const auto& c : cases) {
        model().sort(c.column, c.order);
        if (c.column == TWaveMarkerListModel::k_colType) {
            // Equal types keep no defined order: compare the types only.
            QList<int> types;
            for (int row = 0; row < model().rowCount(); ++row)
                types << model().markerAt(row)->type();
            EXPECT_TRUE(std::is_sorted(types.rbegin(), types.rend())) << c.column;
            continue;
        }
        EXPECT_EQ(names(), c.expected) << "column " << c.column << " order " << c.order;
    }
    // At one frame the higher type comes first ascending: the end before the start.
    model().sort(TWaveMarkerListModel::k_colTime, Qt::AscendingOrder);
    EXPECT_EQ(names().mid(3), (QStringList{"Verse end", "beta"}));
}

TEST_F(MarkersWindowTest, ListsOnlyTheTypesOfTheDocumentFilter)
{
    EXPECT_EQ(m_wave->markerTypeFilter(), 0xffffffffu); // a new file lists every type
    m_wave->waveEditState().markerTypeMask = int32_t(~uint32_t(0x1800)); // regions off
    m_control->_MarkerChange();
    EXPECT_EQ(names(), (QStringList{"Zed", "intro"}));
    // The sort order survives the rebuild.
    model().sort(TWaveMarkerListModel::k_colName, Qt::AscendingOrder);
    m_control->_MarkerChange();
    EXPECT_EQ(names(), (QStringList{"intro", "Zed"}));
}

TEST_F(MarkersWindowTest, RenamingIsOneUndoStepAndTheSameNameNone)
{
    const qsizetype before = historySize();
    EXPECT_TRUE(setName(m_intro, QStringLiteral("intro")));
    EXPECT_EQ(historySize(), before);

    EXPECT_TRUE(setName(m_intro, QStringLiteral("Opening")));
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Renamed"));
    EXPECT_EQ(cell(model().rowOfMarker(m_intro), TWaveMarkerListModel::k_colName).toString(),
              QStringLiteral("Opening"));

    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_intro).marker->name(), QStringLiteral("intro"));
    // The window follows undo through the document's signals.
    EXPECT_EQ(cell(model().rowOfMarker(m_intro), TWaveMarkerListModel::k_colName).toString(),
              QStringLiteral("intro"));
}

TEST_F(MarkersWindowTest, MarkupInNamesStaysPlainText)
{
    const QString markup = QStringLiteral("<b>loud</b> &amp; <img src=x>");
    ASSERT_TRUE(setName(m_intro, markup));
    const int row = model().rowOfMarker(m_intro);
    EXPECT_EQ(cell(row, TWaveMarkerListModel::k_colName).toString(), markup);
    // The Name column's delegate paints the text as it is.
    QAbstractItemDelegate* delegate = m_control->table()->itemDelegateForColumn(TWaveMarkerListModel::k_colName);
    ASSERT_NE(delegate, nullptr);
    auto* html = dynamic_cast<THtmlItemDelegate*>(delegate);
    EXPECT_TRUE(!html || !html->isHtml());
    for (int column = 0; column < TWaveMarkerListModel::k_columnCount; ++column) {
        auto* each = dynamic_cast<THtmlItemDelegate*>(m_control->table()->itemDelegateForColumn(column));
        EXPECT_TRUE(!each || !each->isHtml()) << column;
    }
}

TEST_F(MarkersWindowTest, TypedTimesMoveTheMarkerAsOneMergedUndoStep)
{
    const qsizetype before = historySize();
    EXPECT_TRUE(setTime(m_intro, 100.0)); // its own time: no step
    EXPECT_EQ(historySize(), before);

    // Within its place: only the cell repaints.
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(setTime(m_intro, 120.0));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_intro).marker->position(), 120);

    // Past a neighbour: the rows re-sort.
    EXPECT_TRUE(setTime(m_intro, 300.0));
    EXPECT_EQ(names(), (QStringList{"Zed", "Verse", "intro", "Verse end"}));
    EXPECT_TRUE(setTime(m_intro, 310.0));

    // A different edit collapses the run to its last step.
    ASSERT_TRUE(setName(m_zed, QStringLiteral("Zulu")));
    const auto& history = m_wave->versionManager().history();
    ASSERT_EQ(history.size(), before + 2);
    EXPECT_EQ(history[history.size() - 2].undoText, QStringLiteral("Marker Position Changed"));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Renamed"));
    ASSERT_TRUE(m_wave->versionManager().undo());
    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_intro).marker->position(), 100);
}

TEST_F(MarkersWindowTest, RefusesBadEdits)
{
    const qsizetype before = historySize();
    const struct
    {
        const char* name;
        int column;
        QVariant value;
        int role;
    } cases[] = {
        {"time as text", TWaveMarkerListModel::k_colTime, QStringLiteral("200"), Qt::EditRole},
        {"time before the file", TWaveMarkerListModel::k_colTime, -1.0, Qt::EditRole},
        {"time after the file", TWaveMarkerListModel::k_colTime, double(kMarkersWindowTestFrames + 1), Qt::EditRole},
        {"time not a number", TWaveMarkerListModel::k_colTime, std::nan(""), Qt::EditRole},
        {"no partner to select", TWaveMarkerListModel::k_colLength, true, 256},
        {"length has no edit", TWaveMarkerListModel::k_colLength, QStringLiteral("x"), Qt::EditRole},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(model().setData(model().index(model().rowOfMarker(m_intro), c.column), c.value, c.role)) << c.name;
    }
    EXPECT_EQ(historySize(), before);
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_intro).marker->position(), 100);

    // A row whose marker went away before the list heard of it is empty
    // and takes nothing.
    const int row = model().rowOfMarker(m_intro);
    m_wave->blockSignals(true);
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMarkerDeleted);
        m_wave->writableMarkers().removeById(m_intro);
    }
    m_wave->blockSignals(false);
    ASSERT_EQ(model().rowOfMarker(m_intro), row);
    const QModelIndex stale = model().index(row, TWaveMarkerListModel::k_colName);
    EXPECT_FALSE(stale.data().isValid());
    EXPECT_EQ(model().flags(stale), Qt::NoItemFlags);
    EXPECT_FALSE(model().setData(stale, QStringLiteral("x")));
    EXPECT_FALSE(model().setData(stale.siblingAtColumn(TWaveMarkerListModel::k_colTime), 10.0));
    m_control->_MarkerChange();
    EXPECT_EQ(model().rowOfMarker(m_intro), -1);
}

TEST_F(MarkersWindowTest, LockCheckBoxAndLengthDoubleClick)
{
    const QModelIndex lock = model().index(model().rowOfMarker(m_intro), TWaveMarkerListModel::k_colLocked);
    const qsizetype before = historySize();
    EXPECT_TRUE(model().setData(lock, int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(m_wave->rawMarkers()->findById(m_intro).marker->isLocked());
    EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Lock Changed"));
    EXPECT_EQ(historySize(), before + 1);
    // Already locked: no step.
    EXPECT_TRUE(model().setData(model().index(model().rowOfMarker(m_intro), TWaveMarkerListModel::k_colLocked),
                                int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(historySize(), before + 1);

    // A double click on a pair's length selects what it encloses.
    EXPECT_TRUE(model().setData(model().index(model().rowOfMarker(m_verse), TWaveMarkerListModel::k_colLength), true,
                                256));
    EXPECT_EQ(m_wave->editState()->selectionFirst, 200);
    EXPECT_EQ(m_wave->editState()->selectionLast, 599);
}

TEST_F(MarkersWindowTest, SharesTheMarkerSelectionWithTheDocument)
{
    QSignalSpy announced(m_wave.get(), &TWave::signalMarkerSelection);
    m_control->selectionModel()->select(model().index(model().rowOfMarker(m_verse), 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(m_wave->waveEditState().selectedMarkers.ids(), QList<TMarkerId>{m_verse});
    EXPECT_EQ(announced.count(), 1);

    // The other way round, without feeding back.
    m_wave->waveEditState().selectedMarkers.select(m_zed, true, false);
    emit m_wave->signalMarkerSelection();
    const QModelIndexList rows = m_control->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(model().idAt(rows.front().row()), m_zed);
    EXPECT_EQ(m_wave->waveEditState().selectedMarkers.ids(), QList<TMarkerId>{m_zed});
}

TEST_F(MarkersWindowTest, ThePanelPageFollowsTheFocusedFile)
{
    const TDocumentPanelPageFactory saved = MarkersPanelPageFactory();
    MarkersPanelPageFactory() = TDocumentPanelPageFactory();
    InstallWaveMarkersPage();
    {
        TMarkersToolWindow panel;
        auto* page = qobject_cast<TWaveMarkerControl*>(panel.pages().page(0));
        ASSERT_NE(page, nullptr);
        TRetainPtr<TWave> other = makeWave();
        addMarker(*other, QStringLiteral("only in b"), 10, kMarkerGeneric, 0);

        const struct
        {
            const char* name;
            TWave* document;
            int rows;
        } steps[] = {{"a", m_wave.get(), 4}, {"b", other.get(), 1}, {"none", nullptr, 0}, {"a again", m_wave.get(), 4}};
        TDocument* previous = nullptr;
        for (const auto& step : steps) {
            panel._OnNewFocusedDocument(previous, step.document);
            EXPECT_EQ(page->document(), step.document) << step.name;
            EXPECT_EQ(page->model()->rowCount(), step.rows) << step.name;
            previous = step.document;
        }
        // A change to a file no longer focused leaves the list alone.
        addMarker(*other, QStringLiteral("later in b"), 20, kMarkerGeneric, 0);
        EXPECT_EQ(page->model()->rowCount(), 4);
        EXPECT_EQ(TWaveMarkerControl::instance() != nullptr, true);
    }
    MarkersPanelPageFactory() = saved;
}

TEST_F(MarkersWindowTest, TypeMenuChoicesChangeDeleteOrDoNothing)
{
    // Regions hidden: a marker turned into one must not vanish from the list.
    m_wave->waveEditState().markerTypeMask = int32_t(~uint32_t(0x1800));
    m_control->_MarkerChange();
    const qsizetype before = historySize();
    EXPECT_FALSE(model().applyTypeChoice(m_intro, -1));
    EXPECT_FALSE(model().applyTypeChoice(m_intro, kMarkerGeneric));
    EXPECT_EQ(historySize(), before);

    EXPECT_TRUE(model().applyTypeChoice(m_intro, kMarkerRegionEnd));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Type Changed"));
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_intro).marker->type(), kMarkerRegionEnd);
    EXPECT_EQ(m_wave->markerTypeFilter() & 0x1800u, 0x1800u);
    EXPECT_GE(model().rowOfMarker(m_intro), 0);
    EXPECT_GE(model().rowOfMarker(m_verse), 0);

    EXPECT_TRUE(model().applyTypeChoice(m_zed, 31)); // the menu's "Delete"
    EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Deleted"));
    EXPECT_FALSE(m_wave->rawMarkers()->findById(m_zed));
    EXPECT_EQ(model().rowOfMarker(m_zed), -1);
    EXPECT_EQ(historySize(), before + 2);
}

TEST_F(MarkersWindowTest, ChannelsOfARegionStartGoToItsEndInOneStep)
{
    const qsizetype before = historySize();
    EXPECT_TRUE(SetMarkerChannels(*m_wave, m_verse, 2));
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Channel Change"));
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_verse).marker->channelMask(), 2u);
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_verseEnd).marker->channelMask(), 2u);
    // Unpaired markers keep theirs.
    EXPECT_EQ(m_wave->rawMarkers()->findById(m_intro).marker->channelMask(), 0u);

    EXPECT_FALSE(SetMarkerChannels(*m_wave, m_verse, 2));
    EXPECT_FALSE(SetMarkerChannels(*m_wave, TMarkerId(12345), 0));
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_NE(cell(model().rowOfMarker(m_verse), TWaveMarkerListModel::k_colChannels),
              cell(model().rowOfMarker(m_intro), TWaveMarkerListModel::k_colChannels));
}

TEST_F(MarkersWindowTest, HighlightsThePlayedMarkerUntilTheRowsMove)
{
    auto* hints = dynamic_cast<TColorHintItemDelegate*>(
        m_control->table()->itemDelegateForColumn(TWaveMarkerListModel::k_colName));
    ASSERT_NE(hints, nullptr);
    emit m_wave->signalPlayedAccrossMarker(m_verse);
    EXPECT_EQ(m_control->highlightedMarker(), m_verse);
    EXPECT_EQ(hints->rowColors().keys(), QList<int>{model().rowOfMarker(m_verse)});

    emit m_wave->signalPlayedAccrossMarker(m_verseEnd);
    EXPECT_EQ(hints->rowColors().keys(), QList<int>{model().rowOfMarker(m_verseEnd)});

    // Sorting moves rows: the hint must not stay on another marker's row.
    model().sort(TWaveMarkerListModel::k_colName, Qt::DescendingOrder);
    EXPECT_EQ(m_control->highlightedMarker(), 0);
    EXPECT_TRUE(hints->rowColors().isEmpty());

    emit m_wave->signalPlayedAccrossMarker(m_intro);
    emit m_wave->signalPlayedAccrossMarker(0);
    EXPECT_EQ(m_control->highlightedMarker(), 0);
    EXPECT_TRUE(hints->rowColors().isEmpty());
}

TEST_F(MarkersWindowTest, HeaderClicksSortOnlyTheSortableColumns)
{
    QHeaderView* header = m_control->table()->horizontalHeader();
    const QStringList byTime{"Zed", "intro", "Verse", "Verse end"};
    const struct
    {
        int section;
        QStringList expected;
    } clicks[] = {
        {TWaveMarkerListModel::k_colChannels, byTime},
        {TWaveMarkerListModel::k_colPlay, byTime},
        {TWaveMarkerListModel::k_colLength, byTime},
        {TWaveMarkerListModel::k_colLocked, byTime},
        {TWaveMarkerListModel::k_colName, {"intro", "Verse", "Verse end", "Zed"}},
        // The same header again flips the order.
        {TWaveMarkerListModel::k_colName, {"Zed", "Verse end", "Verse", "intro"}},
        {TWaveMarkerListModel::k_colTime, byTime},
    };
    for (const auto& click : clicks) {
        emit header->sectionClicked(click.section);
        EXPECT_EQ(names(), click.expected) << click.section;
    }
}

TEST_F(MarkersWindowTest, PlayHintNamesTheCurrentRowWithoutPlaying)
{
    EXPECT_EQ(m_control->currentRowPosition(), -1);
    EXPECT_EQ(m_control->currentRowRange(), (std::pair<int64_t, int64_t>{0, -1}));
    m_control->selectionModel()->setCurrentIndex(model().index(model().rowOfMarker(m_verse), 0),
                                                 QItemSelectionModel::NoUpdate);
    EXPECT_EQ(m_control->currentRowPosition(), 200);
    // To the frame before the next row's marker; the last row runs to the end.
    EXPECT_EQ(m_control->currentRowRange(), (std::pair<int64_t, int64_t>{200, 599}));
    m_control->selectionModel()->setCurrentIndex(model().index(model().rowOfMarker(m_verseEnd), 0),
                                                 QItemSelectionModel::NoUpdate);
    EXPECT_EQ(m_control->currentRowRange(), (std::pair<int64_t, int64_t>{600, kMarkersWindowTestFrames - 1}));

    const QString position = m_control->_Play(QStringLiteral("QueryHint"));
    const QString range = m_control->_Play(QStringLiteral("QueryHint"), 1);
    EXPECT_FALSE(position.isEmpty());
    EXPECT_FALSE(range.isEmpty());
    EXPECT_NE(position, range);
    EXPECT_FALSE(m_wave->isBeingPlayed());

    m_control->activatedDocument(m_wave.get(), nullptr);
    EXPECT_TRUE(m_control->_Play(QStringLiteral("QueryHint")).isEmpty());
}
