#include "source/wave/wave_memento.h"

#include "source/audio_files/peaks/rainbow/rainbow_config.h"
#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/test_mode.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(LogWaveMemento, "kz.wave.memento")

// Reads the snapshot records of "snp" (or of the older "Siz"/"E" form);
// a record that is missing or cannot be read is dropped.
void WaveMementoReadSnapshots(TArchiveDeserializer& reader, QList<TWaveViewSnapshotPtr>& snapshots)
{
    const TArchiveReadSection list(reader, "snp");
    if (!list.exists())
        return;
    const bool older = !reader.hasKey("cnt") && reader.hasKey("Siz");
    const int32_t stored = older ? reader.readInt(0, "Siz") : reader.readInt(0, "cnt");
    const int32_t count = std::clamp(stored, 0, kMaxWaveMementoSnapshots);
    const auto& readSnapshot = WaveMementoHooks().readSnapshot;
    snapshots.clear();
    if (!readSnapshot)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const TArchiveReadSection record(reader, TArchiveKey(older ? "E" : "itm", i));
        if (!record.exists())
            continue;
        try {
            if (TWaveViewSnapshotPtr snapshot = readSnapshot(reader))
                snapshots.append(std::move(snapshot));
        } catch (...) {
            qCInfo(LogWaveMemento) << "View snapshot" << i << "not read";
        }
    }
}

} // namespace

TWaveMementoHooks& WaveMementoHooks()
{
    static TWaveMementoHooks hooks;
    return hooks;
}

TWaveMemento::TWaveMemento()
{
    if (const auto& create = WaveMementoHooks().createViewMemento)
        setViewMemento(create());
}

TWaveMemento::TWaveMemento(const TWave& wave)
{
    if (const auto& capture = WaveMementoHooks().captureViewMemento)
        setViewMemento(capture(wave));
    const TAudioEditState& state = *wave.editState();
    selectionFirst = state.selectionFirst;
    selectionLast = state.selectionLast;
    editChannelMask = state.focusedChannels;
    cursor = state.cursor;
    // The wave keeps its stored views, bytes, texts and rainbow settings in
    // the memento it was given last.
    if (const auto* last = dynamic_cast<const TWaveMemento*>(wave.lastMemento().get())) {
        viewSnapshots = last->viewSnapshots;
        waveBytes = last->waveBytes;
        waveTexts = last->waveTexts;
        if (last->rainbow)
            rainbow = last->rainbow->clone();
    }
}

TWaveMemento::~TWaveMemento() = default;

void TWaveMemento::write(TArchiveSerializer& writer) const
{
    if (const AViewMemento* view = viewMemento()) {
        const TArchiveWriteSection data(writer, "dat");
        view->write(writer);
    }
    writer.writeInt64(selectionFirst, "lft");
    writer.writeInt64(selectionLast, "rig");
    writer.writeUInt64(editChannelMask, "car");
    writer.writeInt64(cursor, "cch");
    {
        const TArchiveWriteSection list(writer, "snp");
        const auto& writeSnapshot = WaveMementoHooks().writeSnapshot;
        int32_t count = 0;
        if (writeSnapshot) {
            for (const TWaveViewSnapshotPtr& snapshot : viewSnapshots)
                count += snapshot ? 1 : 0;
        }
        writer.writeInt(count, "cnt");
        int32_t index = 0;
        for (const TWaveViewSnapshotPtr& snapshot : viewSnapshots) {
            if (!writeSnapshot || !snapshot)
                continue;
            const TArchiveWriteSection record(writer, TArchiveKey("itm", index++));
            writeSnapshot(*snapshot, writer);
        }
    }
    writer.writeBytes(waveBytes, "tl");
    if (rainbow)
        rainbow->writeTo(writer, "rbw");
}

bool TWaveMemento::read(TArchiveDeserializer& reader)
{
    // A failed checksum leaves the records readable; a memento is not worth
    // restoring from a damaged file.
    if (!reader.valid())
        return false;
    if (AViewMemento* view = viewMemento()) {
        const TArchiveReadSection data(reader, "dat");
        if (data.exists())
            view->read(reader);
    }
    selectionFirst = reader.readInt64(selectionFirst, "lft");
    selectionLast = reader.readInt64(selectionLast, "rig");
    // Older files hold the mask in 32 bits; the reader widens it.
    editChannelMask = reader.readUInt64(editChannelMask, "car");
    cursor = reader.readInt64(cursor, "cch");
    WaveMementoReadSnapshots(reader, viewSnapshots);
    waveBytes = reader.readBytes(waveBytes, "tl");
    if (reader.hasKey("rbw")) {
        auto config = rainbow ? rainbow->clone() : std::make_unique<TRainbowConfig>();
        if (config->readFrom(reader, "rbw"))
            rainbow = std::move(config);
    }
    return true;
}

EWaveMementoFileResult WriteWaveMementoFile(TWave& wave, std::unique_ptr<AViewMemento> windowMemento)
{
    if (HeadlessRun || !Wave::Preferences().saveWaveSettings || !wave.hasFilePath())
        return EWaveMementoFileResult::Skipped;
    auto* type = dynamic_cast<TWaveMetaDocument*>(wave.type());
    if (!type || type->noAncillaryFile())
        return EWaveMementoFileResult::Skipped;
    try {
        const QString audioPath = TPath(static_cast<const TDocument&>(wave).filePath()).toSystemPath();
        const QString path = TPath(type->mementoFilePath(audioPath, kCompanionWhereToWrite)).toSystemPath();
        if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
            return EWaveMementoFileResult::Skipped;
        const TDocMementoPtr memento = wave.doc_createMemento();
        if (!memento)
            return EWaveMementoFileResult::Skipped;
        if (windowMemento)
            memento->setViewMemento(std::move(windowMemento));
        TArchiveSerializer writer(0, type->mementoKey());
        {
            const TArchiveWriteSection state(writer, "sta");
            memento->write(writer);
        }
        return writer.saveAs(path) ? EWaveMementoFileResult::Written : EWaveMementoFileResult::Failed;
    } catch (...) {
        return EWaveMementoFileResult::Failed;
    }
}
