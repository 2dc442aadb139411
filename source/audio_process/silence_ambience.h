#pragma once

// The silence block of the silence generator when its edges are crossfaded
// with the surrounding audio or when it is made of an ambience sound file
// (room tone) looped over the region. True silence splices faded copies of
// the neighbouring frames and a silence segment into the channel lists; an
// ambience block is rendered into a temporary document first and spliced
// in the same way. In both cases the crossfades take the place of the
// neighbouring frames they were made from, so no audio is doubled. Runs
// inside the caller's edit transaction. Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QString>

#include <cstdint>

class QWidget;
class TScopedWaveTransaction;
class TWave;

// What the block reads of the silence generator's preset.
struct TSilenceBlockSettings
{
    bool crossfade = true;
    int32_t fadeTimeMs = 10;
    int32_t silenceType = 0; // 0 true silence, 1 ambience sound file
    QString ambienceFile;
    float ambienceGain = 1.0f; // linear factor
};

enum ESilenceDestination : int32_t {
    kSilenceReplace = 0, // the region lies inside the file
    kSilenceInsert = 1,  // at the region's first frame
    kSilenceExtend = 2,  // the region starts at the end of the file
};

// The ambience file opened for the wave, or null after the refusal was
// shown: missing ("does not exist"), unreadable or empty (no message), of
// another rate, shorter than crossfadeFrames, or of another channel count.
// Callers that change the file before the block is built check it first.
TRetainPtr<TWave> OpenAmbienceFile(const TWave& wave, const QString& path, int64_t crossfadeFrames);

// The block over the region (its mask: the channels; 0 for all). False,
// with the file as it was on entry and the transaction (when given)
// disabled, for a busy wave, mid/side mode, a refused ambience file, a
// cancel of the progress display or any failure of the splice.
bool InsertSilenceBlock(QWidget* parent, TWave& wave, const TAudioRange& region, const TSilenceBlockSettings& config,
                        int32_t destination, int32_t editMode, TScopedWaveTransaction* transaction = nullptr);
