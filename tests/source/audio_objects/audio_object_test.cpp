#include "source/audio_objects/audio_object.h"

#include "source/audio_objects/active_audio_objects.h"

#include "tests/source/audio_objects/test_audio_object.h"

#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_engine/read_map/read_map.h"

#include "lib.qtx/source/documents/doc_manager.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(AudioObjectRegistry, LiveFromConstructionToDestruction)
{
    for (const int count : {3, 20}) { // linear look-up and bisection
        std::vector<std::unique_ptr<TTestAudioObject>> objects;
        for (int i = 0; i < count; ++i)
            objects.push_back(std::make_unique<TTestAudioObject>());
        const int32_t before = TAudioObject::liveAudioObjectCount();
        for (const auto& object : objects)
            EXPECT_TRUE(TAudioObject::isLiveAudioObject(object.get())) << count;

        const QPointer<TAudioObject> weak(objects[1].get());
        const TAudioObject* gone = objects[1].get();
        objects[1].reset();
        EXPECT_FALSE(TAudioObject::isLiveAudioObject(gone)) << count;
        EXPECT_FALSE(TAudioObject::isLiveAudioObject(weak)) << count;
        EXPECT_EQ(TAudioObject::liveAudioObjectCount(), before - 1) << count;
        EXPECT_TRUE(TAudioObject::isLiveAudioObject(QPointer<TAudioObject>(objects[0].get()))) << count;
    }
    EXPECT_FALSE(TAudioObject::isLiveAudioObject(static_cast<const TAudioObject*>(nullptr)));
}

TEST(AudioObjectSelection, LengthAndCursorEdges)
{
    const struct
    {
        int64_t first;
        int64_t last;
        int64_t cursor;
        int64_t length;
        bool atStart;
        bool afterEnd;
    } cases[] = {
        {0, -1, 0, 0, false, false}, // the canonical empty selection
        {5, 5, 5, 1, true, false},
        {5, 5, 6, 1, false, true},
        {10, 19, 20, 10, false, true},
        {10, 19, 15, 10, false, false},
        {-3, 10, -3, 0, true, false}, // a negative first frame has no length
    };
    TTestAudioObject object;
    for (const auto& c : cases) {
        object.m_state = {c.first, c.last, c.cursor, 3};
        EXPECT_EQ(object.selectionLength(), c.length) << c.first << " " << c.last;
        EXPECT_EQ(object.isCursorAtSelectionStart(), c.atStart) << c.first << " " << c.last;
        EXPECT_EQ(object.isCursorAfterSelectionEnd(), c.afterEnd) << c.first << " " << c.last;
        EXPECT_EQ(object.isCursorAtSelectionEdge(), c.atStart || c.afterEnd) << c.first << " " << c.last;
    }
    object.m_state = {0, 99, 0, 3};
    EXPECT_TRUE(object.hasStereoSelection());
    object.m_state.focusedChannels = 1;
    EXPECT_FALSE(object.hasStereoSelection());
    EXPECT_DOUBLE_EQ(object.durationSeconds(), 2.0);
}

TEST(AudioObjectPlayback, CrossedMarkersAreReportedOncePerMarker)
{
    TTestAudioObject object;
    const TRetainPtr<TMarker> a = object.writableMarkers().insertMarker(new TMarker({}, {}, 100, kMarkerGeneric, 0, 0));
    const TRetainPtr<TMarker> b = object.writableMarkers().insertMarker(new TMarker({}, {}, 200, kMarkerRegionStart, 0, 0));
    SetPlayingAudioObject(&object);
    std::vector<int64_t> heard;
    QObject owner;
    object.addPlaybackPositionListener(&owner, [&heard](int64_t position) { heard.push_back(position); });
    {
        QObject shortLived;
        object.addPlaybackPositionListener(&shortLived, [](int64_t) { FAIL() << "its owner is gone"; });
    }

    for (const int64_t position : {50, 100, 120, 199, 200, 260})
        object.onPlaybackPosition(position);
    EXPECT_EQ(object.crossed, (std::vector<TMarkerId>{a->id(), b->id()}));
    EXPECT_EQ(heard.size(), 6u);

    TAudioObject::forgetCrossedMarkers();
    EXPECT_EQ(object.lastCrossedMarker(), 0);
    object.onPlaybackPosition(270);
    EXPECT_EQ(object.crossed.size(), 3u);
    EXPECT_EQ(object.crossed.back(), b->id());

    // A query that says both montage preferences are off stops the reports.
    SetFollowPlaybackQuery([] { return false; });
    TAudioObject::forgetCrossedMarkers();
    object.onPlaybackPosition(300);
    EXPECT_EQ(object.crossed.size(), 3u);
    SetFollowPlaybackQuery(nullptr);
    SetPlayingAudioObject(nullptr);
}

TEST(AudioObjectPlayback, ToggleStartsWhenNothingPlays)
{
    TTestAudioObject object;
    EXPECT_FALSE(object.isBeingPlayed());
    EXPECT_TRUE(object.doc_togglePlayback());
    ASSERT_EQ(object.starts.size(), 1u);
    EXPECT_EQ(object.starts[0], -1); // from the document's own position
    EXPECT_FALSE(object.ao_startPlaybackSeq());
}

TEST(AudioObjectContext, MusicalContextAndNames)
{
    TTestAudioObject object;
    const TMusicalTimeFormat plain = object.musicalContext();
    EXPECT_EQ(plain.tempo, 120.0);
    EXPECT_EQ(plain.numerator, 4);
    EXPECT_EQ(plain.denominator, 4);
    EXPECT_EQ(plain.frameRate, 25);
    double tempo = 0;
    int32_t numerator = 0;
    int32_t denominator = 0;
    int64_t frameRate = 0;
    EXPECT_FALSE(object.timeBase(tempo, numerator, denominator, frameRate));

    object.viewFormat = std::make_unique<TMusicalTimeFormat>(TMusicalTimeFormat{90.0, 3, 8, 30, 960, 48000.0});
    EXPECT_EQ(object.musicalContext().tempo, 90.0);
    ASSERT_TRUE(object.timeBase(tempo, numerator, denominator, frameRate));
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(denominator, 8);
    EXPECT_EQ(frameRate, 30);

    EXPECT_EQ(TAudioObject::documentKindName(TAudioObject::kMontageKind), u"Montage");
    EXPECT_EQ(TAudioObject::documentKindName(0), u"Wave");
    EXPECT_EQ(TAudioObject::documentKindName(7), u"Wave");
}

TEST(AudioObjectContext, RoutingToggleAndVariablesScope)
{
    TTestAudioObject object;
    EXPECT_EQ(object.masterSectionRouting(), TAudioObject::kMasterSectionRouting);
    QSignalSpy spy(&object, &TAudioObject::signalNewMasterSectionRouting);
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, "_toggleMasterSectionRouting"));
    EXPECT_EQ(object.masterSectionRouting(), TAudioObject::kAlternativeRouting);
    QMetaObject::invokeMethod(&object, "_toggleMasterSectionRouting");
    EXPECT_EQ(object.masterSectionRouting(), TAudioObject::kMasterSectionRouting);
    EXPECT_EQ(spy.count(), 2);

    TTestAudioObject other;
    {
        const TScopedVariablesObject outer(&object);
        {
            const TScopedVariablesObject inner(&other);
            EXPECT_EQ(TScopedVariablesObject::current(), &other);
        }
        EXPECT_EQ(TScopedVariablesObject::current(), &object);
    }
    EXPECT_EQ(TScopedVariablesObject::current(), nullptr);
}

TEST(AudioObjectMarkers, TheEngineReadsRangesAndSearches)
{
    TTestAudioObject object;
    TMarkerSequence& markers = object.writableMarkers();
    markers.insertMarker(new TMarker({}, {}, 100, kMarkerLoopStart, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 400, kMarkerLoopEnd, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 500, kMarkerExclusionStart, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 600, kMarkerExclusionEnd, 0, 0));
    markers.insertMarker(new TMarker({}, {}, 700, kMarkerExclusionStart, 0, 0)); // never closed

    const IMarkerSequence* reader = object.markers();
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->isEmpty());
    EXPECT_EQ(reader->loopRanges(), (QList<TFrameRange>{{100, 400}}));
    EXPECT_EQ(reader->exclusionRanges(), (QList<TFrameRange>{{500, 600}}));
    EXPECT_EQ(reader->lastMarkerPosition(), 700);
    EXPECT_EQ(reader->nextMarkerAfter(100, -1, -1), 400);
    EXPECT_EQ(reader->lastMarkerBefore(500, -1, int32_t(MarkerTypeBit(kMarkerLoopStart))), 100);
    EXPECT_EQ(reader->lastMarkerAtOrBefore(500, -1, -1), 500);
    EXPECT_FALSE(reader->nextMarkerAfter(700, -1, -1));
}

TEST(AudioObjectViews, TransportAndTimeTextsComeThroughTheFirstView)
{
    TScopedAudioObjectHooks hooks;
    TTransportSettings waveTransport;
    hooks->transportSettings = [&](EDocumentType type) {
        return type == EDocumentType::Wave ? &waveTransport : nullptr;
    };
    TTestAudioObject object;
    EXPECT_EQ(object.firstView(), nullptr);
    EXPECT_EQ(object.transportSettings(), nullptr); // no view, no transport
    EXPECT_EQ(object.timeText(480), QStringLiteral("480"));
    {
        TTestAudioObjectView view(object);
        EXPECT_EQ(object.firstView(), &view);
        EXPECT_EQ(object.transportSettings(), &waveTransport);
        EXPECT_EQ(object.timeText(480), QStringLiteral("480 smp"));
        EXPECT_EQ(object.timeTextShort(480), QStringLiteral("480"));
    }
    EXPECT_EQ(object.firstView(), nullptr);
}

TEST(AudioObjectViews, CaptionNeedsAFileWhenAsked)
{
    TTestAudioObject untitled;
    EXPECT_TRUE(untitled.captionTitle(TDocument::kNameWithExtension, true).isEmpty());
    TTestAudioObject named(2, 100, QStringLiteral("/music/take.wav"));
    EXPECT_TRUE(named.captionTitle(TDocument::kNameWithExtension, true).contains(QStringLiteral("take")));
}

TEST(AudioObjectMarkers, AddingMarkersAndPairs)
{
    struct TPickyObject final : TTestAudioObject
    {
        using TTestAudioObject::TTestAudioObject;
        bool acceptsMarkerType(int32_t type) const override { return type != kMarkerLoopStart; }
    };
    TPickyObject object(2, 1000);
    QSignalSpy updates(&object, &TAudioObject::signalMarkerUpdate);
    const TRetainPtr<TMarker> added = object.addMarker(kMarkerGeneric, QStringLiteral("a"), QStringLiteral("c"), 40);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->position(), 40);
    EXPECT_FALSE(object.addMarker(kMarkerLoopStart, {}, {}, 50)); // refused type
    EXPECT_FALSE(object.addMarker(kMarkerTypeCount, {}, {}, 50));
    EXPECT_EQ(updates.count(), 1);

    EXPECT_FALSE(object.addMarkerPair(kMarkerRegionStart, {}, {}, {})); // no selection
    object.m_state = {100, 199, 100, 3};
    EXPECT_FALSE(object.addMarkerPair(kMarkerRegionEnd, {}, {}, {}));  // not a start type
    EXPECT_FALSE(object.addMarkerPair(kMarkerLoopStart, {}, {}, {}));  // refused
    ASSERT_TRUE(object.addMarkerPair(kMarkerRegionStart, QStringLiteral("verse"), QStringLiteral("verse end"), {}));
    EXPECT_EQ(updates.count(), 2);
    // The end marker stands after the last frame, so the pair bounds the selection.
    EXPECT_EQ(object.rawMarkers()->regionAround(150, 999, MarkerTypeBit(kMarkerRegionStart)
                                                           | MarkerTypeBit(kMarkerRegionEnd)),
              (TAudioRange::TRange{100, 199}));
}

TEST(ActiveAudioObjects, ActiveThenPreviousViews)
{
    TScopedAudioObjectHooks hooks;
    EXPECT_EQ(GetActiveAudioObject(), nullptr); // no main window
    TTestAudioObject wave;
    TTestAudioObject montage;
    TTestAudioObject previousMontage;
    const struct
    {
        const char* name;
        TAudioObject* activeWave;
        TAudioObject* activeMontage;
        TAudioObject* previousMontage;
        TAudioObject* active;
        TAudioObject* activeOrLast;
    } cases[] = {
        {"both active: the audio file", &wave, &montage, nullptr, &wave, &wave},
        {"a montage alone", nullptr, &montage, nullptr, &montage, &montage},
        {"none active: the previous", nullptr, nullptr, &previousMontage, nullptr, &previousMontage},
        {"nothing", nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        hooks->activeAudioObject = [&c](EDocumentType type) {
            return type == EDocumentType::Wave ? c.activeWave : c.activeMontage;
        };
        hooks->previousAudioObject = [&c](EDocumentType type) {
            return type == EDocumentType::Wave ? nullptr : c.previousMontage;
        };
        EXPECT_EQ(GetActiveAudioObject(), c.active) << c.name;
        EXPECT_EQ(HasActiveAudioObject(), c.active != nullptr) << c.name;
        EXPECT_EQ(GetActiveOrLastAudioObject(), c.activeOrLast) << c.name;
    }
}

TEST(ActiveAudioObjects, ObjectAndPositionUnderAScene)
{
    struct TScene final : QWidget, IAudioObjectScene
    {
        TAudioObject* object = nullptr;
        TAudioObject* sceneAudioObject() const override { return object; }
        int64_t positionAtX(int32_t x) const override { return int64_t(x) * 100; }
    };
    TTestAudioObject object;
    TScene scene;
    scene.setGeometry(50, 20, 300, 100);
    TAudioObject* found = nullptr;
    int64_t position = -1;
    EXPECT_FALSE(AudioObjectAt(&scene, scene.mapToGlobal(QPoint(7, 5)), &found, &position)); // no document
    scene.object = &object;
    ASSERT_TRUE(AudioObjectAt(&scene, scene.mapToGlobal(QPoint(7, 5)), &found, &position));
    EXPECT_EQ(found, &object);
    EXPECT_EQ(position, 700);
    QWidget plain;
    EXPECT_FALSE(AudioObjectAt(&plain, QPoint(), &found, &position));
    EXPECT_FALSE(AudioObjectAt(nullptr, QPoint(), &found, &position));
}

TEST(ActiveAudioObjects, ReloadReplacesTheRootFileOfTheOpenAudioFile)
{
    TScopedAudioObjectHooks hooks;
    std::vector<QString> steps;
    bool opens = true;
    hooks->reinstallCurrentFile = [&](TAudioObject&) { steps.push_back(QStringLiteral("reinstall")); };
    hooks->replaceWithFileAt = [&](TAudioObject&, const QString& path) {
        steps.push_back(QStringLiteral("open ") + path);
        return opens;
    };
    hooks->rippleMontagesUsing = [&](TAudioObject&) { steps.push_back(QStringLiteral("ripple")); };

    TDocManager manager(nullptr, false);
    TTestAudioObject other(2, 100, QStringLiteral("/music/other.wav"));
    TTestAudioObject rendered(2, 100, QStringLiteral("/music/rendered.wav"));
    ReloadAudioFileFromDisk(QStringLiteral("/music/not-open.wav"));
    EXPECT_TRUE(steps.empty());

    ReloadAudioFileFromDisk(QStringLiteral("/music/rendered.wav"));
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("reinstall"), QStringLiteral("open /music/rendered.wav"),
                                           QStringLiteral("ripple")}));
    steps.clear();
    opens = false; // the file cannot be read: the montages stay as they are
    ReloadAudioFileFromDisk(QStringLiteral("/music/rendered.wav"));
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("reinstall"), QStringLiteral("open /music/rendered.wav")}));
}

} // namespace
