#include "source/wave_view/history_control.h"

#include "source/wave/wave.h"
#include "source/wave/wave_history_model.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/dialogs/event_monitors.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/dialogs/item_views/table_view_memento.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolBar>

namespace {

constexpr char kHistoryControlMenuBar[] = "MenuBarWaveHistory";
constexpr char kHistoryControlHelpTopic[] = "wave_history";

} // namespace

TWaveHistoryModel* WaveHistoryModelOf(TWave& document)
{
    if (auto* model = document.findChild<TWaveHistoryModel*>(QString(), Qt::FindDirectChildrenOnly))
        return model;
    return new TWaveHistoryModel(&document, &document);
}

TWaveHistoryControl::TWaveHistoryControl(QWidget* parent)
    : TMainWindow(parent, QByteArray(), 0, Qt::Widget,
                  QCoreApplication::translate("TWaveHistoryControl", "History window"),
                  QByteArrayLiteral("WaveHistory"), QByteArrayLiteral(kHistoryControlMenuBar), 0)
    , m_mementos(new TTableViewMementoMap(this))
{
    setObjectName(QStringLiteral("WaveHistory"));
    // A page of the panel, not a window that closes itself.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    QMenuBar* menuBar = commandBarBuilder().createMenuBar(nullptr);
    menuBar->setParent(central);
    menuBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    commandBarBuilder().buildMenus();
    grid->addWidget(menuBar, 0, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    if (QToolBar* commandBar = commandBarBuilder().createCommandBar()) {
        commandBar->setParent(central);
        commandBar->setMovable(false);
        commandBar->setIconSize(QSize(16, 16));
        commandBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        commandBarBuilder().buildCommandBars();
        grid->addWidget(commandBar, 0, 2);
    }

    m_table = new TTableView(central);
    m_table->setObjectName(QStringLiteral("m_table"));
    QHeaderView* header = m_table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSortIndicatorShown(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setHighlightSections(false);
    header->setResizeContentsPrecision(0);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->verticalHeader()->minimumSectionSize());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    CreateItemViewShortcutOverrider(m_table, TItemViewShortcutOverrider::kHistoryCommands);
    grid->addWidget(m_table, 1, 0, 1, 3);
    setCentralWidget(central);

    connect(m_table, &QAbstractItemView::doubleClicked, this, &TWaveHistoryControl::_ItemDoubleClicked);
    connect(m_table, &QWidget::customContextMenuRequested, this, &TWaveHistoryControl::_ContextMenu);
}

TWaveHistoryControl::~TWaveHistoryControl() = default;

TWaveHistoryModel* TWaveHistoryControl::model() const
{
    return qobject_cast<TWaveHistoryModel*>(m_table->model());
}

void TWaveHistoryControl::detach()
{
    if (TWaveHistoryModel* current = model()) {
        disconnect(current, nullptr, this, nullptr);
        disconnect(current->selectionModel(), nullptr, this, nullptr);
    }
}

void TWaveHistoryControl::activatedDocument(TDocument* previous, TDocument* current)
{
    if (auto* previousWave = qobject_cast<TWave*>(previous)) {
        if (m_table->model() && m_table->model() == previousWave->findChild<TWaveHistoryModel*>())
            m_mementos->save(previousWave, m_table);
    }
    detach();
    auto* wave = qobject_cast<TWave*>(current);
    m_wave = wave;
    if (!wave) {
        m_table->setModel(nullptr);
        return;
    }
    TWaveHistoryModel* history = WaveHistoryModelOf(*wave);
    if (m_table->model() != history) {
        m_table->setModel(history);
        QItemSelectionModel* made = m_table->selectionModel();
        m_table->setSelectionModel(history->selectionModel());
        // The one the view made for the model is of no use next to the document's.
        if (made && made != history->selectionModel() && made->parent() == m_table)
            made->deleteLater();
    }
    connect(history->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TWaveHistoryControl::_SelectionChanged);
    connect(history, &TWaveHistoryModel::signalWishRowVisible, this, &TWaveHistoryControl::_MakeRowVisible);
    // The re-sync asks to show the current row; the user's own scroll
    // position of this document comes back after it.
    history->refresh();
    m_mementos->restore(wave, history, m_table);
}

void TWaveHistoryControl::focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument)
{
    activatedDocument(oldDocument, newDocument);
}

QAbstractItemView* TWaveHistoryControl::pageList() const
{
    return m_table;
}

QObject* TWaveHistoryControl::ForwardTarget(const TCommandDescriptor*, const QVariant&)
{
    return this;
}

QString TWaveHistoryControl::HelpPageName(bool withExtension, QByteArray* latin1) const
{
    QString name = QString::fromLatin1(kHistoryControlHelpTopic);
    if (withExtension)
        name += QLatin1String(".html");
    if (latin1)
        *latin1 = name.toLatin1();
    return name;
}

QList<QAction*> TWaveHistoryControl::contextMenuActions(const QPoint& viewportPoint)
{
    if (!m_table->indexAt(viewportPoint).isValid())
        return {};
    const QMenuBar* bar = commandBarBuilder().menuBar();
    return bar ? bar->actions() : QList<QAction*>();
}

void TWaveHistoryControl::_ContextMenu(const QPoint& viewportPoint)
{
    const QList<QAction*> actions = contextMenuActions(viewportPoint);
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    for (QAction* action : actions) {
        // A menu of the bar shows as its entries, not as a sub-menu.
        if (QMenu* sub = action->menu())
            menu.addActions(sub->actions());
        else
            menu.addAction(action);
    }
    menu.exec(m_table->viewport()->mapToGlobal(viewportPoint));
}

void TWaveHistoryControl::_SelectionChanged(const QItemSelection&, const QItemSelection&)
{
    if (TActionRegistry* registry = actionRegistry())
        registry->updateActions({"ActDeleteSelectedVersion", "ActRestoreSelectedVersion"});
}

void TWaveHistoryControl::_ItemDoubleClicked(const QModelIndex& index)
{
    TWaveHistoryModel* history = model();
    if (!index.isValid() || !history)
        return;
    history->selectionModel()->select(history->index(index.row(), 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Refused for the current version's row.
    history->activateSelected();
}

void TWaveHistoryControl::_MakeRowVisible(int row)
{
    ScrollToRow(m_table, row);
}

// --- commands ---

void TWaveHistoryControl::_ActUndo()
{
    TWave* wave = m_wave;
    if (!reportCommandState(wave && wave->versionManager().canUndo()))
        return;
    wave->versionManager().undo();
}

void TWaveHistoryControl::_ActRedo()
{
    TWave* wave = m_wave;
    if (!reportCommandState(wave && wave->versionManager().canRedo()))
        return;
    wave->versionManager().redo();
}

void TWaveHistoryControl::_ActRestoreSelectedVersion()
{
    TWaveHistoryModel* history = model();
    if (!reportCommandState(history && history->canActivateSelected()))
        return;
    history->activateSelected();
}

void TWaveHistoryControl::_ActOpenSelectedVersion()
{
    TWaveHistoryModel* history = model();
    if (!reportCommandState(history != nullptr))
        return;
    history->openSelected();
}

void TWaveHistoryControl::_ActDeleteSelectedVersion()
{
    TWaveHistoryModel* history = model();
    if (!reportCommandState(history && history->canActivateSelected()))
        return;
    history->deleteSelected();
}

void TWaveHistoryControl::_ActClearHistory()
{
    TWaveHistoryModel* history = model();
    if (!reportCommandState(history && history->rowCount() > 1))
        return;
    history->clearHistory();
}

void InstallWaveHistoryPage()
{
    TDocumentPanelPageFactory& factory = HistoryPanelPageFactory();
    if (!factory.audioFilePage)
        factory.audioFilePage = [](QWidget* parent) -> QWidget* { return new TWaveHistoryControl(parent); };
}
