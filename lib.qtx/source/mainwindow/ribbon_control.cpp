#include "lib.qtx/source/mainwindow/ribbon_control.h"

#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"
#include "lib.qtx/source/documents/document.h"

TRibbonControl::TRibbonControl(QWidget* parent, QWidget* mainWindow)
    : TRibbon(parent)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("RibbonControl"));
}

TRibbonControl::~TRibbonControl() = default;

QList<QByteArray> TRibbonControl::rb_sectionKeys(QObject*) const
{
    return {};
}

void TRibbonControl::rb_configureForDocument(TDocument* document)
{
    m_document = document;
}

void TRibbonControl::rb_releaseDocument(TDocument* document)
{
    if (m_document == document)
        m_document = nullptr;
}

TQuickAccessBar* TRibbonControl::quickCommandBar() const
{
    return qobject_cast<TQuickAccessBar*>(quickAccessBarWidget());
}

void TRibbonControl::selectTabByIndex(int index, bool)
{
    if (hasSectionAt(index))
        setCurrentSection(index, true);
}
