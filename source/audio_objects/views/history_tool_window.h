#pragma once

// THistoryToolWindow: the dockable panel with the undo history of the
// focused audio document. It shows the audio-file page or the montage page
// by the kind of the focused document and keeps both bound to it. Main
// thread only.

#include "lib.qtx/source/docking/tool_window.h"
#include "source/audio_objects/views/document_panel_pages.h"

class THistoryToolWindow : public TToolWindow
{
    Q_OBJECT

public:
    explicit THistoryToolWindow(QWidget* parent = nullptr);
    ~THistoryToolWindow() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The history list takes no keyboard focus from the panel.
    void setBestFocus() override {}

    const TDocumentPanelPages& pages() const { return m_pages; }

    // Passed to both pages (the base's slot, which the tool-window base
    // joins to the focused-document signal).
    void _OnNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument) override;

public slots:
    void _ActivatedDocument(TDocument* oldDocument, TDocument* newDocument);

private:
    TDocumentPanelPages m_pages;
};
