#include "lib.qtx/source/dialogs/painting/painter_scopes.h"

#include <QtCore/QThreadStorage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

TScopedPainterState::TScopedPainterState(QPainter* painter, bool enabled)
    : m_painter(painter)
{
    if (enabled && m_painter) {
        m_painter->save();
        m_saved = true;
    }
}

TScopedPainterState::~TScopedPainterState()
{
    if (m_saved)
        m_painter->restore();
}

TScopedUpdatesDisabled::TScopedUpdatesDisabled(QWidget* widget)
{
    if (widget && widget->updatesEnabled()) {
        widget->setUpdatesEnabled(false);
        m_widget = widget;
    }
}

TScopedUpdatesDisabled::~TScopedUpdatesDisabled()
{
    if (m_widget)
        m_widget->setUpdatesEnabled(true);
}

TDrawScratch& GetThreadDrawScratch()
{
    static QThreadStorage<TDrawScratch*> storage;
    if (!storage.hasLocalData())
        storage.setLocalData(new TDrawScratch);
    return *storage.localData();
}
