#include "source/audio_engine/audio_engine_error.h"

#include "foundation/logging/error_report_scope.h"
#include "foundation/logging/log_categories.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_context.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

void ReportOnMainThread(int64_t queueKey, const TPluginDescriptorHandle& descriptor, int32_t code)
{
    if (MasterSectionErrorSuppression().load() > 0)
        return;
    const QString name = ElementDisplayName(descriptor);
    if (code == ToCode(EAudioEngineError::Cancelled))
        return;
    if (queueKey == 0)
        queueKey = CurrentThreadId().value();
    IEngineApplicationHooks& application = EngineApplicationHooks();
    QString message = AudioEngineErrorMessage(code, name);
    const bool hasTask = application.hasBackgroundTask(queueKey);

    QString text;
    if (code == ToCode(EAudioEngineError::PluginException)) {
        // Shown at once; a background task is handed an empty text.
        if (!message.isEmpty())
            ShowEngineErrorText(message);
    } else if (!message.isEmpty()) {
        if (code == ToCode(EAudioEngineError::PluginFailedToStart) || code == ToCode(EAudioEngineError::BadFrequency)) {
            text = message;
        } else if (code == ToCode(EAudioEngineError::NoAudioInputs)) {
            if (auto* scope = static_cast<TTextTaskScope*>(FindEngineScope<kActivatingLiveInput_tag>()))
                scope->text = message;
            else
                application.showNoAudioInputsNotice(message);
            return;
        } else {
            // The name is the user's text inside rich text: escaped.
            text = Tr("Error reported by") + QStringLiteral(" <b>%1</b>\n\n%2").arg(name.toHtmlEscaped(), message);
        }
    }

    if (hasTask && FindThreadById(TThreadSessionId(queueKey)) != nullptr) {
        if (code == ToCode(EAudioEngineError::PluginException)) {
            application.setBackgroundTaskError(queueKey, QString());
            return;
        }
        if (!application.backgroundTaskOwnsErrors(queueKey)) {
            application.setBackgroundTaskError(queueKey, text);
            return;
        }
    }
    if (!text.isEmpty())
        ShowEngineErrorText(text);
}

} // namespace

QString ElementDisplayName(const TPluginDescriptorHandle& descriptor)
{
    QString name = DescriptorName(descriptor);
    if (name == QLatin1StringView(kCdrRingBufferName))
        return QStringLiteral("CD Writer");
    if (name == QLatin1StringView(kLiveSourceName))
        return Tr("Live Input");
    if (name.startsWith(QLatin1StringView("Sys:")))
        return Tr("Master Section");
    return name;
}

QString AudioEngineErrorMessage(int32_t code, const QString& elementName)
{
    switch (static_cast<EAudioEngineError>(code)) {
    case EAudioEngineError::PushFailed:
        return Tr("An error has occurred.") + CancelledMessage();
    case EAudioEngineError::UnsupportedSampleRate:
        return Tr("Cannot handle the required sampling frequency.");
    case EAudioEngineError::UnsupportedInputChannels:
        return Tr("Cannot handle the required number of input channels.");
    case EAudioEngineError::UnsupportedOutputChannels:
        return Tr("Cannot handle the required number of output channels.");
    case EAudioEngineError::UnsupportedInputLayout:
        return Tr("At this insertion point, the plug-in does not support the input channel layout.");
    case EAudioEngineError::PluginFailedToStart:
        return Tr("This plug-in has failed to start:") + QLatin1Char(' ') + elementName;
    case EAudioEngineError::PluginException: {
        const QString failure = EngineApplicationHooks().pluginFailureText();
        if (failure.isEmpty())
            return failure;
        return failure.arg(elementName.isEmpty() ? QCoreApplication::translate("Common", "Unknown") : elementName);
    }
    case EAudioEngineError::SampleCountChanged:
        return Tr("One or more plug-ins change the number of samples (input/output). It is not possible to use these "
                  "plug-ins in the current context.");
    case EAudioEngineError::InputSampleRateNotSupported:
        return Tr("The input sample rate is not supported.");
    case EAudioEngineError::BadFrequency:
        return QStringLiteral("bad freq ???");
    case EAudioEngineError::EncoderCheckerFormat:
        return Tr("The encoding settings modify the sample rate and/or the number of channels. This configuration is "
                  "not supported by the Encoder Checker.");
    case EAudioEngineError::CdNeedsStereo:
        return Tr("To write a CD, a stereo audio input is required. If a stereo file is used, one of the plug-ins, or "
                  "the Master Section, changes the audio stream from stereo to mono.");
    case EAudioEngineError::NoAudioInputs:
        return Tr("You must select audio inputs for the selected input bus in the Audio Connections Preferences on "
                  "the Recording tab.");
    case EAudioEngineError::PluginNotLoaded:
        return Tr("The plug-in could not be loaded.");
    case EAudioEngineError::NotConnected:
        return Tr("The plug-in could not be connected into the audio chain.");
    default:
        return {};
    }
}

void ReportAudioEngineError(int64_t queueKey, const TPluginDescriptorHandle& descriptor, int32_t code,
                            int32_t sampleRate, int32_t channelCount)
{
    (void)sampleRate;
    (void)channelCount;
    if (code == ToCode(EAudioEngineError::SampleRateChangeNeeded))
        return;
    if (code == ToCode(EAudioEngineError::Quiet1003) || code == ToCode(EAudioEngineError::Quiet1004))
        return;
    if (CurrentErrorReportScope().reported)
        return; // this thread has shown its message already
    if (!IsMainThread()) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            qCWarning(LogAudioQueue, "engine error %d dropped: no application to show it", code);
            return;
        }
        QMetaObject::invokeMethod(
            application, [queueKey, descriptor, code] { ReportOnMainThread(queueKey, descriptor, code); },
            Qt::QueuedConnection);
        return;
    }
    ReportOnMainThread(queueKey, descriptor, code);
}
