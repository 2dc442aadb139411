#pragma once

// TWaveMemento: how an audio file was being viewed and edited — the
// selection, the edit channels, the cursor, the stored view snapshots, the
// rainbow settings and the layout of its window (the view memento). Made
// by the document, written to the ancillary ".vs" file when its window
// closes and applied when the file opens again. Main thread.

#include "source/wave/version_history.h"

#include "lib.qtx/source/documents/doc_memento.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TRainbowConfig;
class TWave;

// What the memento needs of the window layer; filled when the window layer
// installs its hooks. Without them a memento has no view part and carries
// no view snapshots into its file.
struct TWaveMementoHooks
{
    // A window memento with its defaults, to be read from a file.
    std::function<std::unique_ptr<AViewMemento>()> createViewMemento;
    // The window memento of the wave's window; null when it has none.
    std::function<std::unique_ptr<AViewMemento>(const TWave& wave)> captureViewMemento;
    // The snapshot writes itself into the open record.
    std::function<void(const TWaveViewSnapshot& snapshot, TArchiveSerializer& writer)> writeSnapshot;
    // The snapshot of the open record; null when it cannot be read.
    std::function<TWaveViewSnapshotPtr(TArchiveDeserializer& reader)> readSnapshot;
};
TWaveMementoHooks& WaveMementoHooks();

// A stored snapshot count beyond this is damage, not a user's views.
inline constexpr int32_t kMaxWaveMementoSnapshots = 4096;

class TWaveMemento final : public ADocMemento
{
public:
    // The defaults; the window memento when the window layer gives one.
    TWaveMemento();
    // Captures the wave, with its window's memento when it has a window.
    explicit TWaveMemento(const TWave& wave);
    ~TWaveMemento() override;
    TWaveMemento(const TWaveMemento&) = delete;
    TWaveMemento& operator=(const TWaveMemento&) = delete;

    // "dat" (the window), "lft", "rig", "car", "cch", "snp", "tl", "rbw".
    void write(TArchiveSerializer& writer) const override;
    // Missing keys keep the current values; unreadable snapshot records are
    // dropped. Refuses an archive whose checksum failed.
    bool read(TArchiveDeserializer& reader) override;

    int64_t selectionFirst = 0;
    int64_t selectionLast = -1; // -1: no selection
    uint64_t editChannelMask = 3;
    int64_t cursor = 0;
    QList<TWaveViewSnapshotPtr> viewSnapshots;
    // The wave's own: the memento only carries them.
    QByteArray waveBytes;
    // Travel with the memento while the program runs; never written.
    std::array<QString, 3> waveTexts;
    std::unique_ptr<TRainbowConfig> rainbow;
};

// Why closing a window wrote no ancillary file (or that it did).
enum class EWaveMementoFileResult {
    Written,
    Skipped, // switched off, headless, untitled, or no place for the file
    Failed,  // the file could not be written
};

// The memento of a closing window's document written to its ".vs" file:
// root "Memento" + the type key, the memento in "sta". Exceptions are
// caught and reported as Failed. The closing window hands its own memento
// (it may no longer be the document's window); without one it is captured.
[[nodiscard]] EWaveMementoFileResult WriteWaveMementoFile(TWave& wave,
                                                          std::unique_ptr<AViewMemento> windowMemento = {});
