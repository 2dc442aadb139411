#include "source/wave/wave_version_manager.h"

#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"

#include "foundation/containers/object_id.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

TWaveViewSnapshotHooks& WaveViewSnapshotHooks()
{
    static TWaveViewSnapshotHooks hooks;
    return hooks;
}

namespace {

TWaveViewSnapshotPtr TakeWaveViewSnapshot(TWave& wave)
{
    const TWaveViewSnapshotHooks& hooks = WaveViewSnapshotHooks();
    return hooks.take ? hooks.take(wave) : nullptr;
}

} // namespace

TWaveVersionManager::TWaveVersionManager(TWave& wave)
    : m_wave(wave)
    , m_current(TWaveModel::sharedEmpty())
    , m_announced(TWaveModel::sharedEmpty())
    , m_source(new TWaveModelSource())
{
}

TWaveVersionManager::~TWaveVersionManager() = default;

TWaveModel& TWaveVersionManager::writableModel()
{
    TWaveModel::Detach(m_current);
    return *m_current;
}

void TWaveVersionManager::publish(TRetainPtr<TWaveModel> model)
{
    m_source->publish(std::move(model));
}

TSamplePattern TWaveVersionManager::publishedSamplePattern() const
{
    const TRetainPtr<TWaveModel> model = m_source->published();
    return model ? model->audioFormat : TSamplePattern(0, 0, 0);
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
        lastMutationEnded();
}

void TWaveVersionManager::lastMutationEnded()
{
    if (m_announced.get() == m_current.get() && m_announcedSelection == m_wave.waveEditState())
        return;
    if (suppressAnnouncements)
        return;
    m_wave.announceVersionChange();
    m_announced = m_current;
    m_announcedSelection = m_wave.waveEditState();
    publishCurrent();
}

TRetainPtr<TWaveVersion> TWaveVersionManager::captureVersion() const
{
    return TWaveVersion::capture(*m_current, m_wave.waveEditState(), m_wave.masterSectionRouting());
}

void TWaveVersionManager::setupHistory()
{
    m_history.setCallbacks(
        [this](const TRetainPtr<TWaveVersion>& version, const TWaveViewSnapshotPtr& snapshot) {
            return restoreVersion(version, snapshot);
        },
        [this] { historyChanged(); },
        [] {
            return Wave::HistoryPreferences().keepUndoneInVersionHistory ? EHistoryPolicy::KeepUndone
                                                                         : EHistoryPolicy::DropUndone;
        });
    if (m_current->markers && !m_current->markers->checkRangePairs())
        m_wave.writableMarkers().repairRangePairs();
    const TRetainPtr<TWaveVersion> version = captureVersion();
    m_history.reset();

    TWaveHistoryEntry initial;
    initial.kindId = uint64_t(kInitialVersionTransaction.id);
    initial.id = NewUniqueId();
    initial.time = QDateTime::currentDateTime();
    initial.undoText = QCoreApplication::translate("History", kInitialVersionTransaction.undoText);
    QStringList paths;
    for (const QString& path : m_wave.filePaths())
        paths.append(TPath::nativeText(path));
    initial.description = paths.join(u'|');
    initial.version = version;
    m_history.appendInitial(std::move(initial));

    m_announced = m_current;
    m_announcedSelection = m_wave.waveEditState();
    publishCurrent();
    m_savedId = m_history.currentId();
    emit m_wave.signalHistoryCursorChange();
}

void TWaveVersionManager::historyChanged()
{
    if (!m_history.isSetUp())
        return;
    // A version recorded while the file itself is written is what it holds.
    if (IsStateTagActive<kWaveSaveTransaction_tag>())
        markCurrentAsSaved();
    emit m_wave.signalHistoryCursorChange();
    emit m_wave.signalDataChanged();
}

bool TWaveVersionManager::restoreVersion(const TRetainPtr<TWaveVersion>& version, const TWaveViewSnapshotPtr& snapshot)
{
    TScopedWaveMutationTracker tracker(m_wave, true);
    const TRetainPtr<TWaveModel> previous = publishedModel();
    const TWaveEditState announcedSelection = m_announcedSelection;
    m_wave.waveEditState() = version->selection;
    {
        const QMutexLocker lock(&m_wave.mutex());
        m_current = version->buildModel();
        if (!version->isEmptyModel())
            m_wave.renewChangeStamp();
    }
    publishCurrent();
    const int32_t routing = version->routingWord;
    m_wave.applyModelChange(previous, announcedSelection, snapshot, &routing);
    // The version's cursor is already in the version's own rate.
    m_wave.waveEditState().cursor = version->selection.cursor;
    return true;
}

void TWaveVersionManager::publishCommitted()
{
    const TRetainPtr<TWaveModel> previous = publishedModel();
    publishCurrent();
    m_wave.applyModelChange(previous, m_announcedSelection, nullptr, nullptr);
}

void TWaveVersionManager::recordSpectrumSelection()
{
    const TWaveViewSnapshotHooks& hooks = WaveViewSnapshotHooks();
    const TWaveViewSnapshotPtr before = hooks.lastNavigation ? hooks.lastNavigation(m_wave) : nullptr;
    m_history.record(captureVersion(), before, TakeWaveViewSnapshot(m_wave), WaveKinds::kSpectrumSelection, {}, {},
                     {});
}

bool TWaveVersionManager::goTo(int64_t id)
{
    const int32_t target = m_history.indexOfId(id);
    if (target < 0)
        return false;
    const int32_t mode =
        target < m_history.currentIndex() ? TVersionHistory::kNavigateBack : TVersionHistory::kNavigateForward;
    return m_history.goTo(id, mode);
}

void TWaveVersionManager::releaseHistory()
{
    m_history.setCallbacks({}, {}, {});
    m_history.reset();
    m_savedId = 0;
}

int64_t TWaveVersionManager::idAtRow(int32_t row) const
{
    const QList<TWaveHistoryEntry>& entries = m_history.entries();
    return row >= 0 && row < entries.size() ? entries[row].id : 0;
}

void TWaveVersionManager::onTransactionBegin(int64_t, const QByteArray&) {}

TScopedWaveMutationTracker::TScopedWaveMutationTracker(TWave& wave, bool announce)
    : m_wave(wave)
    , m_announce(announce)
{
    m_wave.versionManager().beginUse();
}

TScopedWaveMutationTracker::~TScopedWaveMutationTracker()
{
    m_wave.versionManager().endUse(m_announce);
}

TScopedWaveTransaction::TScopedWaveTransaction(TWave& wave, const TTransactionInfo& kind, const QByteArray& key)
    : ATransaction(kind, key)
    , m_wave(&wave)
    , m_tracker(wave, true)
{
    TWaveVersionManager& versions = wave.versionManager();
    versions.beginTransaction(kind.id, key);
    if (versions.isOutermostTransaction())
        m_modelAtOpen = versions.current();
    m_snapshotAtOpen = TakeWaveViewSnapshot(wave);
}

TScopedWaveTransaction::~TScopedWaveTransaction()
{
    if (isActive() && !m_committed)
        finish({}, {});
    m_wave->versionManager().endTransaction();
    m_snapshotAtOpen = nullptr;
    m_modelAtOpen = nullptr;
}

TWaveModel& TScopedWaveTransaction::writableModel()
{
    return m_wave->writableModel();
}

void TScopedWaveTransaction::commitNow(const QString& undoText, const QString& description)
{
    if (!m_committed)
        finish(undoText, description);
}

void TScopedWaveTransaction::commit(const QString& undoText, const QString& description)
{
    TWaveVersionManager& versions = m_wave->versionManager();
    if (!versions.isOutermostTransaction())
        return;
    if (!undoText.isEmpty())
        m_undoText = undoText;
    m_committed = true;
    // Broken range pairs never reach the history.
    const TRetainPtr<TMarkerSequence> markers = versions.current()->markers;
    if (markers && (!m_modelAtOpen || markers.get() != m_modelAtOpen->markers.get()) && !markers->checkRangePairs())
        m_wave->writableMarkers().repairRangePairs();
    versions.publishCommitted();
    const TWaveViewSnapshotPtr after = TakeWaveViewSnapshot(*m_wave);
    m_recorded = versions.m_history.record(versions.captureVersion(), m_snapshotAtOpen, after, info(), key(),
                                           m_undoText, description);
    if (m_recorded)
        emit m_wave->signalDataChanged();
}
