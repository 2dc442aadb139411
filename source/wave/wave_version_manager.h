#pragma once

// TWaveVersionManager: the current version of an audio-file document, the
// version and edit state last announced to observers, the published slot
// the streamers read, and the undo history of committed versions.
// TScopedDocumentUse marks a span in which the current version may change;
// the last use that ends with its commit flag set announces the change.
// TScopedWaveTransaction is a named, undoable edit: closing the outermost
// one adds one entry to the history. Main thread only.

#include "foundation/undo/version_manager.h"
#include "source/wave/wave_version.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

class TWave;
struct TWaveEditState;

struct TWaveHistoryEntry
{
    int64_t id = 0;
    QDateTime time;
    QString name; // the version's label: its number in the document's life
    QString description; // the transaction's name
    QString userDescription; // the user's note, shown instead when set
    TRetainPtr<TWaveVersion> version;
    int64_t selectionFirst = 0;
    int64_t selectionLast = -1;
    int64_t cursor = 0;
    uint64_t focusedChannels = ~uint64_t(0);
};

class TWaveVersionManager final : public AVersionManager
{
public:
    explicit TWaveVersionManager(TWave& wave);
    ~TWaveVersionManager() override;

    TRetainPtr<TWaveVersion>& current() { return m_current; }
    const TRetainPtr<TWaveVersion>& current() const { return m_current; }
    // Copy-on-write detach of the current version.
    TWaveVersion& writableVersion();
    const TRetainPtr<TWaveVersion>& previousVersion() const { return m_previous; }

    TWaveVersionSource& source() const { return *m_source; }
    const TRetainPtr<TWaveVersionSource>& sourceHandle() const { return m_source; }
    void publish();
    TRetainPtr<TWaveVersion> takePublished() const { return m_source->published(); }

    // --- uses of the document ---
    void beginUse();
    void endUse(bool commit);
    int32_t useCount() const { return m_uses; }
    // When set, commits announce nothing.
    bool suppressAnnouncements = false;

    // --- history ---
    // Restarts the history with the current version as its one entry and publishes.
    void setupHistory();
    const QList<TWaveHistoryEntry>& history() const { return m_history; }
    int32_t historyPosition() const { return m_position; }
    // What the document's history token stands for; null after release of data.
    void* historyToken() const { return m_token; }
    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position + 1 < m_history.size(); }
    bool undo();
    bool redo();
    // Applies the entry's version and edit state; false for an unknown id.
    bool moveTo(int64_t id);
    // Not the current entry.
    bool deleteEntry(int64_t id);
    // Keeps only the current entry.
    void clearHistory();
    void dropRedoEntries();
    // Drops the history and the token (release of the document's data).
    void releaseHistory();
    // The position of an id in the history, or -1; the id at a row (0 out of range).
    int32_t indexOfId(int64_t id) const;
    int64_t idAtRow(int32_t row) const;
    // The user's note of an entry; false for an unknown id.
    bool setUserDescription(int64_t id, const QString& text);

    // --- saved state ---
    // The current version is what the file now holds; the current entry
    // takes it, so that returning to that entry counts as unchanged.
    void markSaved();
    // The row of the version last saved; -1 when its entry is gone.
    int32_t savedRow() const { return indexOfId(m_savedId); }
    // The current version is not the one last saved.
    bool hasUnsavedChanges() const { return m_current.get() != m_savedVersion.get(); }

protected:
    void onTransactionBegin(int64_t id, const QByteArray& name) override;

private:
    friend class TScopedWaveTransaction;
    void endTransactionAndCommit();
    void endOfUse();
    TWaveHistoryEntry entryForCurrent(const QString& description);
    void recordAnnounced();

    TWave& m_wave;
    TRetainPtr<TWaveVersion> m_current;
    TRetainPtr<TWaveVersion> m_previous;
    int64_t m_previousSelectionFirst = 0;
    int64_t m_previousSelectionLast = -1;
    int64_t m_previousCursor = 0;
    uint64_t m_previousChannels = ~uint64_t(0);
    TRetainPtr<TWaveVersionSource> m_source;
    int32_t m_uses = 0;
    bool m_pendingCommit = false;
    QList<TWaveHistoryEntry> m_history;
    int32_t m_position = 0;
    void* m_token = nullptr;
    QString m_transactionName;
    int64_t m_versionNumber = 0;
    int64_t m_savedId = 0;
    TRetainPtr<TWaveVersion> m_savedVersion;
};

class TScopedDocumentUse
{
public:
    TScopedDocumentUse(TWave& wave, bool commit);
    ~TScopedDocumentUse();
    TScopedDocumentUse(const TScopedDocumentUse&) = delete;
    TScopedDocumentUse& operator=(const TScopedDocumentUse&) = delete;

private:
    TWave& m_wave;
    bool m_commit;
};

class TScopedWaveTransaction
{
public:
    // The name is the undo text of the history entry.
    TScopedWaveTransaction(TWave& wave, const QString& name);
    ~TScopedWaveTransaction();
    TScopedWaveTransaction(const TScopedWaveTransaction&) = delete;
    TScopedWaveTransaction& operator=(const TScopedWaveTransaction&) = delete;

private:
    TWave& m_wave;
    std::optional<TScopedDocumentUse> m_use;
    // The markers the transaction started with, kept so that a new list is
    // told apart from the old one by address.
    TRetainPtr<TMarkerSequence> m_startMarkers;
};
