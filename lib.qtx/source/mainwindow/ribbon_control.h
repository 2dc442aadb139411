#pragma once

// TRibbonControl: the ribbon of the main window's edit area. For now it is
// the plain ribbon with no sections of its own: it remembers the document
// it was configured for, keeps the tab-row rectangle the caption strip
// follows, and holds the quick command bar. The document-specific sections
// arrive with the editors. Main thread only.

#include "lib.qtx/source/actions/ribbon/ribbon.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>

class TDocument;
class TQuickAccessBar;

class TRibbonControl : public TRibbon
{
    Q_OBJECT

public:
    TRibbonControl(QWidget* parent, QWidget* mainWindow);
    ~TRibbonControl() override;

    QList<QByteArray> rb_sectionKeys(QObject* object) const override;
    using TRibbon::rb_configureForDocument;
    // The sections for the document (null: none active).
    virtual void rb_configureForDocument(TDocument* document);
    // Lets go of a document the ribbon was configured for.
    virtual void rb_releaseDocument(TDocument* document);
    TDocument* configuredDocument() const { return m_document.data(); }

    // The strip the edit area paints its caption in: the tab row.
    QRect captionRect() const { return tabRowRect(); }
    TQuickAccessBar* quickCommandBar() const;
    void setLogoPixmap(const QPixmap& pixmap) { setLogo(pixmap); }
    const QPixmap& logoPixmap() const { return m_logo; }
    void refreshLayout() { layout(); }
    // Selects the tab of the index in the table of tabs; fromKeypad is the
    // numeric pad's tab activation.
    void selectTabByIndex(int index, bool fromKeypad);

    QWidget* mainWindow() const { return m_mainWindow.data(); }

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<TDocument> m_document;
    QPixmap m_logo;
};
