#pragma once

// TSlotWidget: one row of an effect-slot list (the master section's effect,
// resampling, final and playback-processing slots, the inspector's effect
// slots). It shows the slot's plug-in name, a few small buttons and a tail
// label, paints its background by the slot's state, opens the plug-in window
// on a click, the plug-in menu on a right click, switches the plug-in on and
// off on a Control-click, and can be dragged onto another row. Everything
// goes through the host's ASlotFacade; solo, lock, monitoring and resampling
// go to the master section through the slot and fader hooks.
// TSlotFocusWidget is the focus frame laid over the row. Main thread only.

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/widgets/audio_controls/slot_facade.h"

#include <QtWidgets/QWidget>

#include <memory>

class QAbstractButton;
class QComboBox;
class QLabel;
class QMimeData;
class QToolButton;
class TDragObserver;
class TSlotFocusWidget;

// Task-scope tag of a plug-in window hidden together with its floating host.
struct kAutoHideContext_tag
{
};

class TSlotWidget : public QWidget
{
    Q_OBJECT

public:
    // Row kinds, from the start of the object name.
    enum EKind : int {
        OtherSlot = 0,
        EffectSlot = 1,
        ResamplingSlot = 2,
        FinalProcessingSlot = 3,
        PlaybackProcessingSlot = 4,
        MontageEffectSlot = 5,
    };

    explicit TSlotWidget(QWidget* parent = nullptr);
    ~TSlotWidget() override;

    void setFacade(ASlotFacade* facade) { m_facade = facade; }
    ASlotFacade* facade() const { return m_facade; }
    // After setFacade and before setSlotIndex.
    void initUi();
    void setSlotIndex(int slot) { m_slotIndex = slot; }
    int slotIndex() const { return m_slotIndex; }
    void setAddRow(bool addRow);
    bool isAddRow() const { return m_addRow != 0; }
    void setSampleRate(int rate);

    void removePlugin();
    void shadePluginWindow();
    void showPluginMenu(QRect rectangle);
    void showPresetMenu(QRect rectangle);
    void applyPreset(const QByteArray& data, const QString& name);
    void setFocused(bool focused);
    void setHoverButtonsVisible(bool visible);

    int kind() const { return m_kind; }
    int menuContext() const { return m_menuContext; }
    bool isLit() const { return m_lit; }
    bool isOccupied() const { return m_occupied; }
    const QString& displayName() const { return m_displayName; }
    const QString& tailText() const { return m_tailText; }
    const TSlotButtons& buttons() const { return m_buttons; }
    TSlotFocusWidget* focusFrame() const { return m_focusFrame; }
    // The look handed to sf_paintSlot.
    int paintLook() const;

    // The drag payload of a slot index: four bytes, big-endian.
    static QByteArray SlotDragData(int slot);
    // The dragged slot index of a payload, or -1 unless it comes from this
    // process, holds exactly four bytes under the format and the index lies
    // below the slot count.
    static int DroppedSlotIndex(const QMimeData* data, const QString& format, int slotCount);

    QSize minimumSizeHint() const override;

signals:
    void signalSlotClicked(slotIndex_t i, Qt::KeyboardModifiers modifier, Qt::MouseButton button);
    void signalFocusedSlot(slotIndex_t i);
    void signalShowTab(slotIndex_t i);

public slots:
    void _postedDropEvent(TMimeDataPtr mimeData);
    void _drag(QWidget* widget, const QPoint& pos);
    void _bypass(bool state);
    void _solo(bool state);
    void _monitor(bool state);
    void _show(bool state);
    void _lock(bool state);
    void _activate(bool state);
    void _toggleVisibility();
    void _updateControls();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool hasSlot() const { return m_facade && m_slotIndex >= 0; }
    void setupConnections();
    void configureButtons();
    void setButtonIcons();
    void refreshLabels();
    void handleClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPosition);
    // Whether the drop was taken.
    bool dropSlot(const QMimeData* data);
    int resamplingMode() const;

    ASlotFacade* m_facade = nullptr;
    TSlotButtons m_buttons;
    TSlotFocusWidget* m_focusFrame = nullptr;
    QString m_displayName;
    QString m_tailText;
    std::unique_ptr<TDragObserver> m_dragObserver;
    bool m_hasMasterSection = false;
    int m_slotIndex = -1;
    bool m_occupied = false;
    bool m_windowWasOpen = false;
    // The last hide closed the plug-in window along with the floating host.
    bool m_reopenOnShow = false;
    bool m_lit = true;
    int m_kind = OtherSlot;
    int m_addRow = 0;
    int m_menuContext = 1;
};

class TSlotFocusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TSlotFocusWidget(QWidget* parent = nullptr);
    ~TSlotFocusWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
