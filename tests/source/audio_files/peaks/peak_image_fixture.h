#pragma once

// The fixture of the tests that open, build and read images of real audio
// files: float stereo files on disk in a temporary folder, the long-tasks
// pool, the main-thread messages pumped while a build runs, and a count of
// what the documents were told.

#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/peaks/image_build_jobs.h"
#include "source/audio_files/peaks/image_file_location.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/tasks/main_thread_message.h"
#include "foundation/threads/named_thread_pools.h"
#include "tests/source/audio_files/peaks/peak_reference.h"
#include "tests/support/pump_until.h"
#include "tests/support/test_files.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class PeakImageFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateNamedThreadPools(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        SetImageFileLocationSettings(TImageFileLocationSettings());
        s_progressNotes = 0;
        s_finishedNotes = 0;
        AudioFileHooks().notifyDocumentsOfImageChange = [](const TAudioFile*, float progress, bool refresh) {
            if (refresh)
                ++s_finishedNotes;
            else if (progress >= 0.0f)
                ++s_progressNotes;
            return true;
        };
    }

    void TearDown() override
    {
        // Builds still running finish before the next test changes the hooks.
        PumpUntil([] {
            ExecutePendingMainThreadTaskMessages();
            return false;
        }, std::chrono::milliseconds(20));
        AudioFileHooks().notifyDocumentsOfImageChange = nullptr;
        AudioFileHooks().deletePeakFiles = false;
        ImageBuildHooks().isApplicationClosing = nullptr;
        SetImageFileLocationSettings(TImageFileLocationSettings());
    }

    // A float stereo raw file of the signal, opened as the program opens it.
    std::shared_ptr<TAudioFile> openSignal(const PeakReference::TChannels& signal, const QString& name,
                                           int32_t openMode = kOpenInPlace)
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(Put(path, PeakReference::InterleavedFloat(signal)));
        return openPath(path, int64_t(signal[0].size()), int32_t(signal.size()), openMode);
    }

    std::shared_ptr<TAudioFile> openPath(const QString& path, int64_t frames, int32_t channels,
                                         int32_t openMode = kOpenInPlace)
    {
        const TSamplePattern pattern(kFormatFloat32, channels, 44100);
        TAudioFileOpenOptions options;
        options.path = path;
        options.rawWithPattern = true;
        options.pattern = &pattern;
        options.frameCountOrWavOption = frames;
        options.openMode = openMode;
        return OpenAudioFile(options);
    }

    // Runs the main-thread messages until the reference's build has ended.
    static bool waitForBuild(TWaveformImageResourceReference& reference)
    {
        return PumpUntil(
            [&] {
                ExecutePendingMainThreadTaskMessages();
                return reference.building.load() == 0;
            },
            std::chrono::seconds(30));
    }

    QTemporaryDir m_folder;
    static inline int s_progressNotes = 0;
    static inline int s_finishedNotes = 0;
};
