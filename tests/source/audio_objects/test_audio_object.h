#pragma once

// The least an audio document must say about itself, for the tests of the
// audio object and the selection commands.

#include "source/audio_objects/audio_object.h"

#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_engine/read_map/read_map.h"

#include <memory>
#include <vector>

class TTestAudioObject : public TAudioObject
{
public:
    explicit TTestAudioObject(int32_t channels = 2, int64_t frames = 96000)
        : TAudioObject(nullptr)
        , frames(frames)
        , m_format(0, channels, 48000)
        , m_markers(new TMarkerSequence())
    {
        m_markers->sort();
    }

    EDocumentType documentType() const override { return EDocumentType::Wave; }
    TSamplePattern audioFormat() const override { return m_format; }
    TSpeakerMap::Ptr speakerMap() const override { return {}; }
    uint64_t channelMask() const override { return (uint64_t(1) << m_format.channelLayout.channelCount) - 1; }
    int64_t length() const override { return frames; }
    int64_t cursorPosition() const override { return m_state.cursor; }
    TPlayModeSettings playModeSettings() const override { return {}; }
    bool hasView() const override { return false; }
    void replay(std::function<void()>) override {}
    std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments&) override { return {}; }
    void onPlaybackStopped(int64_t, int64_t, bool, bool, bool, bool) override {}

    TAudioEditState* editState() override { return &m_state; }
    const TAudioEditState* editState() const override { return &m_state; }
    TSamplePattern& writableAudioFormat() override { return m_format; }
    bool startPlayback(const TPlaybackRequest& request) override
    {
        starts.push_back(request.start);
        return true;
    }
    TMarkerSequence& writableMarkers() override
    {
        TMarkerSequence::Detach(m_markers);
        return *m_markers;
    }
    TRetainPtr<TMarkerSequence> rawMarkers() const override { return m_markers; }
    QString titleText() const override { return QStringLiteral("test"); }
    bool viewTimeFormat(TMusicalTimeFormat& format) const override
    {
        if (!viewFormat)
            return false;
        format = *viewFormat;
        return true;
    }
    void playedAcrossMarker(TMarkerId id) override { crossed.push_back(id); }

    int64_t frames;
    TAudioEditState m_state;
    TSamplePattern m_format;
    TRetainPtr<TMarkerSequence> m_markers;
    std::vector<int64_t> starts;
    std::vector<TMarkerId> crossed;
    std::unique_ptr<TMusicalTimeFormat> viewFormat;
};

