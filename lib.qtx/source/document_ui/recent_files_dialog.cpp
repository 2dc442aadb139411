#include "lib.qtx/source/document_ui/recent_files_dialog.h"

#include "lib.qtx/source/dialogs/event_monitors.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/history/lru_item_model.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/view_filter_field.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

namespace {

// Name, folder and usage date: every column sorts; the name is what the
// search field filters.
const TViewColumnInfo kRecentFilesDialogColumns[] = {
    {TLruItemModel::kName, 1, 0, 0, TViewColumnInfo::Searchable, {}},
    {TLruItemModel::kPath, 1, 1, 0, 0, {}},
    {TLruItemModel::kUsageDate, 1, 3, 0, 0, {}},
    {-1, 0, 0, 0, 0, {}},
};

QString RecentFilesDialogText(const char* text)
{
    return QCoreApplication::translate("RecentFilesDialog", text);
}

} // namespace

void Ui_RecentFilesDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("RecentFilesDialog");
    dialog->resize(766, 393);
    dialog->setSizeGripEnabled(true);
    dialog->setProperty("WhatsThisButton", QStringLiteral("bottomLeft"));
    auto* grid = new QGridLayout(dialog);

    auto* top = new QHBoxLayout();
    m_onlyShowRecentlyCreatedFiles = new QCheckBox(dialog);
    m_onlyShowRecentlyCreatedFiles->setObjectName("m_onlyShowRecentlyCreatedFiles");
    top->addWidget(m_onlyShowRecentlyCreatedFiles);
    top->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_2 = new QLabel(dialog);
    label_2->setObjectName("label_2");
    top->addWidget(label_2);
    m_searchField = new TLineEdit(dialog);
    m_searchField->setObjectName("m_searchField");
    m_searchField->setMinimumWidth(30);
    m_searchField->setMaximumWidth(150);
    top->addWidget(m_searchField);
    label_2->setBuddy(m_searchField);
    grid->addLayout(top, 0, 0);

    m_lruItems = new TTableView(dialog);
    m_lruItems->setObjectName("m_lruItems");
    grid->addWidget(m_lruItems, 1, 0);

    auto* bottom = new QHBoxLayout();
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName("m_buttonBox");
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    bottom->addWidget(m_buttonBox);
    grid->addLayout(bottom, 2, 0);

    retranslateUi(dialog);
    QObject::connect(m_buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(m_buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_RecentFilesDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("TRecentFilesDialog", "Recently Used Files"));
    m_onlyShowRecentlyCreatedFiles->setText(RecentFilesDialogText("Only Show Recently Created Files"));
    m_onlyShowRecentlyCreatedFiles->setWhatsThis(RecentFilesDialogText(
        "If this option is activated, only the files that have not been opened since they were created by "
        "$APP_NAME$, are displayed. This is the case for files that are rendered in the background, for "
        "example.\n\n$INFO$ These files always have a different icon and their names are shown in a different "
        "color."));
    label_2->setText(RecentFilesDialogText("Search"));
    m_lruItems->setWhatsThis(RecentFilesDialogText(
        "<b>Recently used files</b><p>\nThe list can be sorted.<br>\n$TIP$Start typing to locate a file name "
        "quickly, then press Return to open it.\n$TIP$In most cases, you can select several files and open them "
        "at the same time."));
}

TRecentFilesDialog::TRecentFilesDialog(QWidget* parent, int32_t list, int32_t typeId, bool checkable)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    ShareWhatsThisWithBuddies(this, false);
    setupButtonBox(m_buttonBox, 0, false);

    m_model = new TLruItemModel(this, list, checkable ? 1 : 0);
    m_model->load(typeId);

    if (list == TFilePathHistory::kFavourites) {
        setWindowTitle(QCoreApplication::translate("TRecentFilesDialog", "Favorite Files"));
        m_onlyShowRecentlyCreatedFiles->hide();
    }

    (void)CreateItemViewShortcutOverrider(m_lruItems, TItemViewShortcutOverrider::kListCommands);
    m_header = new TViewHorizontalHeader(m_lruItems, kRecentFilesDialogColumns);
    m_lruItems->setHorizontalHeader(m_header);
    m_header->setVisible(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(true);
    QHeaderView* vertical = m_lruItems->verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(vertical->minimumSectionSize());

    m_lruItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lruItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lruItems->setSortingEnabled(true);
    m_lruItems->setTabKeyNavigation(false);
    // Every click toggles a row: the toggled rows are the checked ones.
    m_lruItems->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lruItems->setDragEnabled(true);
    m_lruItems->setDragDropMode(QAbstractItemView::DragDrop);
    m_searchField->setEraseButton(true);
    TViewHelper* helper = m_lruItems->viewHelper();
    SetViewFilterField(helper, m_searchField);

    m_selection = new QItemSelectionModel(m_model, this);
    helper->setModel(m_model, m_selection, kRecentFilesDialogColumns, m_model->proxy());
    m_model->setSelectionModel(m_selection);
    m_model->sort(TLruItemModel::kUsageDate, Qt::AscendingOrder);
    m_header->setSortIndicator(TLruItemModel::kUsageDate, Qt::AscendingOrder);

    connect(m_lruItems, &QAbstractItemView::activated, this, &QDialog::accept);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &TRecentFilesDialog::_OnSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TRecentFilesDialog::_OnUpdatedSelectionModel);
    connect(helper, &TViewHelper::signalSelectionModelNeedsRefresh, this,
            &TRecentFilesDialog::_OnUpdatedSelectionModel);
    connect(m_model, &QAbstractItemModel::layoutChanged, m_selection, &QItemSelectionModel::clearSelection);

    _OnUpdatedSelectionModel();
    connect(m_onlyShowRecentlyCreatedFiles, &QCheckBox::clicked, this,
            &TRecentFilesDialog::_OnlyShowRecentlyWrittenFiles);
    // Nothing answers the request: a right click shows no menu here.
    m_lruItems->setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusWidgetLater(m_searchField);
}

TRecentFilesDialog::~TRecentFilesDialog() = default;

void TRecentFilesDialog::_OnSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_selectionDepth != 0)
        return;
    ++m_selectionDepth;
    // The marks live on the first column, whatever cell was toggled.
    for (const QModelIndex& index : deselected.indexes())
        m_model->setData(m_model->index(index.row(), TLruItemModel::kName), int(Qt::Unchecked), Qt::CheckStateRole);
    for (const QModelIndex& index : selected.indexes())
        m_model->setData(m_model->index(index.row(), TLruItemModel::kName), int(Qt::Checked), Qt::CheckStateRole);
    _OnUpdatedSelectionModel();
    --m_selectionDepth;
}

void TRecentFilesDialog::_OnUpdatedSelectionModel()
{
    // Rows, not selection ranges: one row may be held by a range per cell
    // and one range may hold several rows.
    QSet<int> rows;
    for (const QItemSelectionRange& range : m_selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    }
    const qsizetype selected = rows.size();
    const bool enable = m_model->multiPick() ? selected > 0 : selected == 1;
    if (QPushButton* ok = m_buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(enable);
}

void TRecentFilesDialog::_OnlyShowRecentlyWrittenFiles(bool on)
{
    TViewHelper* helper = m_lruItems->viewHelper();
    helper->beginKeptFilter();
    TLruFilterProxyModel::setOnlyWrittenFiles(m_model->proxy(), on);
    helper->endKeptFilter(on);
}

void TRecentFilesDialog::onAccepted()
{
    collectSelectedFiles();
}

void TRecentFilesDialog::collectSelectedFiles()
{
    m_result.clear();
    const QAbstractItemModel* shown = m_lruItems->model();
    const TViewHelper* helper = m_lruItems->viewHelper();
    const QList<TLruItem>& items = m_model->items();
    for (int row = 0; shown && row < shown->rowCount(); ++row) {
        const QModelIndex index = shown->index(row, TLruItemModel::kName);
        if (index.data(Qt::CheckStateRole).toInt() != Qt::Checked)
            continue;
        const int sourceRow = helper->sourceIndexFromView(index).row();
        if (sourceRow < 0 || sourceRow >= items.size())
            continue;
        const QString& path = items[sourceRow].path;
        if (path.contains(u'|'))
            m_result.append(SplitMultiFilePath(path));
        else
            m_result.append(path);
    }
}

QStringList ChooseRecentFiles(QWidget* parent, int list, const QByteArray& typeKey, bool checkable)
{
    TDocManager* manager = GetDocManager();
    const TMetaDocument* type = manager ? manager->findMetaDocument(typeKey) : nullptr;
    TRecentFilesDialog dialog(parent, list, type ? type->id() : 0, checkable);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenPaths();
}
