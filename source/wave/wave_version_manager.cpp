#include "source/wave/wave_version_manager.h"

#include "source/wave/wave.h"

#include "foundation/containers/object_id.h"

TWaveVersionManager::TWaveVersionManager(TWave& wave)
    : m_wave(wave)
    , m_current(TWaveVersion::sharedEmpty())
    , m_previous(TWaveVersion::sharedEmpty())
    , m_source(new TWaveVersionSource())
{
}

TWaveVersionManager::~TWaveVersionManager() = default;

TWaveVersion& TWaveVersionManager::writableVersion()
{
    TWaveVersion::Detach(m_current);
    return *m_current;
}

void TWaveVersionManager::publish()
{
    m_source->publish(m_current);
}

void TWaveVersionManager::beginUse()
{
    ++m_uses;
}

void TWaveVersionManager::endUse(bool commit)
{
    m_pendingCommit = m_pendingCommit || commit;
    if (--m_uses > 0)
        return;
    m_uses = 0;
    if (std::exchange(m_pendingCommit, false))
        endOfUse();
}

void TWaveVersionManager::endOfUse()
{
    const TWaveEditState& state = m_wave.waveEditState();
    const bool changed = m_current.get() != m_previous.get() || state.selectionFirst != m_previousSelectionFirst
        || state.selectionLast != m_previousSelectionLast || state.cursor != m_previousCursor
        || state.focusedChannels != m_previousChannels;
    if (!changed || suppressAnnouncements)
        return;
    m_wave.announceVersionChange();
    recordAnnounced();
    publish();
}

void TWaveVersionManager::recordAnnounced()
{
    const TWaveEditState& state = m_wave.waveEditState();
    m_previous = m_current;
    m_previousSelectionFirst = state.selectionFirst;
    m_previousSelectionLast = state.selectionLast;
    m_previousCursor = state.cursor;
    m_previousChannels = state.focusedChannels;
}

TWaveHistoryEntry TWaveVersionManager::entryForCurrent(const QString& description)
{
    const TWaveEditState& state = m_wave.waveEditState();
    TWaveHistoryEntry entry;
    entry.id = NewUniqueId();
    entry.time = QDateTime::currentDateTime();
    entry.description = description;
    entry.name = QString::number(++m_versionNumber);
    entry.version = m_current;
    entry.selectionFirst = state.selectionFirst;
    entry.selectionLast = state.selectionLast;
    entry.cursor = state.cursor;
    entry.focusedChannels = state.focusedChannels;
    return entry;
}

void TWaveVersionManager::setupHistory()
{
    m_versionNumber = 0;
    m_history = {entryForCurrent(QString())};
    m_position = 0;
    m_token = this;
    // A document starts as its file holds it (an untitled one: as nothing holds it).
    m_savedId = m_history.front().id;
    m_savedVersion = m_current;
    recordAnnounced();
    publish();
    emit m_wave.signalHistoryCursorChange();
}

void TWaveVersionManager::onTransactionBegin(int64_t /*id*/, const QByteArray& name)
{
    if (!inTransaction())
        m_transactionName = QString::fromUtf8(name);
}

void TWaveVersionManager::endTransactionAndCommit()
{
    const bool outermost = isOutermostTransaction();
    endTransaction();
    if (!outermost || m_token == nullptr)
        return;
    // An edit that changed nothing leaves no entry.
    if (!m_history.isEmpty() && m_history[m_position].version.get() == m_current.get())
        return;
    dropRedoEntries();
    m_history.append(entryForCurrent(m_transactionName));
    m_position = int32_t(m_history.size()) - 1;
    emit m_wave.signalHistoryCursorChange();
}

bool TWaveVersionManager::moveTo(int64_t id)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        if (m_history[i].id == id)
            index = i;
    }
    if (index < 0)
        return false;
    const TWaveHistoryEntry& entry = m_history[index];
    {
        TScopedDocumentUse use(m_wave, true);
        m_current = entry.version;
        TWaveEditState& state = m_wave.waveEditState();
        state.selectionFirst = entry.selectionFirst;
        state.selectionLast = entry.selectionLast;
        state.cursor = entry.cursor;
        state.focusedChannels = entry.focusedChannels;
        m_position = int32_t(index);
        m_wave.renewChangeStamp();
    }
    emit m_wave.signalHistoryCursorChange();
    m_wave.emitDataAndSizeChanged();
    return true;
}

bool TWaveVersionManager::undo()
{
    return canUndo() && moveTo(m_history[m_position - 1].id);
}

bool TWaveVersionManager::redo()
{
    return canRedo() && moveTo(m_history[m_position + 1].id);
}

bool TWaveVersionManager::deleteEntry(int64_t id)
{
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        if (m_history[i].id != id)
            continue;
        if (i == m_position)
            return false;
        m_history.removeAt(i);
        if (i < m_position)
            --m_position;
        emit m_wave.signalHistoryCursorChange();
        return true;
    }
    return false;
}

void TWaveVersionManager::clearHistory()
{
    if (m_history.size() < 2)
        return;
    m_history = {m_history[m_position]};
    m_position = 0;
    emit m_wave.signalHistoryCursorChange();
}

void TWaveVersionManager::dropRedoEntries()
{
    if (m_history.size() < 2 || m_position + 1 >= m_history.size())
        return;
    m_history.resize(m_position + 1);
    emit m_wave.signalHistoryCursorChange();
}

void TWaveVersionManager::releaseHistory()
{
    m_history.clear();
    m_position = 0;
    m_token = nullptr;
    m_savedId = 0;
    m_savedVersion = nullptr;
}

int32_t TWaveVersionManager::indexOfId(int64_t id) const
{
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        if (m_history[i].id == id)
            return int32_t(i);
    }
    return -1;
}

int64_t TWaveVersionManager::idAtRow(int32_t row) const
{
    return row >= 0 && row < m_history.size() ? m_history[row].id : 0;
}

bool TWaveVersionManager::setUserDescription(int64_t id, const QString& text)
{
    const int32_t index = indexOfId(id);
    if (index < 0)
        return false;
    m_history[index].userDescription = text;
    return true;
}

void TWaveVersionManager::markSaved()
{
    // The current entry now stands for what the file holds, so that going
    // back to it counts as unchanged.
    if (!m_history.isEmpty())
        m_history[m_position].version = m_current;
    m_savedVersion = m_current;
    m_savedId = m_history.isEmpty() ? 0 : m_history[m_position].id;
}

TScopedDocumentUse::TScopedDocumentUse(TWave& wave, bool commit)
    : m_wave(wave)
    , m_commit(commit)
{
    m_wave.versionManager().beginUse();
}

TScopedDocumentUse::~TScopedDocumentUse()
{
    m_wave.versionManager().endUse(m_commit);
}

TScopedWaveTransaction::TScopedWaveTransaction(TWave& wave, const QString& name)
    : m_wave(wave)
{
    static TTransactionCallSite site;
    m_wave.versionManager().beginTransaction(site.id(), name.toUtf8());
    m_use.emplace(wave, true);
    m_startMarkers = m_wave.versionManager().current()->markers;
}

TScopedWaveTransaction::~TScopedWaveTransaction()
{
    // Broken range pairs never reach the history: the new markers are
    // checked once and repaired before the version is committed.
    TWaveVersionManager& versions = m_wave.versionManager();
    if (versions.isOutermostTransaction()) {
        const TRetainPtr<TMarkerSequence> markers = versions.current()->markers;
        if (markers && markers.get() != m_startMarkers.get() && !markers->checkRangePairs())
            m_wave.writableMarkers().repairRangePairs();
    }
    m_use.reset(); // announces before the history takes the version
    m_wave.versionManager().endTransactionAndCommit();
}
