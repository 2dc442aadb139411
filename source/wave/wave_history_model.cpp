#include "source/wave/wave_history_model.h"

#include "source/wave/wave.h"

#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

namespace {

constexpr int kWaveHistoryCentred = Qt::AlignHCenter | Qt::AlignVCenter; // 132
constexpr int kWaveHistoryLeft = Qt::AlignLeft | Qt::AlignVCenter; // 129

const TWaveHistoryEntry* WaveHistoryEntryAt(const TWave* document, int row)
{
    if (!document)
        return nullptr;
    const QList<TWaveHistoryEntry>& history = document->versionManager().history();
    return row >= 0 && row < history.size() ? &history[row] : nullptr;
}

} // namespace

TWaveHistoryHooks& WaveHistoryHooks()
{
    static TWaveHistoryHooks hooks;
    return hooks;
}

TWaveHistoryModel::TWaveHistoryModel(TWave* document, QObject* parent)
    : TTableModel(parent)
    , m_selection(this)
    , m_document(document)
{
    if (document)
        connect(document, &TWave::signalHistoryCursorChange, this, &TWaveHistoryModel::refresh);
}

TWaveHistoryModel::~TWaveHistoryModel() = default;

int TWaveHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_before + m_after + 1;
}

int TWaveHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TWaveHistoryModel::data(const QModelIndex& index, int role) const
{
    const TWaveHistoryEntry* entry = index.isValid() ? WaveHistoryEntryAt(m_document, index.row()) : nullptr;
    if (!entry)
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return entry->undoText;
        if (column == 1)
            return entry->time.toString(QStringLiteral("hh:mm:ss"));
        if (column == 2)
            return entry->comment.isEmpty() ? entry->description : entry->comment;
        break;
    case Qt::DecorationRole:
        if (column == 0) {
            const char* name = row == m_currentRow ? "led_green 12" : row > m_currentRow ? "led_empty_green 12"
                                                                                          : "nil 12";
            return NamedPixmap(QString::fromLatin1(name));
        }
        break;
    case Qt::FontRole:
        if (row == m_savedRow) {
            if (const TFontRegistry* fonts = TFontRegistry::instance())
                return fonts->font(TFontRegistry::kDefaultRole, 1);
        }
        break;
    case Qt::TextAlignmentRole:
        if (column == 1)
            return kWaveHistoryCentred;
        break;
    case Qt::ForegroundRole:
        if (column == 0 && row == m_currentRow && GuiHooks().schemeColor)
            return GuiHooks().schemeColor(2);
        break;
    default:
        break;
    }
    return {};
}

bool TWaveHistoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 2 || !m_document)
        return false;
    const int64_t id = m_document->versionManager().idAtRow(index.row());
    if (!m_document->versionManager().setComment(id, value.toString()))
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant TWaveHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            static const char* const kTitles[] = {QT_TRANSLATE_NOOP("UI", "Version"), QT_TRANSLATE_NOOP("UI", "Time"),
                                                  QT_TRANSLATE_NOOP("UI", "Description")};
            if (section >= 0 && section < 3)
                return QCoreApplication::translate("UI", kTitles[section]);
        } else if (role == Qt::DecorationRole && section == 2) {
            return ThemedIcon(QStringLiteral("pen_itemviewheader 16"));
        } else if (role == Qt::TextAlignmentRole && section >= 0 && section < 3) {
            return section == 2 ? kWaveHistoryLeft : kWaveHistoryCentred;
        }
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

int32_t TWaveHistoryModel::selectedRow() const
{
    const QModelIndexList rows = m_selection.selectedRows();
    if (!rows.isEmpty())
        return rows.front().row();
    const QModelIndexList indexes = m_selection.selectedIndexes();
    return indexes.isEmpty() ? -1 : indexes.front().row();
}

void TWaveHistoryModel::refresh()
{
    const TApplication* application = TheApplication();
    if ((application && application->isQuitting()) || !m_document)
        return;
    TWaveVersionManager& versions = m_document->versionManager();
    const int32_t count = int32_t(versions.history().size());
    const int32_t position = count > 0 ? versions.historyPosition() : 0;
    const int32_t before = position;
    const int32_t after = count > 0 ? count - position - 1 : 0;
    if (m_currentRow < 0 || before != m_before || after != m_after) {
        beginResetModel();
        m_before = before;
        m_after = after;
        m_currentRow = position;
        endResetModel();
    } else {
        m_currentRow = position;
    }
    refreshSavedRow();
    if (rowCount() > 0) {
        m_selection.select(index(m_currentRow, 0),
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        emit signalWishRowVisible(m_currentRow, false);
    } else {
        m_selection.clearSelection();
    }
    if (WaveHistoryHooks().updateCommand)
        WaveHistoryHooks().updateCommand("ActClearHistory");
}

void TWaveHistoryModel::refreshSavedRow()
{
    if (!m_document)
        return;
    m_savedRow = m_document->versionManager().savedVersionIndex();
    if (m_savedRow >= 0)
        emit dataChanged(index(m_savedRow, 0), index(m_savedRow, 2));
}

bool TWaveHistoryModel::canActivateSelected() const
{
    const int32_t row = selectedRow();
    return m_document && row >= 0 && row != m_currentRow;
}

void TWaveHistoryModel::activateSelected()
{
    if (!canActivateSelected())
        return;
    TWaveVersionManager& versions = m_document->versionManager();
    versions.goTo(versions.idAtRow(selectedRow()));
}

void TWaveHistoryModel::clearHistory()
{
    if (!m_document || !AskOkCancel(tr("Confirm that you want to clear the history.")))
        return;
    m_document->versionManager().clearHistory();
}

void TWaveHistoryModel::deleteSelected()
{
    if (!canActivateSelected() || !AskOkCancel(tr("Confirm that you want to delete the selected version.")))
        return;
    TWaveVersionManager& versions = m_document->versionManager();
    versions.deleteVersion(versions.idAtRow(selectedRow()));
}

TRetainPtr<TWave> TWaveHistoryModel::openSelected()
{
    const TWaveHistoryEntry* entry = WaveHistoryEntryAt(m_document, std::max(selectedRow(), 0));
    if (!entry || !entry->version)
        return {};
    TRetainPtr<TWave> wave = TWave::createEmpty(m_document->type(), entry->version->samplePattern);
    {
        TScopedWaveMutationTracker use(*wave, false);
        const QMutexLocker lock(&wave->mutex());
        wave->versionManager().current() = entry->version->buildModel();
        wave->renewChangeStamp();
    }
    wave->versionManager().setupHistory();
    if (WaveHistoryHooks().insertIntoProject)
        WaveHistoryHooks().insertIntoProject(wave.get(), 2);
    return wave;
}
