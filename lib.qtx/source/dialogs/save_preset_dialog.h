#pragma once

// Saving a preset under a new name: TSavePresetBox (a tree of the preset
// files and sub-folders of a class, a name field, a new-folder button, a
// link to the storage folder, the optional global/project domain choice and
// an optional shortcut check box), TSavePresetDialog ("Save Preset As")
// around it, TPresetFileModel behind the tree, and the registry that tells
// which preset class belongs to a preset-driven command. Main thread only.

#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/item_views/item_models.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QByteArray>
#include <QtCore/QModelIndex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// What the caller hands to the box.
struct TSavePresetRequest
{
    QString globalRoot;
    QString projectRoot; // empty for the default project
    QString startPath;   // used only inside the root of its domain
    bool projectDomainAllowed = false;
    QString defaultName;
    QByteArray extension; // without the dot
    QAbstractButton* shortcutCheckBox = nullptr; // of the caller's form; driven by the box
    const TPresetCommandBinding* shortcutInfo = nullptr; // empty: no shortcut features
};

// Whether the binding gives presets commands with shortcuts.
bool HasPresetShortcuts(const TPresetCommandBinding* information);

// The file-system model of the preset tree: preset files without their
// suffix and, with shortcut features, a "Shortcut" column.
class TPresetFileModel : public TStyledFileSystemModel
{
    Q_OBJECT

public:
    TPresetFileModel(const QByteArray& extension, const TPresetCommandBinding& shortcutInfo, QObject* parent);
    ~TPresetFileModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const TPresetCommandBinding& shortcutInfo() const { return m_shortcutInfo; }
    // The file's path relative to the model's root, "/" separators, suffix
    // kept; empty when the file does not exist.
    QString relativePresetPath(const QString& filePath) const;
    // The bindings of the preset's command joined with " / ".
    QString shortcutDescription(const QString& filePath) const;
    void emitCellChanged(const QModelIndex& index) { emit dataChanged(index, index); }

private:
    TPresetCommandBinding m_shortcutInfo;
    QStringList m_extraMimeTypes;
    QByteArray m_extension;
    bool m_editRoleIsFullName = true;
    bool m_noDragging = false;
};

class TSavePresetBox : public QWidget
{
    Q_OBJECT

public:
    explicit TSavePresetBox(QWidget* parent = nullptr);
    ~TSavePresetBox() override;

    void init(const TSavePresetRequest& request);
    struct TSelection
    {
        QString path; // empty when no valid name was given
        int domain = -1; // 0 global, 1 project, -1 neither
    };
    TSelection getSelectedFilePath(bool showMessage);
    QString GetCurrentPath() const;

    QLineEdit* nameEdit() const { return m_fileName; }
    QPushButton* pathLink() const { return m_pathHyperLink; }
    QTreeView* treeView() const { return m_presetTreeView; }
    QComboBox* folderSelector() const { return m_folderSelector; }
    TPresetFileModel* model() const { return m_model; }
    void hideDomain();
    void setFixedPath(const QString& text, QWidget* widget = nullptr);

    // The last chosen domain (0 global, 1 project), kept for the process.
    static int LastChosenDomain();

signals:
    void signalUserHasSelectedFilePath(const QString& path);
    void signalNameChange(bool isExistingPreset, bool hasShortcut);

private slots:
    void _DoubleClicked(const QModelIndex& index);
    void _currentChanged(const QModelIndex& current, const QModelIndex& previous);
    void _Add();
    void _Explore();
    void _NameChanged(const QString& name);
    void _ExplicitShortcutWanted(bool state);
    void _ResizeColumns();

private:
    void refreshDomain();

    QWidget* m_domainBox = nullptr;
    QLabel* m_lab_domain = nullptr;
    QComboBox* m_folderSelector = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_pathHyperLink = nullptr; // the widget layer's link control in time
    QTreeView* m_presetTreeView = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_fileName = nullptr;

    TPresetFileModel* m_model = nullptr;
    QString m_globalRoot;
    QString m_projectRoot;
    QString m_currentGlobalFolder;
    QString m_currentProjectFolder;
    QByteArray m_extension;
    QAbstractButton* m_shortcutCheckBox = nullptr;
    bool m_explicitShortcutWanted = false;
};

class TSavePresetDialog : public TDialog
{
    Q_OBJECT

public:
    TSavePresetDialog(QWidget* parent, const TSavePresetRequest& request);
    ~TSavePresetDialog() override;

    void done(int result) override;

    TSavePresetBox* box() const { return m_presetSaveBox; }
    QCheckBox* shortcutCheckBox() const { return m_shortcut; }

private:
    TSavePresetBox* m_presetSaveBox = nullptr;
    QCheckBox* m_shortcut = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// Shows the root (created when missing; the temporary folder when it cannot
// be) with the folder expanded and current.
void InitPresetTreeView(QTreeView* tree, TPresetFileModel* model, QString root, QString folder);

// The dialog behind AskPresetSavePath; InstallSavePresetDialog makes it
// the one the preset base asks.
TPresetSavePathAnswer AskPresetSavePathWithDialog(QWidget* parent, const QString& globalRoot,
                                                  const QString& projectRoot, TPresetSaveContext& context,
                                                  const QString& defaultName, const QByteArray& extension);
void InstallSavePresetDialog();

// The command tree fills this: the bindings of a command as texts, with
// description flags (0x01 key, 0x02 keywords, 0x04 MIDI, 0x10 "Button").
using TShortcutDescriber = std::function<QStringList(TActionRegistry* registry, const TActionKey& key, int flags)>;
void SetPresetShortcutDescriber(TShortcutDescriber describer);

// ---- Preset command registry.
struct TPresetCommandEntry
{
    QByteArray explicitKey;
    std::function<APreset*()> factory;
};
// A later registration of the same key replaces the earlier one.
void RegisterPresetCommand(const QByteArray& commandKey, const TPresetCommandEntry& entry);
QByteArray GetExplicitPresetCommand(const QByteArray& commandKey);
// A new preset of the explicit command's class; null when not registered.
APreset* CreatePresetForCommand(const QByteArray& explicitKey);
