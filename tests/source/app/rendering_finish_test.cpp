#include "source/app/rendering_finish.h"

#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "message_fakes.h"
#include "tests/support/pump_until.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// A target file with its marker and peak files, and a rendering that
// replaces it from a temporary file with markers and peaks of its own.
class RenderingReplacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        Put(path("song.wav"), "old audio");
        Put(path("song.mrk"), "old markers");
        Put(path("song.wav.gpk"), "old peaks");
        Put(path("render.tmp"), "new audio");
        Put(path("render.mrk"), "new markers");
        Put(path("render.tmp.gpk"), "new peaks");
        TAppServices& services = m_scope.services();
        services.peakFilePath = [](const QString& file, int) { return file + QStringLiteral(".gpk"); };
        services.audioFilePath = [this](const TAudioFileRef&) { return path("render.tmp"); };
        m_controller = std::make_unique<TTestRenderingController>();
        m_controller->settings.outputPath = path("song.wav");
        m_controller->settings.temporaryPath = path("render.tmp");
        m_message.controller = m_controller.get();
        m_message.files = {path("song.wav")};
    }

    QString path(const char* name) const { return m_folder.path() + u'/' + QString::fromLatin1(name); }
    QByteArray content(const char* name) const { return ReadAllOrEmpty(path(name)); }
    bool exists(const char* name) const { return QFileInfo::exists(path(name)); }

    QTemporaryDir m_folder;
    TAppServicesScope m_scope;
    std::unique_ptr<TTestRenderingController> m_controller;
    TMessTerminateWaveRendering m_message;
};

} // namespace

TEST_F(RenderingReplacement, RenamesTheResultWithItsMarkersAndPeaks)
{
    bool unlocked = false;
    m_controller->settings.unlockCurrentDocument = [&] { unlocked = true; };
    EXPECT_TRUE(m_message.finishOnMainThread());
    EXPECT_EQ(content("song.wav"), "new audio");
    EXPECT_EQ(content("song.mrk"), "new markers");
    EXPECT_EQ(content("song.wav.gpk"), "new peaks");
    EXPECT_FALSE(exists("render.tmp"));
    EXPECT_FALSE(exists("render.mrk"));
    EXPECT_FALSE(exists("render.tmp.gpk"));
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(Entries(m_folder.path()).size(), 3) << Entries(m_folder.path()).join(' ').toStdString();
}

TEST_F(RenderingReplacement, WithoutATemporaryMarkerFileTheTargetsMarkersStay)
{
    QFile::remove(path("render.mrk"));
    EXPECT_TRUE(m_message.finishOnMainThread());
    EXPECT_EQ(content("song.wav"), "new audio");
    EXPECT_EQ(content("song.mrk"), "old markers");
    EXPECT_EQ(content("song.wav.gpk"), "new peaks");
}

TEST_F(RenderingReplacement, TheOpenDocumentsMarkersGoWithTheResult)
{
    TFakeDocument open;
    open.path = path("other.wav");
    m_controller->settings.currentDocument = Ref(open);
    TAppServices& services = m_scope.services();
    QString writtenFor;
    services.markerExportEnabled = [] { return true; };
    services.documentFilePath = [](const TDocument* d) { return Fake(d)->path; };
    services.currentMarkers = [](const TDocument*) { return TMarkersRef(); };
    services.writeMarkerFile = [&](const TMarkersRef&, const QString& file) {
        writtenFor = file;
        Put(TPath(TMessTerminateWaveRendering::markerFileOf(file)).toSystemPath(), "document markers");
        return true;
    };
    EXPECT_TRUE(m_message.finishOnMainThread());
    EXPECT_EQ(TPath(writtenFor).toSystemPath(), path("render.tmp"));
    EXPECT_EQ(content("song.mrk"), "document markers");
    EXPECT_EQ(m_controller->settings.currentDocument, nullptr) << "released before the replacement";
}

TEST_F(RenderingReplacement, EqualPathsMoveNothing)
{
    m_controller->settings.temporaryPath = path("song.wav");
    EXPECT_TRUE(m_message.finishOnMainThread());
    EXPECT_EQ(content("song.wav"), "old audio");
    EXPECT_EQ(content("render.tmp"), "new audio");
    EXPECT_EQ(content("song.mrk"), "old markers");
}

TEST_F(RenderingReplacement, AFailedRenameKeepsTheTargetAndLeavesNoTemporaryFiles)
{
    QFile::remove(path("render.tmp")); // the rename of the result fails
    try {
        m_message.finishOnMainThread();
        FAIL() << "no exception";
    } catch (const TException& error) {
        EXPECT_EQ(error.message, QStringLiteral("The file could not be renamed. Make sure that the disk is not "
                                                "write-protected and that the file is not already opened."));
    }
    EXPECT_FALSE(m_message.isDone());
    EXPECT_EQ(content("song.wav"), "old audio") << "the user's file is given back";
    EXPECT_FALSE(exists("render.tmp.gpk"));
    EXPECT_FALSE(exists("song.wav.gpk"));
    EXPECT_EQ(content("song.mrk"), "old markers");
}

TEST_F(RenderingReplacement, AFailureSeenFromAWorkerIsRaisedOnTheWorker)
{
    TMainThreadMessageDelivery delivery;
    QFile::remove(path("render.tmp"));
    std::atomic<bool> threw{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            m_message.finishOnMainThread();
        } catch (const TException&) {
            threw = true;
        }
        finished = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(threw);
    EXPECT_EQ(content("song.wav"), "old audio");
}

namespace {

// A rendering to a file of its own, opened as a new document.
class RenderingToAFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAppServices& services = m_scope.services();
        services.audioFilePath = [](const TAudioFileRef& file) {
            return file ? QStringLiteral("/renders/take.wav") : QString();
        };
        services.openRenderedAudioFile = [this](const TRenderedFileRequest& request) -> TDocumentRef {
            openedOn = std::this_thread::get_id();
            opened = request;
            return Ref(m_result);
        };
        services.setMasterSectionRouting = [](TDocument* d, int32_t mode) { Fake(d)->routing = mode; };
        services.isUntitled = [](const TDocument* d) { return Fake(d)->untitled; };
        services.linkToSource = [](TDocument* d, int64_t id) { Fake(d)->linkedTo = id; };
        services.addToFileHistory = [this](const QString& p, const QString& type, int64_t, int kind) {
            history.append(p + u'|' + type + u'|' + QString::number(kind));
        };
        m_message.options[TMessTerminateWaveRendering::OptionA] = 1;
        // An alias without an owner: a complete audio file type would write
        // its shared-from-this record into the stand-in otherwise.
        m_message.audioFile = TAudioFileRef(TAudioFileRef(), reinterpret_cast<TAudioFile*>(&m_audio));
        m_message.routing = 0;
        m_message.targetPath = QStringLiteral("Take");
    }

    TAppServicesScope m_scope;
    TFakeDocument m_result;
    int m_audio = 0;
    TMessTerminateWaveRendering m_message;
    TRenderedFileRequest opened;
    std::thread::id openedOn;
    QStringList history;
};

} // namespace

TEST_F(RenderingToAFile, TheResultOpensOnTheMainThreadWithTheMastersRouting)
{
    TMainThreadMessageDelivery delivery;
    TTestRenderingController controller;
    controller.settings.documentId = 12;
    m_message.controller = &controller;
    m_result.untitled = true;
    bool done = false;
    std::thread worker([&] { done = m_message.finishOnMainThread(); });
    ASSERT_TRUE(PumpUntil([&] { return openedOn != std::thread::id(); }));
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(openedOn, std::this_thread::get_id());
    EXPECT_EQ(opened.title, QStringLiteral("Take"));
    EXPECT_EQ(m_message.resultDocument.get(), reinterpret_cast<TDocument*>(&m_result));
    EXPECT_EQ(m_result.routing, 1);
    EXPECT_EQ(m_result.linkedTo, 12);
    EXPECT_TRUE(history.isEmpty());
}

TEST_F(RenderingToAFile, AResultShownElsewhereIsOnlyRecorded)
{
    TTestRenderingController controller;
    controller.settings.dockLocationValid = false;
    m_message.controller = &controller;
    m_message.addToRecentFiles = 1;
    EXPECT_TRUE(m_message.finishOnMainThread());
    EXPECT_EQ(openedOn, std::thread::id());
    EXPECT_EQ(history, QStringList{"\\renders\\take.wav|Wave|2"});
}

TEST_F(RenderingToAFile, NoDocumentMeansNotDone)
{
    m_scope.services().openRenderedAudioFile = [](const TRenderedFileRequest&) { return TDocumentRef(); };
    EXPECT_FALSE(m_message.finishOnMainThread());
    EXPECT_EQ(m_message.audioFile, nullptr) << "the audio file is released";
    m_message.audioFile = nullptr;
    m_message.makeMontage = false;
    EXPECT_TRUE(m_message.finishOnMainThread()) << "nothing to present";
}
