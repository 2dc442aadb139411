#include "source/audio_engine/ae_plugin_reference.h"

#include "foundation/logging/log_categories.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/system_plugins/spi_vst_wrapper.h"

namespace {

TQueueElementFactory& HostedElementFactory()
{
    static TQueueElementFactory factory;
    return factory;
}

void LogCaughtInReference(int line)
{
    qCInfo(LogVst).noquote() << QStringLiteral("%1 (%2)").arg(QLatin1StringView("ae_plugin_reference")).arg(line);
}

} // namespace

void SetHostedElementFactory(TQueueElementFactory factory)
{
    HostedElementFactory() = std::move(factory);
}

TPluginReference* CreateQueueElement(const TPluginDescriptorHandle& descriptor, const TElementConstruction& construction)
{
    if (!descriptor)
        return nullptr;
    const bool hosted = descriptor->kind == kPluginKindVst3 || descriptor->kind == kPluginKindByNameAndId;
    if (hosted && !descriptor->modulePath.isEmpty()) {
        const TQueueElementFactory& factory = HostedElementFactory();
        try {
            return factory ? factory(descriptor, construction) : MakeHostedQueueElement(descriptor, construction);
        } catch (const TAudioEngineError& error) {
            LogCaughtInReference(65);
            ReportAudioEngineError(0, descriptor, error.code);
        } catch (EAudioEngineError error) {
            LogCaughtInReference(65);
            ReportAudioEngineError(0, descriptor, ToCode(error));
        } catch (...) {
            LogCaughtInReference(71);
            ReportAudioEngineError(0, descriptor, ToCode(EAudioEngineError::PluginException));
        }
        return nullptr;
    }
    if (descriptor->elementFactory) {
        try {
            return descriptor->elementFactory(descriptor, construction);
        } catch (...) {
            return nullptr;
        }
    }
    return nullptr;
}
