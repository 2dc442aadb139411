#pragma once

// TWaveHistoryControl: the audio-file page of the history panel. It shows
// the undo history of the focused audio file as a table (the document's
// own history model) and goes back to a version on a double click; its
// menu bar and context menu undo, redo, restore, open and delete versions
// and clear the history. It owns no model: on a change of document it
// lends the table to the new document's model and keeps the table's
// scroll position per document. Main thread only.

#include "source/audio_objects/views/document_panel_pages.h"
#include "source/wave/wave.h"

#include "lib.qtx/source/docking/main_window.h"

#include <QtCore/QItemSelection>
#include <QtCore/QPointer>

class QAction;
class TDocument;
class TTableView;
class TTableViewMementoMap;
class TWaveHistoryModel;

class TWaveHistoryControl : public TMainWindow, public ADocumentPanelPage
{
    Q_OBJECT

public:
    explicit TWaveHistoryControl(QWidget* parent = nullptr);
    ~TWaveHistoryControl() override;

    // The panel's document change; a document that is no audio file leaves
    // the table without a model.
    void activatedDocument(TDocument* previous, TDocument* current);

    TTableView* table() const { return m_table; }
    TWave* document() const { return m_wave; }
    // The menu-bar content the context menu shows at a point of the
    // table's viewport; empty beside the rows.
    QList<QAction*> contextMenuActions(const QPoint& viewportPoint);

    // --- ADocumentPanelPage ---
    void focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument) override;
    QAbstractItemView* pageList() const override;

    // --- TMainWindow ---
    QObject* ForwardTarget(const TCommandDescriptor* descriptor, const QVariant& data) override;
    QString HelpPageName(bool withExtension, QByteArray* latin1 = nullptr) const override;

public slots:
    // The commands of the window's menus, on the focused file's history.
    void _ActUndo();
    void _ActRedo();
    void _ActRestoreSelectedVersion();
    void _ActOpenSelectedVersion();
    void _ActDeleteSelectedVersion();
    void _ActClearHistory();

private slots:
    void _SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void _ItemDoubleClicked(const QModelIndex& index);
    void _MakeRowVisible(int row);
    void _ContextMenu(const QPoint& viewportPoint);

private:
    void detach();
    TWaveHistoryModel* model() const;

    TTableView* m_table = nullptr;
    TTableViewMementoMap* m_mementos = nullptr;
    QPointer<TWave> m_wave;
};

// The document's history model with its selection model, made on first
// request and owned by the document.
TWaveHistoryModel* WaveHistoryModelOf(TWave& document);

// Puts the history window on the audio-file page of the history panel;
// the program calls it once at start-up, before the panels are built. A
// page factory already installed stays.
void InstallWaveHistoryPage();
