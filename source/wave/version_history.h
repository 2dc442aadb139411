#pragma once

// TVersionHistory: the undo history of one audio file: its recorded
// versions in order, the entry that is current, and the rules by which
// successive edits of one kind merge into one undo step (merge policy 1
// replaces the current step, 2 keeps every step of a run until another
// edit collapses the run to its last step). Entry 0 is always the
// "Initial Version". Main thread only.

#include "source/wave/wave_version.h"

#include "foundation/undo/transaction.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

// What an audio-file window shows, kept with a version; the view layer
// defines it.
class TWaveViewSnapshot;
using TWaveViewSnapshotPtr = std::shared_ptr<const TWaveViewSnapshot>;

// 0: recording drops the undone versions; 1: keeps them, appending after.
enum class EHistoryPolicy : int32_t {
    DropUndone = 0,
    KeepUndone = 1,
};

// Kind id 1, merge policy 1.
extern const TTransactionInfo kInitialVersionTransaction;

struct TWaveHistoryEntry
{
    uint64_t kindId = 0;
    int64_t id = 0; // unique per entry; the current position and the saved version name entries by it
    QByteArray key;
    QDateTime time;
    QString undoText; // translated
    QString description;
    QString comment; // the user's, shown instead of the description when set
    TRetainPtr<TWaveVersion> version;
    TWaveViewSnapshotPtr snapshotBefore;
    TWaveViewSnapshotPtr snapshotAfter;
};

class TVersionHistory
{
public:
    // Whether the version was applied (then the position moves to it).
    using TRestoreCallback = std::function<bool(const TRetainPtr<TWaveVersion>&, const TWaveViewSnapshotPtr&)>;
    using TChangeCallback = std::function<void()>;
    using TPolicyCallback = std::function<EHistoryPolicy()>;

    // Navigation modes: which snapshot the restore callback gets.
    enum ENavigationMode : int32_t {
        kNavigateForward = 0, // the target's snapshot after
        kNavigateBack = 1, // the snapshot before of the entry after the target
    };

    void setCallbacks(TRestoreCallback restore, TChangeCallback change, TPolicyCallback policy);
    // Deletes every entry, empties the kind registry and clears the set-up flag.
    void reset();
    // The first entry, without comparing or merging; sets the set-up flag.
    void appendInitial(TWaveHistoryEntry entry);
    bool isSetUp() const { return m_setUp; }

    // False (nothing recorded) when the version equals the current one.
    bool record(const TRetainPtr<TWaveVersion>& version, const TWaveViewSnapshotPtr& before,
                const TWaveViewSnapshotPtr& after, const TTransactionInfo& kind, const QByteArray& key,
                const QString& undoText, const QString& description);

    // The version at the current position, or the shared empty version.
    TRetainPtr<TWaveVersion> currentVersion() const;
    const QList<TWaveHistoryEntry>& entries() const { return m_entries; }
    int64_t currentId() const { return m_currentId; }
    // -1 without a current entry.
    int32_t currentIndex() const { return indexOfId(m_currentId); }
    int32_t indexOfId(int64_t id) const;
    EHistoryPolicy policy() const;
    // The policy registered for a kind id; 0 for a kind never recorded.
    int32_t mergePolicyOf(uint64_t kindId) const;

    bool canUndo() const;
    bool canRedo() const;
    bool undo();
    bool redo();
    // False for an unknown id, the current entry or a refused restore.
    bool goTo(int64_t id, int32_t mode);
    // Keeps only the current entry.
    void clear();
    // Refused for the current entry.
    bool deleteVersion(int64_t id);
    // Deletes the entries after the current one.
    void dropRedo();
    bool setComment(int64_t id, const QString& comment);

private:
    void changed();
    void dropAfterCurrent();

    QList<TWaveHistoryEntry> m_entries;
    int64_t m_currentId = 0;
    EHistoryPolicy m_defaultPolicy = EHistoryPolicy::DropUndone;
    QHash<uint64_t, TTransactionInfo> m_kinds;
    bool m_setUp = false;
    TRestoreCallback m_restore;
    TChangeCallback m_change;
    TPolicyCallback m_policy;
};
