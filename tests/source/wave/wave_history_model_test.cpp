#include "source/wave/wave_history_model.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "tests/support/test_wav_files.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace WaveFiles;

class WaveHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAudioFileOpenOptions options;
        options.path = WriteWav(m_folder.filePath(QStringLiteral("h.wav")), 2, 1000);
        m_file = OpenAudioFile(options);
        ASSERT_TRUE(m_file);
        m_wave = TWave::createFromAudioFile(nullptr, m_file);
        m_model = std::make_unique<TWaveHistoryModel>(m_wave.get());
        m_model->refresh();
        DialogUiHooks().namedPixmap = [this](const QString& name) {
            m_pixmaps.append(name);
            return QPixmap();
        };
    }
    void TearDown() override { DialogUiHooks().namedPixmap = nullptr; }

    // One undo entry named after its edit: a marker at the position.
    void edit(const QString& name, int64_t position)
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kNewMarker);
        transaction.setUndoTextOverride(name);
        transaction.setDescription(name);
        m_wave->writableMarkers().insertMarker(new TMarker(name, {}, position, kMarkerGeneric, 0, 0));
    }

    QString text(int row, int column) const { return m_model->data(m_model->index(row, column)).toString(); }
    void select(int row)
    {
        m_model->selectionModel()->select(m_model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<TAudioFile> m_file;
    TRetainPtr<TWave> m_wave;
    std::unique_ptr<TWaveHistoryModel> m_model;
    QStringList m_pixmaps;
};

TEST_F(WaveHistory, OneEntryIsOneRowAndClearingItChangesNothing)
{
    EXPECT_EQ(m_model->rowCount(), 1);
    EXPECT_EQ(m_model->columnCount(), 3);
    EXPECT_EQ(m_model->currentRow(), 0);
    EXPECT_EQ(m_model->savedRow(), 0);
    EXPECT_FALSE(m_model->canActivateSelected());
    QSignalSpy changes(m_wave.get(), &TWave::signalHistoryCursorChange);
    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    m_model->clearHistory();
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(m_model->rowCount(), 1);
}

TEST_F(WaveHistory, RowsShowEveryVersionAroundTheCurrentOne)
{
    edit(QStringLiteral("First"), 10);
    edit(QStringLiteral("Second"), 20);
    edit(QStringLiteral("Third"), 30);
    ASSERT_EQ(m_model->rowCount(), 4);
    EXPECT_EQ(m_model->currentRow(), 3);
    EXPECT_EQ(m_model->savedRow(), 0); // the file as opened
    EXPECT_EQ(m_model->selectedRow(), 3);

    const char* headers[] = {"Version", "Time", "Description"};
    const int alignments[] = {132, 132, 129};
    for (int section = 0; section < 3; ++section) {
        EXPECT_EQ(m_model->headerData(section, Qt::Horizontal).toString(), QString::fromLatin1(headers[section]));
        EXPECT_EQ(m_model->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), alignments[section]);
    }
    EXPECT_EQ(text(0, 0), QStringLiteral("Initial Version"));
    EXPECT_EQ(text(3, 0), QStringLiteral("Third"));
    EXPECT_EQ(text(2, 2), QStringLiteral("Second"));
    EXPECT_EQ(QTime::fromString(text(2, 1), QStringLiteral("hh:mm:ss")).isValid(), true);
    EXPECT_EQ(m_model->data(m_model->index(2, 1), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(m_model->data(m_model->index(4, 0)).isValid());

    select(1);
    m_model->activateSelected(); // back to "First": an undo
    EXPECT_EQ(m_wave->versionManager().historyPosition(), 1);
    EXPECT_EQ(m_model->currentRow(), 1);
    EXPECT_EQ(m_model->rowCount(), 4);
    EXPECT_EQ(m_wave->rawMarkers()->count(), 1);

    m_pixmaps.clear();
    for (int row = 0; row < 4; ++row)
        m_model->data(m_model->index(row, 0), Qt::DecorationRole);
    EXPECT_EQ(m_pixmaps, (QStringList{QStringLiteral("nil 12"), QStringLiteral("led_green 12"),
                                      QStringLiteral("led_empty_green 12"), QStringLiteral("led_empty_green 12")}));

    select(3);
    m_model->activateSelected(); // forwards to "Third": a redo
    EXPECT_EQ(m_model->currentRow(), 3);
    EXPECT_EQ(m_wave->rawMarkers()->count(), 3);
}

TEST_F(WaveHistory, TheUsersNoteReplacesTheDescriptionUntilItIsEmpty)
{
    edit(QStringLiteral("Insert marker"), 10);
    const QModelIndex description = m_model->index(1, 2);
    EXPECT_FALSE(m_model->setData(m_model->index(1, 0), QStringLiteral("x")));
    EXPECT_FALSE(m_model->setData(description, QStringLiteral("x"), Qt::DisplayRole));
    ASSERT_TRUE(m_model->setData(description, QStringLiteral("keep this one")));
    EXPECT_EQ(text(1, 2), QStringLiteral("keep this one"));
    ASSERT_TRUE(m_model->setData(description, QString()));
    EXPECT_EQ(text(1, 2), QStringLiteral("Insert marker"));
}

TEST_F(WaveHistory, DeletingAsksAndNeverTakesTheCurrentVersion)
{
    edit(QStringLiteral("First"), 10);
    edit(QStringLiteral("Second"), 20);
    {
        TModalScript script; // nothing may ask
        select(2);
        m_model->deleteSelected();
        EXPECT_EQ(script.shown(), 0);
        EXPECT_EQ(m_model->rowCount(), 3);
    }
    {
        TModalScript script({TModalScript::button(QMessageBox::Cancel)});
        select(1);
        m_model->deleteSelected();
        EXPECT_EQ(script.shown(), 1);
        EXPECT_EQ(m_model->rowCount(), 3);
    }
    {
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        select(1);
        m_model->deleteSelected();
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Confirm that you want to delete the selected version.")});
    }
    EXPECT_EQ(m_model->rowCount(), 2);
    EXPECT_EQ(m_model->currentRow(), 1);
    EXPECT_EQ(text(1, 2), QStringLiteral("Second"));

    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    m_model->clearHistory();
    EXPECT_EQ(m_model->rowCount(), 1);
    EXPECT_EQ(text(0, 2), QStringLiteral("Second"));
    EXPECT_EQ(m_wave->rawMarkers()->count(), 2);
}

TEST_F(WaveHistory, DroppingRedoEntriesAtTheLastEntryTellsNobody)
{
    edit(QStringLiteral("First"), 10);
    QSignalSpy changes(m_wave.get(), &TWave::signalHistoryCursorChange);
    m_wave->versionManager().dropRedoEntries();
    EXPECT_EQ(changes.count(), 0);
    m_wave->versionManager().undo();
    m_wave->versionManager().dropRedoEntries();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(m_model->rowCount(), 1);
}

TEST_F(WaveHistory, TheSavedRowFollowsTheLastSave)
{
    edit(QStringLiteral("First"), 10);
    EXPECT_TRUE(m_wave->doc_isModified());
    m_wave->versionManager().markCurrentAsSaved();
    m_model->refresh();
    EXPECT_EQ(m_model->savedRow(), 1);
    EXPECT_FALSE(m_wave->doc_isModified());
    m_wave->versionManager().undo();
    EXPECT_TRUE(m_wave->doc_isModified());
    m_wave->versionManager().redo();
    EXPECT_FALSE(m_wave->doc_isModified());
}

TEST_F(WaveHistory, AVersionOpensAsAnUntitledDocument)
{
    edit(QStringLiteral("First"), 10);
    edit(QStringLiteral("Second"), 20);
    select(1);
    const TRetainPtr<TWave> opened = m_model->openSelected();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isUntitled());
    EXPECT_EQ(opened->length(), 1000);
    EXPECT_EQ(opened->rawMarkers()->count(), 1);
    EXPECT_EQ(opened->versionManager().history().size(), 1);
}

} // namespace
