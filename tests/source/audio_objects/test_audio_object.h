#pragma once

// The least an audio document must say about itself, for the tests of the
// audio object and the selection commands.

#include "source/audio_objects/audio_object.h"

#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_objects/playback_commands.h"

#include "lib.qtx/source/documents/doc_view.h"

#include <memory>
#include <vector>

class TTestAudioObject : public TAudioObject
{
public:
    explicit TTestAudioObject(int32_t channels = 2, int64_t frames = 96000, const QString& path = {})
        : TAudioObject(nullptr, path)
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
        startedWhileRestarting = IsTaskScopeOpen(RestartingPlaybackKey());
        return true;
    }
    // Stands in for the device mediator playing the object.
    bool isBeingPlayed() const override { return playing; }
    // Takes the range as it comes; the documents' own cutting has its tests.
    TAudioRange setSelectedRange(TAudioRange::TRange range, uint64_t channels, BUserAction) override
    {
        selections.push_back(range);
        m_state.selectionFirst = range.first;
        m_state.selectionLast = range.second;
        return TAudioRange(range, channels);
    }
    void scrollToPosition(int64_t position) override { scrolledTo = position; }
    void setPlayStart(int64_t position, int64_t lastPlayStart)
    {
        m_playStartPosition = position;
        m_lastPlayStart = lastPlayStart;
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
    bool startedWhileRestarting = false;
    bool playing = false;
    std::vector<TAudioRange::TRange> selections;
    int64_t scrolledTo = -1;
    std::vector<TMarkerId> crossed;
    std::unique_ptr<TMusicalTimeFormat> viewFormat;
};


// A view of an audio object: it records the cursor moves it is asked for.
class TTestAudioObjectView final : public IDocView, public IAudioObjectView
{
public:
    explicit TTestAudioObjectView(TAudioObject& object)
        : m_object(object)
    {
        m_object.addView(this);
    }
    ~TTestAudioObjectView() override { m_object.removeView(this); }

    TDocument* viewDocument() const override { return &m_object; }
    int64_t viewId() const override { return 1; }
    QWidget* viewWidget() override { return nullptr; }
    void refreshCaption() override {}
    void activateView() override {}
    bool queryClose(int) override { return true; }
    void closeView() override {}
    TDockPlace dockPlace() const override { return {}; }

    void moveCursorBy(int32_t direction, int64_t amount, int32_t unit) override
    {
        moves.push_back({direction, amount, unit});
    }
    QString timeText(int64_t position, bool formatted) const override
    {
        return QStringLiteral("%1%2").arg(position).arg(formatted ? QStringLiteral(" smp") : QString());
    }

    struct TMove
    {
        int32_t direction;
        int64_t amount;
        int32_t unit;
        friend bool operator==(const TMove&, const TMove&) = default;
    };
    std::vector<TMove> moves;

private:
    TAudioObject& m_object;
};

// Installs hooks for one test and puts the previous ones back.
class TScopedAudioObjectHooks
{
public:
    TScopedAudioObjectHooks()
        : m_saved(AudioObjectHooks())
    {
        AudioObjectHooks() = TAudioObjectHooks();
    }
    ~TScopedAudioObjectHooks() { AudioObjectHooks() = m_saved; }
    TAudioObjectHooks* operator->() { return &AudioObjectHooks(); }

    // The transport settings of every kind of document.
    void installTransport(TTransportSettings& settings)
    {
        AudioObjectHooks().transportSettings = [&settings](EDocumentType) { return &settings; };
    }
    void holdModifiers(Qt::KeyboardModifiers modifiers)
    {
        AudioObjectHooks().keyboardModifiers = [modifiers] { return modifiers; };
    }

private:
    TAudioObjectHooks m_saved;
};
