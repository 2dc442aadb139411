#include "source/wave/version_history.h"

#include "foundation/containers/object_id.h"

#include <QtCore/QCoreApplication>

const TTransactionInfo kInitialVersionTransaction{1, 1, QT_TRANSLATE_NOOP("History", "Initial Version")};

void TVersionHistory::setCallbacks(TRestoreCallback restore, TChangeCallback change, TPolicyCallback policy)
{
    m_restore = std::move(restore);
    m_change = std::move(change);
    m_policy = std::move(policy);
}

void TVersionHistory::reset()
{
    m_setUp = false;
    m_entries.clear();
    m_kinds.clear();
    m_currentId = 0;
    changed();
    m_defaultPolicy = EHistoryPolicy::DropUndone;
}

void TVersionHistory::appendInitial(TWaveHistoryEntry entry)
{
    m_entries.append(std::move(entry));
    m_currentId = m_entries.back().id;
    m_kinds.insert(kInitialVersionTransaction.id, kInitialVersionTransaction);
    m_setUp = true;
}

EHistoryPolicy TVersionHistory::policy() const
{
    return m_policy ? m_policy() : m_defaultPolicy;
}

int32_t TVersionHistory::mergePolicyOf(uint64_t kindId) const
{
    const auto kind = m_kinds.constFind(kindId);
    return kind == m_kinds.constEnd() ? 0 : kind->mergePolicy;
}

int32_t TVersionHistory::indexOfId(int64_t id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return int32_t(i);
    }
    return -1;
}

TRetainPtr<TWaveVersion> TVersionHistory::currentVersion() const
{
    const int32_t index = currentIndex();
    if (index < 0 || !m_entries[index].version)
        return TRetainPtr<TWaveVersion>(TWaveVersion::sharedEmpty());
    return m_entries[index].version;
}

bool TVersionHistory::record(const TRetainPtr<TWaveVersion>& version, const TWaveViewSnapshotPtr& before,
                             const TWaveViewSnapshotPtr& after, const TTransactionInfo& kind, const QByteArray& key,
                             const QString& undoText, const QString& description)
{
    const int32_t current = currentIndex();
    if (current >= 0 && m_entries[current].version && !version->differsFrom(*m_entries[current].version))
        return false;

    TWaveHistoryEntry entry;
    entry.kindId = uint64_t(kind.id);
    entry.id = NewUniqueId();
    entry.key = key;
    entry.time = QDateTime::currentDateTime();
    entry.version = version;
    entry.snapshotBefore = before;
    entry.snapshotAfter = after;
    entry.undoText = !undoText.isEmpty() ? undoText
                     : kind.undoText  ? QCoreApplication::translate("History", kind.undoText)
                                      : QString();
    entry.description = description;

    const bool dropUndone = policy() == EHistoryPolicy::DropUndone;
    const bool sameKind = current >= 0 && m_entries[current].kindId == entry.kindId && m_entries[current].key == key;
    const int32_t mergePolicy = mergePolicyOf(entry.kindId);
    if (sameKind && mergePolicy == 1) {
        // The step is replaced: it keeps its texts and its snapshot before.
        if (dropUndone)
            dropAfterCurrent();
        TWaveHistoryEntry& replaced = m_entries[currentIndex()];
        replaced.version = version;
        replaced.time = entry.time;
        replaced.id = entry.id;
        m_currentId = entry.id;
        if (dropUndone)
            changed();
    } else {
        if (!(sameKind && mergePolicy == 2)) {
            const auto matching = [this](qsizetype a, qsizetype b) {
                return m_entries[a].kindId == m_entries[b].kindId && m_entries[a].key == m_entries[b].key
                       && mergePolicyOf(m_entries[b].kindId) != 0;
            };
            // A finished run shrinks to its last step; the initial entry stays.
            if (m_entries.size() >= 2 && current == m_entries.size() - 1) {
                while (m_entries.size() >= 3 && matching(m_entries.size() - 2, m_entries.size() - 1))
                    m_entries.removeAt(m_entries.size() - 2);
            }
            if (!m_entries.isEmpty())
                m_entries.back().key.clear();
        }
        if (dropUndone)
            dropAfterCurrent();
        m_entries.append(std::move(entry));
        m_currentId = m_entries.back().id;
        changed();
    }
    if (!m_kinds.contains(uint64_t(kind.id)))
        m_kinds.insert(uint64_t(kind.id), kind);
    return true;
}

bool TVersionHistory::canUndo() const
{
    return currentIndex() > 0;
}

bool TVersionHistory::canRedo() const
{
    const int32_t current = currentIndex();
    return current >= 0 && current + 1 < m_entries.size();
}

bool TVersionHistory::undo()
{
    return canUndo() && goTo(m_entries[currentIndex() - 1].id, kNavigateBack);
}

bool TVersionHistory::redo()
{
    return canRedo() && goTo(m_entries[currentIndex() + 1].id, kNavigateForward);
}

bool TVersionHistory::goTo(int64_t id, int32_t mode)
{
    const int32_t target = indexOfId(id);
    if (target < 0 || id == m_currentId)
        return false;
    const TWaveHistoryEntry& entry = m_entries[target];
    TWaveViewSnapshotPtr snapshot = entry.snapshotBefore;
    if (mode == kNavigateForward)
        snapshot = entry.snapshotAfter;
    else if (mode == kNavigateBack && target + 1 < m_entries.size())
        snapshot = m_entries[target + 1].snapshotBefore;
    if (!m_restore || !m_restore(entry.version, snapshot))
        return false;
    m_currentId = id;
    changed();
    return true;
}

void TVersionHistory::clear()
{
    const int32_t current = currentIndex();
    if (current < 0 || m_entries.size() < 2)
        return;
    m_entries = {m_entries[current]};
    changed();
}

bool TVersionHistory::deleteVersion(int64_t id)
{
    const int32_t index = indexOfId(id);
    if (index < 0 || id == m_currentId)
        return false;
    m_entries.removeAt(index);
    changed();
    return true;
}

void TVersionHistory::dropRedo()
{
    const int32_t current = currentIndex();
    if (current < 0 || current + 1 >= m_entries.size())
        return;
    dropAfterCurrent();
    changed();
}

bool TVersionHistory::setComment(int64_t id, const QString& comment)
{
    const int32_t index = indexOfId(id);
    if (index < 0)
        return false;
    m_entries[index].comment = comment;
    return true;
}

void TVersionHistory::changed()
{
    if (m_change)
        m_change();
}

void TVersionHistory::dropAfterCurrent()
{
    const int32_t current = currentIndex();
    if (current >= 0 && current + 1 < m_entries.size())
        m_entries.resize(current + 1);
}
