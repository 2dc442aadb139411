#include "source/app/rendering_write_back.h"

#include "source/app/rendering_finish.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_process/rendered_audio_delivery.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"

namespace {

TRetainPtr<TWave> WriteBackWave(TDocument* document)
{
    return TRetainPtr<TWave>(dynamic_cast<TWave*>(document));
}

// The caller's reference keeps one retain of the document for as long as it lives.
TDocumentRef WriteBackSharedDocument(const TRetainPtr<TWave>& document)
{
    if (!document)
        return nullptr;
    auto* held = new TRetainPtr<TWave>(document);
    return TDocumentRef(document.get(), [held](TDocument*) { delete held; });
}

} // namespace

TDocumentRef WriteBackRendering(const TWriteBackRequest& request)
{
    if (!request.audioFile)
        return nullptr;
    const TAppServices& services = AppServices();

    TRenderedAudioRequest delivery;
    delivery.renderedFile = request.audioFile;
    delivery.source = WriteBackWave(request.sourceDocument.get());
    // A source that is no audio file (a montage) gives way to the document of the id.
    if (!delivery.source && request.targetId != 0 && services.documentById)
        delivery.source = WriteBackWave(services.documentById(request.targetId).get());
    delivery.first = request.first;
    delivery.last = request.last;
    if (request.markers)
        delivery.markers = TRetainPtr<TMarkerSequence>(new TMarkerSequence(*request.markers));

    if (QObject* target = request.target) {
        if (auto* wave = dynamic_cast<TWave*>(target))
            delivery.destination.wave = TRetainPtr<TWave>(wave);
        else
            delivery.destination.montage = target;
    }
    const bool toFile = request.options[TMessTerminateWaveRendering::OptionA] != 0;
    delivery.openResult = request.options[TMessTerminateWaveRendering::OptionB] != 0;
    // Back over the source only when nothing else was asked for.
    delivery.inPlace = !toFile && delivery.source && !delivery.destination.wave && !delivery.destination.montage;
    if (delivery.inPlace) {
        const TWaveEditState& state = delivery.source->waveEditState();
        delivery.earlierSelection = {state.selectionFirst, state.selectionLast};
    }
    delivery.withUndo = true;
    delivery.routingValue = request.routing;
    delivery.markerMode = request.mode;
    delivery.title = request.taskText;
    if (request.location.canConvert<TDockLocation>())
        delivery.dockLocation = request.location.value<TDockLocation>();

    return WriteBackSharedDocument(DeliverRenderedAudio(delivery));
}

void InstallRenderingWriteBack()
{
    AppServices().writeBackRendering = &WriteBackRendering;
}
