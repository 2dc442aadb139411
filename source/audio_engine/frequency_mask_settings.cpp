#include "source/audio_engine/frequency_mask_settings.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace {

struct TEditorMode
{
    QMutex mutex;
    int32_t mode = 0; // guarded by mutex
    bool valid = false; // guarded by mutex
};

TEditorMode& EditorMode()
{
    static TEditorMode state;
    return state;
}

} // namespace

void SetSpectrumEditorProcessingMode(int32_t mode)
{
    TEditorMode& state = EditorMode();
    QMutexLocker lock(&state.mutex);
    state.mode = mode;
    state.valid = true;
}

int32_t SpectrumEditorProcessingMode(int32_t defaultMode)
{
    TEditorMode& state = EditorMode();
    QMutexLocker lock(&state.mutex);
    return state.valid ? state.mode : defaultMode;
}

void ClearSpectrumEditorProcessingMode()
{
    TEditorMode& state = EditorMode();
    QMutexLocker lock(&state.mutex);
    state.valid = false;
}

bool IsSpectrumEditorProcessingModeValid()
{
    TEditorMode& state = EditorMode();
    QMutexLocker lock(&state.mutex);
    return state.valid;
}
