#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave_document_paths.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "tests/support/test_wav_files.h"
#include "tests/support/modal_script.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace WaveFiles;

void WriteTextFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray ReadTextFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString FirstMarkerName(const QString& audioPath)
{
    TMarkerSequence markers;
    return ReadMarkerFile(audioPath, markers) && markers.count() > 0 ? markers.at(0).name() : QString();
}

// Image files beside the audio ("a.wav.gpk"), whatever the image layer's settings.
class WaveDocumentFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WaveDocumentTypePaths().imageFile = [this](const QString& audioPath, int32_t kind, int32_t mode) {
            return imagePath(audioPath, kind, mode);
        };
    }
    void TearDown() override { WaveDocumentTypePaths() = {}; }

    virtual QString imagePath(const QString& audioPath, int32_t kind, int32_t mode)
    {
        const QString path =
            TPath(audioPath).toSystemPath() + (kind == 0 ? QStringLiteral(".gpk") : QStringLiteral(".grb"));
        return mode == 2 && !QFile::exists(path) ? QString() : path;
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    TRetainPtr<TWave> open(const QString& name, TMetaDocument* type = nullptr)
    {
        TAudioFileOpenOptions options;
        options.path = WriteWav(path(name), 2, 1000);
        m_file = OpenAudioFile(options);
        EXPECT_TRUE(m_file);
        return TWave::createFromAudioFile(type, m_file);
    }

    // a.wav with its marker file, settings file and both image files.
    TRetainPtr<TWave> openWithCompanions()
    {
        TRetainPtr<TWave> wave = open(QStringLiteral("a.wav"));
        TMarkerSequence markers;
        markers.insertMarker(TRetainPtr<TMarker>(new TMarker(QStringLiteral("from a"), {}, 100, kMarkerGeneric, 0, 0)));
        EXPECT_TRUE(WriteMarkerFile(markers, path(QStringLiteral("a.wav"))));
        WriteTextFile(path(QStringLiteral("a.wav.vs")), "settings");
        WriteTextFile(path(QStringLiteral("a.wav.gpk")), "peaks");
        WriteTextFile(path(QStringLiteral("a.wav.grb")), "rainbow");
        return wave;
    }

    QTemporaryDir m_folder;
    std::shared_ptr<TAudioFile> m_file;
};

TEST_F(WaveDocumentFiles, RenameMovesTheCompanionsAndReplacesAnOldMarkerFile)
{
    const TRetainPtr<TWave> wave = openWithCompanions();
    TMarkerSequence stale;
    stale.insertMarker(TRetainPtr<TMarker>(new TMarker(QStringLiteral("stale"), {}, 5, kMarkerGeneric, 0, 0)));
    ASSERT_TRUE(WriteMarkerFile(stale, path(QStringLiteral("b.wav"))));

    QStringList oldPaths;
    QStringList newPaths;
    ASSERT_TRUE(wave->doc_doRenameAs(path(QStringLiteral("b.wav")), &oldPaths, &newPaths, 0));

    const QStringList names = {QStringLiteral("wav"), QStringLiteral("mrk"), QStringLiteral("wav.vs"),
                               QStringLiteral("wav.gpk"), QStringLiteral("wav.grb")};
    ASSERT_EQ(oldPaths.size(), names.size());
    ASSERT_EQ(newPaths.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(QFileInfo(oldPaths[i]).fileName(), QStringLiteral("a.") + names[i]);
        EXPECT_EQ(QFileInfo(newPaths[i]).fileName(), QStringLiteral("b.") + names[i]);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.") + names[i]))) << names[i].toStdString();
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("b.") + names[i]))) << names[i].toStdString();
    }
    EXPECT_EQ(FirstMarkerName(path(QStringLiteral("b.wav"))), QStringLiteral("from a"));
    EXPECT_EQ(ReadTextFile(path(QStringLiteral("b.wav.gpk"))), "peaks");
    EXPECT_TRUE(wave->TDocument::filePath(0).endsWith(QStringLiteral("b.wav")));
    // The audio file was reopened at its new name and still reads.
    ASSERT_NE(m_file->diskFile(), nullptr);
    EXPECT_TRUE(m_file->pathText().endsWith(QStringLiteral("b.wav")));
    EXPECT_TRUE(wave->doc_isFile(path(QStringLiteral("b.wav"))));
}

// The rainbow file's new place lies below a plain file, so its move fails
// after every other companion has moved.
class WaveDocumentFailingRename : public WaveDocumentFiles
{
protected:
    QString imagePath(const QString& audioPath, int32_t kind, int32_t mode) override
    {
        if (kind == 2 && mode == 1)
            return path(QStringLiteral("plain/b.wav.grb"));
        return WaveDocumentFiles::imagePath(audioPath, kind, mode);
    }
};

TEST_F(WaveDocumentFailingRename, AFailedMoveTakesTheEarlierMovesBackAndReopens)
{
    const TRetainPtr<TWave> wave = openWithCompanions();
    WriteTextFile(path(QStringLiteral("plain")), "not a folder");

    QStringList oldPaths;
    QStringList newPaths;
    EXPECT_FALSE(wave->doc_doRenameAs(path(QStringLiteral("b.wav")), &oldPaths, &newPaths, 0));

    EXPECT_TRUE(oldPaths.isEmpty());
    EXPECT_TRUE(newPaths.isEmpty());
    for (const char* name : {"a.wav", "a.mrk", "a.wav.vs", "a.wav.gpk", "a.wav.grb"})
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(name)))) << name;
    for (const char* name : {"b.wav", "b.mrk", "b.wav.vs", "b.wav.gpk"})
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(FirstMarkerName(path(QStringLiteral("a.wav"))), QStringLiteral("from a"));
    EXPECT_TRUE(wave->TDocument::filePath(0).endsWith(QStringLiteral("a.wav")));
    ASSERT_NE(m_file->diskFile(), nullptr);
    EXPECT_TRUE(m_file->pathText().endsWith(QStringLiteral("a.wav")));
}

TEST_F(WaveDocumentFiles, ARenameThatFindsNoAudioFileMovesNothing)
{
    // The move rule puts the new suffix on the source too, so a new suffix
    // finds no audio file to move.
    const TRetainPtr<TWave> wave = openWithCompanions();
    QStringList oldPaths;
    QStringList newPaths;
    EXPECT_FALSE(wave->doc_doRenameAs(path(QStringLiteral("b.aiff")), &oldPaths, &newPaths, 0));
    EXPECT_TRUE(oldPaths.isEmpty());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.wav"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.mrk"))));
    EXPECT_TRUE(wave->TDocument::filePath(0).endsWith(QStringLiteral("a.wav")));
    ASSERT_NE(m_file->diskFile(), nullptr);
}

TEST_F(WaveDocumentFiles, RenameTargetsAndRefusals)
{
    const TRetainPtr<TWave> wave = open(QStringLiteral("a.wav"));
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("taken.wav")));
    WriteTextFile(path(QStringLiteral("file.wav")), "x");
    const struct
    {
        const char* name;
        bool free;
    } cases[] = {{"free.wav", true}, {"taken.wav", false}, {"file.wav", false}, {"A.wav", true}};
    for (const auto& c : cases) {
        QString existing;
        EXPECT_EQ(wave->doc_canRenameTo(path(QString::fromLatin1(c.name)), &existing), c.free) << c.name;
        EXPECT_EQ(existing.isEmpty(), c.free) << c.name;
    }
    EXPECT_TRUE(wave->doc_canRename(false));
    EXPECT_TRUE(wave->doc_prepareRename()); // no background task runs
}

TEST_F(WaveDocumentFiles, DeleteListsTheMarkerFileEvenWhenThereIsNone)
{
    TMetaDocument type("WaveFilesTest", 9301, "930");
    const TRetainPtr<TWave> wave = open(QStringLiteral("a.wav"), &type);
    WriteTextFile(path(QStringLiteral("a.wav.gpk")), "peaks");
    ASSERT_FALSE(QFile::exists(path(QStringLiteral("a.mrk"))));

    QStringList paths;
    ASSERT_TRUE(wave->doc_canDelete(false, &paths));
    QStringList names;
    for (const QString& listed : std::as_const(paths))
        names.append(TPath::fileName(listed));
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.wav"), QStringLiteral("a.wav.gpk"), QStringLiteral("a.mrk")}));
}

TEST_F(WaveDocumentFiles, SameFileTestsAreCaseSensitiveAndFollowLinks)
{
    const TRetainPtr<TWave> wave = open(QStringLiteral("a.wav"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.wav")), path(QStringLiteral("link.wav"))));
    WriteTextFile(path(QStringLiteral("A.wav")), "another file");
    EXPECT_TRUE(wave->doc_isFile(path(QStringLiteral("a.wav"))));
    EXPECT_TRUE(wave->doc_isFile(path(QStringLiteral("link.wav"))));
    EXPECT_FALSE(wave->doc_isFile(path(QStringLiteral("A.wav"))));
    EXPECT_FALSE(wave->doc_isFile(path(QStringLiteral("none.wav"))));
}

TEST_F(WaveDocumentFiles, RevertAsksFirstUnlessForced)
{
    const TRetainPtr<TWave> wave = open(QStringLiteral("a.wav"));
    {
        TModalScript script; // an unchanged document is left alone
        wave->doc_revert(false);
        EXPECT_EQ(script.shown(), 0);
    }
    const auto edit = [&wave] {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioProcessed);
        wave->writableMarkers().insertMarker(new TMarker({}, {}, 10, kMarkerGeneric, 0, 0));
    };
    edit();
    ASSERT_TRUE(wave->doc_isModified());
    {
        TModalScript script({TModalScript::button(QMessageBox::No)});
        wave->doc_revert(false);
        EXPECT_EQ(script.shown(), 1);
        EXPECT_TRUE(wave->doc_isModified());
    }
    {
        TModalScript script({TModalScript::button(QMessageBox::Yes)});
        wave->doc_revert(false);
        EXPECT_FALSE(wave->doc_isModified());
        EXPECT_EQ(wave->rawMarkers()->count(), 0);
    }
    edit();
    TModalScript script;
    wave->doc_revert(true);
    EXPECT_EQ(script.shown(), 0);
    EXPECT_FALSE(wave->doc_isModified());
    EXPECT_EQ(wave->length(), 1000);
}

TEST_F(WaveDocumentFiles, DualMonoNames)
{
    const TRetainPtr<TWave> wave = open(QStringLiteral("Take1-L.wav"));
    TAudioFileOpenOptions options;
    options.path = WriteWav(path(QStringLiteral("Take1-R.wav")), 1, 1000);
    const std::shared_ptr<TAudioFile> right = OpenAudioFile(options);
    options.path = WriteWav(path(QStringLiteral("Take1-L.wav")), 1, 1000);
    const std::shared_ptr<TAudioFile> left = OpenAudioFile(options);
    ASSERT_TRUE(left && right);
    wave->replaceRootFiles({left, right});
    ASSERT_TRUE(wave->isDualMono());
    wave->doc_setFilePaths({});
    ASSERT_EQ(wave->filePaths().size(), 2);

    EXPECT_EQ(wave->doc_displayName(0), QStringLiteral("Take1-L | Take1-R"));
    EXPECT_EQ(wave->doc_displayName(TDocument::kNameWithExtension), QStringLiteral("Take1-L.wav | Take1-R.wav"));
    EXPECT_EQ(wave->doc_displayName(TWave::kNameDualMonoCommon), QStringLiteral("Take1-"));
    EXPECT_FALSE(wave->doc_canRename(false));
}

} // namespace
