#pragma once

// ASlotFacade: the one way an effect-slot row reads and changes the plug-in
// slots of its host (the master section, the montage inspector). A row holds
// the facade and a slot index and asks it for every state it shows and every
// action the user starts; the facade also builds the row's buttons, paints
// its background and opens the host's menus. Implementations are QObjects
// that derive from this class too and declare it as the Qt interface
// "ASlotFacade". Main thread only.

#include "source/shared/flex_vector.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <functional>

class APlugin;
class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QIcon;
class QLabel;
class QMimeData;
class QPalette;
class QToolButton;
class QWidget;

// Slot indices of a host; -1 is no slot.
using slotIndex_t = int;

// Where the master section sits in the signal path of a document.
enum EMasterSectionRouting : int {
    MsRoutingNone = 0,
    // Bypassed for playback: only the playback-processing slots stay in the path.
    MsRoutingPlaybackOnly = 1,
    MsRoutingInPath = 2,
};

struct TSlotInfo
{
    QString name;       // empty when the slot is empty
    int pluginKind = 0; // 5 is a VST 3 plug-in
    QString detail;     // shown after the name
    QString tail;       // audio tail length as text
    bool occupied = false;
};

// The controls of one row; an entry left null is a control the row lacks.
struct TSlotButtons
{
    QToolButton* bypass = nullptr;
    QToolButton* channelProcessing = nullptr;
    QToolButton* monitoringPoint = nullptr;
    QToolButton* solo = nullptr;
    QToolButton* effectOptions = nullptr;
    QToolButton* presets = nullptr;
    QAbstractButton* preferredSampleRate = nullptr;
    QToolButton* routing = nullptr;
    QToolButton* menuArrow = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* tailLabel = nullptr;
    QComboBox* rateCombo = nullptr;
};

class ASlotFacade
{
public:
    using TUpdateCallback = std::function<void()>;
    using TRoutingCallback = std::function<void(EMasterSectionRouting)>;

    virtual ~ASlotFacade();

    virtual APlugin* sf_getPlugin(int slot) = 0;
    // Runs in order of registration whenever the host reports a change of
    // slot data; callbacks live as long as the facade.
    void sf_addUpdateCallback(TUpdateCallback callback);
    virtual void sf_addRoutingCallback(TRoutingCallback callback) = 0;
    virtual void sf_showPluginMenu(QWidget* row, QPoint globalPosition, int menuContext, int slot) = 0;
    virtual void sf_showPluginWindow(int slot, bool show, QWidget* row) = 0;
    virtual void sf_setActive(int slot, bool active) = 0;
    // option -1 keeps the stored option value.
    virtual void sf_setBypass(int slot, bool bypass, bool refreshSolo, int option) = 0;
    virtual void sf_removePlugin(int slot) = 0;
    virtual QWidget* sf_getPluginWindow(int slot) = 0;
    virtual bool sf_areWindowsTabbed() = 0;
    // fromMasterSection: the drag carries "application/Korvane-MsSlot".
    virtual bool sf_dropSlot(int sourceSlot, int targetSlot, bool fromMasterSection) = 0;
    virtual int sf_getWindowMode() = 0;
    virtual void sf_setSlotOption(int slot, int value) = 0;
    virtual int sf_getSlotOption(int slot) = 0;
    virtual bool sf_hasRouting() = 0;
    // -1 when the host has no routing model.
    virtual int sf_getRouting(int slot) = 0;
    virtual void sf_showOptionsMenu(QWidget* button, int slot, QPoint globalPosition) = 0;
    virtual void sf_showRoutingMenu(QWidget* button, int slot, QPoint globalPosition) = 0;
    virtual void sf_setMonitor(int slot, bool on, QWidget* row) = 0;
    // 0 off, 1 the device's preferred rate, 2 a chosen rate.
    virtual int sf_getResamplingMode() = 0;
    virtual TSlotInfo sf_getSlotInfo(int slot) = 0;
    virtual bool sf_hasPlugin(int slot) = 0;
    virtual bool sf_isActive(int slot) = 0;
    virtual bool sf_isWindowVisible(int slot) = 0;
    virtual bool sf_isWindowShaded(int slot) = 0;
    virtual bool sf_isBypassed(int slot) = 0;
    virtual bool sf_isModeTwoPlugin(int slot) = 0;
    virtual bool sf_isHostDocked() = 0;
    virtual int sf_getLayoutMode() = 0;
    virtual void sf_applyPreset(int slot, QByteArray presetData, QString presetName);
    // Creates the row's buttons into the layout, left to right, and stores
    // them in the block; slotKind is the row's kind.
    virtual void sf_createButtons(QWidget* row, QBoxLayout* layout, TSlotButtons* buttons, int slotKind) = 0;
    virtual void sf_adjustFocusPalette(QPalette& palette) = 0;
    // look: 0 inactive, 1 occupied, 2 plug-in window open, 3 out of the
    // signal path or disabled.
    virtual void sf_paintSlot(QWidget* row, QRect rectangle, int look) = 0;
    virtual bool sf_acceptsDrag(const QMimeData* data) = 0;
    virtual const QString& sf_mimeType() = 0;
    virtual bool sf_isInsideHost(QWidget* widget) = 0;
    // How many slots the host has; a dropped slot index must lie below it.
    virtual int sf_slotCount() = 0;

protected:
    // For implementations: runs the update callbacks in order.
    void runUpdateCallbacks();

private:
    // libstdc++ keeps only trivially copyable callables inside a
    // std::function, so the byte-wise relocation of TFlexVector is safe.
    TFlexVector<TUpdateCallback> m_updateCallbacks;
};

#define ASlotFacade_iid "ASlotFacade"
Q_DECLARE_INTERFACE(ASlotFacade, ASlotFacade_iid)

// The MIME types of slot drags.
inline constexpr char kMasterSectionSlotMimeType[] = "application/Korvane-MsSlot";
inline constexpr char kMontageSlotMimeType[] = "application/Korvane-MontageSlot";
// The master section's slots: eight effects, resampling (8), final effect (9).
inline constexpr int kMasterSectionSlotCount = 10;
inline constexpr int kMasterSectionResamplingSlot = 8;

// With create set: a QToolButton child of the parent in *out, appended to
// the layout (stretch 0, no alignment). Otherwise nothing.
void CreateSlotButton(QWidget* parent, QToolButton** out, QBoxLayout* layout, bool create);

// Sets the icon recoloured in the scheme's icon colours (normal and dimmed)
// and marks the button "_cm_FixedIconColor"; a null button is ignored.
// Recoloured icons are cached process-wide under the icon's name and the two
// colours.
void SetSlotButtonIcon(QAbstractButton* button, const QIcon& icon);
// The same for a named icon ("bypass 16"), cached under that name.
void SetSlotButtonIcon(QAbstractButton* button, const QString& iconName);
// Recoloured icons built since start (a cache hit builds none).
int SlotButtonIconBuildCount();
