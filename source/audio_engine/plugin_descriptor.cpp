#include "source/audio_engine/plugin_descriptor.h"

TPluginDescriptor::TPluginDescriptor(const QString& name, int32_t kind, const QByteArray& key)
    : name(name)
    , kind(kind)
    , key(key)
{
}

TPluginDescriptorHandle TPluginDescriptor::make(const QString& name, int32_t kind, const QByteArray& key)
{
    return TPluginDescriptorHandle(new TPluginDescriptor(name, kind, key));
}

bool SameDescriptor(const TPluginDescriptorHandle& a, const TPluginDescriptorHandle& b) noexcept
{
    if (a.get() == b.get())
        return true;
    if (!a || !b)
        return false;
    return a->key == b->key;
}

QString DescriptorName(const TPluginDescriptorHandle& descriptor)
{
    return descriptor ? descriptor->name : QString();
}

bool DescriptorNamed(const TPluginDescriptorHandle& descriptor, const char* name)
{
    return descriptor && descriptor->name == QLatin1StringView(name);
}
