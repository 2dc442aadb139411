#include "lib.qtx/source/widgets/folder_completion.h"

#include "foundation/folders/directory_scanner.h"
#include "foundation/paths/file_dialog_filter.h"
#include "foundation/paths/path.h"
#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/wait_cursor.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/widgets/line_edit.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// Process-wide: when a completer popup was last hidden (0: never).
std::atomic<int64_t> gPopupHiddenAt{0};

} // namespace

TFolderContentsModel::TFolderContentsModel(QObject* owner)
    : QAbstractListModel(owner)
    , m_owner(owner)
{
}

TFolderContentsModel::~TFolderContentsModel() = default;

void TFolderContentsModel::setFolder(const QString& folder, const TFileDialogFilter& filters)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    const TScopedWaitCursor waitCursor;
    QStringList patterns;
    for (int i = 0; i < filters.count(); ++i) {
        for (const QString& pattern : filters.entryAt(i).patterns) {
            if (pattern.contains(u'*') || pattern.contains(u'?'))
                patterns.append(pattern);
        }
    }
    // By lower-case forms: "beta" stays before "Gamma".
    std::vector<std::pair<QString, QString>> sorted;
    if (!folder.isEmpty() && !patterns.isEmpty()) {
        for (const QString& path : FindFiles(folder, false, patterns.join(u'|'))) {
            QString name = TPath::fileName(path);
            sorted.emplace_back(name.toLower(), std::move(name));
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QString> names;
    names.reserve(qsizetype(sorted.size()));
    for (auto& entry : sorted)
        names.append(std::move(entry.second));
    beginResetModel();
    m_fileNames = std::move(names);
    endResetModel();
}

void TFolderContentsModel::_Update()
{
    const auto* owner = dynamic_cast<const IFolderContentsOwner*>(m_owner.data());
    if (!owner)
        return;
    if (const TFileSelector* selector = owner->folderContentsSelector())
        setFolder(owner->folderContentsPath(), selector->filters);
}

int TFolderContentsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fileNames.size());
}

QModelIndex TFolderContentsModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QVariant TFolderContentsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_fileNames.size())
        return QVariant();
    return m_fileNames[index.row()];
}

Qt::ItemFlags TFolderContentsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : QAbstractListModel::flags(index);
}

TFileSystemCompleter::TFileSystemCompleter(TFolderContentsModel* model, QObject* parent)
    : QCompleter(model, parent)
    , m_model(model)
{
    setCaseSensitivity(Qt::CaseInsensitive);
    setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    setWrapAround(true);
    setCompletionRole(Qt::DisplayRole);
    setCompletionMode(QCompleter::PopupCompletion);
    setMaxVisibleItems(kMaxVisibleItems);
    connect(this, qOverload<const QModelIndex&>(&QCompleter::activated), this, &TFileSystemCompleter::_Pick);
}

TFileSystemCompleter::~TFileSystemCompleter() = default;

void TFileSystemCompleter::setLineEdit(TLineEdit* lineEdit)
{
    m_lineEdit = lineEdit;
    if (lineEdit)
        setWidget(lineEdit->lineEdit() ? static_cast<QWidget*>(lineEdit->lineEdit()) : lineEdit);
    popup()->installEventFilter(this);
}

QList<QString> TFileSystemCompleter::currentFileNames() const
{
    m_model->_Update();
    return m_model->fileNames();
}

bool TFileSystemCompleter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched == popup()) {
        gPopupHiddenAt = ElapsedMilliseconds();
        setCompletionMode(QCompleter::PopupCompletion);
        setMaxVisibleItems(kMaxVisibleItems);
        if (m_lineEdit)
            m_lineEdit->releaseButtons();
    }
    return QCompleter::eventFilter(watched, event);
}

void TFileSystemCompleter::_ShowUnfilteredPopup()
{
    const int64_t hiddenAt = gPopupHiddenAt;
    if (hiddenAt != 0 && ElapsedMilliseconds() - hiddenAt < kReopenDelayMs)
        return;
    m_model->_Update();
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setMaxVisibleItems(kMaxVisibleItems);
    setCompletionPrefix(QString());
    complete(m_lineEdit ? m_lineEdit->rect() : QRect());
    if (m_fileListButton)
        SendMouseRelease(m_fileListButton, false);
}

void TFileSystemCompleter::_Pick(const QModelIndex& index)
{
    if (!m_lineEdit)
        return;
    m_lineEdit->setText(index.data(Qt::DisplayRole).toString(), 2, false);
    m_lineEdit->setFocus();
}
