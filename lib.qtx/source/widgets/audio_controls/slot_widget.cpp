#include "lib.qtx/source/widgets/audio_controls/slot_widget.h"

#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/numbers/frequency_text.h"
#include "foundation/tasks/task_scope.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/widgets/audio_controls/sample_rate_menu.h"
#include "lib.qtx/source/widgets/audio_controls/slot_fader_hooks.h"
#include "lib.qtx/source/widgets/audio_controls/sub_frame.h"
#include "lib.qtx/source/widgets/mouse_input.h"
#include "lib.qtx/source/widgets/pixmap_transforms.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QDataStream>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>

namespace {

struct TSlotRowKind
{
    const char* prefix;
    int kind;
    int menuContext;
};

constexpr TSlotRowKind kSlotRowKinds[] = {
    {"m_effectSlot", TSlotWidget::EffectSlot, 1},
    {"m_finalProcessingSlot", TSlotWidget::FinalProcessingSlot, 2},
    {"m_resamplingSlot", TSlotWidget::ResamplingSlot, 1},
    {"m_playbackProcessingSlot", TSlotWidget::PlaybackProcessingSlot, 1},
    {"m_monEffectSlot", TSlotWidget::MontageEffectSlot, 4},
};

QString SlotFrameText(const char* text)
{
    return QCoreApplication::translate("MasterSection::TFrame", text);
}

void MakeSlotLabelBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void SetSlotWindowTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

int64_t autoHideContextId = -1;

} // namespace

// ---- TSlotWidget

TSlotWidget::TSlotWidget(QWidget* parent)
    : QWidget(parent)
    , m_hasMasterSection(MasterSectionExists())
{
}

TSlotWidget::~TSlotWidget() = default;

QSize TSlotWidget::minimumSizeHint() const
{
    return QSize(200, QWidget::minimumSizeHint().height());
}

int TSlotWidget::resamplingMode() const
{
    return m_facade ? m_facade->sf_getResamplingMode() : 0;
}

void TSlotWidget::initUi()
{
    installEventFilter(this);
    const QString name = objectName();
    for (const TSlotRowKind& entry : kSlotRowKinds) {
        if (name.startsWith(QLatin1String(entry.prefix))) {
            m_kind = entry.kind;
            m_menuContext = entry.menuContext;
            break;
        }
    }

    if (m_kind == ResamplingSlot) {
        auto* combo = new QComboBox(this);
        combo->setFrame(false);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        combo->setEnabled(resamplingMode() == 2);
        combo->setFocusPolicy(Qt::NoFocus);
        MakeSlotLabelBold(combo);
        m_buttons.rateCombo = combo;
    }

    auto* nameLabel = new QLabel(this);
    nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    nameLabel->installEventFilter(this);
    nameLabel->setIndent(3);
    MakeSlotLabelBold(nameLabel);
    if (m_kind == ResamplingSlot)
        nameLabel->hide();
    m_buttons.nameLabel = nameLabel;

    m_focusFrame = new TSlotFocusWidget(this);
    m_focusFrame->installEventFilter(this);
    m_focusFrame->setEnabled(false);
    QPalette focusPalette = palette();
    if (m_facade)
        m_facade->sf_adjustFocusPalette(focusPalette);
    m_focusFrame->setPalette(focusPalette);

    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* inner = new QWidget(this);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft);
    if (m_facade)
        m_facade->sf_createButtons(this, row, &m_buttons, m_kind);
    stack->addWidget(m_focusFrame);
    stack->addWidget(inner);

    if (QLabel* tail = m_buttons.tailLabel) {
        tail->installEventFilter(this);
        tail->setIndent(3);
        MakeSlotLabelBold(tail);
        tail->hide();
        QPalette tailPalette = QApplication::palette();
        tailPalette.setBrush(QPalette::WindowText, QBrush(QColor(50, 50, 50), Qt::SolidPattern));
        tail->setPalette(tailPalette);
    }

    configureButtons();
    setupConnections();

    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(20);

    m_windowWasOpen = hasSlot() && m_facade->sf_isWindowVisible(m_slotIndex);
    if (m_facade) {
        QPointer<TSlotWidget> self(this);
        m_facade->sf_addRoutingCallback([self](EMasterSectionRouting routing) {
            if (!self)
                return;
            self->m_lit = self->m_kind == PlaybackProcessingSlot ? routing != MsRoutingNone : routing == MsRoutingInPath;
            self->_updateControls();
        });
    }
    SetFlagProperty(this, "_cm_DeafToDragWindow");
}

void TSlotWidget::configureButtons()
{
    struct TButtonSetup
    {
        QAbstractButton* button;
        const char* icon;
        const char* toolTip;
        const char* whatsThis;
        bool checkable;
    };
    const TButtonSetup setups[] = {
        {m_buttons.channelProcessing, "all_channels 16", "Channel Processing",
         "Select how audio channels should be processed.", true},
        {m_buttons.bypass, "bypass 16", "Bypass Effect",
         "If this option is activated, the plug-in is bypassed during playback and rendering.", true},
        {m_buttons.monitoringPoint, "monitor 16", "Monitoring Point",
         "If this is activated, other meters in $APP_NAME$, for example, Oscilloscope or Wavescope, monitor the "
         "signal directly after this plug-in.",
         true},
        {m_buttons.solo, "solo 16", "Solo (Bypass)",
         "<b>Solo</b>: if activated, all plug-ins except this one are bypassed during playback.", true},
        {m_buttons.effectOptions, "plus 16", "Add Effect", "Add a plug-in to this slot.", false},
        {m_buttons.presets, "cabinet 16", "Presets", "Save or restore a plug-in preset.", false},
        {m_buttons.preferredSampleRate, "match_audio_device 16", "Use Preferred Sample Rate",
         "The sample rate is converted to match your preferred sample rate setting for the audio device.\n\n"
         "$EXCLAM$<b>This resampling step is for playback only, it is excluded from rendering.</b>",
         true},
        {m_buttons.routing, "plugin_insert 16", "Routing of the Processed Signal",
         "Set the routing of the processed signal. Mixing between the dry and the processed signal can be "
         "controlled with an envelope.",
         true},
    };
    for (const TButtonSetup& setup : setups) {
        QAbstractButton* button = setup.button;
        if (!button)
            continue;
        const bool routing = button == m_buttons.routing;
        const char* context = routing ? "Montage" : "MasterSection::TFrame";
        SetSlotButtonIcon(button, QString::fromLatin1(setup.icon));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(20, 20);
        button->setWhatsThis(QCoreApplication::translate(context, setup.whatsThis));
        button->setToolTip(QCoreApplication::translate(context, setup.toolTip));
        if (auto* tool = qobject_cast<QToolButton*>(button))
            tool->setAutoRaise(true);
        button->setCheckable(setup.checkable);
        button->setVisible(setup.checkable);
        button->setProperty("_cm_GroupColor", 5);
        button->installEventFilter(this);
    }
    if (QToolButton* arrow = m_buttons.menuArrow) {
        arrow->setArrowType(Qt::DownArrow);
        arrow->setToolTip(QString());
        arrow->setAutoRaise(true);
        arrow->setCheckable(false);
        arrow->hide();
        arrow->setProperty("_cm_GroupColor", 5);
        arrow->setPopupMode(QToolButton::InstantPopup);
    }
    if (m_buttons.preferredSampleRate)
        m_buttons.preferredSampleRate->setChecked(resamplingMode() == 1);
}

void TSlotWidget::setupConnections()
{
    if (m_buttons.bypass)
        connect(m_buttons.bypass, &QAbstractButton::clicked, this, &TSlotWidget::_bypass);
    if (m_buttons.solo)
        connect(m_buttons.solo, &QAbstractButton::clicked, this, &TSlotWidget::_solo);
    if (QToolButton* options = m_buttons.effectOptions) {
        connect(options, &QAbstractButton::pressed, this, [this, options] {
            showPluginMenu(QRect());
            setHoverButtonsVisible(false);
            options->setDown(false);
        });
    }
    if (QToolButton* presets = m_buttons.presets) {
        connect(presets, &QAbstractButton::pressed, this, [this, presets] {
            showPresetMenu(QRect());
            setHoverButtonsVisible(false);
            presets->setDown(false);
        });
    }
    if (QToolButton* routing = m_buttons.routing) {
        connect(routing, &QAbstractButton::pressed, this, [this, routing] {
            if (m_facade)
                m_facade->sf_showRoutingMenu(routing, m_slotIndex, routing->mapToGlobal(routing->rect().bottomLeft()));
            routing->setDown(false);
        });
    }
    if (QToolButton* arrow = m_buttons.menuArrow) {
        connect(arrow, &QAbstractButton::pressed, this, [this, arrow] {
            if (m_facade)
                m_facade->sf_showOptionsMenu(arrow, m_slotIndex, arrow->mapToGlobal(arrow->rect().bottomLeft()));
            arrow->setDown(false);
        });
    }
    if (QAbstractButton* preferred = m_buttons.preferredSampleRate) {
        if (const auto& listen = SlotFaderHooks().onSampleRateSettingChange) {
            QPointer<QAbstractButton> guarded(preferred);
            listen(preferred, [guarded](int mode, int) {
                if (guarded)
                    guarded->setChecked(mode == 1);
            });
        }
        if (m_kind == ResamplingSlot) {
            connect(preferred, &QAbstractButton::clicked, this, [this](bool checked) {
                const int rate = m_buttons.rateCombo ? LastSelectedSampleRate(m_buttons.rateCombo) : 44100;
                if (const auto& set = SlotFaderHooks().setResamplingMode; set && m_hasMasterSection)
                    set(checked ? 1 : 2, rate);
            });
        }
    }
    if (m_facade) {
        QPointer<TSlotWidget> self(this);
        m_facade->sf_addUpdateCallback([self] {
            if (self)
                self->_updateControls();
        });
    }
    m_dragObserver = std::make_unique<TDragObserver>(this);
    connect(m_dragObserver.get(), &TDragObserver::signalDragStart, this, &TSlotWidget::_drag);
}

void TSlotWidget::setAddRow(bool addRow)
{
    m_addRow = addRow ? 1 : 0;
    _updateControls();
}

void TSlotWidget::setSampleRate(int rate)
{
    QComboBox* combo = m_buttons.rateCombo;
    QLabel* label = m_buttons.nameLabel;
    if (!combo || !label)
        return;
    if (rate < 1)
        rate = LastSelectedSampleRate(combo);
    TScopedSignalBlocker blocker(combo, true);
    switch (resamplingMode()) {
    case 0:
        label->show();
        combo->hide();
        label->setText(QCoreApplication::translate("TSlotWidget", "Off"));
        break;
    case 1:
        label->show();
        combo->hide();
        label->setText(FrequencyToString(PreferredSampleRate(), 0x10, nullptr, 0, 440.0));
        break;
    case 2: {
        label->hide();
        combo->show();
        auto chosen = [this](int chosenRate) {
            if (const auto& set = SlotFaderHooks().setSampleRate; set && m_hasMasterSection)
                set(chosenRate, true);
        };
        FillSampleRateCombo(combo, rate, chosen);
        SelectSampleRateInCombo(combo, rate, true);
        combo->setEnabled(true);
        break;
    }
    default:
        break;
    }
}

void TSlotWidget::removePlugin()
{
    if (hasSlot())
        m_facade->sf_removePlugin(m_slotIndex);
}

void TSlotWidget::shadePluginWindow()
{
    if (!hasSlot() || !m_hasMasterSection)
        return;
    if (const auto& shade = SlotFaderHooks().shadePluginWindow)
        shade(m_slotIndex);
}

void TSlotWidget::showPluginMenu(QRect rectangle)
{
    if (!m_facade || m_slotIndex == kMasterSectionResamplingSlot)
        return;
    QPoint position;
    if (!rectangle.isValid()) {
        if (QToolButton* options = m_buttons.effectOptions) {
            const QRect geometry = options->geometry();
            position = mapToGlobal(geometry.topLeft()) + (geometry.bottomRight() - geometry.topLeft());
        } else {
            position = mapToGlobal(rect().bottomRight());
        }
    } else {
        position = rectangle.topLeft();
    }
    m_facade->sf_showPluginMenu(this, position, m_menuContext, m_slotIndex);
}

void TSlotWidget::showPresetMenu(QRect rectangle)
{
    if (!m_facade)
        return;
    if (!rectangle.isValid() && m_buttons.presets) {
        QToolButton* presets = m_buttons.presets;
        rectangle = QRect(presets->parentWidget()->mapToGlobal(presets->geometry().topLeft()), presets->size());
    }
    APlugin* plugin = m_facade->sf_getPlugin(m_slotIndex);
    if (!plugin)
        return;
    if (const auto& show = SlotFaderHooks().showPresetMenu)
        show(this, plugin, this, m_slotIndex, rectangle);
}

void TSlotWidget::applyPreset(const QByteArray& data, const QString& name)
{
    if (!m_facade)
        return;
    m_facade->sf_applyPreset(m_slotIndex, data, name);
    _updateControls();
}

void TSlotWidget::setFocused(bool focused)
{
    if (!m_focusFrame || m_focusFrame->isEnabled() == focused)
        return;
    m_focusFrame->setEnabled(focused);
    m_focusFrame->update();
    if (focused) {
        setFocus(Qt::OtherFocusReason);
        emit signalFocusedSlot(m_slotIndex);
    }
    _updateControls();
}

void TSlotWidget::setHoverButtonsVisible(bool visible)
{
    if (m_buttons.effectOptions && !m_addRow)
        m_buttons.effectOptions->setVisible(visible);
    if (m_buttons.presets)
        m_buttons.presets->setVisible(visible && hasSlot() && m_facade->sf_hasPlugin(m_slotIndex));
}

// ---- slots

void TSlotWidget::_bypass(bool state)
{
    if (hasSlot())
        m_facade->sf_setBypass(m_slotIndex, state, true, -1);
}

void TSlotWidget::_solo(bool state)
{
    if (!hasSlot() || !m_hasMasterSection)
        return;
    if (const auto& solo = SlotFaderHooks().setSolo)
        solo(m_slotIndex, state);
}

void TSlotWidget::_monitor(bool state)
{
    if (hasSlot())
        m_facade->sf_setMonitor(m_slotIndex, state, this);
}

void TSlotWidget::_show(bool state)
{
    if (hasSlot())
        m_facade->sf_showPluginWindow(m_slotIndex, state, this);
}

void TSlotWidget::_lock(bool state)
{
    if (!hasSlot() || !m_hasMasterSection)
        return;
    if (const auto& lock = SlotFaderHooks().setSlotLocked)
        lock(m_slotIndex, state);
}

void TSlotWidget::_activate(bool state)
{
    if (!m_facade)
        return;
    if (m_slotIndex >= 0)
        m_facade->sf_setActive(m_slotIndex, state);
    // The facade ignores these for a slot it does not have.
    if (!state) {
        m_facade->sf_setBypass(m_slotIndex, false, true, -1);
        m_facade->sf_setMonitor(m_slotIndex, false, this);
    }
}

void TSlotWidget::_toggleVisibility()
{
    if (!hasSlot())
        return;
    const bool show = !m_facade->sf_isWindowVisible(m_slotIndex) || m_facade->sf_isWindowShaded(m_slotIndex);
    if (m_facade->sf_areWindowsTabbed()) {
        emit signalShowTab(m_slotIndex);
        emit signalFocusedSlot(m_slotIndex);
    }
    _show(show);
    _updateControls();
}

void TSlotWidget::_updateControls()
{
    setAttribute(Qt::WA_Hover, !m_addRow);
    if (!m_facade)
        return;
    const TSlotInfo info = m_facade->sf_getSlotInfo(m_slotIndex);
    m_occupied = info.occupied;
    const bool active = m_facade->sf_isActive(m_slotIndex);
    const bool routing = m_facade->sf_hasRouting();
    const bool add = m_addRow != 0;

    if (m_buttons.solo)
        m_buttons.solo->setEnabled(active);
    if (m_buttons.monitoringPoint)
        m_buttons.monitoringPoint->setEnabled(active);
    if (m_buttons.bypass)
        m_buttons.bypass->setEnabled(active);
    if (m_buttons.routing)
        m_buttons.routing->setEnabled(active && m_occupied && routing);
    if (m_buttons.menuArrow)
        m_buttons.menuArrow->setEnabled(active);

    if (m_buttons.solo)
        m_buttons.solo->setChecked(m_hasMasterSection && MasterSectionSoloSlot() == m_slotIndex);
    if (m_buttons.monitoringPoint)
        m_buttons.monitoringPoint->setChecked(m_hasMasterSection && MasterSectionMonitoringSlot() == m_slotIndex);
    if (m_buttons.bypass)
        m_buttons.bypass->setChecked(m_facade->sf_isBypassed(m_slotIndex));
    if (m_buttons.routing)
        SetSlotButtonIcon(m_buttons.routing, RoutingIcon(m_facade->sf_getRouting(m_slotIndex)));

    if (m_buttons.presets)
        m_buttons.presets->hide();
    if (m_buttons.routing)
        m_buttons.routing->setVisible(!add && routing);
    if (m_buttons.menuArrow)
        m_buttons.menuArrow->setVisible(!add && routing);
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_buttons.monitoringPoint),
                                    static_cast<QAbstractButton*>(m_buttons.solo),
                                    static_cast<QAbstractButton*>(m_buttons.bypass)}) {
        if (button)
            button->setVisible(!add);
    }
    const int mode = m_kind == ResamplingSlot ? resamplingMode() : -1;
    if (m_buttons.nameLabel)
        m_buttons.nameLabel->setVisible(!add && mode != 2);
    if (QToolButton* options = m_buttons.effectOptions) {
        SetSlotButtonIcon(options, QString::fromLatin1(add ? "plus 16" : "plugin 16"));
        options->setToolTip(SlotFrameText(add ? "Add Effect" : "Effect Options"));
        options->setWhatsThis(add ? SlotFrameText("Add a plug-in to this slot.")
                                  : SlotFrameText("Opens a context menu to remove, shift, deactive, lock or change "
                                                  "a plug-in."));
        options->setVisible(add);
        options->setDown(false);
    }

    if (QLabel* label = m_buttons.nameLabel) {
        label->setEnabled(active);
        if (m_occupied) {
            m_displayName = info.name;
            if (info.pluginKind == 5) {
                const qsizetype separator = m_displayName.indexOf(QLatin1String(": "));
                if (separator >= 0)
                    m_displayName = m_displayName.mid(separator + 2);
            }
            QColor detailColor(50, 50, 50);
            QColor nameColor = Qt::black;
            if (!m_lit || !active || mode == 0) {
                nameColor = SlotDimmedColor();
            } else if (m_facade->sf_isWindowVisible(m_slotIndex)) {
                nameColor = Qt::white;
                detailColor = Qt::black;
            }
            SetSlotWindowTextColor(label, nameColor);
            if (!info.detail.isEmpty())
                m_displayName += QLatin1String("<font color=") + detailColor.name() + QLatin1String(">")
                                 + QLatin1String(" : ") + info.detail + QLatin1String("</font>");
            m_tailText = info.tail.isEmpty() ? QString() : QLatin1String(" [") + info.tail + QLatin1String("]");
            if (m_buttons.tailLabel)
                SetSlotWindowTextColor(m_buttons.tailLabel, detailColor);
        } else {
            m_displayName.clear();
            m_tailText.clear();
        }
    }

    QLabel* tail = m_buttons.tailLabel;
    if (tail)
        tail->setVisible(!m_tailText.isEmpty() && !add);
    if (m_buttons.nameLabel) {
        const bool tailShown = tail && !m_tailText.isEmpty() && !add;
        m_buttons.nameLabel->setSizePolicy(tailShown ? QSizePolicy::Minimum : QSizePolicy::Expanding,
                                           QSizePolicy::Fixed);
    }
    refreshLabels();
    update();
}

void TSlotWidget::refreshLabels()
{
    if (m_buttons.tailLabel)
        m_buttons.tailLabel->setText(m_tailText);
    QLabel* label = m_buttons.nameLabel;
    if (!label || m_kind == ResamplingSlot)
        return;
    QString text = m_displayName;
    if (m_hasMasterSection && m_slotIndex >= 0 && IsMasterSectionSlotLocked(m_slotIndex))
        text = QLatin1Char('[') + text + QLatin1Char(']');
    if (!Qt::mightBeRichText(text) && m_tailText.isEmpty())
        text = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(isEnabled() ? text : QString());
}

int TSlotWidget::paintLook() const
{
    if (!m_lit || !isEnabled() || !m_facade)
        return 3;
    if (!m_facade->sf_isActive(m_slotIndex))
        return 0;
    if (m_facade->sf_isWindowVisible(m_slotIndex))
        return 2;
    return m_occupied && !m_addRow ? 1 : 0;
}

void TSlotWidget::paintEvent(QPaintEvent*)
{
    if (m_facade)
        m_facade->sf_paintSlot(this, rect(), paintLook());
}

// ---- events

bool TSlotWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!isEnabled())
        return false;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    auto click = [this, event] {
        auto* mouse = static_cast<QMouseEvent*>(event);
        handleClick(mouse->button(), mouse->modifiers(), mouse->globalPosition().toPoint());
        return true;
    };
    if (watched == m_focusFrame) {
        return release ? click() : false;
    }
    if (auto* tool = qobject_cast<QToolButton*>(watched); tool && !tool->isEnabled()) {
        return release ? click() : false;
    }
    if (qobject_cast<QLabel*>(watched)) {
        if (release)
            return click();
        if (event->type() == QEvent::Resize)
            refreshLabels();
        return false;
    }
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            qCInfo(LogFlow, "TSlotWidget::MouseButtonRelease");
            return click();
        case QEvent::HoverEnter:
            setHoverButtonsVisible(true);
            break;
        case QEvent::HoverLeave:
            setHoverButtonsVisible(false);
            break;
        default:
            break;
        }
    }
    return false;
}

void TSlotWidget::handleClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPosition)
{
    emit signalSlotClicked(m_slotIndex, modifiers, button);
    if (modifiers & Qt::ShiftModifier)
        return;
    if (!(modifiers & Qt::ControlModifier)) {
        if (button != Qt::RightButton && m_occupied) {
            _toggleVisibility();
        } else {
            showPluginMenu(QRect(globalPosition, QSize(1, 1)));
            setHoverButtonsVisible(false);
        }
        return;
    }
    if (m_menuContext != 4 && hasSlot())
        _activate(!m_facade->sf_isActive(m_slotIndex));
}

void TSlotWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    setFocused(true);
}

void TSlotWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_facade)
        return;
    m_windowWasOpen = hasSlot() && m_facade->sf_isWindowVisible(m_slotIndex);
    if (!m_facade->sf_isHostDocked() && AutoHidePluginsWithMasterSection()) {
        // The plug-in window tells this automatic hide from a user's by the scope.
        TTaskScope scope(TaskScopeKey(GetEventTypeId(&autoHideContextId, typeid(kAutoHideContext_tag))));
        _show(false);
        m_reopenOnShow = m_windowWasOpen;
    }
}

void TSlotWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a window that hid with the floating host comes back with it: at
    // the first show, or after a hide that closed nothing, the user's
    // windows stay as they are.
    if (m_facade && !m_facade->sf_isHostDocked() && m_reopenOnShow)
        _show(true);
    m_reopenOnShow = false;
}

void TSlotWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        setButtonIcons();
}

void TSlotWidget::setButtonIcons()
{
    SetSlotButtonIcon(m_buttons.channelProcessing, QStringLiteral("all_channels 16"));
    SetSlotButtonIcon(m_buttons.bypass, QStringLiteral("bypass 16"));
    SetSlotButtonIcon(m_buttons.monitoringPoint, QStringLiteral("monitor 16"));
    SetSlotButtonIcon(m_buttons.solo, QStringLiteral("solo 16"));
    SetSlotButtonIcon(m_buttons.effectOptions, QStringLiteral("plus 16"));
    SetSlotButtonIcon(m_buttons.presets, QStringLiteral("cabinet 16"));
    SetSlotButtonIcon(m_buttons.preferredSampleRate, QStringLiteral("match_audio_device 16"));
}

// ---- drag and drop

QByteArray TSlotWidget::SlotDragData(int slot)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << qint32(slot);
    return data;
}

int TSlotWidget::DroppedSlotIndex(const QMimeData* data, const QString& format, int slotCount)
{
    // Only the program's own payloads: a drag of another process arrives as
    // a foreign QMimeData.
    const auto* payload = qobject_cast<const TMimeData*>(data);
    if (!payload || !payload->isProgramPayload())
        return -1;
    const QByteArray bytes = payload->data(format);
    if (bytes.size() != 4)
        return -1;
    QDataStream stream(bytes);
    stream.setByteOrder(QDataStream::BigEndian);
    qint32 slot = -1;
    stream >> slot;
    return slot >= 0 && slot < slotCount ? slot : -1;
}

void TSlotWidget::_drag(QWidget*, const QPoint& pos)
{
    if (!isEnabled() || !hasSlot())
        return;
    auto* payload = new TMimeData;
    payload->setData(m_facade->sf_mimeType(), SlotDragData(m_slotIndex));
    auto* drag = new QDrag(this);
    drag->setMimeData(payload);
    drag->setPixmap(PixmapWithOpacity(grab(), 0.5));
    drag->setHotSpot(pos);
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    if (action == Qt::IgnoreAction && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        if (!m_facade->sf_isInsideHost(under))
            removePlugin();
    }
    drag->deleteLater();
}

void TSlotWidget::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!m_facade || !data || !m_facade->sf_acceptsDrag(data))
        return;
    event->acceptProposedAction();
    if (const auto& record = WidgetUiHooks().recordDropAction)
        record(event);
}

bool TSlotWidget::dropSlot(const QMimeData* data)
{
    if (!hasSlot() || !data)
        return false;
    const QString masterFormat = QString::fromLatin1(kMasterSectionSlotMimeType);
    const bool fromMaster = data->hasFormat(masterFormat);
    const int source = fromMaster ? DroppedSlotIndex(data, masterFormat, kMasterSectionSlotCount)
                                  : DroppedSlotIndex(data, m_facade->sf_mimeType(), m_facade->sf_slotCount());
    if (source < 0)
        return false;
    m_facade->sf_dropSlot(source, m_slotIndex, fromMaster);
    return true;
}

void TSlotWidget::dropEvent(QDropEvent* event)
{
    // Slot drags carry the program's payload and are handled at once;
    // anything else (another process's data) is ignored.
    if (dropSlot(event->mimeData()))
        event->acceptProposedAction();
}

void TSlotWidget::_postedDropEvent(TMimeDataPtr mimeData)
{
    dropSlot(mimeData.get());
}

// ---- TSlotFocusWidget

TSlotFocusWidget::TSlotFocusWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TSlotFocusWidget::~TSlotFocusWidget() = default;

void TSlotFocusWidget::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawSoftCornerFrame(painter, rect(), palette().color(QPalette::Active, QPalette::Highlight));
}
