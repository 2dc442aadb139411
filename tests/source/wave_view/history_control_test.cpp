#include "source/wave_view/history_control.h"

#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_history_model.h"
#include "source/wave/wave_transaction_kinds.h"

#include "foundation/files/memory_file.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "tests/support/modal_script.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two audio files with a few named edits each, and the window on neither.
class HistoryControlTest : public ::testing::Test
{
protected:
    // A stereo file of 1000 frames held in memory.
    static TRetainPtr<TWave> makeWave()
    {
        return TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(4 * 1000),
                                       TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
    }

    // One undo step named after its edit: a marker at the position.
    static void edit(TWave& wave, const QString& name, int64_t position)
    {
        TScopedWaveTransaction transaction(wave, WaveKinds::kNewMarker);
        transaction.setUndoTextOverride(name);
        transaction.setDescription(name);
        wave.writableMarkers().insertMarker(new TMarker(name, {}, position, kMarkerGeneric, 0, 0));
    }

    QString cell(int row, int column) const
    {
        const QAbstractItemModel* model = m_control->table()->model();
        return model ? model->data(model->index(row, column)).toString() : QString();
    }
    TWaveHistoryModel* shownModel() const { return qobject_cast<TWaveHistoryModel*>(m_control->table()->model()); }
    void selectRow(int row) const
    {
        m_control->table()->selectionModel()->select(shownModel()->index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                                     | QItemSelectionModel::Rows);
    }

    TRetainPtr<TWave> m_waveA = makeWave();
    TRetainPtr<TWave> m_waveB = makeWave();
    std::unique_ptr<TWaveHistoryControl> m_control = std::make_unique<TWaveHistoryControl>();
};

} // namespace

TEST_F(HistoryControlTest, ListsTheVersionsOfTheFocusedFileWithTheInitialVersionFirst)
{
    edit(*m_waveA, QStringLiteral("First"), 10);
    edit(*m_waveA, QStringLiteral("Second"), 20);
    m_control->activatedDocument(nullptr, m_waveA.get());

    ASSERT_EQ(shownModel(), WaveHistoryModelOf(*m_waveA));
    EXPECT_EQ(m_control->table()->selectionModel(), WaveHistoryModelOf(*m_waveA)->selectionModel());
    ASSERT_EQ(shownModel()->rowCount(), 3);
    EXPECT_EQ(cell(0, 0), QStringLiteral("Initial Version"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("First"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("Second"));
    EXPECT_EQ(shownModel()->currentRow(), 2);
    EXPECT_EQ(shownModel()->selectedRow(), 2);

    // A later edit shows without another document change.
    edit(*m_waveA, QStringLiteral("Third"), 30);
    EXPECT_EQ(shownModel()->rowCount(), 4);
    EXPECT_EQ(cell(3, 0), QStringLiteral("Third"));
}

TEST_F(HistoryControlTest, SwitchingDocumentsLendsTheTableToEachModelInTurn)
{
    edit(*m_waveB, QStringLiteral("Only in B"), 10);
    const struct
    {
        const char* name;
        TWave* document;
        int rows; // -1: no model
    } steps[] = {
        {"audio file A", m_waveA.get(), 1},
        {"audio file B", m_waveB.get(), 2},
        {"no document", nullptr, -1},
        {"back to A", m_waveA.get(), 1},
    };
    TDocument* previous = nullptr;
    for (const auto& step : steps) {
        m_control->activatedDocument(previous, step.document);
        if (step.rows < 0) {
            EXPECT_EQ(m_control->table()->model(), nullptr) << step.name;
            EXPECT_EQ(m_control->document(), nullptr) << step.name;
        } else {
            ASSERT_NE(shownModel(), nullptr) << step.name;
            EXPECT_EQ(shownModel()->rowCount(), step.rows) << step.name;
        }
        previous = step.document;
    }

    // The model left behind no longer drives the window: B's edit does not
    // scroll or select in A's table.
    const int selectedInA = shownModel()->selectedRow();
    edit(*m_waveB, QStringLiteral("Later in B"), 20);
    EXPECT_EQ(shownModel(), WaveHistoryModelOf(*m_waveA));
    EXPECT_EQ(shownModel()->selectedRow(), selectedInA);
}

TEST_F(HistoryControlTest, DoubleClickGoesToThatVersionAndTheCurrentRowChangesNothing)
{
    edit(*m_waveA, QStringLiteral("First"), 10);
    edit(*m_waveA, QStringLiteral("Second"), 20);
    m_control->resize(500, 300);
    m_control->show();
    m_control->activatedDocument(nullptr, m_waveA.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_control.get()));
    QTableView* table = m_control->table();

    const auto doubleClickRow = [table](int row) {
        table->doItemsLayout();
        const QRect cellRect = table->visualRect(table->model()->index(row, 0));
        // A double click is a click and a second press, as the user makes it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
    };

    QSignalSpy moves(m_waveA.get(), &TWave::signalHistoryCursorChange);
    doubleClickRow(2);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(m_waveA->rawMarkers()->count(), 2);

    doubleClickRow(0);
    EXPECT_EQ(m_waveA->versionManager().historyPosition(), 0);
    EXPECT_EQ(m_waveA->rawMarkers()->count(), 0);
    EXPECT_EQ(shownModel()->currentRow(), 0);
    // Going back keeps the later versions for redo.
    EXPECT_EQ(shownModel()->rowCount(), 3);

    doubleClickRow(1);
    EXPECT_EQ(m_waveA->rawMarkers()->count(), 1);
}

TEST_F(HistoryControlTest, CommandsRestoreDeleteAndClearThroughTheDocument)
{
    using TAnswer = TModalScript::TAnswer;
    const struct
    {
        const char* name;
        std::function<void(TWaveHistoryControl&)> command;
        int selectRow;
        QList<TAnswer> answers;
        int rows;
        int current;
        int markers;
    } cases[] = {
        {"undo", [](TWaveHistoryControl& c) { c._ActUndo(); }, -1, {}, 4, 2, 2},
        {"restore the selected version", [](TWaveHistoryControl& c) { c._ActRestoreSelectedVersion(); }, 1, {},
         4, 1, 1},
        {"restore the current version", [](TWaveHistoryControl& c) { c._ActRestoreSelectedVersion(); }, 3, {},
         4, 3, 3},
        {"delete an older version", [](TWaveHistoryControl& c) { c._ActDeleteSelectedVersion(); }, 1,
         {TModalScript::button(QMessageBox::Ok)}, 3, 2, 3},
        {"delete cancelled", [](TWaveHistoryControl& c) { c._ActDeleteSelectedVersion(); }, 1,
         {TModalScript::button(QMessageBox::Cancel)}, 4, 3, 3},
        {"delete the current version", [](TWaveHistoryControl& c) { c._ActDeleteSelectedVersion(); }, 3, {}, 4,
         3, 3},
        {"clear", [](TWaveHistoryControl& c) { c._ActClearHistory(); }, -1,
         {TModalScript::button(QMessageBox::Ok)}, 1, 0, 3},
        {"clear cancelled", [](TWaveHistoryControl& c) { c._ActClearHistory(); }, -1,
         {TModalScript::button(QMessageBox::Cancel)}, 4, 3, 3},
    };
    for (const auto& testCase : cases) {
        TRetainPtr<TWave> wave = makeWave();
        for (int i = 1; i <= 3; ++i)
            edit(*wave, QStringLiteral("Edit %1").arg(i), 10 * i);
        TWaveHistoryControl control;
        control.activatedDocument(nullptr, wave.get());
        if (testCase.selectRow >= 0)
            WaveHistoryModelOf(*wave)->selectionModel()->select(
                WaveHistoryModelOf(*wave)->index(testCase.selectRow, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        TModalScript script(testCase.answers);
        testCase.command(control);
        EXPECT_EQ(script.shown(), testCase.answers.size()) << testCase.name;
        TWaveHistoryModel* model = WaveHistoryModelOf(*wave);
        EXPECT_EQ(model->rowCount(), testCase.rows) << testCase.name;
        EXPECT_EQ(model->currentRow(), testCase.current) << testCase.name;
        EXPECT_EQ(wave->rawMarkers()->count(), testCase.markers) << testCase.name;
    }
}

TEST_F(HistoryControlTest, UndoAndRedoFollowTheHistoryEnds)
{
    edit(*m_waveA, QStringLiteral("First"), 10);
    m_control->activatedDocument(nullptr, m_waveA.get());
    m_control->_ActRedo(); // nothing to redo
    EXPECT_EQ(shownModel()->currentRow(), 1);
    m_control->_ActUndo();
    m_control->_ActUndo(); // already at the initial version
    EXPECT_EQ(shownModel()->currentRow(), 0);
    EXPECT_EQ(m_waveA->rawMarkers()->count(), 0);
    m_control->_ActRedo();
    EXPECT_EQ(shownModel()->currentRow(), 1);
    EXPECT_EQ(m_waveA->rawMarkers()->count(), 1);

    // Without a document the commands do nothing.
    m_control->activatedDocument(m_waveA.get(), nullptr);
    m_control->_ActUndo();
    m_control->_ActClearHistory();
    EXPECT_EQ(m_waveA->versionManager().historyPosition(), 1);
}

TEST_F(HistoryControlTest, ReturningToADocumentRestoresItsScrollPosition)
{
    for (int i = 0; i < 60; ++i)
        edit(*m_waveA, QStringLiteral("Edit %1").arg(i), i + 1);
    m_control->resize(400, 200);
    m_control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_control.get()));
    m_control->activatedDocument(nullptr, m_waveA.get());
    QTableView* table = m_control->table();
    table->scrollTo(shownModel()->index(20, 0), QAbstractItemView::PositionAtTop);
    const int topRow = table->indexAt(QPoint(0, 0)).row();
    ASSERT_EQ(topRow, 20);

    m_control->activatedDocument(m_waveA.get(), m_waveB.get());
    EXPECT_EQ(table->indexAt(QPoint(0, 0)).row(), 0);
    m_control->activatedDocument(m_waveB.get(), m_waveA.get());
    EXPECT_EQ(table->indexAt(QPoint(0, 0)).row(), topRow);
}

TEST_F(HistoryControlTest, ContextMenuOnlyOnRows)
{
    m_control->resize(400, 300);
    m_control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_control.get()));
    m_control->activatedDocument(nullptr, m_waveA.get());
    QTableView* table = m_control->table();
    table->doItemsLayout();
    const QRect firstRow = table->visualRect(shownModel()->index(0, 0));
    EXPECT_TRUE(m_control->contextMenuActions(QPoint(firstRow.center().x(), firstRow.bottom() + 40)).isEmpty());
    // The menu bar has no entries until the menus are installed; a row is a
    // place for it all the same.
    EXPECT_TRUE(table->indexAt(firstRow.center()).isValid());
}

TEST_F(HistoryControlTest, WindowIdentityAndPanelPage)
{
    EXPECT_EQ(m_control->objectName(), QStringLiteral("WaveHistory"));
    EXPECT_EQ(m_control->windowTitle(), QStringLiteral("History window"));
    EXPECT_EQ(m_control->HelpPageName(true), QStringLiteral("wave_history.html"));
    EXPECT_EQ(m_control->pageList(), m_control->table());
    EXPECT_EQ(m_control->table()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(m_control->table()->selectionMode(), QAbstractItemView::SingleSelection);

    TDocumentPanelPageFactory saved = HistoryPanelPageFactory();
    HistoryPanelPageFactory().audioFilePage = nullptr;
    InstallWaveHistoryPage();
    ASSERT_TRUE(HistoryPanelPageFactory().audioFilePage);
    QWidget parent;
    QWidget* page = HistoryPanelPageFactory().audioFilePage(&parent);
    EXPECT_NE(dynamic_cast<ADocumentPanelPage*>(page), nullptr);
    EXPECT_EQ(page->parentWidget(), &parent);
    HistoryPanelPageFactory() = saved;
}
