// The ruler, display, tool and snapping commands of the editing control:
// the time ruler's type, origin and default, the level ruler's unit and
// default, the grids, navigation sync, the mouse tools, the snapping
// switches and magnets, and the automatic vertical zoom.

#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_control_commands.h"
#include "source/wave_view/wave_control_command_state.h"

#include "source/audio_objects/views/audio_object_view.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_level_ruler.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/time_text.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/temp_messages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace {

// Display flags the time ruler types take without a remembered word.
constexpr uint32_t kWaveCommandsSampleFlags = 0x8004;
constexpr uint32_t kWaveCommandsBarsFlags = 0x80400008u;
constexpr uint32_t kWaveCommandsFrameSnappedFlags = 0x11C0002;

constexpr const char* kWaveCommandsTimeKeys[2][5] = {
    {"ActTimeRulerClock", "ActTimeRulerTimeCode", "ActTimeRulerSamples", "ActTimeBarBeat", "ActTimeRulerFileSize"},
    {"ActTimeRulerClock2", "ActTimeRulerTimeCode2", "ActTimeRulerSamples2", "ActTimeBarBeat2",
     "ActTimeRulerFileSize2"},
};
constexpr const char* kWaveCommandsLevelKeys[2][5] = {
    {"ActLevelRulerDB", "ActLevelRulerPercent", "ActLevelRulerNorm", "ActLevelRuler16bit", "ActLevelRuler24bit"},
    {"ActLevelRulerDB2", "ActLevelRulerPercent2", "ActLevelRulerNorm2", "ActLevelRuler16bit2",
     "ActLevelRuler24bit2"},
};

void WaveCommandsRefresh(const char* const* keys, int count)
{
    TActionRegistry* registry = MainWindowRegistry();
    if (!registry)
        return;
    QList<TActionKey> list;
    for (int i = 0; i < count; ++i)
        list.append(TActionKey(keys[i]));
    registry->updateActions(list);
}

void WaveCommandsAnnounce(const char* key, bool on)
{
    if (const auto& announce = WaveControlCommandHooks().announceActionState)
        announce(key, on);
}

constexpr const char* kWaveCommandsDefaultKeys[2] = {"defWaveMainTimeRulerFormat", "defWaveAltTimeRulerFormat"};

class TAutoSetting_WaveTimeRulerFormat final : public TAutoSetting
{
public:
    TAutoSetting_WaveTimeRulerFormat()
        : TAutoSetting(200, "TimeRulerFormat", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadTimeRulerFormatSettings(reader); }
    void write(TArchiveSerializer& writer) override { WriteTimeRulerFormatSettings(writer); }
};

TAutoSetting_WaveTimeRulerFormat waveCommandsTimeRulerFormatGroup;

} // namespace

void ReadTimeRulerFormatSettings(TArchiveDeserializer& reader)
{
    for (int kind = 0; kind < 2; ++kind) {
        const TArchiveReadSection section(reader, kWaveCommandsDefaultKeys[kind]);
        if (!section.exists())
            continue;
        TWaveTimeRulerDefault stored;
        stored.format.kind = reader.readInt(0, "knd");
        stored.format.flags = reader.readUInt32(stored.format.flags, "flg");
        stored.format.timeOffset = reader.readInt64(0, "ofs");
        const double block = reader.readDouble(1.0, "blk");
        stored.format.blockFactor = std::isfinite(block) && block > 0.0 ? block : 1.0;
        stored.format.metrics.restoreState(reader, "ctx");
        stored.option = reader.readInt(stored.option, "opt");
        // A record of no known type is not a format to start rulers from.
        if (stored.format.kind >= TTimeFormat::k_clock && stored.format.kind <= TTimeFormat::k_frameSnapped)
            WaveTimeRulerDefaults()[kind] = stored;
    }
}

void WriteTimeRulerFormatSettings(TArchiveSerializer& writer)
{
    for (int kind = 0; kind < 2; ++kind) {
        const std::optional<TWaveTimeRulerDefault>& stored = WaveTimeRulerDefaults()[kind];
        if (!stored)
            continue;
        const TArchiveWriteSection section(writer, kWaveCommandsDefaultKeys[kind]);
        writer.writeInt(stored->format.kind, "knd");
        writer.writeUInt32(stored->format.flags, "flg");
        writer.writeInt64(stored->format.timeOffset, "ofs");
        writer.writeDouble(stored->format.blockFactor, "blk");
        stored->format.metrics.writeState(writer, "ctx");
        writer.writeInt(stored->option, "opt");
    }
}

std::array<std::optional<TWaveTimeRulerDefault>, 2>& WaveTimeRulerDefaults()
{
    static std::array<std::optional<TWaveTimeRulerDefault>, 2> defaults;
    return defaults;
}

TWaveMagnetToggle ToggleWaveMagnet(uint32_t flags, uint32_t bits)
{
    return {flags ^ bits, (bits & ~flags) != 0};
}

TWaveControlCommandHooks& WaveControlCommandHooks()
{
    static TWaveControlCommandHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- time ruler

void TWaveControl::setTimeRulerType(int32_t type)
{
    TTimeFormat format = m_scene->timeFormat();
    // The flags shown now are the clock or time-code word to come back to.
    if (format.kind == TTimeFormat::k_timeCode)
        m_rulerTimeCodeFlags = format.flags;
    else if (format.kind == TTimeFormat::k_clock || format.kind == TTimeFormat::k_sampleBlocks)
        m_rulerClockFlags = format.flags;
    format.kind = type;
    switch (type) {
    case TTimeFormat::k_timeCode:
        format.flags = m_rulerTimeCodeFlags;
        break;
    case TTimeFormat::k_samples:
        format.flags = kWaveCommandsSampleFlags;
        break;
    case TTimeFormat::k_bars:
        format.flags = kWaveCommandsBarsFlags;
        break;
    case TTimeFormat::k_frameSnapped:
        format.flags = kWaveCommandsFrameSnappedFlags;
        break;
    default:
        format.flags = m_rulerClockFlags;
        break;
    }
    m_scene->setTimeFormat(format);
    if (!m_overview && m_window)
        m_window->onNewTimeFormat(m_scene->timeFormat().kind, m_scene->timeFormat().metrics);
    WaveCommandsRefresh(kWaveCommandsTimeKeys[m_overview ? 1 : 0], 5);
}

void TWaveControl::setTimeRulerOrigin(int64_t offset)
{
    TTimeFormat format = m_scene->timeFormat();
    format.timeOffset = offset;
    m_scene->setTimeFormat(format);
    // Either control: the window's time displays follow the ruler they show.
    if (m_window)
        m_window->onNewTimeFormat(m_scene->timeFormat().kind, m_scene->timeFormat().metrics);
}

void TWaveControl::saveTimeRulerDefault()
{
    WaveTimeRulerDefaults()[m_overview ? 1 : 0] =
        TWaveTimeRulerDefault{m_scene->timeFormat(), m_scene->timeFormatOption()};
    TPreferredAnswer preferred(0, QByteArrayLiteral("WaveTimeRulerSaveDef"), 0, 0);
    ShowInformationMessageWithOption(
        &preferred, QCoreApplication::translate("Montage",
                                                "The settings will be used for newly created Audio Files and for "
                                                "existing Audio Files that are not yet associated with an ancillary "
                                                "file."));
}

void TWaveControl::timeRulerTypeCommand(const TActionRegistry* registry, const char* key, bool other, int32_t type)
{
    TWaveControl* control = other ? otherControl() : this;
    const bool checked = control && control->m_scene->timeFormat().kind == type;
    if (WaveCommandReport(registry, key, true, checked ? 1 : 0) && control)
        control->setTimeRulerType(type);
}

void TWaveControl::_ActTimeRulerClock(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerClock", false, TTimeFormat::k_clock);
}

void TWaveControl::_ActTimeRulerTimeCode(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerTimeCode", false, TTimeFormat::k_timeCode);
}

void TWaveControl::_ActTimeRulerSamples(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerSamples", false, TTimeFormat::k_samples);
}

void TWaveControl::_ActTimeBarBeat(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeBarBeat", false, TTimeFormat::k_bars);
}

void TWaveControl::_ActTimeRulerFileSize(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerFileSize", false, kWaveFileSizeTimeFormatKind);
}

void TWaveControl::_ActTimeRulerClock2(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerClock2", true, TTimeFormat::k_clock);
}

void TWaveControl::_ActTimeRulerTimeCode2(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerTimeCode2", true, TTimeFormat::k_timeCode);
}

void TWaveControl::_ActTimeRulerSamples2(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerSamples2", true, TTimeFormat::k_samples);
}

void TWaveControl::_ActTimeBarBeat2(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeBarBeat2", true, TTimeFormat::k_bars);
}

void TWaveControl::_ActTimeRulerFileSize2(const TActionRegistry* registry)
{
    timeRulerTypeCommand(registry, "ActTimeRulerFileSize2", true, kWaveFileSizeTimeFormatKind);
}

void TWaveControl::_ActTimeRulerFormat(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActTimeRulerFormat", true) && m_window)
        m_window->editControlTimeFormat(this, this);
}

void TWaveControl::_ActTimeRulerFormat2(const TActionRegistry* registry)
{
    TWaveControl* control = otherControl();
    if (WaveCommandReport(registry, "ActTimeRulerFormat2", true) && control && m_window)
        m_window->editControlTimeFormat(control, control);
}

// The origin commands: 0 file start, 1 the edit cursor, 2 the BWF time reference.
void TWaveControl::timeRulerOriginCommand(const TActionRegistry* registry, const char* key, int32_t origin)
{
    if (!WaveCommandReport(registry, key, true) || !m_document)
        return;
    if (origin == 0) {
        setTimeRulerOrigin(0);
    } else if (origin == 1) {
        setTimeRulerOrigin(-m_document->cursorPosition());
    } else {
        const int64_t reference = m_document->bwfTimeReference();
        if (reference < 0) {
            ShowTempInfoMessage(QCoreApplication::translate("WaveControl",
                                                            "This audio file does not contain BWF metadata."),
                                2000);
            return;
        }
        setTimeRulerOrigin(reference);
    }
}

void TWaveControl::_ActTimeRulerOffset0(const TActionRegistry* registry)
{
    timeRulerOriginCommand(registry, "ActTimeRulerOffset0", 0);
}

void TWaveControl::_ActTimeRulerOffsetCursor(const TActionRegistry* registry)
{
    timeRulerOriginCommand(registry, "ActTimeRulerOffsetCursor", 1);
}

void TWaveControl::_ActTimeRulerOffsetBwf(const TActionRegistry* registry)
{
    timeRulerOriginCommand(registry, "ActTimeRulerOffsetBwf", 2);
}

void TWaveControl::_ActTimeRulerSaveDef(const TActionRegistry* registry)
{
    if (WaveCommandReport(registry, "ActTimeRulerSaveDef", true))
        saveTimeRulerDefault();
}

void TWaveControl::_ActTimeRulerSaveDef2(const TActionRegistry* registry)
{
    TWaveControl* control = otherControl();
    if (WaveCommandReport(registry, "ActTimeRulerSaveDef2", true) && control)
        control->saveTimeRulerDefault();
}

// ---------------------------------------------------------------- level ruler

void TWaveControl::setLevelRulerUnit(int32_t unit)
{
    m_levelRuler->setUnit(unit);
    m_levelRuler->update();
    WaveCommandsRefresh(kWaveCommandsLevelKeys[m_overview ? 1 : 0], 5);
}

void TWaveControl::levelUnitCommand(const TActionRegistry* registry, const char* key, bool other, int32_t unit)
{
    TWaveControl* control = other ? otherControl() : this;
    const bool checked = control && control->m_levelRuler->unit() == unit;
    if (WaveCommandReport(registry, key, true, checked ? 1 : 0) && control)
        control->setLevelRulerUnit(unit);
}

void TWaveControl::_ActLevelRulerDB(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRulerDB", false, kLevelUnitDb);
}

void TWaveControl::_ActLevelRulerPercent(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRulerPercent", false, kLevelUnitPercent);
}

void TWaveControl::_ActLevelRulerNorm(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRulerNorm", false, kLevelUnitNormalized);
}

void TWaveControl::_ActLevelRuler16bit(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRuler16bit", false, kLevelUnit16Bit);
}

void TWaveControl::_ActLevelRuler24bit(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRuler24bit", false, kLevelUnit24Bit);
}

void TWaveControl::_ActLevelRulerDB2(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRulerDB2", true, kLevelUnitDb);
}

void TWaveControl::_ActLevelRulerPercent2(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRulerPercent2", true, kLevelUnitPercent);
}

void TWaveControl::_ActLevelRulerNorm2(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRulerNorm2", true, kLevelUnitNormalized);
}

void TWaveControl::_ActLevelRuler16bit2(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRuler16bit2", true, kLevelUnit16Bit);
}

void TWaveControl::_ActLevelRuler24bit2(const TActionRegistry* registry)
{
    levelUnitCommand(registry, "ActLevelRuler24bit2", true, kLevelUnit24Bit);
}

void TWaveControl::_ActLevelRulerSaveDef(const TActionRegistry* registry)
{
    if (!WaveCommandReport(registry, "ActLevelRulerSaveDef", true))
        return;
    TWaveControlSettings& settings = WaveControlSettings();
    (m_overview ? settings.altLevelUnit : settings.mainLevelUnit) = m_levelRuler->unit();
}

void TWaveControl::_ActLevelRulerSaveDef2(const TActionRegistry* registry)
{
    TWaveControl* control = otherControl();
    if (!WaveCommandReport(registry, "ActLevelRulerSaveDef2", true) || !control)
        return;
    TWaveControlSettings& settings = WaveControlSettings();
    (control->m_overview ? settings.altLevelUnit : settings.mainLevelUnit) = control->m_levelRuler->unit();
}

// ---------------------------------------------------------------- grid and sync

void TWaveControl::_ActShowGridMainView(const TActionRegistry* registry)
{
    bool& shown = Wave::Preferences().showGridMainView;
    if (!WaveCommandReport(registry, "ActShowGridMainView", true, shown ? 1 : 0))
        return;
    shown = !shown;
    // The grid is part of the cached background.
    m_scene->invalidateBackground();
    m_scene->update();
}

void TWaveControl::_ActShowGridOverView(const TActionRegistry* registry)
{
    bool& shown = Wave::Preferences().showGridOverView;
    if (!WaveCommandReport(registry, "ActShowGridOverView", true, shown ? 1 : 0))
        return;
    shown = !shown;
    if (TWaveControl* control = otherControl()) {
        control->m_scene->invalidateBackground();
        control->m_scene->update();
    }
}

// Navigation sync belongs to the window; the overview has no button of its
// own, so both controls go through the main control's.
void TWaveControl::_ActNavigationSync(const TActionRegistry* registry)
{
    TWaveControl* main = m_window ? m_window->mainControl() : nullptr;
    const bool on = main && main->isNavigationSyncChecked();
    if (WaveCommandReport(registry, "ActNavigationSync", true, on ? 1 : 0) && main)
        TAudioObjectView::setNavigationSync(m_window, main->navigationSyncButton(), !on, false);
}

void TWaveControl::_ActNavigationSyncBroadcast(const TActionRegistry* registry)
{
    TWaveControl* main = m_window ? m_window->mainControl() : nullptr;
    if (WaveCommandReport(registry, "ActNavigationSyncBroadcast", true) && main)
        TAudioObjectView::setNavigationSync(m_window, main->navigationSyncButton(), true, true);
}

void TWaveControl::_ActNavigationSyncAllOff(const TActionRegistry* registry)
{
    TWaveControl* main = m_window ? m_window->mainControl() : nullptr;
    if (!WaveCommandReport(registry, "ActNavigationSyncAllOff", true))
        return;
    TAudioObjectView::setNavigationSync(m_window, main ? main->navigationSyncButton() : nullptr, false, true);
    // The editors are those of the open documents; this one is switched off
    // even when its document is not listed yet.
    if (m_window)
        m_window->setNavigationSyncOff();
}

// ---------------------------------------------------------------- mouse tools

void TWaveControl::toolCommand(const TActionRegistry* registry, const char* key, int32_t tool)
{
    const bool checked = m_window && m_window->currentTool() == tool;
    if (!WaveCommandReport(registry, key, m_window != nullptr, checked ? 1 : 0) || !m_window)
        return;
    // The zoom tool is taken for the moment; the others become the tool.
    if (tool == kWaveToolZoom)
        m_window->setToolOverride(tool);
    else
        m_window->setTool(tool, true, false);
}

void TWaveControl::_ActWaveToolTimeRangeSelection(const TActionRegistry* registry)
{
    toolCommand(registry, "ActWaveToolTimeRangeSelection", kWaveToolRangeSelection);
}

void TWaveControl::_ActWaveToolPlay(const TActionRegistry* registry)
{
    toolCommand(registry, "ActWaveToolPlay", kWaveToolPlay);
}

void TWaveControl::_ActWaveToolZoom(const TActionRegistry* registry)
{
    toolCommand(registry, "ActWaveToolZoom", kWaveToolZoom);
}

void TWaveControl::_ActWaveToolPen(const TActionRegistry* registry)
{
    const int32_t type = m_scene->displayType();
    const bool enabled = m_window && (type == kWaveformDisplay || type == kRainbowDisplay);
    const bool checked = m_window && m_window->currentTool() == kWaveToolPencil;
    if (!WaveCommandReport(registry, "ActWaveToolPen", enabled, checked ? 1 : 0) || !enabled)
        return;
    if (m_scene->samplesPerPixel() > kWavePencilMaxSamplesPerPixel) {
        ShowCriticalMessage(QCoreApplication::translate(
            "WaveControl", "You need to set the zoom to at least 1:8 to redraw samples with the pen tool."));
        return;
    }
    m_window->setTool(kWaveToolPencil, true, false);
}

// ---------------------------------------------------------------- snapping

void TWaveControl::switchCommand(const TActionRegistry* registry, const char* key, bool& value)
{
    if (!WaveCommandReport(registry, key, true, value ? 1 : 0))
        return;
    value = !value;
    WaveCommandsAnnounce(key, value);
}

void TWaveControl::magnetCommand(const TActionRegistry* registry, const char* key, uint32_t bits)
{
    int32_t& flags = Wave::Preferences().magnetFlags;
    if (!WaveCommandReport(registry, key, true, (uint32_t(flags) & bits) != 0 ? 1 : 0))
        return;
    const TWaveMagnetToggle toggled = ToggleWaveMagnet(uint32_t(flags), bits);
    flags = int32_t(toggled.flags);
    WaveCommandsAnnounce(key, toggled.announced);
}

void TWaveControl::_ActSnapToUserMagnets(const TActionRegistry* registry)
{
    switchCommand(registry, "ActSnapToUserMagnets", Wave::Preferences().useWaveUserMagnets);
}

void TWaveControl::_ActXFadePasteOperations(const TActionRegistry* registry)
{
    switchCommand(registry, "ActXFadePasteOperations", Wave::Preferences().canXFadePasteOperations);
}

void TWaveControl::_ActSnapToZeroCrossing(const TActionRegistry* registry)
{
    switchCommand(registry, "ActSnapToZeroCrossing", Wave::Preferences().snapToZeroCrossing);
}

void TWaveControl::_ActMagnetizeTime(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActMagnetizeTime", kWaveMagnetTimeRuler);
}

void TWaveControl::_ActMagnetizeMarkers(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActMagnetizeMarkers", kWaveMagnetMarkers);
}

void TWaveControl::_ActMagnetizeSelectionEdges(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActMagnetizeSelectionEdges", kWaveMagnetSelectionEdges);
}

void TWaveControl::_ActMagnetizeCursor(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActMagnetizeCursor", kWaveMagnetCursor);
}

void TWaveControl::_ActMagnetizeStart(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActMagnetizeStart", kWaveMagnetFileStart);
}

void TWaveControl::_ActMagnetizeEnd(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActMagnetizeEnd", kWaveMagnetFileEnd);
}

void TWaveControl::_ActMagnetizeEditMarks(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActMagnetizeEditMarks", kWaveMagnetEditMarks);
}

void TWaveControl::_ActWaveMagnetizeAudioStarts(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActWaveMagnetizeAudioStarts", kWaveMagnetAudioStarts);
}

void TWaveControl::_ActWaveMagnetizeAudioEnds(const TActionRegistry* registry)
{
    magnetCommand(registry, "ActWaveMagnetizeAudioEnds", kWaveMagnetAudioEnds);
}

// ---------------------------------------------------------------- automatic vertical zoom

void TWaveControl::toggleAutoVerticalZoom(bool user)
{
    m_automaticVerticalZoom = !m_automaticVerticalZoom;
    if (TActionRegistry* registry = MainWindowRegistry())
        registry->updateAction(TActionKey(m_overview ? "ActShowOverViewEditMarks" : "ActWaveMainViewAutoVertZoom"));
    if (user) {
        if (m_automaticVerticalZoom) {
            fitVerticalZoom();
            if (isNavigationSyncChecked()) {
                QPointer<TWaveView> window = m_window;
                QTimer::singleShot(100, this, [window] {
                    if (window)
                        window->publishNavigationState();
                });
            }
        } else {
            setVerticalZoom(1.0);
        }
    }
    m_buttonAutoVertZoom->setCheckable(true);
    m_buttonAutoVertZoom->setChecked(m_automaticVerticalZoom);
}
