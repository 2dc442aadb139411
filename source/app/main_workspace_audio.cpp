#include "source/app/main_workspace_audio.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/audio_objects/audio_object.h"

#include <QtCore/QPointer>

namespace {

class TProgramWorkspaceAudio final : public IMainWorkspaceAudio
{
public:
    QObject* activeAudioObject() const override
    {
        auto* object = qobject_cast<TAudioObject*>(GetActiveDocument());
        if (object != nullptr)
            m_last = object;
        return object;
    }

    // The last audio object that was active serves once another document is.
    QObject* activeOrLastAudioObject() const override
    {
        if (QObject* active = activeAudioObject())
            return active;
        return m_last.data();
    }

    void startPlayback(QObject* object, int playRangeOptions) override
    {
        if (auto* audio = qobject_cast<TAudioObject*>(object))
            GlobalStartPlayback(audio, nullptr, TPlayRangeOptions::fromInt(playRangeOptions));
    }

    void stopPlayback(bool quiet) override { (void)StopPlayback(quiet); }

    void playStop(QObject* object) override { GlobalPlayStop(qobject_cast<TAudioObject*>(object)); }

    bool isPlaying() const override { return GlobalAudioDeviceMediator().isPlaying(); }

    int currentPlaySessionNumber() const override { return GlobalAudioDeviceMediator().playSessionId(); }

    bool isPlayingObject(const QObject* object) const override
    {
        const auto* audio = qobject_cast<const TAudioObject*>(object);
        return audio != nullptr && GlobalAudioDeviceMediator().isPlayingAudioObject(audio);
    }

private:
    mutable QPointer<TAudioObject> m_last;
};

// What the engine and the device mediator ask of the documents: an audio
// object by its unique id (a play request travels as that id) and the
// active one.
class TProgramPlaybackHooks final : public IPlaybackHooks
{
public:
    explicit TProgramPlaybackHooks(const TProgramWorkspaceAudio& audio)
        : m_audio(audio)
    {
    }

    IPlaybackDocument* findDocument(int64_t id) const override
    {
        const TDocManager* manager = GetDocManager();
        if (manager == nullptr || id == 0)
            return nullptr;
        for (TDocument* document : manager->documents()) {
            auto* object = qobject_cast<TAudioObject*>(document);
            if (object != nullptr && object->uniqueId() == id)
                return object;
        }
        return nullptr;
    }

    IPlaybackDocument* activeAudioObject() const override
    {
        return qobject_cast<TAudioObject*>(m_audio.activeAudioObject());
    }

    IPlaybackDocument* activeOrLastAudioObject() const override
    {
        return qobject_cast<TAudioObject*>(m_audio.activeOrLastAudioObject());
    }

private:
    const TProgramWorkspaceAudio& m_audio;
};

} // namespace

void InstallMainWorkspaceAudioServices()
{
    static TProgramWorkspaceAudio audio;
    InstallMainWorkspaceAudio(&audio);
    static TProgramPlaybackHooks playback(audio);
    InstallPlaybackHooks(&playback);
}
