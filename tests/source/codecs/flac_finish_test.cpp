// The end of a FLAC file (its last frame and the final stream information)
// is written when the encoder finishes: a finish that cannot write it is a
// failed write, not a finished file.

#include "source/codecs/flac/flac_entry.h"
#include "source/codecs/flac/flac_wrapper.h"
#include "source/codecs/properties_fields.h"
#include "tests/support/fresh_process.h"
#include "tests/support/small_disk.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Less than one block of the encoder: nothing of the audio is coded, let
// alone written, before the finish.
constexpr int32_t kShortFrames = 1000;

struct TFlacFinishOutcome
{
    bool opened = false;
    bool written = false;
    int32_t finished = 1; // the finish slot's answer
    int64_t bytes = 0; // the size the finish reported
};

// 24-bit stereo noise through the entry's write slots.
TFlacFinishOutcome WriteShortFlac(const QString& path)
{
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = 44100;
    properties.bitsPerSample = 24;
    Settings(properties) = TFlacEncoderSettings().toBytes();
    TFlacFinishOutcome outcome;
    const QByteArray utf8 = path.toUtf8();
    void* handle = FlacOpenWrite(utf8.constData(), &properties, nullptr, nullptr);
    outcome.opened = handle != nullptr;
    if (!handle)
        return outcome;
    QByteArray samples(kShortFrames * 2 * 3, '\0');
    uint32_t state = 0x2545F491;
    for (char& byte : samples) {
        state = state * 1664525 + 1013904223; // noise does not compress
        byte = char(state >> 24);
    }
    int32_t framesDone = 0;
    outcome.written = FlacWrite(handle, samples.constData(), kShortFrames, &framesDone, nullptr, nullptr) == 0
        && framesDone == kShortFrames;
    outcome.finished = FlacFinishWrite(handle, kShortFrames, &outcome.bytes, nullptr);
    return outcome;
}

TEST(FlacFinish, TheFinishAnswersWhetherTheEndReachedTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(EnsureFlacWrapper());
    const struct
    {
        const char* name;
        QString path;
        int32_t finished;
    } cases[] = {
        {"a file in a folder", folder.filePath(QStringLiteral("short.flac")), 0},
        // Every write to it fails with "no space left".
        {"a device that is always full", QStringLiteral("/dev/full"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TFlacFinishOutcome outcome = WriteShortFlac(c.path);
        ASSERT_TRUE(outcome.opened);
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.finished, c.finished);
        if (c.finished != 0)
            continue;
        EXPECT_EQ(outcome.bytes, QFileInfo(c.path).size());
        TFlacStreamFormat format;
        ASSERT_TRUE(FlacWrapper()->readProperties(QFile::encodeName(c.path).constData(), &format, nullptr));
        EXPECT_EQ(format.frameCount, kShortFrames);
        EXPECT_EQ(format.channels, 2);
    }
}

TEST(FlacFinish, AFullDiskFailsTheFinish)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString mountPoint = folder.filePath(QStringLiteral("small"));
    ExpectInFreshProcess([mountPoint]() -> std::string {
        if (!MountSmallDisk(mountPoint, "size=64k"))
            return "cannot mount the small file system";
        // Fill the disk: the new file can be created, but no byte of it fits.
        if (!FillSmallDisk(mountPoint))
            return "cannot fill the disk";
        if (!EnsureFlacWrapper())
            return "no FLAC wrapper";
        const TFlacFinishOutcome outcome = WriteShortFlac(mountPoint + QStringLiteral("/full.flac"));
        if (!outcome.opened)
            return "the encoder did not open";
        if (!outcome.written)
            return "the samples were not taken before the finish";
        if (outcome.finished != -1)
            return "the finish answered " + std::to_string(outcome.finished) + " on a full disk";
        return {};
    });
}

} // namespace
