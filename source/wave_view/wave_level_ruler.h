#pragma once

// TWaveLevelRuler: the level scale left of an editing control's scene. For
// every lane of the scene it draws a scale in the control's level unit,
// following the control's vertical zoom; for files with more than two
// channels a button column holds the channel names and the mute, solo and
// fold buttons of each channel cluster. Two small buttons at the top of the
// main control switch the channel selection mode and the playback of
// focused channels. Dragging across the ruler changes the vertical zoom;
// files dropped on it reach the scene as if dropped at the file's start.
// The scale arithmetic is kept in free functions so that it can be checked
// without a widget. Main thread only.

#include "lib.qtx/source/widgets/dynamic_tool_tips.h"
#include "lib.qtx/source/widgets/mouse_action.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QHelpEvent;
class TMouseObserver;
class TWave;
class TWaveControl;
class TWaveScene;

// Level units of a ruler; 0 to 4 are the ones a user picks.
enum ELevelRulerUnit : int32_t {
    kLevelUnitDb = 0,
    kLevelUnitPercent = 1,
    kLevelUnitNormalized = 2,
    kLevelUnit16Bit = 3,
    kLevelUnit24Bit = 4,
    kLevelUnitFrequency = 5,
};

// Display mode 3 always shows dB, the spectral modes (1, 2) frequency.
int32_t LevelRulerShownUnit(int32_t unit, int32_t displayType);
// "dB ", "%  ", "N  ", "s16  ", "s24  ", "Hz  ".
QString LevelRulerUnitLabel(int32_t shownUnit);

struct TLevelRulerText
{
    QString text;
    int32_t decimals = 0; // digits written after the point
};
// The label of a level (1 = full scale) with digits significant digits and
// exactly decimals decimals (0: as few as needed).
TLevelRulerText LevelRulerValueText(double value, int32_t unit, int32_t digits, int32_t decimals);

// How many labels fit a lane: round(height / (f × text height)), f 1.5 for
// frequency and 2 otherwise. Fewer than 2 means no labels.
int32_t LevelRulerLabelSlots(int32_t laneHeight, int32_t textHeight, bool frequency);
// The label step for that many slots: 0.5 or 1 times a power of ten, halved
// when that would be more than twice the raw step. fixedRange: display
// mode 3, which ignores the vertical zoom.
double LevelRulerNiceStep(int32_t labelSlots, double verticalZoom, bool fixedRange);

// One lane as the scene maps it (ruler coordinates).
struct TLevelRulerLane
{
    int32_t top = 0;
    int32_t bottom = 0; // last row
    double verticalZoom = 1.0;
    std::function<std::optional<double>(int32_t y)> valueAtY;
    std::function<std::optional<int32_t>(double value)> yOfValue;
    std::function<double(int32_t y)> frequencyAtY; // spectral units only
    int32_t height() const { return bottom - top + 1; }
};

struct TLevelRulerTick
{
    QString label;
    int32_t decimals = 0;
    int32_t y = 0;
    double value = 0.0;
};

// The ticks of a lane for a step; nothing when the lane cannot map a value.
// Labels of different decimals are not yet aligned (LevelRulerAlignLabels).
void LevelRulerTicks(const TLevelRulerLane& lane, int32_t shownUnit, double step,
                     std::vector<TLevelRulerTick>& ticks);
// Every label written again with the lane's largest number of decimals.
void LevelRulerAlignLabels(std::vector<TLevelRulerTick>& ticks, int32_t shownUnit);

// Ruler width by the labels' font size code, wider with the button column.
int32_t LevelRulerWidth(int32_t fontSizeCode, bool buttonColumn);

// The look of a ruler, copied from the audio-file display style.
struct TLevelRulerLook
{
    int32_t fontSize = 0;
    QColor tickColour;
    QColor textColour;
    int32_t style = 1; // 0 hidden, 1 plain, 2 coloured by channel
};

// What the ruler uses of the master section's channel selector (the
// channels one listens to; the empty set means all). The master section
// sits above this library and fills these in; unset, a double click in the
// button column does nothing.
struct TWaveChannelSelectorHooks
{
    // Whether the selector serves this audio file now.
    std::function<bool(const TWave& document)> serves;
    std::function<uint64_t()> channels;
    std::function<void(TWave& document, uint64_t channels)> setChannels;
    // Whether the audio object the selector serves now is playing.
    std::function<bool()> servedObjectPlaying;
    std::function<void()> stopPlayback;
};
TWaveChannelSelectorHooks& WaveChannelSelectorHooks();

// The mute and solo state of an audio file's channel clusters (the
// speaker groups of its channel layout). The per-cluster bytes live with
// the document, so both rulers of a window see the same state; applying
// them sets the file's playback mute mask.
class TWaveMuteSoloHandler
{
public:
    enum ESoloState : uint8_t { kSoloOff = 0, kSolo = 1, kSoloDefeat = 2 };

    explicit TWaveMuteSoloHandler(TWave* document);

    int32_t clusterCount() const;
    uint64_t clusterChannels(int32_t cluster) const;
    // The cluster holding the channel; -1 outside the file.
    int32_t clusterOfChannel(int32_t channel) const;
    bool muted(int32_t cluster) const;
    int32_t soloState(int32_t cluster) const;
    void setMuted(int32_t cluster, bool on);
    void setSolo(int32_t cluster, int32_t state);

    // With some cluster in solo, muting another puts it into solo instead.
    void toggleMute(int32_t cluster);
    // mode 0 toggles alone, 1 exclusive, 2 solo defeat.
    void solo(int32_t cluster, int32_t mode);
    // The file's playback mute mask from the clusters' states.
    void apply();

private:
    QByteArray states() const;
    void setStates(const QByteArray& states);

    TWave* m_document;
    std::vector<int32_t> m_firstChannels; // per cluster
    std::vector<int32_t> m_sizes;
};

// The ruler's drag: the vertical zoom wheel follows half the horizontal
// distance from the press; a double click fits the zoom to the shown peaks
// at zoom 1 and resets zoom and offset otherwise. The whole gesture is one
// navigation step of the control.
class TVertZoomingAction final : public TMouseAction
{
public:
    TVertZoomingAction(TWaveControl* control, QPoint position);
    ~TVertZoomingAction() override;

    void onPress() override;
    void onMove() override;
    int onRelease() override;

private:
    void closeStep();

    QPointer<TWaveControl> m_control;
    double m_zoomAtPress = 1.0;
    int32_t m_wheelAtPress = 0;
    bool m_stepOpen = false;
};

class TWaveLevelRuler : public QWidget
{
    Q_OBJECT

public:
    // Button kinds, also the tool-tip choice.
    enum EButtonKind : int32_t {
        kFoldButton = 0,
        kMuteButton = 1,
        kSoloButton = 2,
        kCursorModeButton = 3,
        kPlayChannelButton = 4,
    };
    struct TButton
    {
        int32_t kind = 0;
        int32_t ordinal = 0; // cluster ordinal; 0 for the mode buttons
        int32_t channel = 0; // first channel of the cluster
        QRect rect;
        bool folded = false;
    };
    static constexpr int32_t kButtonColumnWidth = 48;

    explicit TWaveLevelRuler(QWidget* parent = nullptr);
    ~TWaveLevelRuler() override;

    // After the control has its document: its unit and whether the channel
    // buttons are shown (main control only).
    void init(int32_t unit, bool showChannelButtons);

    // One of the level-ruler units ("defWaveMainLevelUnit", "defWaveAltLevelUnit").
    int32_t unit() const { return m_unit; }
    void setUnit(int32_t unit);
    int32_t shownUnit() const;

    const TLevelRulerLook& look() const { return m_look; }
    void setLook(const TLevelRulerLook& look);
    bool multichannel() const { return m_multichannel; }
    bool hasButtonColumn() const { return m_multichannel && m_showChannelButtons; }
    const std::vector<TButton>& buttons() const { return m_buttons; }
    // The channels of the lane under the pointer; 0 when none is hovered.
    uint64_t hoveredChannels() const { return m_hoverValid ? m_hoverMask : 0; }
    // The ticks of every lane as the last paint drew them.
    const std::vector<std::vector<TLevelRulerTick>>& paintedTicks() const { return m_paintedTicks; }
    // A lane's rectangle in ruler coordinates; empty outside the lanes.
    QRect laneRect(int32_t lane) const;
    QString toolTipAt(QPoint position) const;

public slots:
    void _NewZoning();
    // The tool tip of the button under the pointer; empty elsewhere.
    TToolTipData _ToolTipRequest(QWidget* widget, QHelpEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TWaveControl* control() const;
    TWaveScene* scene() const;
    TWave* document() const;
    // Scene y minus ruler y.
    int32_t sceneOffset() const;
    // The look of the control's display style, then applyLook.
    void restyle();
    void applyLook();
    const TButton* buttonAt(QPoint position) const;
    bool focusedPlaybackInForce() const;
    void releaseOnButton(const TButton& button, Qt::KeyboardModifiers modifiers);
    void paintLane(QPainter& painter, int32_t lane, int32_t textHeight);
    void paintButton(QPainter& painter, const TButton& button);
    void paintHover(QPainter& painter, const QColor& background);
    void setHover(bool valid, uint64_t mask, int32_t part);

    std::vector<TButton> m_buttons;
    std::vector<TLevelRulerTick> m_ticks;
    std::vector<std::vector<TLevelRulerTick>> m_paintedTicks;
    TLevelRulerLook m_look;
    int32_t m_unit = 0;
    int32_t m_hoveredKind = -1;
    int32_t m_hoveredOrdinal = -1;
    // The channels under the pointer while it is over a lane.
    uint64_t m_hoverMask = 0;
    int32_t m_hoverPart = 0; // 0 both, 1 upper, 2 lower
    bool m_hoverValid = false;
    bool m_multichannel = false;
    bool m_showChannelButtons = false;
    bool m_initialised = false;
    std::unique_ptr<TMouseObserver> m_mouseObserver;
};
