#include "lib.qtx/source/dialogs/item_views/item_models.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include <QtWidgets/QFileIconProvider>

// ---- Table model.

TTableModel::TTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

TTableModel::~TTableModel() = default;

void TTableModel::beginReset()
{
    if (m_resetDepth++ == 0)
        beginResetModel();
}

void TTableModel::endReset()
{
    if (m_resetDepth <= 0)
        return;
    if (--m_resetDepth == 0)
        endResetModel();
}

void TTableModel::_newValue(double value)
{
    (void)value;
}

void TTableModel::_reset()
{
    beginResetModel();
    endResetModel();
}

void TTableModel::_notifyAllDataChanged()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

void TTableModel::_currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    (void)current;
    (void)previous;
}

// ---- Tree model.

TTreeModel::TTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

TTreeModel::~TTreeModel() = default;

void TTreeModel::_reset()
{
    beginResetModel();
    endResetModel();
}

void TTreeModel::_CurrentNodeChanged(const QModelIndex& current, const QModelIndex& previous)
{
    (void)current;
    (void)previous;
}

// ---- Standard item model.

TStandardItemModel::TStandardItemModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

TStandardItemModel::~TStandardItemModel() = default;

// ---- Styled file system model.

TStyledFileSystemModel::TStyledFileSystemModel(QObject* parent, bool watch)
    : QFileSystemModel(parent)
{
    const auto& provider = DialogUiHooks().fileIconProvider;
    m_iconProvider = provider ? provider() : nullptr;
    if (m_iconProvider)
        setIconProvider(m_iconProvider);
    Options options = DontResolveSymlinks | DontUseCustomDirectoryIcons;
    if (!watch)
        options |= DontWatchForChanges;
    setOptions(options);
}

TStyledFileSystemModel::~TStyledFileSystemModel() = default;

QVariant TStyledFileSystemModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0 && m_iconProvider) {
        const TGuiApplication* application = TheGuiApplication();
        if (application && application->isThemeChanged())
            return m_iconProvider->icon(fileInfo(index));
    }
    return QFileSystemModel::data(index, role);
}
