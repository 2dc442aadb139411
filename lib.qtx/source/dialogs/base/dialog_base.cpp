#include "lib.qtx/source/dialogs/base/dialog_base.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/wait_cursor.h"
#include "lib.qtx/source/dialogs/base/modal_windows.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/dialog_log.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaMethod>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWhatsThis>

namespace {

void RegisterPresetTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<ETypePreset>("ETypePreset");
        qRegisterMetaType<FPresetLoadContexts>("FPresetLoadContexts");
        qRegisterMetaType<FPresetLoadContexts>("TFlags<EPresetLoadContext>");
        return true;
    }();
    (void)registered;
}

bool Connect(QObject* sender, const char* signal, QObject* receiver, const char* slot)
{
    if (!sender || !receiver)
        return false;
    return bool(QObject::connect(sender, signal, receiver, slot, Qt::AutoConnection));
}

} // namespace

// ---- Window flags.

Qt::WindowFlags DialogWindowFlags(bool embedded, Qt::WindowFlags flags)
{
    return embedded ? Qt::WindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint) : flags;
}

Qt::WindowFlags FixedDialogWindowFlags()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

Qt::WindowFlags ToolWindowFlags(bool plain)
{
    if (plain)
        return Qt::Widget | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return ToolDialogWindowFlags();
}

Qt::WindowFlags ToolDialogWindowFlags()
{
    return Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

// ---- Proxy.

TDialogProxy::TDialogProxy(TDialogBase* base, QDialog* dialog)
    : m_base(base)
    , m_dialog(dialog)
{
}

TDialogProxy::~TDialogProxy() = default;

// ---- Construction.

TDialogBase::TDialogBase(QDialog* dialog)
    : m_dialog(dialog)
{
    RegisterPresetTypes();
    const TGuiHooks& hooks = GuiHooks();
    if (hooks.hideRichToolTip)
        hooks.hideRichToolTip();
    if (hooks.deletePopupArrows)
        hooks.deletePopupArrows();
    m_proxy = new TDialogProxy(this, dialog);

    // A modal parent or a main window: open on the parent unless the stored
    // position still belongs to it.
    if (QWidget* parent = dialog->parentWidget()) {
        if (parent->windowModality() != Qt::NonModal || parent->inherits("TMainWindow"))
            m_forcedOpenPosition = k_op_parentCenterOrSo;
    }

    QObject::connect(dialog, SIGNAL(finished(int)), m_proxy, SLOT(_OnFinished(int)));
    QObject::connect(m_proxy, &TDialogProxy::signalChangedPreset, m_proxy, &TDialogProxy::_ChangedPresetEffective,
                     Qt::QueuedConnection);
    if (TGuiApplication* application = TheGuiApplication())
        QObject::connect(application, &TGuiApplication::signalNewDialogFontSize, m_proxy,
                         &TDialogProxy::_UpdateFontSize);
    _UpdateFontSize();

    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setProperty("_cm_TopWindowTag", true);
}

TDialogBase::~TDialogBase()
{
    delete m_proxy;
    m_proxy = nullptr;
}

// ---- Virtual operations.

void TDialogBase::presetLoaded(ETypePreset type, FPresetLoadContexts context)
{
    (void)type;
    (void)context;
    updateFromPreset();
}

void TDialogBase::commitFocusedEditor()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != m_dialog && !m_dialog->isAncestorOf(focus)))
        return;
    if (focus->metaObject()->indexOfMethod("_CommitData()") < 0)
        return;
    QMetaObject::invokeMethod(focus, "_CommitData", Qt::DirectConnection);
}

void TDialogBase::updatePreset()
{
    commitFocusedEditor();
}

QString TDialogBase::helpPageName() const
{
    return m_helpPageName.isEmpty() ? m_dialog->objectName() : m_helpPageName;
}

void TDialogBase::_OnFinished(int result)
{
    saveConfig(result);
}

void TDialogBase::_LoadedPreset(ETypePreset type, FPresetLoadContexts context)
{
    presetLoaded(type, context);
}

void TDialogBase::_Help()
{
    if (m_helpDisabled)
        return;
    if (const auto& show = DialogUiHooks().showHelpPage)
        show(helpPageName());
}

void TDialogBase::_ChangedPreset()
{
    if (m_updateNesting > 0 || m_changePending)
        return;
    m_changePending = true;
    emit m_proxy->signalChangedPreset();
}

void TDialogBase::_UpdateTitle()
{
    if (currentPreset() && m_presetBox)
        m_presetBox->refreshTitle();
}

void TDialogBase::_EnterWhatsThis()
{
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    else
        QWhatsThis::enterWhatsThisMode();
}

void TDialogBase::_GrabContextData(QWidget* lineEdit, TLineEditMenuGerm* germ, AVariablesRegistryPtr* registry,
                                   QObject** actionTarget, FLineEditMenuParts* parts)
{
    (void)germ;
    (void)parts;
    if (!m_variablesRegistry)
        return;
    if (registry)
        *registry = m_variablesRegistry;
    if (actionTarget)
        *actionTarget = lineEdit;
}

void TDialogBase::_ChangedPresetEffective()
{
    if (!m_changePending)
        return;
    m_changePending = false;
    updatePreset();
    _UpdateTitle();
    _CheckCanApply();
}

void TDialogBase::_adjustSize()
{
    const QSize minimum = m_dialog->minimumSize();
    if (minimum.width() > 0 && minimum.height() > 0)
        m_dialog->resize(minimum);
    else
        m_dialog->adjustSize();
}

// ---- Set-up.

void TDialogBase::setModeless()
{
    m_modal = false;
    m_dialog->setProperty("_cm_BackgroundStyle", 1);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
}

void TDialogBase::setVariablesRegistry(AVariablesRegistryPtr registry)
{
    m_variablesRegistry = std::move(registry);
}

void TDialogBase::setFocusWidgetLater(QWidget* widget)
{
    m_focusLater = widget;
    QMetaObject::invokeMethod(m_proxy, "_SetFocus", Qt::QueuedConnection);
}

void TDialogBase::followDialogFont()
{
    TGuiApplication* application = TheGuiApplication();
    m_fontSize = application ? application->dialogFont(m_dialog, true) : INT_MAX;
}

void TDialogBase::startDialogTimer(int milliseconds)
{
    if (m_dialogTimer != 0)
        m_dialog->killTimer(m_dialogTimer);
    m_dialogTimer = m_dialog->startTimer(milliseconds);
}

// ---- Change connectors.

bool TDialogBase::connectLineEditChange(QObject* control)
{
    return Connect(control, SIGNAL(textChanged(const QString&)), m_proxy, SLOT(_ChangedPreset()));
}

bool TDialogBase::connectComboBoxChange(QObject* control)
{
    return Connect(control, SIGNAL(currentIndexChanged(int)), m_proxy, SLOT(_ChangedPreset()));
}

bool TDialogBase::connectTextEditorChange(QObject* control)
{
    return Connect(control, SIGNAL(signalTextChanged(const QString&)), m_proxy, SLOT(_ChangedPreset()));
}

bool TDialogBase::connectButtonChange(QObject* control)
{
    return Connect(control, SIGNAL(clicked(bool)), m_proxy, SLOT(_ChangedPreset()));
}

bool TDialogBase::connectItemViewChange(QObject* view)
{
    auto* itemView = qobject_cast<QAbstractItemView*>(view);
    if (!itemView || !itemView->model())
        return false;
    QAbstractItemModel* model = itemView->model();
    bool connected = Connect(model, SIGNAL(rowsInserted(const QModelIndex&, int, int)), m_proxy,
                             SLOT(_ChangedPreset()));
    connected &= Connect(model, SIGNAL(rowsRemoved(const QModelIndex&, int, int)), m_proxy, SLOT(_ChangedPreset()));
    if (view->metaObject()->indexOfSignal("itemChanged(QListWidgetItem*)") >= 0)
        connected &= Connect(view, SIGNAL(itemChanged(QListWidgetItem*)), m_proxy, SLOT(_ChangedPreset()));
    return connected;
}

bool TDialogBase::connectSpinBoxChange(QObject* control)
{
    return Connect(control, SIGNAL(signalNewValue(double)), m_proxy, SLOT(_ChangedPreset()));
}

bool TDialogBase::connectButtonGroupChange(QWidget* container)
{
    if (!container)
        return false;
    bool connected = true;
    for (QAbstractButton* button : container->findChildren<QAbstractButton*>())
        connected &= connectButtonChange(button);
    return connected;
}

bool TDialogBase::connectColorChange(QObject* control)
{
    return Connect(control, SIGNAL(colorChanged(const QColor&)), m_proxy, SLOT(_ChangedPreset()));
}

bool TDialogBase::connectRangeChange(QObject* control)
{
    const bool minimum = Connect(control, SIGNAL(signalMinValueChanged(int)), m_proxy, SLOT(_ChangedPreset()));
    const bool maximum = Connect(control, SIGNAL(signalMaxValueChanged(int)), m_proxy, SLOT(_ChangedPreset()));
    return minimum && maximum;
}

// ---- Preset binding.

void TDialogBase::bindPresetBox(APresetBoxLink* box, TPresetGetter getter)
{
    m_presetBox = box;
    m_presetGetter = std::move(getter);
    if (box)
        Connect(box->presetBoxObject(), SIGNAL(signalLoadedPreset(ETypePreset, FPresetLoadContexts)), m_proxy,
                SLOT(_LoadedPreset(ETypePreset, FPresetLoadContexts)));
}

void TDialogBase::bindPreset(APresetBoxLink* box, APreset* preset)
{
    m_presetBox = box;
    m_preset = preset;
    if (box)
        Connect(box->presetBoxObject(), SIGNAL(signalLoadedPreset(ETypePreset, FPresetLoadContexts)), m_proxy,
                SLOT(_LoadedPreset(ETypePreset, FPresetLoadContexts)));
}

APreset* TDialogBase::currentPreset() const
{
    return m_presetGetter ? m_presetGetter() : m_preset;
}

bool TDialogBase::loadPresetByName(const QString& nameOrPath)
{
    if (!m_presetBox)
        return false;
    QString path = nameOrPath;
    if (!QFileInfo(TPath(path).toSystemPath()).isFile()) {
        const APreset* preset = currentPreset();
        path = preset ? preset->makePresetPath(nameOrPath).text() : QString();
    }
    return m_presetBox->loadPresetFile(path, true, kPresetFile, FPresetLoadContexts(kLoadByUser | kLoadByName));
}

// ---- Running and ending.

int TDialogBase::exec()
{
    // A modal dialog never shows the busy cursor.
    RestoreAllWaitCursors();
    const TScopedLogMarker step(LogFlow(), QStringLiteral("DialogBase::exec %1 / %2")
                                               .arg(QString::fromLatin1(m_dialog->metaObject()->className()),
                                                    m_dialog->objectName()));
    return m_dialog->QDialog::exec();
}

int TDialogBase::executeOnTrigger(int delayMs, const std::function<int()>& trigger) const
{
    const int64_t deadline = ElapsedMilliseconds() + delayMs;
    while (ElapsedMilliseconds() < deadline) {
        PumpEventLoop("int TDialogBase::executeOnTrigger(int, const std::function<int()>&) const", 1,
                      QEventLoop::ExcludeUserInputEvents);
        if (trigger && trigger() < 0)
            return -1;
        QThread::msleep(20);
    }
    return m_dialog->QDialog::exec();
}

void TDialogBase::done(int result)
{
    if (result == QDialog::Accepted) {
        updatePreset();
        onAccepted();
    } else {
        onRejected(result);
    }
    if (m_dialogTimer != 0) {
        m_dialog->killTimer(m_dialogTimer);
        m_dialogTimer = 0;
    }
    baseDone(result);
}

// ---- Sizes.

void TDialogBase::fixWidth()
{
    m_dialog->setFixedWidth(qMax(m_dialog->sizeHint().width(), m_dialog->minimumWidth()));
}

void TDialogBase::fixHeight()
{
    m_dialog->setFixedHeight(qMax(m_dialog->sizeHint().height(), m_dialog->minimumHeight()));
}

void TDialogBase::fixSize()
{
    if (QLayout* layout = m_dialog->layout()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        fixWidth();
        fixHeight();
    }
    m_dialog->setWindowFlags(m_dialog->windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
}

void TDialogBase::scheduleAdjustSize(bool onlyIfNotRestored)
{
    requestSlot(onlyIfNotRestored ? "_AdjustSizeCond" : "_adjustSize");
}

void TDialogBase::scheduleAdjustHeight(bool onlyIfNotRestored, int extraPercent)
{
    requestSlot(onlyIfNotRestored ? "_AdjustHeightCond" : "_AdjustHeight", extraPercent);
}

void TDialogBase::_AdjustSizeCond()
{
    if (!m_geometryRestored)
        _adjustSize();
}

void TDialogBase::_AdjustWidth(int extraAsPercent)
{
    adjustWidth(extraAsPercent);
}

void TDialogBase::_AdjustWidthCond(int extraAsPercent)
{
    if (!m_geometryRestored)
        adjustWidth(extraAsPercent);
}

void TDialogBase::_AdjustHeight(int extraAsPercent)
{
    adjustHeight(extraAsPercent);
}

void TDialogBase::_AdjustHeightCond(int extraAsPercent)
{
    if (!m_geometryRestored)
        adjustHeight(extraAsPercent);
}

void TDialogBase::_Resize(const QSize& size)
{
    m_dialog->resize(size);
}

void TDialogBase::adjustWidth(int extraPercent)
{
    const int width = m_dialog->minimumWidth();
    if (width <= 0) {
        _adjustSize();
        return;
    }
    m_dialog->resize(width + width * qAbs(extraPercent) / 100, m_dialog->height());
    if (extraPercent < 0)
        fixWidth();
}

void TDialogBase::adjustHeight(int extraPercent)
{
    const int height = m_dialog->minimumHeight();
    if (height <= 0) {
        _adjustSize();
        return;
    }
    m_dialog->resize(m_dialog->width(), height + height * qAbs(extraPercent) / 100);
    if (extraPercent < 0)
        fixHeight();
}

void TDialogBase::requestSlot(const char* slot) const
{
    QPointer<TDialogProxy> proxy = m_proxy;
    const QByteArray name(slot);
    QTimer::singleShot(0, m_proxy, [proxy, name] {
        if (proxy)
            QMetaObject::invokeMethod(proxy, name.constData(), Qt::DirectConnection);
    });
}

void TDialogBase::requestSlot(const char* slot, int argument) const
{
    QPointer<TDialogProxy> proxy = m_proxy;
    const QByteArray name(slot);
    QTimer::singleShot(0, m_proxy, [proxy, name, argument] {
        if (proxy)
            QMetaObject::invokeMethod(proxy, name.constData(), Qt::DirectConnection, Q_ARG(int, argument));
    });
}

// ---- Slots without virtual operation.

void TDialogBase::_OnNewSetting()
{
    if (m_updateNesting != 0 || !m_presetBox)
        return;
    updatePreset();
    m_presetBox->markModified();
}

void TDialogBase::_CheckCanApply()
{
    emit m_proxy->signalCanApply(canApply());
}

void TDialogBase::_CheckCanOk()
{
    emit m_proxy->signalCanOk(canOk());
}

void TDialogBase::_UpdateFontSize()
{
    if (m_fontSize == INT_MAX)
        return;
    TGuiApplication* application = TheGuiApplication();
    if (!application)
        return;
    m_fontSize = application->dialogFont(m_dialog, true);
    requestSlot("_adjustSize");
}

void TDialogBase::_SetFocus()
{
    QWidget* widget = m_focusLater;
    if (widget) {
        // Taking the focus away first makes the widget see a fresh focus-in.
        if (widget->hasFocus())
            m_dialog->setFocus(Qt::OtherFocusReason);
        widget->setFocus(Qt::OtherFocusReason);
    }
    m_focusLater.clear();
}

QAbstractButton* TDialogBase::helpButton() const
{
    return m_helpButton.data();
}

// ---- Show, hide and timers.

void TDialogBase::_showEvent(QShowEvent* event)
{
    qCInfo(LogAssistant) << "Dialog name for Assistant:" << m_dialog->objectName();
    if (!(m_showState & 1u))
        placeOnFirstShow();
    baseShowEvent(event);
    requestSlot("_AfterShow");

    QWidget* ancestor = m_dialog->parentWidget();
    while (ancestor && ancestor->parentWidget())
        ancestor = ancestor->parentWidget();
    const bool register_ = !ancestor
        || (ancestor->windowModality() == Qt::NonModal
            && !ancestor->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && m_modal);
    if (register_ && !m_registeredModal) {
        RaiseActiveModalWindow(false, m_dialog);
        m_registeredModal = true;
    }
}

void TDialogBase::_hideEvent(QHideEvent* event)
{
    baseHideEvent(event);
    if (m_registeredModal) {
        m_registeredModal = false;
        RaiseActiveModalWindow(true, m_dialog);
    }
}

void TDialogBase::_timerEvent(QTimerEvent* event)
{
    if (m_dialogTimer != 0 && event->timerId() == m_dialogTimer) {
        updatePreset();
        _UpdateTitle();
    }
    baseTimerEvent(event);
}
