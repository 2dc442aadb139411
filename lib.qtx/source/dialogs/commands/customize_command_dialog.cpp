#include "lib.qtx/source/dialogs/commands/customize_command_dialog.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/commands/action_item_model.h"
#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"
#include "lib.qtx/source/dialogs/commands/menu_item_tree_view.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QString CustomizeFormText(const char* text)
{
    return QCoreApplication::translate("CustomizeMenuDialog", text);
}

QString CustomizeDialogText(const char* text)
{
    return QCoreApplication::translate("TCustomizeCommandDialog", text);
}

QString MenuEntryText(const char* text)
{
    return QCoreApplication::translate("TCustomizeCommandDialog", text, "CustomizeMenuDialog");
}

// A double-click in a shortcut cell asks the model to edit the command
// (or to fold a menu row) when the cell says it can.
class TShortcutCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && (index.flags() & Qt::ItemIsEnabled) &&
            index.data(Qt::UserRole).toBool()) {
            model->setData(index, QVariant(), Qt::UserRole);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
};

struct TKindEntry
{
    int kind;
    const char* resetText;
    const char* slot;
};

constexpr TKindEntry kKindEntries[] = {
    {ck_Menu, QT_TRANSLATE_NOOP("TCustomizeCommandDialog", "Menu Configuration"),
     SLOT(_ActResetShowInMenu())},
    {ck_Bar, QT_TRANSLATE_NOOP("TCustomizeCommandDialog", "Command Bar Configuration"),
     SLOT(_ActResetShowInCommandBar())},
    {ck_KeyShortcut, QT_TRANSLATE_NOOP("TCustomizeCommandDialog", "Keyboard Shortcuts"),
     SLOT(_ActResetKeyShortcuts())},
    {ck_Keyword, QT_TRANSLATE_NOOP("TCustomizeCommandDialog", "Keywords"),
     SLOT(_ActResetKeywords())},
    {ck_MidiTrigger, QT_TRANSLATE_NOOP("TCustomizeCommandDialog", "MIDI Triggers"),
     SLOT(_ActResetMidiTriggers())},
    {ck_MouseGesture, QT_TRANSLATE_NOOP("TCustomizeCommandDialog", "Mouse Gestures"),
     SLOT(_ActResetMouseGestures())},
};

} // namespace

TCommandSearchMemory& CommandSearchMemory()
{
    static TCommandSearchMemory memory;
    return memory;
}

TCustomizeCommandDialog::TCustomizeCommandDialog(QWidget* parent, const QString& titleSuffix,
                                                 const QByteArray& menuKey, std::unique_ptr<TMenuItemNode> tree,
                                                 int kinds, bool embedded)
    : TDialog(parent, DialogWindowFlags(embedded, Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                      Qt::WindowCloseButtonHint))
    , m_tree(std::move(tree))
    , m_menuKey(menuKey)
    , m_titleSuffix(titleSuffix)
    , m_searchMode(CommandSearchMemory().mode)
    , m_embedded(embedded)
{
    if (!m_tree)
        m_tree = std::make_unique<TMenuItemNode>();
    m_filteredTree.reset(m_tree->filteredCopy(m_expression, m_searchMode));
    m_kinds = FilterCustomizeKinds(kinds);

    setupForm();

    if (m_embedded) {
        m_buttonBox->hide();
        setSizeGripEnabled(false);
    } else {
        setupButtonBox(m_buttonBox, 0, false);
        setPlacement(k_op_parentCenter);
    }

    m_searchedText->addAction(NamedIcon(QStringLiteral("zoom 12")), QLineEdit::LeadingPosition);
    m_searchedText->setClearButtonEnabled(true);

    if (!m_menuKey.isEmpty()) {
        const auto& isWorkspace = CommandTreeHooks().isWorkspace;
        const bool mainMenu = isWorkspace && isWorkspace(parent);
        m_titleSuffix += QStringLiteral(" (") + (mainMenu ? CustomizeDialogText("Main Menu Bar") : CustomizeDialogText("Menu Bar")) +
                         QLatin1Char(')');
    }
    if (!m_titleSuffix.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + m_titleSuffix);

    m_model = new TActionItemModel(this, m_menuKey, m_filteredTree.get(), m_kinds);
    m_model->rememberVisibility(*m_tree);

    // Tool windows ask for their command bar alone: nothing to search or reset.
    if (kinds == ck_Bar) {
        m_reset->hide();
        m_summary->hide();
        m_searchModeComboBox->hide();
        m_searchedText->hide();
        m_useWildchars->hide();
    }

    m_treeView->setDialog(this);
    m_treeView->setModel(m_model);
    auto* delegate = new TShortcutCellDelegate(m_treeView);
    for (int column : {TActionItemModel::kColumnKeySequence, TActionItemModel::kColumnKeyword,
                       TActionItemModel::kColumnMidiTrigger})
        m_treeView->setItemDelegateForColumn(column, delegate);

    m_menuItemInfo->setAutoFillBackground(true);
    QPalette palette = m_treeView->palette();
    if (const auto& infoColor = CommandTreeHooks().infoPanelColor) {
        const QColor color = infoColor();
        if (color.isValid())
            palette.setColor(QPalette::Window, color);
    }
    m_menuItemInfo->setPalette(palette);

    if (!(m_kinds & (ck_KeyShortcut | ck_Keyword | ck_MidiTrigger | ck_MouseGesture)))
        m_editShortcut->hide();

    auto* resetMenu = new QMenu(this);
    int entries = 0;
    for (const TKindEntry& entry : kKindEntries) {
        const int column = qCountTrailingZeroBits(uint32_t(entry.kind)) + 1;
        if (!(m_kinds & entry.kind)) {
            m_treeView->header()->setSectionHidden(column, true);
            continue;
        }
        QAction* action = resetMenu->addAction(MenuEntryText(entry.resetText));
        connect(action, SIGNAL(triggered()), this, entry.slot);
        ++entries;
    }
    if (entries > 1) {
        resetMenu->addSeparator();
        connect(resetMenu->addAction(MenuEntryText("All")), &QAction::triggered, this,
                &TCustomizeCommandDialog::_ActResetAll);
    }
    m_reset->setText(m_reset->text() + QStringLiteral("  "));
    m_reset->setMenu(resetMenu);

    auto* summaryMenu = new QMenu(this);
    summaryMenu->addAction(NamedIcon(QStringLiteral("printer 16")), MenuEntryText("Print Preview..."));
    summaryMenu->addAction(NamedIcon(QStringLiteral("list 16")), MenuEntryText("HTML Report"));
    m_summary->setText(m_summary->text() + QStringLiteral("  "));
    m_summary->setMenu(summaryMenu);

    {
        const QSignalBlocker blocker(m_searchModeComboBox);
        m_searchModeComboBox->addItem(CustomizeDialogText("Search Name"), int(csm_Name));
        m_searchModeComboBox->addItem(CustomizeDialogText("Search Name and Description"), int(csm_NameAndDescription));
        if (!m_menuKey.isEmpty())
            m_searchModeComboBox->addItem(CustomizeDialogText("Search Menu"), int(csm_Menu));
        if (m_kinds & ck_KeyShortcut)
            m_searchModeComboBox->addItem(CustomizeDialogText("Search Keyboard Shortcut"), int(csm_KeyShortcut));
        if (m_kinds & ck_Keyword)
            m_searchModeComboBox->addItem(CustomizeDialogText("Search Keyword"), int(csm_Keyword));
        if (m_kinds & ck_MidiTrigger)
            m_searchModeComboBox->addItem(CustomizeDialogText("Search MIDI Trigger"), int(csm_MidiTrigger));
    }
    const TCommandSearchMemory& memory = CommandSearchMemory();
    if (SelectComboBoxItemByData(m_searchModeComboBox, m_searchMode, true)) {
        const QSignalBlocker blocker(m_searchedText);
        m_searchedText->setText(memory.text);
        if (!memory.text.isEmpty())
            QMetaObject::invokeMethod(this, &TCustomizeCommandDialog::_Search, Qt::QueuedConnection);
    } else {
        // A mode this dialog does not offer: back to names, without the text.
        m_searchMode = csm_Name;
        SelectComboBoxItemByData(m_searchModeComboBox, csm_Name, true);
        m_filteredTree.reset(m_tree->filteredCopy(m_expression, m_searchMode));
        m_model->setRoot(m_filteredTree.get());
    }
    {
        const QSignalBlocker blocker(m_useWildchars);
        m_useWildchars->setChecked(memory.useWildcards);
    }
    m_searchedText->setFocus();
    m_treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

TCustomizeCommandDialog::~TCustomizeCommandDialog()
{
    // The model may not outlive the trees it points into.
    delete m_model;
}

void TCustomizeCommandDialog::setupForm()
{
    setObjectName(QStringLiteral("CustomizeMenuDialog"));
    resize(642, 586);
    setSizeGripEnabled(true);
    setProperty("WhatsThisButton", QStringLiteral("topRight"));
    setWindowTitle(CustomizeFormText("Customize Commands"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_searchModeComboBox = new QComboBox(this);
    m_searchModeComboBox->setObjectName(QStringLiteral("m_searchModeComboBox"));
    m_searchModeComboBox->setWhatsThis(CustomizeFormText("In this menu you can select which part of the commands is evaluated."));
    horizontalLayout->addWidget(m_searchModeComboBox);
    m_searchedText = new QLineEdit(this);
    m_searchedText->setObjectName(QStringLiteral("m_searchedText"));
    m_searchedText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_searchedText->setMinimumWidth(50);
    horizontalLayout->addWidget(m_searchedText);
    m_useWildchars = new QCheckBox(CustomizeFormText("Use Wildcards"), this);
    m_useWildchars->setObjectName(QStringLiteral("m_useWildchars"));
    m_useWildchars->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_useWildchars->setChecked(true);
    m_useWildchars->setWhatsThis(
        CustomizeFormText("If this option is activated, the wildcard characters \"*\"' and \"?\" can be used. The asterisk "
                 "character \"*\" substitutes for zero or more characters, and the question mark \"?\" substitutes "
                 "for any character.") +
        QStringLiteral("<br><br>") +
        CustomizeFormText("$TIP$ If the mode is \"Search by keyboard shortcut\", type \"*\" to display all the commands already "
                 "associated with a shortcut."));
    horizontalLayout->addWidget(m_useWildchars);
    horizontalLayout->addItem(new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_expandAll = new QToolButton(this);
    m_expandAll->setObjectName(QStringLiteral("m_expandAll"));
    m_expandAll->setIcon(QIcon(QStringLiteral(":/icons/tree_expand 16.png")));
    m_expandAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_expandAll->setAutoRaise(true);
    m_expandAll->setText(CustomizeFormText("Expand"));
    m_expandAll->setWhatsThis(CustomizeFormText("Expand the folder tree to make all items visible."));
    horizontalLayout->addWidget(m_expandAll);
    m_collapseAll = new QToolButton(this);
    m_collapseAll->setObjectName(QStringLiteral("m_collapseAll"));
    m_collapseAll->setIcon(QIcon(QStringLiteral(":/icons/tree_collapse 16.png")));
    m_collapseAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_collapseAll->setAutoRaise(true);
    m_collapseAll->setText(CustomizeFormText("Collapse"));
    m_collapseAll->setWhatsThis(CustomizeFormText("Collapse all levels of the folder tree."));
    horizontalLayout->addWidget(m_collapseAll);
    horizontalLayout->addItem(new QSpacerItem(14, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    m_treeView = new TMenuItemTreeView(this);
    m_treeView->setObjectName(QStringLiteral("m_treeView"));
    m_treeView->setUniformRowHeights(true);
    m_treeView->setWhatsThis(CustomizeFormText("Click to hide/show commands. Double-click to define/redefine shortcuts."));
    verticalLayout->addWidget(m_treeView);

    m_menuItemInfo = new QLabel(this);
    m_menuItemInfo->setObjectName(QStringLiteral("m_menuItemInfo"));
    m_menuItemInfo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_menuItemInfo->setMinimumHeight(40);
    m_menuItemInfo->setFrameShape(QFrame::Box);
    m_menuItemInfo->setFrameShadow(QFrame::Plain);
    m_menuItemInfo->setTextFormat(Qt::RichText);
    m_menuItemInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_menuItemInfo->setWordWrap(true);
    m_menuItemInfo->setIndent(2);
    m_menuItemInfo->setWhatsThis(CustomizeFormText("If available, more information about the selected command is displayed."));
    verticalLayout->addWidget(m_menuItemInfo);

    auto* horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_reset = new QPushButton(QIcon(QStringLiteral(":/icons/reset 16.png")), CustomizeFormText("Reset"), this);
    m_reset->setObjectName(QStringLiteral("m_reset"));
    m_reset->setWhatsThis(CustomizeFormText("Reset to factory defaults."));
    horizontalLayout2->addWidget(m_reset);
    m_summary = new QPushButton(QIcon(QStringLiteral(":/icons/document_blank 16.png")), CustomizeFormText("Summary"), this);
    m_summary->setObjectName(QStringLiteral("m_summary"));
    m_summary->setWhatsThis(
        CustomizeFormText("This opens a menu from which you can visualize a summary of the shortcuts.") +
        QStringLiteral("\n<ul>\n<li>") +
        CustomizeFormText("The summary can be previewed then printed, provided a printer is connected.") +
        QStringLiteral("</li>\n<li>") + CustomizeFormText("The summary can be open in your Web browser.") +
        QStringLiteral("</li>\n</ul>"));
    horizontalLayout2->addWidget(m_summary);
    m_editShortcut = new QPushButton(QIcon(QStringLiteral(":/icons/options 12.png")), CustomizeFormText("Edit Shortcut..."), this);
    m_editShortcut->setObjectName(QStringLiteral("m_editShortcut"));
    m_editShortcut->setEnabled(false);
    m_editShortcut->setWhatsThis(CustomizeFormText("Click here to edit the shortcut of the selected command."));
    horizontalLayout2->addWidget(m_editShortcut);
    horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    horizontalLayout2->addWidget(m_buttonBox);
    verticalLayout->addLayout(horizontalLayout2);

    connect(m_editShortcut, &QPushButton::clicked, this, &TCustomizeCommandDialog::_EditShortcut);
    connect(m_searchModeComboBox, &QComboBox::currentIndexChanged, this, &TCustomizeCommandDialog::_NewSearchMode);
    connect(m_useWildchars, &QCheckBox::clicked, this, &TCustomizeCommandDialog::_Search);
    connect(m_expandAll, &QToolButton::clicked, m_treeView, &QTreeView::expandAll);
    connect(m_collapseAll, &QToolButton::clicked, m_treeView, &QTreeView::collapseAll);
    connect(m_searchedText, &QLineEdit::textChanged, this, &TCustomizeCommandDialog::_Search);
}

void TCustomizeCommandDialog::_Search()
{
    const QString text = m_searchedText->text();
    if (m_useWildchars->isChecked()) {
        m_expression = QRegularExpression::fromWildcard(text, Qt::CaseInsensitive,
                                                        QRegularExpression::UnanchoredWildcardConversion);
    } else {
        m_expression = QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
    }
    std::unique_ptr<TMenuItemNode> filtered(m_tree->filteredCopy(m_expression, m_searchMode));
    m_model->setRoot(filtered.get());
    m_filteredTree = std::move(filtered);
    m_menuItemInfo->clear();
    m_treeView->expandAll();
}

void TCustomizeCommandDialog::_NewSearchMode()
{
    m_searchMode = m_searchModeComboBox->currentData().toInt();
    _Search();
    m_searchedText->setFocus();
}

void TCustomizeCommandDialog::reset(const QString& question, int mask, bool menuMark, bool barMark,
                                    int shortcutKinds, bool searchAgain)
{
    if (!AskOkCancel(question, 0, {}, this))
        return;
    if (!m_filteredTree->resetToFactory(m_menuKey, mask))
        return;
    m_model->setRoot(m_filteredTree.get());
    m_treeView->header()->resizeSections(QHeaderView::ResizeToContents);
    if (menuMark)
        m_model->markMenuChanged();
    if (barMark)
        m_model->markBarChanged();
    m_model->markShortcutKinds(shortcutKinds);
    if (searchAgain)
        _Search();
}

void TCustomizeCommandDialog::_ActResetShowInMenu()
{
    reset(CustomizeDialogText("The visibility of menu entries will be reset to factory settings."), 0x01, true, false, 0,
          false);
}

void TCustomizeCommandDialog::_ActResetShowInCommandBar()
{
    reset(CustomizeDialogText("The visibility of Command bar buttons will be reset to factory settings."), 0x02, false, true,
          0, true);
}

void TCustomizeCommandDialog::_ActResetKeyShortcuts()
{
    reset(CustomizeDialogText("The key shortcuts will be reset to factory settings."), 0x04, false, false, 1, true);
}

void TCustomizeCommandDialog::_ActResetKeywords()
{
    reset(CustomizeDialogText("Keywords will be reset to factory settings."), 0x08, false, false, 2, true);
}

void TCustomizeCommandDialog::_ActResetMidiTriggers()
{
    reset(CustomizeDialogText("MIDI triggers will be reset to factory settings."), 0x10, false, false, 4, true);
}

void TCustomizeCommandDialog::_ActResetMouseGestures()
{
    reset(CustomizeDialogText("Mouse gestures will be reset to factory settings."), 0x20, false, false, 8, true);
}

void TCustomizeCommandDialog::_ActResetAll()
{
    reset(CustomizeDialogText("All displayed settings will be lost and reset to the values originally set by $APP_NAME$."),
          0x3F, true, true, 1 | 2 | 4 | 8, false);
}

void TCustomizeCommandDialog::_EditShortcut()
{
    const QModelIndex current = m_treeView->currentIndex();
    if (!current.isValid() || current.model() != m_model)
        return;
    m_model->setData(current.siblingAtColumn(TActionItemModel::kColumnKeySequence), QVariant(), Qt::UserRole);
}

void TCustomizeCommandDialog::onAccepted()
{
    TCommandSearchMemory& memory = CommandSearchMemory();
    memory.mode = m_searchModeComboBox->currentData().toInt();
    memory.text = m_searchedText->text();
    memory.useWildcards = m_useWildchars->isChecked();
}

void TCustomizeCommandDialog::onRejected(int result)
{
    (void)result;
    // Visibility clicks went into the option store at once; Cancel takes
    // them back so that no menu keeps a change the user dropped.
    m_model->restoreVisibility();
}

TCustomizeDialogAdapter::TCustomizeDialogAdapter(TCustomizeCommandDialog* dialog,
                                                 std::shared_ptr<QList<TActionRegistry*>> registries)
    : TDialogAdapter(dialog)
    , m_registries(std::move(registries))
{
}

TCustomizeDialogAdapter::~TCustomizeDialogAdapter()
{
    if (m_registries) {
        qDeleteAll(*m_registries);
        m_registries->clear();
    }
}

void TCustomizeDialogAdapter::accept()
{
    TDialogAdapter::accept();
    if (auto* customize = qobject_cast<TCustomizeCommandDialog*>(dialog()))
        customize->model()->applyChanges(nullptr, true);
}

void OpenCustomizeCommandDialog(QWidget* parent, const QString& titleSuffix, QWidget* menuBarWidget,
                                const QByteArray& menu, TActionRegistry* registry, int kinds, int menuStyle)
{
    auto root = std::make_unique<TMenuItemNode>();
    if (const auto& build = CommandTreeHooks().buildMenu)
        build(menu, menuBarWidget, registry, root.get(), menuStyle, kinds == ck_Bar);
    TCustomizeCommandDialog dialog(parent, titleSuffix, menu, std::move(root), kinds, false);
    const int result = dialog.TDialogBase::exec();
    dialog.model()->applyChanges(&menu, result == QDialog::Accepted);
}

TCustomizeDialogAdapter* CreateEmbeddedCustomizeDialog(QWidget* parent, const QString& titleSuffix,
                                                       std::unique_ptr<TMenuItemNode> tree,
                                                       std::shared_ptr<QList<TActionRegistry*>> registries,
                                                       int kinds)
{
    auto* dialog = new TCustomizeCommandDialog(parent, titleSuffix, {}, std::move(tree), kinds, true);
    return new TCustomizeDialogAdapter(dialog, std::move(registries));
}
