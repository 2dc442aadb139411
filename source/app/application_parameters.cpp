#include "source/app/application_parameters.h"

#include "lib.qtx/source/application/controllable_parameter.h"
#include "source/app/app_services.h"
#include "source/app/korvane_application.h"

#include <cmath>

namespace {

const QByteArray kGlobalContext = QByteArrayLiteral("Global");
const QByteArray kStudioEqContext = QByteArrayLiteral("StudioEqContext");
constexpr int kModifierFirstBit = 4;

double Flag(bool on)
{
    return on ? 1.0 : 0.0;
}

void SendFeedback(const char* name)
{
    if (const auto& send = AppServices().sendParameterFeedback)
        send(kGlobalContext, QByteArray(name));
}

// After the studio EQ mode went off, the active document's context again.
void RefreshActiveDocumentContext()
{
    const TAppServices& services = AppServices();
    QByteArray context;
    if (services.activeWaveView && services.activeWaveView())
        context = QByteArrayLiteral("Wave");
    else if (services.activeMontageView && services.activeMontageView())
        context = QByteArrayLiteral("AudioMontage");
    if (!context.isEmpty() && services.refreshRemoteParameters)
        services.refreshRemoteParameters(context, {});
}

void ToggleStudioEqMode()
{
    bool& mode = StudioEqMode();
    mode = !mode;
    SendFeedback("StudioEqMode");
    if (mode)
        RefreshStudioEqContext();
    else
        RefreshActiveDocumentContext();
}

} // namespace

bool& StudioEqMode()
{
    static bool mode = false;
    return mode;
}

QList<QByteArray> StudioEqParameterNames()
{
    return {QByteArrayLiteral("EQ1_ON"), QByteArrayLiteral("EQ2_ON"), QByteArrayLiteral("EQ3_ON"),
            QByteArrayLiteral("EQ4_ON")};
}

void RefreshStudioEqContext()
{
    if (const auto& refresh = AppServices().refreshRemoteParameters)
        refresh(kStudioEqContext, StudioEqParameterNames());
}

void TKorvaneApplication::setParameterValue(const TControllableParameter& parameter, double value, int)
{
    const QByteArray& key = parameter.key();
    const TAppServices& services = AppServices();
    if (key == "MasterSectionBypass") {
        if (services.toggleMasterSectionBypass)
            services.toggleMasterSectionBypass();
        SendFeedback("MasterSectionBypass");
    } else if (key == "Modifier") {
        // Any value but 0 holds the modifier, NaN included.
        if (services.setRemoteModifierBit)
            services.setRemoteModifierBit(parameter.number() + kModifierFirstBit, !(value == 0.0));
    } else if (key == "StudioEqMode") {
        ToggleStudioEqMode();
    }
}

void TKorvaneApplication::triggerParameter(const TControllableParameter&)
{
}

double TKorvaneApplication::parameterValue(const TControllableParameter& parameter) const
{
    const QByteArray& key = parameter.key();
    const TAppServices& services = AppServices();
    const bool playing = services.isPlaying && services.isPlaying();
    if (key == "MasterSectionBypass")
        return Flag(services.masterSectionBypassed && services.masterSectionBypassed());
    if (key == "Modifier") {
        const int bit = parameter.number() + kModifierFirstBit;
        const uint32_t word = services.remoteModifierWord ? services.remoteModifierWord() : 0;
        return Flag(bit >= 0 && bit < 32 && (word >> bit) & 1u);
    }
    if (key == "StudioEqMode")
        return Flag(StudioEqMode());
    if (key == "StartPlayback")
        return Flag(playing);
    if (key == "StopPlayback")
        return Flag(!playing);
    if (key == "LoopPlayback") {
        QObject* document = playing && services.playingDocument ? services.playingDocument() : nullptr;
        if (!document && services.activeAudioObject)
            document = services.activeAudioObject();
        return Flag(document && services.isLoopOn && services.isLoopOn(document));
    }
    if (key == "RecordButton")
        return Flag(services.recordingState && services.recordingState() == 2);
    if (key == "SwitchToWaveWorkspace")
        return Flag(services.activeWaveView && services.activeWaveView());
    if (key == "SwitchToMontageWorkspace")
        return Flag(services.activeMontageView && services.activeMontageView());
    if (key == "SwitchToControlWindow")
        return Flag(services.controlWindowActive && services.controlWindowActive());
    return -1.0;
}

void TKorvaneApplication::SetCursorMove(QObject* object, int direction)
{
    m_cursorMoveTarget = object;
    m_cursorMoveDirection = direction;
}

void TKorvaneApplication::onMouseButtonEvent(int)
{
    SetCursorMove(nullptr, 0);
}

void TKorvaneApplication::onWidgetShown(QWidget*)
{
    SetCursorMove(nullptr, 0);
}
