#include "source/wave_view/wave_control.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_scene.h"

#include "lib.qtx/source/actions/action_registry.h"

void TWaveControl::selectionStepCommand(const TActionRegistry* registry, int32_t direction, bool bigStep)
{
    // Nothing lies left of frame 0; to the right the selection may always grow.
    const bool enabled = m_document && (direction > 0 || m_document->cursorPosition() > 0);
    if (!TActionRegistry::reportActionState(registry, enabled) || !enabled)
        return;
    const int32_t side = direction < 0 ? 1 : 2;
    ensureVisible(m_document->cursorPosition(), side);
    m_scene->stepSelectionEdge(direction, bigStep);
    ensureVisible(m_document->cursorPosition(), side);
}

void TWaveControl::_ActMoveCursorLeftOnePointSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, -1, false);
}

void TWaveControl::_ActMoveCursorRightOnePointSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, 1, false);
}

void TWaveControl::_ActMoveCursorLeftBigStepSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, -1, true);
}

void TWaveControl::_ActMoveCursorRightBigStepSel(const TActionRegistry* registry)
{
    selectionStepCommand(registry, 1, true);
}
