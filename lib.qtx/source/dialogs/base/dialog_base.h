#pragma once

// TDialogBase: the behaviour every dialog of the program shares, as a
// mix-in beside QDialog (TDialog) or inside another window (the dialog
// adapter): standard button boxes, the two-way binding to a preset and a
// preset box with change notifications coalesced into one queued update,
// commit of the focused editor, help, the dialog font, the modal window
// bookkeeping, logging of modal runs, and the stored configuration and
// opening placement (dialog_config.cpp).
//
// The mix-in is not a QObject: its signals and slots live on a small
// TDialogProxy it owns, whose slots call the mix-in's operations of the
// same names. Main thread only.

#include "lib.qtx/source/dialogs/base/item_histories.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/Qt>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

class QAbstractButton;
class QCloseEvent;
class QDialog;
class QDialogButtonBox;
class QEvent;
class QHideEvent;
class QPaintEvent;
class QShowEvent;
class QTimerEvent;
class QWidget;
class TArchiveDeserializer;
class TArchiveSerializer;
class TDialogProxy;
// The menus of line edits belong to the widget layer above.
class TLineEditMenuGerm;
class FLineEditMenuParts;
class AVariablesRegistry;
using AVariablesRegistryPtr = std::shared_ptr<AVariablesRegistry>;

Q_DECLARE_OPAQUE_POINTER(TLineEditMenuGerm*)
Q_DECLARE_OPAQUE_POINTER(FLineEditMenuParts*)

Q_DECLARE_METATYPE(ETypePreset)
Q_DECLARE_METATYPE(FPresetLoadContexts)

// What a dialog asks of the preset box bound to it. The box's object emits
// "signalLoadedPreset(ETypePreset,FPresetLoadContexts)" after every load.
class APresetBoxLink
{
public:
    virtual QObject* presetBoxObject() = 0;
    // Shows the title of the preset as it is now.
    virtual void refreshTitle() = 0;
    // Marks the preset as changed and refreshes the title.
    virtual void markModified() = 0;
    virtual bool loadPresetFile(const QString& path, bool refreshTitle, ETypePreset type,
                                FPresetLoadContexts context) = 0;

protected:
    ~APresetBoxLink() = default;
};

// Placement kinds of the first show.
enum EDialogPlacement : int32_t {
    k_op_nil = 0,
    k_op_nearClick = 1,
    k_op_parentCenter = 2,
    k_op_parentCenterOrSo = 3,
    k_op_mouseCenter = 4,
    k_op_mouseTopLeft = 5,
    k_op_contextCenter = 6,
};

// Configuration flags.
enum EDialogConfigFlag : uint8_t {
    kNoMainSettings = 0x01, // "MainSettings" is neither stored nor restored
    kNoConfigFile = 0x02,   // no configuration file at all
};

// Window flags that derived dialogs pass to the TDialog constructor.
Qt::WindowFlags DialogWindowFlags(bool embedded, Qt::WindowFlags flags);
Qt::WindowFlags FixedDialogWindowFlags();
Qt::WindowFlags ToolWindowFlags(bool plain);
Qt::WindowFlags ToolDialogWindowFlags();

class TDialogBase
{
public:
    // Raises the update-nesting counter for a scope: controls filled from
    // the preset do not write back into it.
    class ScopedUpdate
    {
    public:
        explicit ScopedUpdate(TDialogBase& dialog)
            : m_dialog(dialog)
        {
            ++m_dialog.m_updateNesting;
        }
        ~ScopedUpdate() { --m_dialog.m_updateNesting; }
        ScopedUpdate(const ScopedUpdate&) = delete;
        ScopedUpdate& operator=(const ScopedUpdate&) = delete;

    private:
        TDialogBase& m_dialog;
    };

    // Raises the constructing flag while a derived dialog fills its controls.
    class ScopedFill
    {
    public:
        explicit ScopedFill(TDialogBase& dialog)
            : m_dialog(dialog)
            , m_previous(dialog.m_constructing)
        {
            m_dialog.m_constructing = true;
        }
        ~ScopedFill() { m_dialog.m_constructing = m_previous; }
        ScopedFill(const ScopedFill&) = delete;
        ScopedFill& operator=(const ScopedFill&) = delete;

    private:
        TDialogBase& m_dialog;
        bool m_previous;
    };

    using TPresetGetter = std::function<APreset*()>;

    // The dialog widget is the object this mix-in is part of; the
    // constructor makes the proxy and its connections.
    explicit TDialogBase(QDialog* dialog);
    // Never writes the configuration.
    virtual ~TDialogBase();
    TDialogBase(const TDialogBase&) = delete;
    TDialogBase& operator=(const TDialogBase&) = delete;

    // ---- Virtual operations, in slot order.
    // Controls from the preset.
    virtual void updateFromPreset() {}
    virtual void presetLoaded(ETypePreset type, FPresetLoadContexts context);
    // Hands the value of an editor still being typed in to it: calls
    // "_CommitData()" of the focus widget when that lies in the dialog.
    virtual void commitFocusedEditor();
    // Controls into the preset; the base commits the focused editor.
    virtual void updatePreset();
    // A notification from an embedding page.
    virtual void hostNotify(int value) { (void)value; }
    virtual bool canApply() const { return false; }
    virtual bool canOk() const { return false; }
    // The help page name, or the object name when it is empty.
    virtual QString helpPageName() const;
    virtual void onAccepted() {}
    virtual void onRejected(int result) { (void)result; }
    // The dialog class's QDialog operations.
    virtual void baseDone(int result) = 0;
    virtual void baseShowEvent(QShowEvent* event) = 0;
    virtual void baseHideEvent(QHideEvent* event) = 0;
    virtual void baseCloseEvent(QCloseEvent* event) = 0;
    virtual void basePaintEvent(QPaintEvent* event) = 0;
    virtual void baseTimerEvent(QTimerEvent* event) = 0;
    virtual void baseChangeEvent(QEvent* event) = 0;
    // Writes the configuration with the result.
    virtual void _OnFinished(int result);
    virtual void _LoadedPreset(ETypePreset type, FPresetLoadContexts context);
    virtual void _Help();
    virtual void _Apply() {}
    virtual void _ChangedPreset();
    virtual void _UpdateTitle();
    virtual void _reset() {}
    virtual void _EnterWhatsThis();
    // The load context the preset box gives the entries of its menu.
    virtual FPresetLoadContexts valueHook(FPresetLoadContexts context) { return context; }
    // The kind of default values the preset box sets.
    virtual EDefaultValues pointerHook() { return kDefaultsFromDialog; }
    // Offers the variables registry to a line edit (a TLineEdit of the
    // widget layer) that asks.
    virtual void _GrabContextData(QWidget* lineEdit, TLineEditMenuGerm* germ, AVariablesRegistryPtr* registry,
                                  QObject** actionTarget, FLineEditMenuParts* parts);
    // Runs from a zero-delay call after every show.
    virtual void _AfterShow() {}
    virtual void _ChangedPresetEffective();
    virtual void _adjustSize();
    // The dialog's own entries of its configuration; the base reloads the
    // preset's last-used state and refreshes the controls.
    virtual void loadExtraConfig(TArchiveDeserializer& reader);
    virtual void refreshAfterConfig() {}
    // The base stores the preset's last-used state (see saveConfig).
    virtual void saveExtraConfig(TArchiveSerializer& writer, int result);

    // ---- Set-up.
    // Bit 0 of replace: Apply becomes OK; bit 1: Close becomes Cancel.
    void setupButtonBox(QDialogButtonBox* box, int replace, bool applyIsDefault);
    // A modeless dialog deletes itself on close.
    void setModeless();
    bool isModalDialog() const { return m_modal; }
    void setPlacement(int kind) { m_forcedOpenPosition = kind; }
    int placement() const { return m_forcedOpenPosition; }
    void setVariablesRegistry(AVariablesRegistryPtr registry);
    const AVariablesRegistryPtr& variablesRegistry() const { return m_variablesRegistry; }
    // Gives the widget the focus from a queued call.
    void setFocusWidgetLater(QWidget* widget);
    void setConfigName(const QString& name) { m_configName = name; }
    const QString& configName() const { return m_configName; }
    void setConfigFlags(uint8_t flags) { m_configFlags = flags; }
    uint8_t configFlags() const { return m_configFlags; }
    void setSkipPlacement(bool skip) { m_skipPlacement = skip; }
    // 0 store on accept or when modeless; 1 always; 2 never.
    void setLastSettingsStoreMode(int mode) { m_lastSettingsStoreMode = mode; }
    void setRememberLastSettings(bool remember) { m_rememberLastSettings = remember; }
    void setHistoryOption(bool option) { m_historyOption = option; }
    void setHelpPageName(const QString& name) { m_helpPageName = name; }
    void setHelpDisabled(bool disabled) { m_helpDisabled = disabled; }
    void setStoredSize(const QSize& size) { m_storedSize = size; }
    const QSize& storedSize() const { return m_storedSize; }
    // Follow the application's dialog font from now on.
    void followDialogFont();
    int fontSize() const { return m_fontSize; }
    // A periodic timer whose ticks copy the controls into the preset.
    void startDialogTimer(int milliseconds);
    int dialogTimer() const { return m_dialogTimer; }

    // ---- Change connectors: the control's change signal to _ChangedPreset.
    bool connectLineEditChange(QObject* control);
    bool connectComboBoxChange(QObject* control);
    bool connectTextEditorChange(QObject* control);
    bool connectButtonChange(QObject* control);
    // The model's rows inserted and removed, and the view's itemChanged
    // when it has one.
    bool connectItemViewChange(QObject* view);
    bool connectSpinBoxChange(QObject* control);
    // Every button inside the container.
    bool connectButtonGroupChange(QWidget* container);
    bool connectColorChange(QObject* control);
    bool connectRangeChange(QObject* control);

    // ---- Preset binding.
    void bindPresetBox(APresetBoxLink* box, TPresetGetter getter);
    void bindPreset(APresetBoxLink* box, APreset* preset);
    APreset* currentPreset() const;
    APresetBoxLink* presetBox() const { return m_presetBox; }
    // Loads the preset of that name (or file) through the preset box.
    bool loadPresetByName(const QString& nameOrPath);

    // ---- Running and ending.
    int exec();
    // Shows the dialog modally only when trigger has not returned a
    // negative value within the delay; -1 when it did.
    int executeOnTrigger(int delayMs, const std::function<int()>& trigger) const;
    void done(int result);

    // ---- Sizes.
    void fixWidth();
    void fixHeight();
    void fixSize();
    void scheduleAdjustSize(bool onlyIfNotRestored);
    void scheduleAdjustHeight(bool onlyIfNotRestored, int extraPercent);
    void _AdjustSizeCond();
    void _AdjustWidth(int extraAsPercent);
    void _AdjustWidthCond(int extraAsPercent);
    void _AdjustHeight(int extraAsPercent);
    void _AdjustHeightCond(int extraAsPercent);
    void _Resize(const QSize& size);
    bool geometryRestored() const { return m_geometryRestored; }

    // ---- Slots without virtual operation.
    void _OnNewSetting();
    void _CheckCanApply();
    void _CheckCanOk();
    void _UpdateFontSize();
    void _SetFocus();
    void _CloseButton() { m_closePressed = true; }
    bool closePressed() const { return m_closePressed; }

    // ---- Histories of the line-edit item delegates.
    QStringList historyFor(const QString& name) const { return m_histories.historyFor(name); }
    void addToHistory(const QString& name, const QString& text) { m_histories.addToHistory(name, text); }
    TItemHistories& itemHistories() { return m_histories; }

    // ---- Configuration and placement.
    void loadConfig();
    void saveConfig(int result);
    // "Cache/Window Config/" + name + ".dat" below the program's cache;
    // empty for a dialog without configuration name and object name.
    QString configFilePath() const;
    int configState() const { return m_configState; }

    // ---- Show, hide and timer handling of the dialog class.
    void _showEvent(QShowEvent* event);
    void _hideEvent(QHideEvent* event);
    void _timerEvent(QTimerEvent* event);

    QDialog* dialog() const { return m_dialog; }
    TDialogProxy* proxy() const { return m_proxy; }
    int updateNesting() const { return m_updateNesting; }
    bool isConstructing() const { return m_constructing; }
    bool isChangePending() const { return m_changePending; }
    QAbstractButton* helpButton() const;
    bool applyIsDefault() const { return m_applyIsDefault; }

private:
    friend class TDialogProxy;

    void placeOnFirstShow();
    void restoreMainSettings(TArchiveDeserializer& reader);
    void requestSlot(const char* slot) const;
    void requestSlot(const char* slot, int argument) const;
    void adjustWidth(int extraPercent);
    void adjustHeight(int extraPercent);

    int32_t m_updateNesting = 0;
    int32_t m_fontSize = INT_MAX;
    bool m_geometryRestored = false;
    bool m_applyIsDefault = false;
    QString m_configName;
    int32_t m_configState = 0;
    int32_t m_forcedOpenPosition = k_op_nil;
    QPointer<QWidget> m_focusLater;
    APreset* m_preset = nullptr;
    TPresetGetter m_presetGetter;
    APresetBoxLink* m_presetBox = nullptr;
    QSize m_storedSize{-1, -1};
    QString m_helpPageName;
    QPointer<QAbstractButton> m_helpButton;
    TItemHistories m_histories;
    int32_t m_dialogTimer = 0;
    bool m_modal = true;
    bool m_historyOption = false;
    bool m_rememberLastSettings = true;
    bool m_skipPlacement = false;
    int32_t m_lastSettingsStoreMode = 0;
    AVariablesRegistryPtr m_variablesRegistry;
    uint8_t m_configFlags = 0;
    uint32_t m_showState = 0;
    bool m_changePending = false;
    bool m_closePressed = false;
    bool m_registeredModal = false;
    bool m_constructing = false;
    bool m_helpDisabled = false;
    TDialogProxy* m_proxy = nullptr;
    QDialog* m_dialog = nullptr;
};

class TDialogProxy : public QObject
{
    Q_OBJECT

public:
    TDialogProxy(TDialogBase* base, QDialog* dialog);
    ~TDialogProxy() override;

    TDialogBase* base() const { return m_base; }
    QDialog* dialog() const { return m_dialog; }

signals:
    void signalChangedPreset();
    void signalCanApply(bool enabled);
    void signalCanOk(bool enabled);

public slots:
    void _OnFinished(int result) { m_base->_OnFinished(result); }
    void _OnNewSetting() { m_base->_OnNewSetting(); }
    void _LoadedPreset(ETypePreset type, FPresetLoadContexts context) { m_base->_LoadedPreset(type, context); }
    void _Help() { m_base->_Help(); }
    void _Apply() { m_base->_Apply(); }
    void _ChangedPreset() { m_base->_ChangedPreset(); }
    void _UpdateTitle() { m_base->_UpdateTitle(); }
    void _EnterWhatsThis() { m_base->_EnterWhatsThis(); }
    void _reset() { m_base->_reset(); }
    void _GrabContextData(QWidget* lineEdit, TLineEditMenuGerm* germ, AVariablesRegistryPtr* registry,
                          QObject** actionTarget, FLineEditMenuParts* parts)
    {
        m_base->_GrabContextData(lineEdit, germ, registry, actionTarget, parts);
    }
    void _CheckCanApply() { m_base->_CheckCanApply(); }
    void _CheckCanOk() { m_base->_CheckCanOk(); }
    void _AfterShow() { m_base->_AfterShow(); }
    void _UpdateFontSize() { m_base->_UpdateFontSize(); }
    void _ChangedPresetEffective() { m_base->_ChangedPresetEffective(); }
    void _SetFocus() { m_base->_SetFocus(); }
    void _adjustSize() { m_base->_adjustSize(); }
    void _AdjustSizeCond() { m_base->_AdjustSizeCond(); }
    void _AdjustWidth(int extraAsPercent) { m_base->_AdjustWidth(extraAsPercent); }
    void _AdjustWidthCond(int extraAsPercent) { m_base->_AdjustWidthCond(extraAsPercent); }
    void _AdjustHeight(int extraAsPercent) { m_base->_AdjustHeight(extraAsPercent); }
    void _AdjustHeightCond(int extraAsPercent) { m_base->_AdjustHeightCond(extraAsPercent); }
    void _Resize(QSize size) { m_base->_Resize(size); }
    void _CloseButton() { m_base->_CloseButton(); }

private:
    TDialogBase* m_base;
    QDialog* m_dialog;
};
