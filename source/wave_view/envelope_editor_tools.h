#pragma once

// The mouse tools of the envelope editor's scene. TCurveControlAction runs
// a click, double-click or drag on a point or a segment: every move starts
// again from the envelope as it was at the press, and the release records
// one undo step when the envelope changed. TEnvelopeControlRubberAction
// selects the points inside a rectangle. Both hold the scene through a
// guarded pointer and tell it about the change when they end.
// Main thread only.

#include "source/wave_view/envelope_editor.h"

#include "lib.qtx/source/widgets/mouse_action.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <cstdint>

class TRubberBand;

class TCurveControlAction final : public TMouseAction
{
public:
    TCurveControlAction(TWaveEnvelopeScene* scene, QPoint position, const TEnvelopePointerInfo& info);
    ~TCurveControlAction() override;

    void onPress() override;
    void onMove() override;
    int onRelease() override;

private:
    // The envelope in the scene's list, detached for a change; null when it is gone.
    TEnvelope* writableEnvelope() const;
    const TEnvelope* currentEnvelope() const;
    void pressTwice(TEnvelope& envelope);
    void pressOnPoint(TEnvelope& envelope);
    // Whether the scene is repainted.
    bool pressOnSegment(TEnvelope& envelope);
    void selectRunTo(TEnvelope& envelope) const;

    QPointer<TWaveEnvelopeScene> m_scene;
    int32_t m_footX = -1;
    TEnvelopeSceneLayout m_layout;
    TRetainPtr<TEnvelope> m_selectionCopy;
    TRetainPtr<TEnvelope> m_workingCopy;
    TEnvelopeList m_listBefore;
    TEnvelopePointerInfo m_info;
    int32_t m_pointIndex = -1;
    int64_t m_envelopeId = 0;
    bool m_onPoint = false;
    bool m_selectedHere = false;
    bool m_restoreSelection = false;
    bool m_wasSelected = false;
    bool m_bothEnds = false;
    bool m_onSegment = false;
    bool m_doubleClicked = false;
};

class TEnvelopeControlRubberAction final : public TMouseAction
{
public:
    TEnvelopeControlRubberAction(TWaveEnvelopeScene* scene, QPoint position);
    ~TEnvelopeControlRubberAction() override;

    void onPress() override;
    void onMove() override;
    int onRelease() override;

    QRect selectionRect() const { return m_rect; }

private:
    QPointer<TRubberBand> m_band;
    QPointer<TWaveEnvelopeScene> m_scene;
    QRect m_rect;
};
