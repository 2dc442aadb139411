#pragma once

// TWaveHistoryModel: the undo history of an audio-file document as a table
// for the history window: one row per committed version (its label, time
// and description, or the user's note in its place), the current row and
// the row of the version last saved. The user annotates versions, jumps to
// one, deletes one, clears the history or opens a version as a new
// document. Main thread only.

#include "source/shared/retain_ptr.h"

#include "lib.qtx/source/dialogs/item_views/item_models.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>

class TDocument;
class TWave;

// What the history needs of the layers above the document.
struct TWaveHistoryHooks
{
    // Re-evaluates a command of the main window ("ActClearHistory"); nothing.
    std::function<void(const char* command)> updateCommand;
    // Inserts a new document into the project (kind 2 opens its window);
    // nothing: the document stays outside the project.
    std::function<void(TDocument* document, int insertKind)> insertIntoProject;
};
TWaveHistoryHooks& WaveHistoryHooks();

class TWaveHistoryModel final : public TTableModel
{
    Q_OBJECT

public:
    explicit TWaveHistoryModel(TWave* document, QObject* parent = nullptr);
    ~TWaveHistoryModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QItemSelectionModel* selectionModel() { return &m_selection; }
    int32_t currentRow() const { return m_currentRow; }
    int32_t savedRow() const { return m_savedRow; }
    // The selected row, or -1.
    int32_t selectedRow() const;

    void refresh();
    void refreshSavedRow();
    bool canActivateSelected() const;
    // Undoes or redoes up to the selected version.
    void activateSelected();
    // Each asks first (OK or Cancel).
    void clearHistory();
    void deleteSelected();
    // The selected version (row 0 when none is) as a new untitled document.
    TRetainPtr<TWave> openSelected();

private:
    QItemSelectionModel m_selection;
    QPointer<TWave> m_document;
    int32_t m_before = 0;
    int32_t m_after = 0;
    int32_t m_currentRow = -1;
    int32_t m_savedRow = -1;
};
