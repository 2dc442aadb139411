#include "source/wave_view/wave_view.h"

#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_memento.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view_snapshot.h"

#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QSplitter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A real audio file opened through the document manager, as the program
// opens it, with the window layer's hooks installed.
class WaveViewMementoReopenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_preferences = Wave::Preferences();
        m_documentHooks = WaveMetaDocumentHooks();
        m_mementoHooks = WaveMementoHooks();
        Wave::Preferences().saveWaveSettings = true;
        InstallWaveViewHooks();
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_type = std::make_unique<TWaveMetaDocument>();
        m_audioPath = WaveFiles::WriteWav(m_folder.filePath(QStringLiteral("take.wav")), 2, 44100);
    }
    void TearDown() override
    {
        m_type.reset();
        m_manager.reset();
        WaveMementoHooks() = m_mementoHooks;
        WaveMetaDocumentHooks() = m_documentHooks;
        Wave::Preferences() = m_preferences;
    }

    TRetainPtr<TWave> openThroughManager()
    {
        const TRetainPtr<TDocument> document =
            GetDocManager()->openFile(nullptr, m_type.get(), m_audioPath, TDocManager::kNoInsertion, true, true,
                                      TDocManager::kOpenPlain, {}, {});
        return TRetainPtr<TWave>(dynamic_cast<TWave*>(document.get()));
    }

    std::unique_ptr<TWaveView> showWindow(TWave& wave)
    {
        std::unique_ptr<TWaveView> view(dynamic_cast<TWaveView*>(m_type->createView(nullptr, &wave)));
        EXPECT_TRUE(view);
        if (!view)
            return view;
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->resize(800, 70 + 250 + view->splitter()->handleWidth() + 23);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    QTemporaryDir m_folder;
    Wave::TPreferences m_preferences;
    TWaveMetaDocumentHooks m_documentHooks;
    TWaveMementoHooks m_mementoHooks;
    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWaveMetaDocument> m_type;
    QString m_audioPath;
};

TEST_F(WaveViewMementoReopenTest, ClosedWindowComesBackWhenTheFileOpensAgain)
{
    std::unique_ptr<TWaveViewMemento> closed;
    {
        const TRetainPtr<TWave> wave = openThroughManager();
        ASSERT_TRUE(wave);
        // A stored view of the user's, kept by the wave in its memento.
        auto given = std::make_shared<TWaveMemento>();
        auto verse = std::make_shared<TWaveViewSnapshot>();
        verse->name = QStringLiteral("Verse");
        verse->visibleFirst = 4410;
        verse->visibleLast = 8820;
        verse->sampleRate = 44100;
        given->viewSnapshots = {verse};
        ASSERT_TRUE(wave->doc_restoreMemento(given));
        const std::unique_ptr<TWaveView> view = showWindow(*wave);
        ASSERT_TRUE(view);
        view->splitter()->setSizes({70, 250});
        view->setViewsSynchronised(true, view->mainControl());
        view->mainScene()->setDisplayType(kRainbowDisplay);
        // Fitted to the width: a range narrower than the window would be
        // centred and start at 0.
        view->mainScene()->setVisibleRange(1000, 9000, true);
        TWaveEditState& state = wave->waveEditState();
        state.selectionFirst = 200;
        state.selectionLast = 300;
        state.cursor = 250;
        closed.reset(view->captureMemento());
        view->dv_storeMemento();
        ASSERT_TRUE(QFileInfo::exists(m_type->mementoFilePath(m_audioPath, kCompanionWhereToWrite)));
    }

    const TRetainPtr<TWave> wave = openThroughManager();
    ASSERT_TRUE(wave);
    // The manager read the window's part before the window exists.
    ASSERT_TRUE(wave->lastMemento());
    const auto* windowPart = dynamic_cast<const TWaveViewMemento*>(wave->lastMemento()->viewMemento());
    ASSERT_NE(windowPart, nullptr) << "the document manager skipped the window's part";
    EXPECT_EQ(windowPart->overviewSize, 70);
    EXPECT_EQ(windowPart->mainSize, 250);
    EXPECT_EQ(windowPart->mainState.displayType, kRainbowDisplay);
    EXPECT_EQ(windowPart->mainState.visibleFirst, 1000);
    EXPECT_EQ(windowPart->mainState.visibleLast, closed->mainState.visibleLast);
    EXPECT_EQ(windowPart->overviewState.visibleLast, closed->overviewState.visibleLast);
    EXPECT_TRUE(windowPart->viewsSynchronised);
    EXPECT_EQ(wave->editState()->selectionFirst, 200);
    EXPECT_EQ(wave->editState()->selectionLast, 300);
    EXPECT_EQ(wave->editState()->cursor, 250);
    const auto* memento = dynamic_cast<const TWaveMemento*>(wave->lastMemento().get());
    ASSERT_NE(memento, nullptr);
    ASSERT_EQ(memento->viewSnapshots.size(), 1);
    EXPECT_EQ(memento->viewSnapshots.front()->name, QStringLiteral("Verse"));
    EXPECT_EQ(memento->viewSnapshots.front()->visibleFirst, 4410);
    EXPECT_EQ(memento->viewSnapshots.front()->visibleLast, 8820);

    const std::unique_ptr<TWaveView> view = showWindow(*wave);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->splitter()->sizes(), (QList<int>{70, 250}));
    EXPECT_TRUE(view->viewsSynchronised());
    EXPECT_EQ(view->mainScene()->displayType(), kRainbowDisplay);
    EXPECT_EQ(view->mainScene()->firstVisibleFrame(), 1000);
    // The range is fitted to the laid-out width, not to the width the scene
    // had before the window was shown.
    EXPECT_NEAR(double(view->mainScene()->lastVisibleFrame()), double(windowPart->mainState.visibleLast),
                view->mainScene()->samplesPerPixel() + 1.0);
}

TEST_F(WaveViewMementoReopenTest, DamagedFileOpensWithTheDefaults)
{
    const QString path = m_type->mementoFilePath(m_audioPath, kCompanionWhereToWrite);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MementoWave but no archive");
    file.close();

    const TRetainPtr<TWave> wave = openThroughManager();
    ASSERT_TRUE(wave) << "the file still opens";
    EXPECT_FALSE(wave->lastMemento());
    const std::unique_ptr<TWaveView> view = showWindow(*wave);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->viewsSynchronised());
}

} // namespace
