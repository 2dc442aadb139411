#include "source/wave_view/markers_window.h"

#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_objects/playback_commands.h"
#include "source/audio_objects/views/marker_type_chooser.h"
#include "source/markers/editable_markers.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "audio_types/layout_names.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/item_views/item_delegates.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/dialogs/item_views/table_view_memento.h"
#include "lib.qtx/source/style/icons/marker_pixmaps.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int kMarkersWindowRoleDoubleClick = 256;
constexpr int kMarkersWindowRoleLeftClick = 257;
constexpr int kMarkersWindowRoleReturn = 260;
constexpr int kMarkersWindowRoleMinimum = 261;
constexpr int kMarkersWindowRoleMaximum = 262;
constexpr int kMarkersWindowRoleReference = 263;
constexpr int kMarkersWindowRoleDeleteRequest = 274;

// Loop and exclusion starts and ends: moving one changes what plays.
constexpr uint32_t kMarkersWindowPlaybackTypes = 0x3c0;

QByteArray MarkersWindowKey(TMarkerId id)
{
    // Steps of one kind collapse per marker.
    return QByteArray(reinterpret_cast<const char*>(&id), sizeof(id));
}

QList<TWaveMarkerControl*>& MarkersWindowInstances()
{
    static QList<TWaveMarkerControl*> instances;
    return instances;
}

// The layout's labels of the masked channels; channels the layout does not
// name are numbered from 1.
QString MarkersWindowMaskText(uint64_t mask, int32_t layoutCode)
{
    const QString labels = SubMapLabel(mask, layoutCode);
    if (!labels.isEmpty())
        return labels;
    QStringList numbers;
    for (int channel = 0; channel < 64; ++channel) {
        if (mask & (uint64_t(1) << channel))
            numbers << QString::number(channel + 1);
    }
    return numbers.join(QLatin1Char(' '));
}

// Names, or "All" for three or more channels; a partial mask names its channels.
QString MarkersWindowChannelText(const TWave& wave, uint64_t mask)
{
    const TRetainPtr<TWaveModel> model = wave.currentModel();
    if (!model)
        return {};
    const TChannelLayout& layout = model->audioFormat.channelLayout;
    const uint64_t full = model->channelMask();
    if (mask != 0 && mask != full)
        return MarkersWindowMaskText(mask, layout.layout);
    if (layout.channelCount <= 1)
        return {};
    if (layout.channelCount == 2)
        return MarkersWindowMaskText(full, layout.layout);
    return QCoreApplication::translate("TWaveMarkerListModel", "All");
}

int MarkersWindowCompare(int column, const TMarker& a, const TMarker& b)
{
    switch (column) {
    case TWaveMarkerListModel::k_colType:
        return a.type() - b.type();
    case TWaveMarkerListModel::k_colName:
        return a.name().compare(b.name(), Qt::CaseInsensitive);
    case TWaveMarkerListModel::k_colTime:
        if (a.position() != b.position())
            return a.position() < b.position() ? -1 : 1;
        // An end before a start at the same frame.
        return b.type() - a.type();
    default:
        return 0;
    }
}

} // namespace

// --- the model ---

TWaveMarkerListModel::TWaveMarkerListModel(TWaveMarkerControl* owner)
    : TTableModel(owner)
    , m_owner(owner)
{
}

TWave* TWaveMarkerListModel::document() const
{
    return m_owner ? m_owner->document() : nullptr;
}

TRetainPtr<TMarker> TWaveMarkerListModel::lookup(TWave& wave, TMarkerId id) const
{
    const TRetainPtr<TMarkerSequence> markers = wave.rawMarkers();
    if (!markers)
        return {};
    return markers->findById(id).marker;
}

int TWaveMarkerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : k_columnCount;
}

int TWaveMarkerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

TRetainPtr<TMarker> TWaveMarkerListModel::markerAt(int row) const
{
    TWave* wave = document();
    if (!wave || row < 0 || row >= m_rows.size())
        return {};
    return lookup(*wave, m_rows[row]);
}

int TWaveMarkerListModel::rowOfMarker(TMarkerId id) const
{
    return id == 0 ? -1 : int(m_rows.indexOf(id));
}

QVariant TWaveMarkerListModel::data(const QModelIndex& index, int role) const
{
    TWave* wave = document();
    if (!wave || !index.isValid())
        return {};
    const TRetainPtr<TMarker> marker = markerAt(index.row());
    if (!marker)
        return {};
    const int column = index.column();
    const TRetainPtr<TMarkerSequence> sequence = wave->rawMarkers();
    const auto partner = [&] { return sequence->findPartner(marker->id(), true, false).marker; };
    const int64_t origin = m_owner->timeRulerOrigin();

    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case k_colName:
            return marker->name();
        case k_colTime:
            return m_owner->timeText(marker->position() + origin);
        case k_colLength:
            if (const TRetainPtr<TMarker> other = partner())
                return m_owner->timeText(std::abs(other->position() - marker->position()));
            return QString();
        case k_colChannels:
            return MarkersWindowChannelText(*wave, marker->channelMask());
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (column == k_colPlay)
            return MarkerPixmap(kMarkerPlaybackStart, false);
        if (column == k_colType)
            return MarkerPixmap(marker->type(), marker->isLocked());
        if (column == k_colLength) {
            if (const TRetainPtr<TMarker> other = partner())
                return MarkerPixmap(other->type(), other->isLocked());
        }
        return {};
    case Qt::EditRole:
        if (column == k_colName)
            return marker->name();
        if (column == k_colTime)
            return double(marker->position() + origin);
        return {};
    case Qt::TextAlignmentRole:
        if (column == k_colTime || column == k_colChannels)
            return int(Qt::AlignCenter);
        return {};
    case Qt::CheckStateRole:
        if (column == k_colLocked)
            return int(marker->isLocked() ? Qt::Checked : Qt::Unchecked);
        return {};
    case kMarkersWindowRoleDoubleClick:
        if (column == k_colLength)
            return true;
        return {};
    case kMarkersWindowRoleLeftClick:
    case kMarkersWindowRoleReturn:
        if (column == k_colPlay || column == k_colType || column == k_colLength)
            return true;
        if (column == k_colChannels)
            return wave->currentModel() && wave->currentModel()->audioFormat.channelLayout.channelCount >= 2;
        return {};
    case kMarkersWindowRoleMinimum:
    case kMarkersWindowRoleReference:
        if (column == k_colTime)
            return double(origin);
        return {};
    case kMarkersWindowRoleMaximum:
        if (column == k_colTime)
            return double(origin + wave->displayLength());
        return {};
    default:
        return {};
    }
}

QVariant TWaveMarkerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return TTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        switch (section) {
        case k_colName:
            return QCoreApplication::translate("UI", "Name");
        case k_colTime:
            return QCoreApplication::translate("UI", "Time");
        case k_colLength:
            return QCoreApplication::translate("UI", "Length");
        case k_colChannels:
            return QCoreApplication::translate("UI", "Channels");
        default:
            return QString();
        }
    }
    if (role == Qt::DecorationRole) {
        // Built once per process.
        static const QIcon play = ThemedIcon(QStringLiteral("speaker_itemviewheader 16"));
        static const QIcon locked = ThemedIcon(QStringLiteral("locked_itemviewheader 12"));
        if (section == k_colPlay)
            return play;
        if (section == k_colLocked)
            return locked;
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == k_colName)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (section == k_colChannels)
            return int(Qt::AlignCenter);
    }
    return {};
}

Qt::ItemFlags TWaveMarkerListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !markerAt(index.row()))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == k_colName || index.column() == k_colTime)
        flags |= Qt::ItemIsEditable;
    if (index.column() == k_colLocked)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void TWaveMarkerListModel::sort(int column, Qt::SortOrder order)
{
    if (counter != 0 || column == k_colPlay)
        return;
    const bool inReset = resetDepth() > 0;
    if (!inReset)
        emit layoutAboutToBeChanged();
    int sortOrder = int(order);
    if (column < 0) {
        column = m_sortColumn;
        sortOrder = m_sortOrder;
    }
    TWave* wave = document();
    if (wave && (column == k_colType || column == k_colName || column == k_colTime)) {
        const TRetainPtr<TMarkerSequence> sequence = wave->rawMarkers();
        // One id lookup per row, not per comparison: 10,000 markers sort within a frame.
        QHash<TMarkerId, const TMarker*> byId;
        byId.reserve(sequence->count());
        for (const TRetainPtr<TMarker>& marker : sequence->markers())
            byId.insert(marker->id(), marker.get());
        struct TKeyed
        {
            const TMarker* marker;
            TMarkerId id;
            QString foldedName; // by name only: folded once, not per comparison
        };
        std::vector<TKeyed> keyed;
        keyed.reserve(size_t(m_rows.size()));
        for (TMarkerId id : std::as_const(m_rows)) {
            const TMarker* marker = byId.value(id, nullptr);
            keyed.push_back({marker, id, column == k_colName && marker ? marker->name().toCaseFolded() : QString()});
        }
        const bool descending = sortOrder != 0;
        std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& left, const TKeyed& right) {
            // Vanished markers go last; a predicate that is merely false for
            // them would not be a strict order, which std::sort needs.
            if (!left.marker || !right.marker)
                return left.marker && !right.marker;
            const int result = column == k_colName ? left.foldedName.compare(right.foldedName)
                                                   : MarkersWindowCompare(column, *left.marker, *right.marker);
            return descending ? result > 0 : result < 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            m_rows[qsizetype(i)] = keyed[i].id;
    }
    m_sortColumn = column;
    m_sortOrder = sortOrder;
    if (!inReset) {
        emit layoutChanged();
        emit signalSorted(column);
    }
}

void TWaveMarkerListModel::rebuild(int column, int order)
{
    if (m_refreshBlock > 0)
        return;
    beginReset();
    m_rows.clear();
    TWave* wave = document();
    if (!wave) {
        endReset();
        return;
    }
    if (const TRetainPtr<TMarkerSequence> sequence = wave->rawMarkers()) {
        const uint32_t filter = wave->markerTypeFilter();
        m_rows.reserve(sequence->count());
        for (const TRetainPtr<TMarker>& marker : sequence->markers()) {
            if (filter & MarkerTypeBit(marker->type()))
                m_rows.append(marker->id());
        }
    }
    sort(column, Qt::SortOrder(order));
    endReset();
    emit signalSorted(column < 0 ? m_sortColumn : column);
}

bool TWaveMarkerListModel::renameMarker(TWave& wave, const TMarker& marker, const QString& name)
{
    if (marker.name() == name)
        return true;
    const TMarkerHandle found = wave.rawMarkers()->findById(marker.id());
    TScopedWaveTransaction transaction(wave, WaveKinds::kMarkerRenamed, MarkersWindowKey(marker.id()));
    TScopedEditableMarker editable(static_cast<IMarkerOwner&>(wave), found.index);
    editable.setName(name);
    return true;
}

bool TWaveMarkerListModel::moveMarker(TWave& wave, const TMarker& marker, int64_t position)
{
    if (marker.position() == position)
        return false;
    const TRetainPtr<TMarkerSequence> before = wave.rawMarkers();
    QList<TMarkerId> orderBefore;
    orderBefore.reserve(before->count());
    for (const TRetainPtr<TMarker>& each : before->markers())
        orderBefore.append(each->id());
    {
        TScopedWaveTransaction transaction(wave, WaveKinds::kMarkerPositionChanged, MarkersWindowKey(marker.id()));
        transaction.setDescription(QString());
        TScopedEditableMarker editable(static_cast<IMarkerOwner&>(wave), before->findById(marker.id()).index);
        editable.setPosition(position);
    }
    QList<TMarkerId> orderAfter;
    const TRetainPtr<TMarkerSequence> after = wave.rawMarkers();
    orderAfter.reserve(after->count());
    for (const TRetainPtr<TMarker>& each : after->markers())
        orderAfter.append(each->id());
    return orderBefore != orderAfter;
}

bool TWaveMarkerListModel::setMarkerLocked(TWave& wave, const TMarker& marker, bool locked)
{
    return SetMarkerLocked(wave, marker.id(), locked);
}

bool SetMarkerLocked(TWave& wave, TMarkerId id, bool locked)
{
    if (wave.isLocked())
        return false;
    const TRetainPtr<TMarkerSequence> sequence = wave.rawMarkers();
    const TMarkerHandle found = sequence ? sequence->findById(id) : TMarkerHandle();
    if (!found || found.marker->isLocked() == locked)
        return false;
    const int32_t flags = found.marker->flags();
    TScopedWaveTransaction transaction(wave, WaveKinds::kMarkerLockChanged, MarkersWindowKey(id));
    TScopedEditableMarker editable(static_cast<IMarkerOwner&>(wave), found.index);
    editable.setFlags(locked ? (flags | kMarkerLocked) : (flags & ~kMarkerLocked));
    return true;
}

bool TWaveMarkerListModel::playFrom(TWave& wave, const TMarker& marker, const QVariant& click)
{
    int64_t start = marker.position();
    const double fraction = GetClickedCellFraction(click);
    // The left half of the icon starts a little before the marker.
    if (fraction >= 0.0 && fraction <= 0.5) {
        const auto& preRollOf = TWaveMarkerControl::hooks().preRoll;
        const int64_t preRoll = preRollOf ? preRollOf(wave) : 0;
        start = std::max<int64_t>(0, start - preRoll);
    }
    SetLastPlayHint(QCoreApplication::translate("TWaveMarkerControl", "Play from %1").arg(m_owner->timeText(start)));
    // The engine reports its own failures; the click is taken either way.
    wave.startPlayback(TPlaybackRequest(EPlaybackRequestKind::AtMouse, start, 0));
    return true;
}

bool TWaveMarkerListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TWave* wave = document();
    if (!wave || !index.isValid())
        return false;
    const TRetainPtr<TMarker> marker = markerAt(index.row());
    if (!marker)
        return false;
    const int column = index.column();

    if (column == k_colName && role == Qt::EditRole) {
        if (wave->isLocked())
            return false;
        ++m_refreshBlock;
        renameMarker(*wave, *marker, value.toString());
        --m_refreshBlock;
        emit dataChanged(index, index);
        return true;
    }

    if (column == k_colTime && role == Qt::EditRole) {
        if (value.typeId() != QMetaType::Double || wave->isLocked())
            return false;
        const double frames = value.toDouble() - double(m_owner->timeRulerOrigin());
        // The editor keeps to the file; anything else typed in is refused.
        if (!std::isfinite(frames) || frames < 0.0 || frames > double(wave->length()))
            return false;
        const int64_t position = int64_t(frames);
        if (position == marker->position())
            return true;
        ++m_refreshBlock;
        const bool reordered = moveMarker(*wave, *marker, position);
        if (reordered) {
            --m_refreshBlock;
            rebuild(-1, 0);
            ++m_refreshBlock;
        } else {
            emit dataChanged(index, index);
        }
        // A moved loop or exclusion bound changes what the running playback plays.
        if ((kMarkersWindowPlaybackTypes & MarkerTypeBit(marker->type())) && wave->isBeingPlayed())
            wave->applyAndRestartPlayback();
        --m_refreshBlock;
        return true;
    }

    if (column == k_colLocked && role == Qt::CheckStateRole) {
        if (wave->isLocked())
            return false;
        ++m_refreshBlock;
        setMarkerLocked(*wave, *marker, value.toInt() == Qt::Checked);
        --m_refreshBlock;
        emit dataChanged(index.siblingAtColumn(k_colType), index);
        return true;
    }

    if (column == k_colLength && role == kMarkersWindowRoleDoubleClick) {
        const TRetainPtr<TMarker> partner = wave->rawMarkers()->findPartner(marker->id(), true, false).marker;
        if (!partner)
            return false;
        const int64_t first = std::min(marker->position(), partner->position());
        const int64_t last = std::max(marker->position(), partner->position()) - 1;
        wave->setSelectedRange({first, last}, wave->channelMask(), BUserAction(true));
        return true;
    }

    if (role == kMarkersWindowRoleDeleteRequest) {
        if (const auto& deleteSelected = TWaveMarkerControl::hooks().deleteSelectedMarkers)
            deleteSelected(*wave);
        return false;
    }

    if (role == kMarkersWindowRoleLeftClick || role == kMarkersWindowRoleReturn) {
        if (column == k_colPlay)
            return playFrom(*wave, *marker, value);
        if (column == k_colType) {
            const QRect cell = GetClickedCellRect(value);
            if (!cell.isValid())
                return false;
            const TMarkerId id = marker->id();
            const int32_t choice = showMarkerTypeMenu(m_owner, cell.bottomLeft());
            if (choice >= 0 && document() == wave)
                applyTypeChoice(id, choice);
            return true;
        }
        if (column == k_colChannels) {
            showChannelMenu(*wave, marker->id());
            return false;
        }
        if (column == k_colLength) {
            const TRetainPtr<TMarker> partner = wave->rawMarkers()->findPartner(marker->id(), true, false).marker;
            if (partner && TWaveMarkerControl::hooks().zoomToRange) {
                const int64_t first = std::min(marker->position(), partner->position());
                const int64_t last = std::max(marker->position(), partner->position()) - 1;
                const int64_t margin = (last - first + 1) / 5;
                TWaveMarkerControl::hooks().zoomToRange(*wave, first - margin, last + margin);
            }
            return false;
        }
    }
    return false;
}

bool TWaveMarkerListModel::applyTypeChoice(TMarkerId id, int32_t choice)
{
    TWave* wave = document();
    if (!wave || wave->isLocked())
        return false;
    const TMarkerHandle found = wave->rawMarkers()->findById(id);
    if (!found || choice < 0 || choice == found.marker->type())
        return false;
    ++m_refreshBlock;
    if (choice == kMarkerTypeMenuDelete) {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kMarkerDeleted);
        wave->writableMarkers().removeById(id);
    } else if (choice < kMarkerTypeCount) {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kMarkerTypeChanged, MarkersWindowKey(id));
        {
            TScopedEditableMarker editable(static_cast<IMarkerOwner&>(*wave), found.index);
            editable.setType(choice);
        }
        // A type the filter hides would vanish from the list at once.
        uint32_t filter = uint32_t(wave->waveEditState().markerTypeMask);
        AddMarkerTypeFamily(filter, choice);
        wave->waveEditState().markerTypeMask = int32_t(filter);
    }
    --m_refreshBlock;
    rebuild(-1, 0);
    return true;
}

void TWaveMarkerListModel::showChannelMenu(TWave& wave, TMarkerId id)
{
    const TRetainPtr<TWaveModel> current = wave.currentModel();
    if (!current)
        return;
    const TChannelLayout& layout = current->audioFormat.channelLayout;
    if (layout.channelCount < 2)
        return;
    QMenu menu(QApplication::activeWindow());
    const TRetainPtr<TWave> held(&wave);
    const auto addChoice = [&](const QString& text, uint64_t mask) {
        QObject::connect(menu.addAction(text), &QAction::triggered, &menu,
                         [held, id, mask] { SetMarkerChannels(*held, id, mask); });
    };
    addChoice(QCoreApplication::translate("Audio", "Set for All Channels"), 0);
    menu.addSeparator();
    for (int channel = 0; channel < std::min<int>(layout.channelCount, 64); ++channel)
        addChoice(MarkersWindowMaskText(uint64_t(1) << channel, layout.layout), uint64_t(1) << channel);
    menu.exec(QCursor::pos());
}

bool SetMarkerChannels(TWave& wave, TMarkerId id, uint64_t mask)
{
    if (wave.isLocked())
        return false;
    const TRetainPtr<TMarkerSequence> sequence = wave.rawMarkers();
    const TMarkerHandle found = sequence ? sequence->findById(id) : TMarkerHandle();
    if (!found)
        return false;
    const TMarkerHandle partner = sequence->findPartner(id, true, false);
    if (found.marker->channelMask() == mask && (!partner || partner.marker->channelMask() == mask))
        return false;
    TScopedWaveTransaction transaction(wave, WaveKinds::kMarkerChannelChange, MarkersWindowKey(id));
    for (const TMarkerHandle& each : {found, partner}) {
        if (!each)
            continue;
        // Indexes are looked up again: the first write copies the list.
        TScopedEditableMarker editable(static_cast<IMarkerOwner&>(wave),
                                       wave.rawMarkers()->findById(each.marker->id()).index);
        editable.setChannelMask(mask);
    }
    return true;
}

// --- the window ---

TWaveMarkerControl::TWaveMarkerControl(QWidget* parent)
    : TMainWindow(parent, QByteArrayLiteral("WaveMarkerControlRegistry"), 0, Qt::Widget,
                  QCoreApplication::translate("TWaveMarkerControl", "Markers window"),
                  QByteArrayLiteral("WaveMarkers"), QByteArrayLiteral("MenuBarWaveMarkers"), 0)
{
    setObjectName(QStringLiteral("WaveMarkers"));
    // A page of the panel, not a window that closes itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    MarkersWindowInstances().append(this);
    m_mementos = new TTableViewMementoMap(this);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_model = new TWaveMarkerListModel(this);
    m_table = new TTableView(central);
    m_table->setObjectName(QStringLiteral("m_table"));
    m_table->setModel(m_model);
    m_selection = new QItemSelectionModel(m_model, this);
    QItemSelectionModel* made = m_table->selectionModel();
    m_table->setSelectionModel(m_selection);
    if (made && made != m_selection)
        made->deleteLater();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSortingEnabled(false);

    const FClickTriggers clickAndReturn = EClickTrigger::k_clickReturnKey | EClickTrigger::k_clickLeftPress;
    // Plain text everywhere: names come from files and are never markup.
    m_table->setItemDelegateForColumn(TWaveMarkerListModel::k_colPlay,
                                      new TClickItemDelegate(m_table, clickAndReturn, false));
    m_table->setItemDelegateForColumn(TWaveMarkerListModel::k_colType,
                                      new TClickItemDelegate(m_table, clickAndReturn, false));
    m_table->setItemDelegateForColumn(TWaveMarkerListModel::k_colName, new TColorHintItemDelegate(m_table));
    m_table->setItemDelegateForColumn(
        TWaveMarkerListModel::k_colLength,
        new TClickItemDelegate(m_table, EClickTrigger::k_clickLeftPress | EClickTrigger::k_clickDoubleClick, false));
    m_table->setItemDelegateForColumn(TWaveMarkerListModel::k_colChannels,
                                      new TClickItemDelegate(m_table, clickAndReturn, false));
    m_table->setItemDelegateForColumn(TWaveMarkerListModel::k_colLocked, new TCheckBoxItemDelegate(m_table, false));

    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(TWaveMarkerListModel::k_colPlay, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TWaveMarkerListModel::k_colType, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TWaveMarkerListModel::k_colLocked, QHeaderView::ResizeToContents);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // Play, Length and lock do not sort; the same column again flips the order.
        if (section == TWaveMarkerListModel::k_colPlay || section == TWaveMarkerListModel::k_colLength
            || section == TWaveMarkerListModel::k_colLocked)
            return;
        const int order = section == m_model->sortColumn() ? 1 - m_model->sortOrder() : 0;
        m_model->sort(section, Qt::SortOrder(order));
    });
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->addWidget(m_table, 1, 0, 1, 3);
    setCentralWidget(central);
    buildBars(central, grid);

    connect(m_table->verticalHeader(), &QHeaderView::sectionClicked, this, &TWaveMarkerControl::_RowHeaderClicked);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TWaveMarkerControl::resetHighlight);
    connect(m_model, &TTableModel::signalSorted, this, &TWaveMarkerControl::resetHighlight);
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &TWaveMarkerControl::_OnCurrentMarkerChange);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &TWaveMarkerControl::_OnUpdatedSelectionModel);
    m_model->rebuild(TWaveMarkerListModel::k_colTime, 0);
}

TWaveMarkerControl::~TWaveMarkerControl()
{
    MarkersWindowInstances().removeAll(this);
}

void TWaveMarkerControl::buildBars(QWidget* central, QGridLayout* grid)
{
    QMenuBar* menuBar = commandBarBuilder().createMenuBar(nullptr);
    menuBar->setParent(central);
    menuBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    menuBar->setProperty("_cm_ToolMenuBar", true);
    commandBarBuilder().buildMenus();
    grid->addWidget(menuBar, 0, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    if (QToolBar* commandBar = commandBarBuilder().createCommandBar()) {
        commandBar->setParent(central);
        commandBar->setMovable(false);
        commandBar->setIconSize(QSize(16, 16));
        commandBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        commandBarBuilder().buildCommandBars();
        grid->addWidget(commandBar, 0, 2);
    }
    // A filter menu that offers no choice goes, and the type column with it.
    for (QMenu* menu : menuBar->findChildren<QMenu*>()) {
        if (!menu->objectName().endsWith(QLatin1String("MenuFilterMarker")))
            continue;
        qsizetype choices = 0;
        for (const QAction* action : menu->actions())
            choices += action->isSeparator() ? 0 : 1;
        if (choices <= 1) {
            menu->menuAction()->setVisible(false);
            m_table->setColumnHidden(TWaveMarkerListModel::k_colType, true);
        }
    }
}

void TWaveMarkerControl::detach()
{
    if (m_wave)
        disconnect(m_wave, nullptr, this, nullptr);
    disconnect(m_timeFormatConnection);
}

void TWaveMarkerControl::activatedDocument(TDocument* previous, TDocument* current)
{
    if (auto* previousWave = qobject_cast<TWave*>(previous); previousWave && previousWave == m_wave)
        m_mementos->save(previousWave, m_table);
    detach();
    m_wave = qobject_cast<TWave*>(current);
    m_highlighted = 0;
    if (m_wave) {
        connect(m_wave, &TDocument::signalDataChanged, this, &TWaveMarkerControl::_MarkerChange);
        connect(m_wave, &TAudioObject::signalMarkerUpdate, this, &TWaveMarkerControl::_MarkerChange);
        connect(m_wave, &TWave::signalMarkerSelection, this, &TWaveMarkerControl::_UpdatedSourceSelection);
        connect(m_wave, &TWave::signalMarkerRenameRequest, this, &TWaveMarkerControl::_EditMarkerName);
        connect(m_wave, &TWave::signalPlayedAccrossMarker, this, &TWaveMarkerControl::highlightPlayedMarker);
        if (TWaveView* view = TWaveView::viewOf(m_wave))
            m_timeFormatConnection = connect(view, &TAudioObjectView::signalNewTimeFormat, m_model,
                                             &TTableModel::_notifyAllDataChanged);
    }
    m_model->rebuild(-1, 0);
    _UpdatedSourceSelection();
    if (m_wave) {
        m_mementos->restore(m_wave, m_model, m_table);
        if (!m_sizedDocuments.contains(m_wave.data())) {
            m_sizedDocuments.insert(m_wave.data());
            m_table->resizeColumnsToContents();
        }
    }
}

void TWaveMarkerControl::focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument)
{
    activatedDocument(oldDocument, newDocument);
}

QAbstractItemView* TWaveMarkerControl::pageList() const
{
    return m_table;
}

void TWaveMarkerControl::focusTable()
{
    if (!m_selection->currentIndex().isValid() && m_model->rowCount() > 0)
        m_selection->setCurrentIndex(m_model->index(0, TWaveMarkerListModel::k_colName),
                                     QItemSelectionModel::NoUpdate);
    m_table->setFocus(Qt::OtherFocusReason);
}

void TWaveMarkerControl::scrollToMarker(TMarkerId id, bool atTop)
{
    const int row = m_model->rowOfMarker(id);
    if (row < 0)
        return;
    m_table->scrollTo(m_model->index(row, TWaveMarkerListModel::k_colName),
                      atTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

int64_t TWaveMarkerControl::currentRowPosition() const
{
    const TRetainPtr<TMarker> marker = m_model->markerAt(m_selection->currentIndex().row());
    return marker ? marker->position() : -1;
}

std::pair<int64_t, int64_t> TWaveMarkerControl::currentRowRange() const
{
    const int row = m_selection->currentIndex().row();
    const TRetainPtr<TMarker> marker = m_model->markerAt(row);
    if (!marker || !m_wave)
        return {0, -1};
    if (const TRetainPtr<TMarker> next = m_model->markerAt(row + 1))
        return {marker->position(), next->position() - 1};
    return {marker->position(), m_wave->length() - 1};
}

QString TWaveMarkerControl::_Play(const QString& hint, FPlayRangeOptions mode)
{
    if (!m_wave)
        return {};
    const int64_t position = currentRowPosition();
    const auto [first, last] = currentRowRange();
    const bool range = (mode & 1) != 0 && last >= first;
    const QString text = range ? QCoreApplication::translate("TWaveMarkerControl", "Play %1 to %2")
                                     .arg(timeText(first + timeRulerOrigin()), timeText(last + timeRulerOrigin()))
                               : QCoreApplication::translate("TWaveMarkerControl", "Play from %1")
                                     .arg(timeText(std::max<int64_t>(position, 0) + timeRulerOrigin()));
    if (hint == QLatin1String("QueryHint"))
        return text;
    if (mode == 0 && text == hint && m_wave->isBeingPlayed()) {
        StopPlayback(false);
        return text;
    }
    if (range)
        m_wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::Range, first, last - first + 1));
    else
        m_wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::AtMouse, position, 0));
    return text;
}

void TWaveMarkerControl::resetHighlight()
{
    // Rows moved: a hint kept by row would mark another marker.
    m_highlighted = 0;
    if (auto* hints = dynamic_cast<TColorHintItemDelegate*>(
            m_table->itemDelegateForColumn(TWaveMarkerListModel::k_colName)))
        hints->rowColors().clear();
}

void TWaveMarkerControl::highlightPlayedMarker(TMarkerId id)
{
    auto* hints = static_cast<TColorHintItemDelegate*>(m_table->itemDelegateForColumn(TWaveMarkerListModel::k_colName));
    if (id == 0) {
        m_highlighted = 0;
        hints->rowColors().clear();
        m_table->viewport()->update();
        return;
    }
    if (id == m_highlighted)
        return;
    const int previous = m_model->rowOfMarker(m_highlighted);
    const int row = m_model->rowOfMarker(id);
    m_highlighted = row >= 0 ? id : 0;
    hints->rowColors().remove(previous);
    if (row >= 0)
        hints->rowColors().insert(row, palette().color(QPalette::Highlight));
    for (int changed : {previous, row}) {
        if (changed >= 0) {
            const QModelIndex cell = m_model->index(changed, TWaveMarkerListModel::k_colName);
            emit m_model->dataChanged(cell, cell);
        }
    }
    if (row < 0)
        return;
    const QModelIndex cell = m_model->index(row, TWaveMarkerListModel::k_colName);
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // Near the bottom the row jumps to the top, so that the next ones show.
    const bool nearBottom = m_table->visualRect(cell).top() >= m_table->viewport()->height() - 2 * rowHeight;
    m_table->scrollTo(cell, nearBottom ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

int64_t TWaveMarkerControl::timeRulerOrigin() const
{
    if (!m_wave || !hooks().timeRulerOrigin)
        return 0;
    return hooks().timeRulerOrigin(*m_wave);
}

QString TWaveMarkerControl::timeText(int64_t frames) const
{
    if (TWaveView* view = m_wave ? TWaveView::viewOf(m_wave) : nullptr)
        return view->timeText(frames, true);
    return QString::number(frames);
}

TWaveMarkerControl* TWaveMarkerControl::instance()
{
    // The one on the markers panel is the one that lives in a window.
    for (TWaveMarkerControl* control : MarkersWindowInstances()) {
        if (control->window() != control)
            return control;
    }
    return MarkersWindowInstances().isEmpty() ? nullptr : MarkersWindowInstances().first();
}

namespace {

// The main editing control of the document's first audio-file window.
TWaveControl* MarkersWindowControlOf(TWave& wave)
{
    for (IDocView* each : wave.views()) {
        if (auto* view = dynamic_cast<TWaveView*>(each))
            return view->mainControl();
    }
    return nullptr;
}

// What the window asks of the editing control of the document's view.
TWaveMarkerControl::THooks MarkersWindowDefaultHooks()
{
    TWaveMarkerControl::THooks hooks;
    hooks.timeRulerOrigin = [](TWave& wave) -> int64_t {
        TWaveControl* control = MarkersWindowControlOf(wave);
        return control ? control->scene()->timeFormat().timeOffset : 0;
    };
    hooks.preRoll = [](TWave& wave) { return PreRollFrames(&wave); };
    hooks.zoomToRange = [](TWave& wave, int64_t first, int64_t last) {
        if (TWaveControl* control = MarkersWindowControlOf(wave))
            control->scene()->setVisibleRange(std::max<int64_t>(0, first), last, true);
    };
    hooks.showPosition = [](TWave& wave, int64_t position) {
        if (TWaveControl* control = MarkersWindowControlOf(wave))
            control->scrollToShow(position, 0);
    };
    hooks.deleteSelectedMarkers = [](TWave& wave) {
        if (TWaveControl* control = MarkersWindowControlOf(wave))
            control->_ActDeleteSelectedMarkers();
    };
    return hooks;
}

} // namespace

TWaveMarkerControl::THooks& TWaveMarkerControl::hooks()
{
    static THooks installed = MarkersWindowDefaultHooks();
    return installed;
}

TWaveControl* TWaveMarkerControl::editingControl() const
{
    return m_wave ? MarkersWindowControlOf(*m_wave) : nullptr;
}

void TWaveMarkerControl::generateChapters()
{
    if (!m_wave || !hooks().runChapterGenerator)
        return;
    QList<TMarkerId> ids;
    ids.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row)
        ids.append(m_model->idAt(row));
    const TRetainPtr<TWaveModel> current = m_wave->currentModel();
    const double sampleRate = current ? double(current->audioFormat.sampleRate) : 0.0;
    hooks().runChapterGenerator(this, m_wave->doc_displayName(0), *m_wave, sampleRate, ids);
}

void TWaveMarkerControl::forwardCommand(const char* slot)
{
    TWaveControl* control = editingControl();
    if (!control) {
        reportCommandState(false);
        return;
    }
    // The control reports to this window's registry while it asks.
    QMetaObject::invokeMethod(control, slot, Qt::DirectConnection);
}

QString TWaveMarkerControl::HelpPageName(bool withExtension, QByteArray* latin1) const
{
    QString name = QStringLiteral("marker_window");
    if (withExtension)
        name += QLatin1String(".html");
    if (latin1)
        *latin1 = name.toLatin1();
    return name;
}

void TWaveMarkerControl::_ActCustomizeMarkerMenu()
{
    if (reportCommandState(true))
        commandBarBuilder().customizeMenu(this, QCoreApplication::translate("TWaveMarkerControl", "Command Bar Buttons"),
                                          {}, 2);
}

void TWaveMarkerControl::_ActSelectedAllMarkers()
{
    forwardCommand("_ActSelectedAllMarkers");
}

void TWaveMarkerControl::_ActSelectMarkersInRange()
{
    forwardCommand("_ActSelectMarkersInRange");
}

void TWaveMarkerControl::_ActInvertMarkerSelection()
{
    forwardCommand("_ActInvertMarkerSelection");
}

void TWaveMarkerControl::_ActDeselectMarkers()
{
    forwardCommand("_ActDeselectMarkers");
}

void TWaveMarkerControl::_ActDeleteSelectedMarkers()
{
    forwardCommand("_ActDeleteSelectedMarkers");
}

void TWaveMarkerControl::_ActGenerateChapters()
{
    forwardCommand("_ActGenerateChapters");
}

void TWaveMarkerControl::_ActMarkerNaming()
{
    forwardCommand("_ActMarkerNaming");
}

void TWaveMarkerControl::_ActLockMarker()
{
    forwardCommand("_ActLockMarker");
}

void TWaveMarkerControl::_ActMarkerFollowPlayback()
{
    forwardCommand("_ActMarkerFollowPlayback");
}

void TWaveMarkerControl::_ActFilterGenericMarker()
{
    forwardCommand("_ActFilterGenericMarker");
}

void TWaveMarkerControl::_ActFilterRegionMarkers()
{
    forwardCommand("_ActFilterRegionMarkers");
}

void TWaveMarkerControl::_ActFilterLoopMarkers()
{
    forwardCommand("_ActFilterLoopMarkers");
}

void TWaveMarkerControl::_MarkerChange()
{
    m_model->rebuild(-1, 0);
    _UpdatedSourceSelection();
}

void TWaveMarkerControl::_UpdatedSourceSelection()
{
    if (m_reentrance > 0)
        return;
    resetHighlight();
    ++m_reentrance;
    QItemSelection selection;
    int firstRow = -1;
    if (m_wave) {
        for (TMarkerId id : m_wave->waveEditState().selectedMarkers.ids()) {
            const int row = m_model->rowOfMarker(id);
            if (row >= 0) {
                selection.select(m_model->index(row, 0),
                                 m_model->index(row, TWaveMarkerListModel::k_columnCount - 1));
                firstRow = firstRow < 0 ? row : std::min(firstRow, row);
            }
        }
    }
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
    if (firstRow >= 0)
        m_table->scrollTo(m_model->index(firstRow, TWaveMarkerListModel::k_colName));
    --m_reentrance;
}

void TWaveMarkerControl::_RowHeaderClicked(int row)
{
    const TRetainPtr<TMarker> marker = m_model->markerAt(row);
    if (!marker || !m_wave || !hooks().showPosition)
        return;
    hooks().showPosition(*m_wave, marker->position());
}

void TWaveMarkerControl::_OnUpdatedSelectionModel()
{
    if (m_reentrance > 0 || !m_wave)
        return;
    ++m_reentrance;
    TMarkerIdSelection ids;
    for (const QModelIndex& index : m_selection->selectedRows()) {
        if (const TMarkerId id = m_model->idAt(index.row()))
            ids.insert(id);
    }
    if (ids != m_wave->waveEditState().selectedMarkers) {
        m_wave->waveEditState().selectedMarkers = ids;
        emit m_wave->signalMarkerSelection();
    }
    --m_reentrance;
}

void TWaveMarkerControl::_OnCurrentMarkerChange(const QModelIndex&)
{
    // The transport bar's current marker is not served yet; nothing to hand on.
}

void TWaveMarkerControl::_EditMarkerName(TMarkerId id)
{
    const int row = m_model->rowOfMarker(id);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, TWaveMarkerListModel::k_colName);
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    static_cast<QAbstractItemView*>(m_table)->edit(index);
}

void TWaveMarkerControl::showEvent(QShowEvent* event)
{
    TMainWindow::showEvent(event);
    m_table->resizeColumnsToContents();
}

void InstallWaveMarkersPage()
{
    TDocumentPanelPageFactory& factory = MarkersPanelPageFactory();
    if (!factory.audioFilePage)
        factory.audioFilePage = [](QWidget* parent) -> QWidget* { return new TWaveMarkerControl(parent); };
}
