#pragma once

// TWaveVersionManager: the current model of an audio-file document, the
// model and selection last announced to observers, the published slot the
// streamers read, and the version history of committed versions.
// TScopedWaveMutationTracker marks a span in which the current model may
// change; the last tracker that ends with its flag set announces the change.
// TScopedWaveTransaction is one undoable edit: the outermost one commits
// and records a version. Main thread only.

#include "foundation/undo/transaction.h"
#include "foundation/undo/version_manager.h"
#include "source/wave/version_history.h"
#include "source/wave/wave_model.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <algorithm>
#include <cstdint>
#include <functional>

class TWave;

// Marks the thread that writes an audio file: a version recorded meanwhile
// is what the file holds.
struct kWaveSaveTransaction_tag
{
};

// What the history needs of the audio-file window; the view layer installs
// them. Without them versions carry no view snapshots.
struct TWaveViewSnapshotHooks
{
    // The main editing control's snapshot (kind 2), or null without a window.
    std::function<TWaveViewSnapshotPtr(TWave&)> take;
    // The last navigation snapshot of the main editing control, or null.
    std::function<TWaveViewSnapshotPtr(TWave&)> lastNavigation;
    // Applies the parts of the mask (2 selection, 4 cursor, -1 everything).
    std::function<void(TWave&, const TWaveViewSnapshotPtr&, int32_t partMask)> apply;
};
TWaveViewSnapshotHooks& WaveViewSnapshotHooks();

class TWaveVersionManager final : public AVersionManager
{
public:
    explicit TWaveVersionManager(TWave& wave);
    ~TWaveVersionManager() override;

    // --- the current model ---
    TRetainPtr<TWaveModel>& current() { return m_current; }
    const TRetainPtr<TWaveModel>& current() const { return m_current; }
    // Copy-on-write detach of the current model.
    TWaveModel& writableModel();
    const TRetainPtr<TWaveModel>& announcedModel() const { return m_announced; }

    // --- the published slot ---
    TWaveModelSource& source() const { return *m_source; }
    const TRetainPtr<TWaveModelSource>& sourceHandle() const { return m_source; }
    void publish(TRetainPtr<TWaveModel> model);
    void publishCurrent() { publish(m_current); }
    TRetainPtr<TWaveModel> publishedModel() const { return m_source->published(); }
    TSamplePattern publishedSamplePattern() const;

    // --- mutations ---
    void beginUse();
    void endUse(bool commit);
    int32_t useCount() const { return m_uses; }
    // When set, the end of the last mutation announces nothing.
    bool suppressAnnouncements = false;

    // --- versions ---
    // Restarts the history with the current state as "Initial Version",
    // publishes, and counts the document as unmodified.
    void setupHistory();
    TRetainPtr<TWaveVersion> captureVersion() const;
    // The history's restore callback; always true.
    bool restoreVersion(const TRetainPtr<TWaveVersion>& version, const TWaveViewSnapshotPtr& snapshot);
    // Publishes the current model and announces it against the one published before.
    void publishCommitted();
    // The current state as a "Spectrum Selection" step.
    void recordSpectrumSelection();

    // --- the history ---
    TVersionHistory& versionHistory() { return m_history; }
    const TVersionHistory& versionHistory() const { return m_history; }
    const QList<TWaveHistoryEntry>& history() const { return m_history.entries(); }
    int32_t historyPosition() const { return std::max(0, m_history.currentIndex()); }
    // What the document's history token stands for; null after release of data.
    void* historyToken() const { return m_history.isSetUp() ? const_cast<TWaveVersionManager*>(this) : nullptr; }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    bool undo() { return m_history.undo(); }
    bool redo() { return m_history.redo(); }
    // Back (mode 1) to an entry before the current one, forwards (mode 0) otherwise.
    bool goTo(int64_t id);
    bool deleteVersion(int64_t id) { return m_history.deleteVersion(id); }
    void clearHistory() { m_history.clear(); }
    void dropRedoEntries() { m_history.dropRedo(); }
    // Drops the history (release of the document's data).
    void releaseHistory();
    int32_t indexOfId(int64_t id) const { return m_history.indexOfId(id); }
    // The id at a row; 0 out of range.
    int64_t idAtRow(int32_t row) const;
    bool setComment(int64_t id, const QString& text) { return m_history.setComment(id, text); }

    // --- saved state ---
    void markCurrentAsSaved() { m_savedId = m_history.currentId(); }
    // The history is set up and the saved version is not the current one.
    bool isModified() const { return m_history.isSetUp() && m_savedId != 0 && m_savedId != m_history.currentId(); }
    // The row of the saved version; -1 when its entry is gone.
    int32_t savedVersionIndex() const { return m_history.indexOfId(m_savedId); }
    int64_t savedVersionId() const { return m_savedId; }

protected:
    void onTransactionBegin(int64_t id, const QByteArray& name) override;

private:
    friend class TScopedWaveTransaction;
    void lastMutationEnded();
    void historyChanged();

    TWave& m_wave;
    TRetainPtr<TWaveModel> m_current;
    TRetainPtr<TWaveModel> m_announced;
    TWaveEditState m_announcedSelection;
    TRetainPtr<TWaveModelSource> m_source;
    int32_t m_uses = 0;
    bool m_pendingCommit = false;
    TVersionHistory m_history;
    int64_t m_savedId = 0;
};

class TScopedWaveMutationTracker
{
public:
    // With announce set, the end of the last mutation announces the change.
    TScopedWaveMutationTracker(TWave& wave, bool announce);
    ~TScopedWaveMutationTracker();
    TScopedWaveMutationTracker(const TScopedWaveMutationTracker&) = delete;
    TScopedWaveMutationTracker& operator=(const TScopedWaveMutationTracker&) = delete;

private:
    TWave& m_wave;
    bool m_announce;
};

class TScopedWaveTransaction final : public ATransaction
{
public:
    TScopedWaveTransaction(TWave& wave, const TTransactionInfo& kind, const QByteArray& key = {});
    ~TScopedWaveTransaction() override;

    TWaveModel& writableModel();
    // Names the step in place of the kind's undo text.
    void setUndoTextOverride(const QString& text) { setUndoText(text); }
    void setDescription(const QString& text) { setDetails(text); }
    // Commits at once; a non-empty argument takes the place of the stored text.
    void commitNow(const QString& undoText = {}, const QString& description = {});
    // Whether the commit recorded a new version.
    bool recorded() const { return m_recorded; }
    bool committed() const { return m_committed; }

protected:
    void commit(const QString& undoText, const QString& description) override;

private:
    TRetainPtr<TWave> m_wave;
    TScopedWaveMutationTracker m_tracker;
    TRetainPtr<TWaveModel> m_modelAtOpen; // null for nested transactions
    TWaveViewSnapshotPtr m_snapshotAtOpen;
    QString m_undoText;
    bool m_recorded = false;
    bool m_committed = false;
};
