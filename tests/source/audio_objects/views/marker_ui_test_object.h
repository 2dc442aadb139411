#pragma once

// The least audio document the marker choosers and dialogs need: markers,
// a selection, a cursor and a playing switch.

#include "source/audio_objects/audio_object.h"

#include "source/audio_engine/playback/playback_request.h"

#include <memory>

class TMarkerUiTestObject final : public TAudioObject
{
public:
    TMarkerUiTestObject()
        : TAudioObject(nullptr, QString())
        , m_format(0, 2, 48000)
        , m_markers(new TMarkerSequence())
    {
        m_markers->sort();
    }

    EDocumentType documentType() const override { return type; }
    TSamplePattern audioFormat() const override { return m_format; }
    TSpeakerMap::Ptr speakerMap() const override { return {}; }
    uint64_t channelMask() const override { return 3; }
    int64_t length() const override { return 480000; }
    int64_t cursorPosition() const override { return m_state.cursor; }
    TPlayModeSettings playModeSettings() const override { return {}; }
    bool hasView() const override { return false; }
    void replay(std::function<void()>) override {}
    std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments&) override { return {}; }
    void onPlaybackStopped(int64_t, int64_t, bool, bool, bool, bool) override {}
    TAudioEditState* editState() override { return &m_state; }
    const TAudioEditState* editState() const override { return &m_state; }
    TSamplePattern& writableAudioFormat() override { return m_format; }
    bool startPlayback(const TPlaybackRequest&) override { return true; }
    bool isBeingPlayed() const override { return playing; }
    TMarkerSequence& writableMarkers() override
    {
        TMarkerSequence::Detach(m_markers);
        return *m_markers;
    }
    TRetainPtr<TMarkerSequence> rawMarkers() const override { return m_markers; }
    QString titleText() const override { return QStringLiteral("marker test"); }
    void setCursorPosition(int64_t position) override { m_state.cursor = position; }

    void select(int64_t first, int64_t last)
    {
        m_state.selectionFirst = first;
        m_state.selectionLast = last;
    }
    void addTestMarker(int64_t position, int32_t markerType, const QString& name)
    {
        writableMarkers().insertMarker(new TMarker(name, {}, position, markerType, 0, 0));
    }

    EDocumentType type = EDocumentType::Wave;
    bool playing = false;
    TAudioEditState m_state;
    TSamplePattern m_format;
    TRetainPtr<TMarkerSequence> m_markers;
};
