#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"

#include "foundation/events/connection.h"
#include "foundation/files/memory_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TRetainPtr<TWave> WaveObserversDocument()
{
    return TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(4 * 1000),
                                   TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
}

void WaveObserversEdit(TWave& wave)
{
    TScopedWaveTransaction transaction(wave, WaveKinds::kAudioProcessed);
    TChannelLists& lists = wave.writableChannelLists();
    TAudioSegmentList::Ptr silenced = TAudioSegmentList::copySegments(*lists[0]);
    silenced->silenceRange(0, 99);
    lists[0] = silenced;
}

} // namespace

// Every client hears each code in turn; one whose connection ended (a
// closed window) is never called again, and nothing of it stays behind.
TEST(WaveObservers, EveryClientHearsTheCodesUntilItsConnectionEnds)
{
    const TRetainPtr<TWave> wave = WaveObserversDocument();
    ASSERT_TRUE(wave);
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    TSubjectConnection one = wave->addClientNotifier([&first](int32_t code, int64_t, int64_t) { first.push_back(code); });
    auto two = std::make_unique<TSubjectConnection>(
        wave->addClientNotifier([&second](int32_t code, int64_t, int64_t) { second.push_back(code); }));
    EXPECT_EQ(wave->clientNotifierCount(), 2);

    wave->onPlaybackPosition(120);
    EXPECT_EQ(first, std::vector<int32_t>{TWave::kNotifyPlayPosition});
    EXPECT_EQ(second, std::vector<int32_t>{TWave::kNotifyPlayPosition});

    two.reset();
    EXPECT_EQ(wave->clientNotifierCount(), 1);
    wave->onPlaybackPosition(-1);
    EXPECT_EQ(first.back(), TWave::kNotifyNoPlayPosition);
    EXPECT_EQ(second.size(), 1u) << "a client whose connection ended hears nothing";

    one.disconnect();
    EXPECT_EQ(wave->clientNotifierCount(), 0);
}

TEST(WaveObservers, AVersionObserverHearsCommitsUntilItIsRemoved)
{
    const TRetainPtr<TWave> wave = WaveObserversDocument();
    ASSERT_TRUE(wave);
    int heardA = 0;
    int heardB = 0;
    TSubjectConnection a = wave->addVersionObserver(
        [&heardA](const TWaveModel&, const TWaveEditState&, const TWaveModel&) { ++heardA; });
    TSubjectConnection b = wave->addVersionObserver(
        [&heardB](const TWaveModel&, const TWaveEditState&, const TWaveModel&) { ++heardB; });
    EXPECT_EQ(wave->versionObserverCount(), 2);

    WaveObserversEdit(*wave);
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardB, 1);

    a.disconnect();
    EXPECT_EQ(wave->versionObserverCount(), 1);
    WaveObserversEdit(*wave);
    EXPECT_EQ(heardA, 1) << "a removed observer is never called";
    EXPECT_EQ(heardB, 2);

    // An observer may end its own connection while it is being called.
    TSubjectConnection self;
    int heardSelf = 0;
    self = wave->addVersionObserver([&](const TWaveModel&, const TWaveEditState&, const TWaveModel&) {
        ++heardSelf;
        self.disconnect();
    });
    WaveObserversEdit(*wave);
    WaveObserversEdit(*wave);
    EXPECT_EQ(heardSelf, 1);
    EXPECT_EQ(heardB, 4);
}

TEST(WaveObservers, TheExportableRangeIsClearedOnRequest)
{
    const TRetainPtr<TWave> wave = WaveObserversDocument();
    ASSERT_TRUE(wave);
    EXPECT_TRUE(wave->exportableRange().isEmpty());
    TExportableRangeCache cache;
    cache.first = 10;
    cache.last = 99;
    cache.channelMask = 0b11;
    cache.path = QStringLiteral("export.wav");
    wave->setExportableRange(cache);
    EXPECT_FALSE(wave->exportableRange().isEmpty());
    EXPECT_EQ(wave->exportableRange().path, cache.path);

    ASSERT_TRUE(QMetaObject::invokeMethod(wave.get(), "resetExportedRange"));
    EXPECT_TRUE(wave->exportableRange().isEmpty());
    EXPECT_EQ(wave->exportableRange().channelMask, 0u);
    EXPECT_TRUE(wave->exportableRange().path.isEmpty());
}
