#pragma once

// TMarkersToolWindow: the dockable panel with the markers of the focused
// audio document, built like the history panel: an audio-file page and a
// montage page, shown by the kind of the focused document. Main thread
// only.

#include "lib.qtx/source/docking/tool_window.h"
#include "source/audio_objects/views/document_panel_pages.h"

class TMarkersToolWindow : public TToolWindow
{
    Q_OBJECT

public:
    explicit TMarkersToolWindow(QWidget* parent = nullptr);
    ~TMarkersToolWindow() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Focuses the marker list of the page shown, making its first row
    // current when none is.
    void setBestFocus() override;

    const TDocumentPanelPages& pages() const { return m_pages; }

    // Passed to both pages (the base's slot, which the tool-window base
    // joins to the focused-document signal).
    void _OnNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument) override;

public slots:
    void _ActivatedDocument(TDocument* oldDocument, TDocument* newDocument);

private:
    TDocumentPanelPages m_pages;
};
