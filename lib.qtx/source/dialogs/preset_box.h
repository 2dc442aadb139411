#pragma once

// TPresetBox: the preset selector beside the settings of dialogs, tool
// windows and the transport bar. It shows the current preset's title and
// opens the presets menu (save, save as, defaults, organise, new, quick
// preset buttons, shortcut, load, temporary stores, factory and stored
// presets) from its button, the Down key or its owner. It works on one
// APreset, given directly or through a factory, and a dialog binds itself
// with ConnectPresetBox so that a loaded preset refills its controls.
// Main thread only.

#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/dialogs/base/dialog_base.h"
#include "lib.qtx/source/dialogs/label_box.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TPath;

class TPresetBox : public TLabelBox, public APresetBoxLink
{
    Q_OBJECT
    Q_PROPERTY(bool TempPresetsAllowed MEMBER m_tempPresetsAllowed)
    Q_PROPERTY(bool ReadPresetOnly MEMBER m_readPresetOnly)
    Q_PROPERTY(bool AutoSaveOnNewLoad MEMBER m_autoSaveOnNewLoad)
    Q_PROPERTY(bool CanNewItem MEMBER m_canNewItem)
    Q_PROPERTY(bool ShowMenuTitle MEMBER m_showMenuTitle)
    Q_PROPERTY(bool CanRestoreFactorySettings MEMBER m_canRestoreFactorySettings)
    Q_PROPERTY(bool CanSaveAsDefaut MEMBER m_canSaveAsDefault)
    Q_PROPERTY(bool CanExplorePreset MEMBER m_canExplorePreset)
    Q_PROPERTY(bool CanOpenExplicitly MEMBER m_canOpenExplicitly)
    Q_PROPERTY(bool CanClear MEMBER m_canClear)

public:
    // The second argument of signalAddMenuOpportunity.
    enum EMenuLocation : int32_t {
        kAfterFileEntries = 1,
        kAfterSaveEntries = 2,
        kAfterLoadPreset = 3,
        kAfterTempStores = 4,
        kBeforeStoredPresets = 5,
        kInsideFactoryPresets = 6,
    };
    Q_ENUM(EMenuLocation)

    using TPresetFactory = std::function<APreset*(const TPath& path)>;
    using TEditCallback = std::function<bool(int index)>;
    using TDefaultValuesCallback = std::function<void(EDefaultValues kind, APreset* preset)>;
    // Runs an open menu at a position and answers the chosen entry; tests
    // and scripts install their own.
    using TMenuRunner = std::function<QAction*(QMenu* menu, const QPoint& position)>;

    explicit TPresetBox(QWidget* parent = nullptr);
    ~TPresetBox() override;

    // ---- Binding.
    void setPreset(QWidget* ownerWindow, APreset* preset);
    void setPresetFactory(QWidget* ownerWindow, TPresetFactory factory);
    void setRootPath(const QString& path);
    void setShownRoot(const QString& path);
    const QString& rootPath() const { return m_rootPath; }
    // The factory's answer for the path when it has one, else the bound preset.
    APreset* currentPreset(const TPath& path) const;
    // Taken only while the application's preset-shortcut switch is on.
    void setShortcutInfo(const TPresetCommandBinding& information);
    const TPresetCommandBinding& shortcutInfo() const { return m_shortcutInfo; }
    // A null icon takes the named icon "options 16".
    void addEditEntry(TEditCallback callback, const QIcon& icon = {});
    void setDarkLook();

    // ---- What owners set; the box only reads these.
    void setClearCallback(std::function<void()> callback) { m_clearCallback = std::move(callback); }
    void setDefaultValuesCallback(TDefaultValuesCallback callback) { m_defaultValuesCallback = std::move(callback); }
    // Five names owned by the owner; null: no "Assign to Preset Button".
    void setQuickPresetNames(QString* names) { m_quickPresetNames = names; }
    void setFixedTitle(const QString& title) { m_fixedTitle = title; }
    void setMinimumHintWidth(int width) { m_minimumWidth = width; }
    void setBoldTitle(bool bold) { m_boldTitle = bold; }
    void setCanSave(bool canSave) { m_canSave = canSave; }
    void setShowFactoryPresets(bool show) { m_showFactoryPresets = show; }
    void setMenuBuilderValue(uint64_t value) { m_menuBuilderValue = value; }
    void setPopupFlag(bool flag) { m_popupFlag = flag; }
    // A receiver of signalLoadedPreset sets it to keep the box's title.
    void setTitleHandled(bool handled) { m_titleHandled = handled; }

    // ---- Operations.
    bool loadPresetFile(const QString& path, bool refreshTitle, ETypePreset type,
                        FPresetLoadContexts context) override;
    bool save();
    bool saveAs();
    void newPreset();
    void restoreDefaults(APreset* preset, FPresetLoadContexts context);
    void clearPreset();
    void presetApplied(APreset* preset, const QString& title, FPresetLoadContexts context);
    void updateTitle(bool recompute);
    void refreshTitle() override;
    void setTitleText(const QString& text);
    bool defineShortcut();

    // APresetBoxLink
    QObject* presetBoxObject() override { return this; }
    void markModified() override { refreshTitle(); }

    QSize sizeHint() const override;

    // An empty runner restores QMenu::exec.
    static void SetMenuRunner(TMenuRunner runner);

signals:
    void signalPresetHasBeenEdited();
    void signalUpdatePreset(const APreset& preset);
    void signalAboutToLoadPreset(ETypePreset type, FPresetLoadContexts context, const TPath& path, bool* cancel);
    void signalCancelledLoadPreset(ETypePreset type, FPresetLoadContexts context);
    void signalLoadedPreset(ETypePreset type, FPresetLoadContexts context);
    void signalAddMenuOpportunity(QMenu* menu, TPresetBox::EMenuLocation location);
    void signalStartMenuOpportunity(QMenu* menu, bool* canShowMoreMenu);
    void signalUpdatedRootPath(const QString& path);
    void signalSelectedForeignPreset2(int logicalIndex, QAction* action);
    void signalUpdatedTitle();
    void signalSavedPreset();
    void signalSavedDefaultPreset();
    void signalAboutToSave();

public slots:
    void _ShowPopup(const QPoint& position);
    void _ShowPopup(const QRect& rectButtonGlobal);
    void _ShowPopup();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TEditEntry
    {
        TEditCallback callback;
        QString text;
        QIcon icon;
        bool isDefault = false;
    };
    struct TMenuContext;

    void setUp();
    void applyDarkLook();
    TDialogBase* ownerDialog() const;
    // Null when there is no preset; chosen is set when the menu need not show.
    std::unique_ptr<TMenuContext> buildMenu();
    void runChoice(TMenuContext& context);
    bool onlyFactoryDefault(const APreset& preset) const;
    bool saveWith(bool confirmOverwrite, const QString& proposedName);

    TPresetCommandBinding m_shortcutInfo;
    QWidget* m_ownerWindow = nullptr;
    QString m_rootPath;
    QString m_shownRoot;
    QString* m_quickPresetNames = nullptr;
    uint64_t m_menuBuilderValue = 0;
    bool m_showFactoryPresets = true;
    bool m_tempPresetsAllowed = false;
    bool m_readPresetOnly = false;
    bool m_autoSaveOnNewLoad = false;
    bool m_canNewItem = false;
    bool m_showMenuTitle = true;
    bool m_canRestoreFactorySettings = true;
    bool m_canSaveAsDefault = false;
    bool m_canSave = true;
    bool m_canExplorePreset = true;
    bool m_canOpenExplicitly = false;
    bool m_canClear = false;
    std::vector<TEditEntry> m_editEntries;
    std::function<void()> m_clearCallback;
    QRect m_lastPopupRect;
    QString m_fixedTitle;
    APreset* m_preset = nullptr;
    int m_look = 0;
    TPresetFactory m_presetFactory;
    TDefaultValuesCallback m_defaultValuesCallback;
    int m_minimumWidth = 0;
    bool m_titleHandled = false;
    bool m_boldTitle = false;
    bool m_popupFlag = false;
};

void ConnectPresetBox(TPresetBox* box, TDialogBase* dialog, APreset* preset, bool bindDialog);
void ConnectPresetBoxWithFactory(TPresetBox* box, TDialogBase* dialog, TPresetBox::TPresetFactory factory);

// The shortcuts dialog, which fills this when it is built: edits the key,
// keyword and MIDI bindings of one command and answers which kinds changed
// (the change mask of SaveChangedShortcuts); existingBindings tells whether
// the command had bindings already. Without it nothing is edited (0).
struct TPresetShortcutEdit
{
    QWidget* parent = nullptr;
    QString title;
    TActionRegistry* registry = nullptr;
    TActionKey key;
    int sections = 0;
    int extra = 0;
};
using TPresetShortcutEditor = std::function<int(const TPresetShortcutEdit& edit, bool* existingBindings)>;
void SetPresetShortcutEditor(TPresetShortcutEditor editor);

// Gives the preset of the relative name ("%factory%/Skip Selection.dat") a
// custom command of the binding's command key and lets the user bind it.
bool DefinePresetShortcut(QWidget* parent, const TPresetCommandBinding& information, const QString& relativeName);
