// The editing control's own switches: the stereo display mode, the
// automatic vertical zoom and the ruler a new scene starts with.

#include "source/wave_view/wave_control.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_control_commands.h"
#include "source/wave_view/wave_scene.h"

#include "lib.qtx/source/actions/action_registry.h"

#include <QtWidgets/QToolButton>

namespace {

void WaveSwitchesUpdateCommand(const char* key)
{
    if (WaveControlHooks().updateCommand)
        WaveControlHooks().updateCommand(key);
    else if (TActionRegistry* registry = MainWindowRegistry())
        registry->updateAction(TActionKey(key));
}

} // namespace

// Both buttons stay hidden as the form has them; they work when shown.
void TWaveControl::connectDisplaySwitches()
{
    m_midSide->setChecked(m_stereoDisplayMode == 1);
    connect(m_midSide, &QToolButton::clicked, this, [this](bool on) { setStereoDisplayMode(on ? 1 : 0); });

    m_buttonAutoVertZoom->setChecked(m_automaticVerticalZoom);
    connect(m_buttonAutoVertZoom, &QToolButton::clicked, this,
            [this](bool on) {
                // The button shows the state; the toggle decides it.
                if (on != m_automaticVerticalZoom)
                    toggleAutoVerticalZoom(true);
                m_buttonAutoVertZoom->setChecked(m_automaticVerticalZoom);
            });
}

void TWaveControl::setStereoDisplayMode(int32_t mode)
{
    const bool stereo = m_document && m_document->audioFormat().channelLayout.channelCount == 2;
    mode = mode == 1 && stereo ? 1 : 0;
    {
        const QSignalBlocker blocker(m_midSide);
        m_midSide->setChecked(mode == 1);
    }
    if (mode == m_stereoDisplayMode)
        return;
    m_stereoDisplayMode = mode;
    m_scene->forceUpdate(EChangeScope::View);
    m_scene->update();
    repaintLevelRuler();
    refreshChannelCommands();
}

void TWaveControl::refreshChannelCommands()
{
    for (const char* key : {"ActSelectLeftChannelOnly", "ActSelectRightChannelOnly", "ActSelectAllWaveChannels"})
        WaveSwitchesUpdateCommand(key);
}

void TWaveControl::applySavedTimeRulerDefault()
{
    const std::optional<TWaveTimeRulerDefault>& saved = WaveTimeRulerDefaults()[m_overview ? 1 : 0];
    if (!saved || !m_document)
        return;
    TTimeFormat format = saved->format;
    // The saved format keeps its unit; positions count at this file's rate.
    if (m_document->audioFormat().sampleRate > 0)
        format.metrics.setSampleRate(double(m_document->audioFormat().sampleRate));
    m_scene->setTimeFormat(format);
}
