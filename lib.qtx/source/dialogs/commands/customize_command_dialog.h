#pragma once

// TCustomizeCommandDialog, "Customize Commands": the commands of a menu
// tree or of the command categories, with check boxes that show or hide
// menu entries and command-bar buttons, a search, the shortcuts dialog of
// a command and resets to the factory settings. It opens modally for a
// menu and its command bar, or embedded in the backstage options page
// through a TCustomizeDialogAdapter. Visibility clicks take effect at once;
// Cancel puts back the visibility found on opening. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/base/dialog_adapter.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QToolButton;
class QWidget;
class TActionItemModel;
class TActionRegistry;
class TMenuItemTreeView;
struct TMenuItemNode;

enum ECustomizeKind : int {
    ck_Menu = 0x01,
    ck_Bar = 0x02,
    ck_KeyShortcut = 0x04,
    ck_Keyword = 0x08,
    ck_MidiTrigger = 0x10,
    ck_MouseGesture = 0x20,
};

enum ECommandSearchMode : int {
    csm_Name = 0,
    csm_NameAndDescription = 1,
    csm_Menu = 2,
    csm_KeyShortcut = 3,
    csm_MidiTrigger = 4,
    csm_Keyword = 5,
};

// The search state kept from one opening to the next (never written to a
// file); updated only when a dialog is accepted.
struct TCommandSearchMemory
{
    int mode = csm_Name;
    QString text;
    bool useWildcards = true;
};
TCommandSearchMemory& CommandSearchMemory();

class TCustomizeCommandDialog : public TDialog
{
    Q_OBJECT

public:
    TCustomizeCommandDialog(QWidget* parent, const QString& titleSuffix, const QByteArray& menuKey,
                            std::unique_ptr<TMenuItemNode> tree, int kinds, bool embedded);
    ~TCustomizeCommandDialog() override;

    TActionItemModel* model() const { return m_model; }
    TMenuItemTreeView* treeView() const { return m_treeView; }
    QLabel* infoLabel() const { return m_menuItemInfo; }
    QPushButton* editShortcutButton() const { return m_editShortcut; }
    const TMenuItemNode* filteredTree() const { return m_filteredTree.get(); }
    int kinds() const { return m_kinds; }
    int searchMode() const { return m_searchMode; }

public slots:
    void _Search();
    void _NewSearchMode();
    void _ActResetAll();
    void _ActResetShowInCommandBar();
    void _ActResetShowInMenu();
    void _ActResetMouseGestures();
    void _ActResetMidiTriggers();
    void _ActResetKeywords();
    void _ActResetKeyShortcuts();
    void _EditShortcut();

protected:
    void onAccepted() override;
    void onRejected(int result) override;

private:
    void setupForm();
    void reset(const QString& question, int mask, bool menuMark, bool barMark, int shortcutKinds, bool searchAgain);

    TActionItemModel* m_model = nullptr;
    std::unique_ptr<TMenuItemNode> m_tree;
    std::unique_ptr<TMenuItemNode> m_filteredTree;
    QByteArray m_menuKey;
    int m_kinds = 0;
    QString m_titleSuffix;
    QRegularExpression m_expression;
    int m_searchMode = csm_Name;
    bool m_embedded = false;

    QComboBox* m_searchModeComboBox = nullptr;
    QLineEdit* m_searchedText = nullptr;
    QCheckBox* m_useWildchars = nullptr;
    QToolButton* m_expandAll = nullptr;
    QToolButton* m_collapseAll = nullptr;
    TMenuItemTreeView* m_treeView = nullptr;
    QLabel* m_menuItemInfo = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_summary = nullptr;
    QPushButton* m_editShortcut = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// The customisation dialog as a page of the backstage options page; owns
// the registries its caller made for the category tree.
class TCustomizeDialogAdapter : public TDialogAdapter
{
    Q_OBJECT

public:
    TCustomizeDialogAdapter(TCustomizeCommandDialog* dialog, std::shared_ptr<QList<TActionRegistry*>> registries);
    ~TCustomizeDialogAdapter() override;

    // Ends the dialog as accepted, then applies its changes.
    void accept() override;

private:
    std::shared_ptr<QList<TActionRegistry*>> m_registries;
};

// Builds the tree of the menu, runs the dialog modally and applies what
// the user changed when it was accepted.
void OpenCustomizeCommandDialog(QWidget* parent, const QString& titleSuffix, QWidget* menuBarWidget,
                                const QByteArray& menu, TActionRegistry* registry, int kinds, int menuStyle);

TCustomizeDialogAdapter* CreateEmbeddedCustomizeDialog(QWidget* parent, const QString& titleSuffix,
                                                       std::unique_ptr<TMenuItemNode> tree,
                                                       std::shared_ptr<QList<TActionRegistry*>> registries,
                                                       int kinds);
