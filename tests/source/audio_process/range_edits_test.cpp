#include "source/audio_process/range_edits.h"

#include "source/audio_engine/fade_curves.h"
#include "source/audio_objects/audio_region.h"
#include "source/audio_process/rendered_audio_delivery.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/layout_registry.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace ProcessTestDocuments;

// Stands for the program's audio clipboard object, whose signal tells the
// windows that the clipboard changed.
class TRangeEditClipboardObject : public QObject
{
    Q_OBJECT

signals:
    void signalUpdatedClipboard();
};

namespace {

using TRangeEditSamples = std::vector<std::vector<double>>;
using TRangeEditSpan = std::pair<int64_t, int64_t>;

// The audio clipboard as the program keeps it: one document and the region
// of the last copy.
struct TRangeEditClipboard
{
    TRetainPtr<TWave> document;
    TClipboardRegion region;
    int32_t emptied = 0;
};

std::vector<int64_t> RangeEditMarkerPositions(const TWave& wave)
{
    std::vector<int64_t> positions;
    if (const TRetainPtr<TMarkerSequence> markers = wave.rawMarkers()) {
        for (const TRetainPtr<TMarker>& marker : markers->markers())
            positions.push_back(marker->position());
    }
    return positions;
}

void RangeEditAddMarkers(TWave& wave, const std::vector<int64_t>& positions)
{
    for (const int64_t position : positions)
        wave.writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
}

// The frames of a channel with first..last taken out.
std::vector<double> RangeEditWithout(const std::vector<double>& channel, int64_t first, int64_t last)
{
    std::vector<double> result(channel.begin(), channel.begin() + first);
    result.insert(result.end(), channel.begin() + last + 1, channel.end());
    return result;
}

// What the smooth delete leaves: the frames outside the range, the frames
// from first - half on a crossfade from the audio before the cut (and the
// range's start) into the range's end and the audio after it. The fade is
// 2 x half frames, or half of what follows from the range's last half
// frames on when that is shorter.
std::vector<double> RangeEditSmoothExpected(const std::vector<double>& channel, int64_t first, int64_t last,
                                            int64_t half, int32_t shape)
{
    std::vector<double> result = RangeEditWithout(channel, first, last);
    const int64_t following = int64_t(channel.size()) - 1 - last + half;
    const int64_t fade = std::min(2 * half, following / 2);
    for (int64_t k = 0; k < fade; ++k) {
        const double gain = FadeCurveValue(EFadeCurve(shape), double(k) / double(fade));
        const double former = channel[size_t(first - half + k)];
        const double pasted = channel[size_t(last - half + 1 + k)];
        result[size_t(first - half + k)] = gain * pasted + (1.0 - gain) * former;
    }
    return result;
}

void RangeEditPad(std::vector<double>& channel, size_t length)
{
    channel.resize(length, 0.0);
}

class RangeEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        m_preferences = Wave::Preferences();
        m_hooks = RangeEditHooks();
        Wave::Preferences().canXFadePasteOperations = false;
        Wave::Preferences().defFadeTimeMs = 10;
        Wave::Preferences().defFadeShape = 0;
        installClipboard();
    }
    void TearDown() override
    {
        Wave::Preferences() = m_preferences;
        RangeEditHooks() = m_hooks;
    }

    void installClipboard()
    {
        TRangeEditHooks& hooks = RangeEditHooks();
        hooks.clipboardDocument = [this] { return m_clipboard.document.get(); };
        hooks.setClipboardDocument = [this](const TRetainPtr<TWave>& document) { m_clipboard.document = document; };
        hooks.emptyClipboard = [this] {
            m_clipboard.document = TRetainPtr<TWave>();
            m_clipboard.region = {};
            ++m_clipboard.emptied;
        };
        hooks.setClipboardRegion = [this](const TClipboardRegion& region) { m_clipboard.region = region; };
    }

    static TRetainPtr<TWave> makeSelected(int32_t channels, int64_t frames, std::pair<int64_t, int64_t> selection,
                                          uint64_t mask)
    {
        const TRetainPtr<TWave> wave = MakeWave(channels, frames, RampSample);
        wave->setSelectedRange(selection, mask, BUserAction(false));
        return wave;
    }

    Wave::TPreferences m_preferences;
    TRangeEditHooks m_hooks;
    TRangeEditClipboard m_clipboard;
};

} // namespace

TEST_F(RangeEdits, CopyFillsTheClipboardAndLeavesTheDocument)
{
    const TRetainPtr<TWave> wave = makeSelected(2, 1000, {100, 199}, 0b11);
    RangeEditAddMarkers(*wave, {50, 100, 150, 200, 250});
    const TRangeEditSamples before = Samples(*wave);
    TRangeEditClipboardObject announcer;
    int32_t announced = 0;
    QObject::connect(&announcer, &TRangeEditClipboardObject::signalUpdatedClipboard, [&] { ++announced; });
    const TWaveViewHooks savedViewHooks = WaveViewHooks();
    WaveViewHooks().audioClipboard = [&announcer] { return static_cast<QObject*>(&announcer); };

    const TAudioRange copied = CopySelectionToClipboard(wave.get());
    WaveViewHooks() = savedViewHooks;
    EXPECT_EQ(announced, 1);

    EXPECT_EQ(copied, TAudioRange({100, 199}, 0b11));
    ASSERT_TRUE(m_clipboard.document);
    EXPECT_EQ(m_clipboard.document->length(), 100);
    const TRangeEditSamples clip = Samples(*m_clipboard.document);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_TRUE(std::equal(clip[c].begin(), clip[c].end(), before[c].begin() + 100));
    EXPECT_EQ(RangeEditMarkerPositions(*m_clipboard.document), (std::vector<int64_t>{0, 50, 100}));
    EXPECT_EQ(m_clipboard.region.first, 100);
    EXPECT_EQ(m_clipboard.region.last, 199);
    EXPECT_EQ(m_clipboard.region.channelMask, 0b11u);
    EXPECT_EQ(m_clipboard.region.channelCount, 2);

    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), 1) << "a copy is no edit";
    EXPECT_EQ(RangeEditMarkerPositions(*wave), (std::vector<int64_t>{50, 100, 150, 200, 250}));

    // One channel of the pair: the clipboard holds that channel alone.
    wave->setSelectedRange({10, 19}, 0b10, BUserAction(false));
    CopySelectionToClipboard(wave.get());
    ASSERT_TRUE(m_clipboard.document);
    EXPECT_EQ(m_clipboard.document->audioFormat().channelLayout.channelCount, 1);
    const std::vector<double> right = Samples(*m_clipboard.document)[0];
    EXPECT_TRUE(std::equal(right.begin(), right.end(), before[1].begin() + 10));
    EXPECT_EQ(m_clipboard.emptied, 2) << "every copy empties the clipboard first";

    // Every channel copied is a channel the paste takes.
    const TRetainPtr<TWave> quad = makeSelected(4, 100, {0, 49}, 0b1111);
    CopySelectionToClipboard(quad.get());
    ASSERT_TRUE(m_clipboard.document);
    EXPECT_EQ(m_clipboard.document->editChannelMask(), 0b1111u);
}

TEST_F(RangeEdits, EditsLeaveTheRightFramesOnEveryChannelMask)
{
    constexpr int64_t kFrames = 4000;
    constexpr int64_t kFirst = 1000;
    constexpr int64_t kLast = 1999;
    constexpr int64_t kHalf = 220; // 10 ms at 44100 Hz: 441 frames, halved and made even
    enum EEdit { kCut, kDelete, kSmooth, kCrop };
    const struct
    {
        const char* name;
        EEdit edit;
    } edits[] = {{"cut", kCut}, {"delete", kDelete}, {"smooth delete", kSmooth}, {"crop", kCrop}};
    const uint64_t masks[] = {0b01, 0b10, 0b11};

    for (const auto& e : edits) {
        for (const uint64_t mask : masks) {
            SCOPED_TRACE(::testing::Message() << e.name << " on mask " << mask);
            m_clipboard = {};
            const TRetainPtr<TWave> wave = makeSelected(2, kFrames, {kFirst, kLast}, mask);
            const TRangeEditSamples before = Samples(*wave);
            const bool all = mask == 0b11;
            const TAudioRange range({kFirst, kLast}, mask);

            switch (e.edit) {
            case kCut: CutSelection(wave.get(), false); break;
            case kDelete: EXPECT_TRUE(DeleteAudioRange(wave.get(), range, 0)); break;
            case kSmooth: SmoothDeleteAudioRange(wave.get(), range, 0); break;
            case kCrop: CropToSelection(wave.get(), 0); break;
            }

            const int64_t edited = e.edit == kCrop ? kLast - kFirst + 1 : kFrames - (kLast - kFirst + 1);
            EXPECT_EQ(wave->length(), all ? edited : kFrames);
            const TRangeEditSamples after = Samples(*wave);
            for (int32_t c = 0; c < 2; ++c) {
                const bool touched = (mask >> c) & 1;
                std::vector<double> expected = before[size_t(c)];
                if (touched) {
                    if (e.edit == kSmooth) {
                        expected = RangeEditSmoothExpected(before[size_t(c)], kFirst, kLast, kHalf, 0);
                    } else if (e.edit == kCrop) {
                        // The rest of a channel of a part of the file is silenced, not removed.
                        if (all) {
                            expected.assign(before[size_t(c)].begin() + kFirst, before[size_t(c)].begin() + kLast + 1);
                        } else {
                            std::fill(expected.begin(), expected.begin() + kFirst, 0.0);
                            std::fill(expected.begin() + kLast + 1, expected.end(), 0.0);
                        }
                    } else {
                        expected = RangeEditWithout(before[size_t(c)], kFirst, kLast);
                    }
                    RangeEditPad(expected, size_t(wave->length()));
                }
                ASSERT_EQ(after[size_t(c)].size(), expected.size());
                for (size_t i = 0; i < expected.size(); ++i) {
                    ASSERT_NEAR(after[size_t(c)][i], expected[i], 1e-12) << "channel " << c << " frame " << i;
                }
            }
            if (e.edit == kCut) {
                ASSERT_TRUE(m_clipboard.document);
                EXPECT_EQ(m_clipboard.document->length(), kLast - kFirst + 1);
                EXPECT_EQ(wave->cursorPosition(), kFirst);
                EXPECT_FALSE(wave->hasSelection());
            }
            if (e.edit == kCrop) {
                EXPECT_EQ(wave->selectionRange(), all ? TRangeEditSpan(0, kLast - kFirst)
                                                      : TRangeEditSpan(kFirst, kLast));
            }
        }
    }
}

TEST_F(RangeEdits, SmoothDeleteCrossfadesOnlyWhereThereIsRoom)
{
    const struct
    {
        const char* name;
        int64_t frames;
        int64_t first;
        int64_t last;
        int64_t half; // 0: a plain delete
    } cases[] = {
        {"the default fade in the middle", 10000, 1000, 1999, 220},
        {"a short range halves its own length", 10000, 1000, 1099, 50},
        {"at the very start", 10000, 0, 999, 0},
        {"at the very end", 10000, 9000, 9999, 0},
        {"two frames of room before", 10000, 2, 999, 0},
        {"room after limits it and is made even", 10000, 5000, 9992, 6},
        {"a range of four frames", 10000, 5000, 5003, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(1, c.frames, RampSample);
        const std::vector<double> before = Samples(*wave)[0];
        SmoothDeleteAudioRange(wave.get(), TAudioRange({c.first, c.last}, 1), 0);
        const std::vector<double> expected = c.half > 0 ? RangeEditSmoothExpected(before, c.first, c.last, c.half, 0)
                                                        : RangeEditWithout(before, c.first, c.last);
        const std::vector<double> after = Samples(*wave)[0];
        ASSERT_EQ(after.size(), expected.size()) << "no good frame is lost";
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_NEAR(after[i], expected[i], 1e-12) << "frame " << i;
        }
        EXPECT_EQ(UndoTexts(*wave).back(),
                  c.half > 0 ? QStringLiteral("Smooth Delete") : QStringLiteral("Audio Range Deleted"));
        EXPECT_EQ(wave->versionManager().history().size(), 2);
    }
}

TEST_F(RangeEdits, EachEditIsOneUndoStepUndoneAndRedoneExactly)
{
    const struct
    {
        const char* name;
        const char* undoText;
        std::function<void(TWave*)> edit;
    } cases[] = {
        {"cut", "Cut", [](TWave* wave) { CutSelection(wave, false); }},
        {"smooth cut", "Cut", [](TWave* wave) { CutSelection(wave, true); }},
        {"delete", "Audio Range Deleted",
         [](TWave* wave) { DeleteAudioRange(wave, TAudioRange({1000, 1999}, 0b11), 0); }},
        {"smooth delete", "Smooth Delete",
         [](TWave* wave) { SmoothDeleteAudioRange(wave, TAudioRange({1000, 1999}, 0b01), 0); }},
        {"crop", "Audio Range Cropped", [](TWave* wave) { CropToSelection(wave, 0); }},
        {"move", "Audio Range Moved",
         [](TWave* wave) { MoveAudioRange(wave, TAudioRange({1000, 1999}, 0b11), {2500, 0b11}); }},
        {"nudge", "Audio Nudged",
         [](TWave* wave) { NudgeAudioRange(wave, TAudioRange({1000, 1999}, 0b11), 1010); }},
        {"remove the selection", "Smooth Delete", [](TWave* wave) { RemoveSelectedAudio(wave, true, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = makeSelected(2, 4000, {1000, 1999}, 0b11);
        {
            TScopedWaveTransaction markersAdded(*wave, WaveKinds::kMarkersAdded);
            RangeEditAddMarkers(*wave, {500, 1500, 3000});
        }
        wave->setSelectedRange({1000, 1999}, 0b11, BUserAction(false));
        const TRangeEditSamples before = Samples(*wave);
        const std::vector<int64_t> markersBefore = RangeEditMarkerPositions(*wave);
        const size_t steps = wave->versionManager().history().size();

        c.edit(wave.get());
        const TRangeEditSamples after = Samples(*wave);
        const std::vector<int64_t> markersAfter = RangeEditMarkerPositions(*wave);
        ASSERT_NE(after, before);
        EXPECT_EQ(wave->versionManager().history().size(), steps + 1) << "one step";
        EXPECT_EQ(UndoTexts(*wave).back(), QString::fromLatin1(c.undoText));

        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(RangeEditMarkerPositions(*wave), markersBefore);
        ASSERT_TRUE(wave->versionManager().redo());
        EXPECT_EQ(Samples(*wave), after);
        EXPECT_EQ(RangeEditMarkerPositions(*wave), markersAfter);
    }
}

TEST_F(RangeEdits, MarkersInTheRangeGoAndLaterOnesFollow)
{
    const struct
    {
        const char* name;
        uint64_t mask;
        bool smooth;
        std::vector<int64_t> expected;
    } cases[] = {
        {"delete on every channel", 0b11, false, {500, 1000, 2000}},
        {"smooth delete on every channel", 0b11, true, {500, 1000, 2000}},
        {"delete on one channel keeps the file's markers", 0b01, false, {500, 1000, 1500, 2000, 3000}},
        {"smooth delete on one channel keeps them too", 0b10, true, {500, 1000, 1500, 2000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 4000, RampSample);
        RangeEditAddMarkers(*wave, {500, 1000, 1500, 2000, 3000});
        const TAudioRange range({1000, 1999}, c.mask);
        if (c.smooth)
            SmoothDeleteAudioRange(wave.get(), range, 0);
        else
            DeleteAudioRange(wave.get(), range, 0);
        EXPECT_EQ(RangeEditMarkerPositions(*wave), c.expected);
    }
}

TEST_F(RangeEdits, MoveAndNudgeShiftTheAudio)
{
    // Moved: taken out and put in again at the target.
    const TRetainPtr<TWave> moved = MakeWave(2, 1000, RampSample);
    RangeEditAddMarkers(*moved, {150, 300, 600});
    const TRangeEditSamples movedBefore = Samples(*moved);
    MoveAudioRange(moved.get(), TAudioRange({100, 199}, 0b11), {500, 0b11});
    for (size_t c = 0; c < 2; ++c) {
        std::vector<double> expected = RangeEditWithout(movedBefore[c], 100, 199);
        expected.insert(expected.begin() + 500, movedBefore[c].begin() + 100, movedBefore[c].begin() + 200);
        EXPECT_EQ(Samples(*moved)[c], expected);
    }
    EXPECT_EQ(moved->selectionRange(), TRangeEditSpan(500, 599));
    EXPECT_EQ(RangeEditMarkerPositions(*moved), (std::vector<int64_t>{200, 550, 600})) << "markers follow the audio";

    // Nudged: only the first two channels; silence stays behind.
    const TRetainPtr<TWave> nudged = MakeWave(4, 1000, RampSample);
    const TRangeEditSamples nudgedBefore = Samples(*nudged);
    NudgeAudioRange(nudged.get(), TAudioRange({100, 199}, 0b1111), 110);
    const TRangeEditSamples after = Samples(*nudged);
    for (size_t c = 0; c < 2; ++c) {
        std::vector<double> expected = nudgedBefore[c];
        std::fill(expected.begin() + 100, expected.begin() + 110, 0.0);
        std::copy(nudgedBefore[c].begin() + 100, nudgedBefore[c].begin() + 200, expected.begin() + 110);
        EXPECT_EQ(after[c], expected) << "channel " << c;
    }
    EXPECT_EQ(after[2], nudgedBefore[2]);
    EXPECT_EQ(after[3], nudgedBefore[3]);
    EXPECT_EQ(nudged->selectionRange(), TRangeEditSpan(110, 209));

    // Nudged left past its own start and right past the end of the file.
    const TRetainPtr<TWave> edge = MakeWave(1, 300, RampSample);
    const std::vector<double> edgeBefore = Samples(*edge)[0];
    NudgeAudioRange(edge.get(), TAudioRange({250, 299}, 1), 260);
    std::vector<double> expected(edgeBefore.begin(), edgeBefore.begin() + 250);
    expected.resize(260, 0.0);
    expected.insert(expected.end(), edgeBefore.begin() + 250, edgeBefore.end());
    EXPECT_EQ(Samples(*edge)[0], expected);
}

TEST_F(RangeEdits, RefusalsLeaveTheDocumentUnchanged)
{
    const struct
    {
        const char* name;
        bool busy;
        bool withClipboard;
        std::function<void(TWave*)> edit;
    } cases[] = {
        {"cut of a busy document", true, true, [](TWave* wave) { CutSelection(wave, false); }},
        {"crop of a busy document", true, true, [](TWave* wave) { CropToSelection(wave, 0); }},
        {"move in a busy document", true, true,
         [](TWave* wave) { MoveAudioRange(wave, TAudioRange({10, 19}, 0b11), {50, 0b11}); }},
        {"nudge in a busy document", true, true,
         [](TWave* wave) { NudgeAudioRange(wave, TAudioRange({10, 19}, 0b11), 12); }},
        {"delete command on a busy document", true, true, [](TWave* wave) { RemoveSelectedAudio(wave, false, 0); }},
        {"delete of an empty range", false, true,
         [](TWave* wave) { EXPECT_FALSE(DeleteAudioRange(wave, TAudioRange({30, 29}, 0b11), 0)); }},
        {"smooth delete of an empty range", false, true,
         [](TWave* wave) { SmoothDeleteAudioRange(wave, TAudioRange(), 0); }},
        {"delete beyond the end", false, true,
         [](TWave* wave) { EXPECT_FALSE(DeleteAudioRange(wave, TAudioRange({500, 600}, 0b11), 0)); }},
        {"delete of one channel in mid/side", false, true,
         [](TWave* wave) { EXPECT_FALSE(DeleteAudioRange(wave, TAudioRange({10, 19}, 0b01), 1)); }},
        {"smooth delete of one channel in mid/side", false, true,
         [](TWave* wave) { SmoothDeleteAudioRange(wave, TAudioRange({100, 199}, 0b10), 1); }},
        {"cut without a clipboard keeps the audio", false, false, [](TWave* wave) { CutSelection(wave, false); }},
        {"cut without a selection", false, true,
         [](TWave* wave) {
             wave->clearSelection();
             CutSelection(wave, false);
         }},
        {"crop without a selection", false, true,
         [](TWave* wave) {
             wave->clearSelection();
             CropToSelection(wave, 0);
         }},
        {"nudge below frame 0", false, true,
         [](TWave* wave) { NudgeAudioRange(wave, TAudioRange({10, 19}, 0b11), -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_clipboard = {};
        if (!c.withClipboard)
            RangeEditHooks() = TRangeEditHooks();
        const TRetainPtr<TWave> wave = makeSelected(2, 400, {10, 19}, 0b11);
        RangeEditAddMarkers(*wave, {15, 300});
        const TRangeEditSamples before = Samples(*wave);
        {
            TDocumentLocker busy;
            if (c.busy)
                busy.reset(wave.get());
            c.edit(wave.get());
        }
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(RangeEditMarkerPositions(*wave), (std::vector<int64_t>{15, 300}));
        EXPECT_EQ(wave->versionManager().history().size(), 1);
        installClipboard();
    }

    // The clipboard document copies, cuts and crops nothing of itself.
    const TRetainPtr<TWave> wave = makeSelected(2, 400, {10, 19}, 0b11);
    CopySelectionToClipboard(wave.get());
    TRetainPtr<TWave> clipboard = m_clipboard.document;
    ASSERT_TRUE(clipboard);
    clipboard->setSelectedRange({2, 5}, 0b11, BUserAction(false));
    EXPECT_TRUE(CopySelectionToClipboard(clipboard.get()).isEmpty());
    CutSelection(clipboard.get(), false);
    CropToSelection(clipboard.get(), 0);
    EXPECT_EQ(clipboard->length(), 10);
    EXPECT_EQ(m_clipboard.document, clipboard);
}

TEST_F(RangeEdits, DropsCopyMoveOrCutAndPaste)
{
    // Copied from another file: the destination gains it, the source keeps it.
    const TRetainPtr<TWave> source = makeSelected(2, 500, {100, 149}, 0b11);
    const TRetainPtr<TWave> destination = MakeWave(2, 300, RampSample);
    const TRangeEditSamples sourceBefore = Samples(*source);
    const TRangeEditSamples destinationBefore = Samples(*destination);
    ASSERT_TRUE(DropAudioIntoWave(source.get(), kAudioDropCopy, TAudioRange({100, 149}, 0b11), destination.get(),
                                  {20, 0b11}, false));
    EXPECT_EQ(Samples(*source), sourceBefore);
    EXPECT_EQ(destination->length(), 350);
    for (size_t c = 0; c < 2; ++c) {
        std::vector<double> expected = destinationBefore[c];
        expected.insert(expected.begin() + 20, sourceBefore[c].begin() + 100, sourceBefore[c].begin() + 150);
        EXPECT_EQ(Samples(*destination)[c], expected);
    }
    EXPECT_EQ(UndoTexts(*destination).back(), QStringLiteral("Audio Pasted"));

    // Moved from another file: cut from the first, pasted at the drop position.
    const TRetainPtr<TWave> target = MakeWave(2, 300, RampSample);
    ASSERT_TRUE(DropAudioIntoWave(source.get(), kAudioDropMove, TAudioRange({100, 149}, 0b11), target.get(),
                                  {40, 0b11}, false));
    EXPECT_EQ(source->length(), 450);
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(Samples(*source)[c], RangeEditWithout(sourceBefore[c], 100, 149));
        std::vector<double> expected = destinationBefore[c];
        expected.insert(expected.begin() + 40, sourceBefore[c].begin() + 100, sourceBefore[c].begin() + 150);
        EXPECT_EQ(Samples(*target)[c], expected);
    }
    EXPECT_EQ(UndoTexts(*source).back(), QStringLiteral("Cut"));

    // Moved inside one file.
    const TRetainPtr<TWave> same = MakeWave(1, 300, RampSample);
    const std::vector<double> sameBefore = Samples(*same)[0];
    ASSERT_TRUE(DropAudioIntoWave(same.get(), kAudioDropMove, TAudioRange({0, 9}, 1), same.get(), {100, 1}, false));
    std::vector<double> expected = RangeEditWithout(sameBefore, 0, 9);
    expected.insert(expected.begin() + 100, sameBefore.begin(), sameBefore.begin() + 10);
    EXPECT_EQ(Samples(*same)[0], expected);
    EXPECT_EQ(UndoTexts(*same).back(), QStringLiteral("Audio Range Moved"));
}

TEST_F(RangeEdits, DropHandlerRefusesWhatItCannotTake)
{
    const TRetainPtr<TWave> destination = MakeWave(1, 100, RampSample);
    const std::vector<double> before = Samples(*destination)[0];
    const auto drop = [&](const QMimeData& data) {
        return HandleAudioDrop(&data, kAudioDropCopy, destination.get(), ~uint64_t(0), 10, false, nullptr, false,
                               true, std::nullopt);
    };

    QMimeData text;
    text.setText(QStringLiteral("not audio"));
    EXPECT_FALSE(drop(text));

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.invalid/a.wav"))});
    EXPECT_FALSE(drop(remote)) << "only local files are taken";

    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(QStringLiteral("/nonexistent/folder/a.wav"))});
    EXPECT_FALSE(drop(missing));

    RangeEditHooks().dropsBlocked = [] { return true; };
    EXPECT_FALSE(drop(remote));

    EXPECT_EQ(Samples(*destination)[0], before);
    EXPECT_EQ(destination->versionManager().history().size(), 1);
    EXPECT_FALSE(IsWaveDocumentDrag(&text, nullptr));
    EXPECT_EQ(WaveFromDocumentDrag(&text), nullptr);
}

TEST_F(RangeEdits, DropHandlerTakesLocalFilesAndRegions)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("dropped.wav"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const TRetainPtr<TWave> source = MakeWave(2, 200, RampSample);
    const TRangeEditSamples sourceSamples = Samples(*source);
    QStringList opened;
    RangeEditHooks().openAudioFile = [&](const QString& localFile, QWidget*) {
        opened.append(localFile);
        return source;
    };

    // A file: the whole of it, on every channel, at the drop position.
    const TRetainPtr<TWave> destination = MakeWave(2, 100, RampSample);
    const TRangeEditSamples before = Samples(*destination);
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(path)});
    ASSERT_TRUE(HandleAudioDrop(&file, kAudioDropCopy, destination.get(), ~uint64_t(0), 10, false, nullptr, false,
                                true, std::nullopt));
    EXPECT_EQ(opened, QStringList{path});
    ASSERT_EQ(destination->length(), 300);
    for (size_t c = 0; c < 2; ++c) {
        std::vector<double> expected = before[c];
        expected.insert(expected.begin() + 10, sourceSamples[c].begin(), sourceSamples[c].end());
        EXPECT_EQ(Samples(*destination)[c], expected);
    }

    // A region of the file: its range and channel only.
    const TRetainPtr<TWave> mono = MakeWave(1, 50, RampSample);
    const std::vector<double> monoBefore = Samples(*mono)[0];
    QMimeData region;
    PutAudioRegion(&region, path, TAudioRegion(QStringLiteral("Region"), TAudioRange({5, 14}, 0b10), false, 11));
    ASSERT_TRUE(HandleAudioDrop(&region, kAudioDropCopy, mono.get(), ~uint64_t(0), 0, false, nullptr, false, false,
                                std::nullopt));
    std::vector<double> expected(sourceSamples[1].begin() + 5, sourceSamples[1].begin() + 15);
    expected.insert(expected.end(), monoBefore.begin(), monoBefore.end());
    EXPECT_EQ(Samples(*mono)[0], expected);

    // On the workspace with the merge request: a new mono document of the sum.
    TRetainPtr<TWave> placed;
    const TRenderedAudioDeliveryHooks savedDelivery = RenderedAudioDeliveryHooks();
    RenderedAudioDeliveryHooks().placeDocument = [&](const TRetainPtr<TWave>& document,
                                                     const std::optional<TDockLocation>&) {
        placed = document;
        return true;
    };
    const bool merged = HandleAudioDrop(&file, kAudioDropCopy, nullptr, ~uint64_t(0), 0, false, nullptr, true, true,
                                        std::nullopt);
    RenderedAudioDeliveryHooks() = savedDelivery;
    ASSERT_TRUE(merged);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->audioFormat().channelLayout.channelCount, 1);
    ASSERT_EQ(placed->length(), 200);
    EXPECT_NEAR(Samples(*placed)[0][150], sourceSamples[0][150] + sourceSamples[1][150], 1e-6);
    EXPECT_EQ(Samples(*source), sourceSamples) << "the dropped file's document stays as it was";
}

#include "range_edits_test.moc"
