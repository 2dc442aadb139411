#pragma once

// The descriptor of a kind of queue element: its name, its kind, the key
// that identifies it and how an element (and its opcode pack) is made. The
// plug-in registry of the editor side fills descriptors; the engine only
// reads them. Descriptors are shared through counted handles and never
// change once handed out, so any thread may read them.

#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class AOpcodePack;
class IAudioQueue;
class TPluginDescriptor;
class TPluginReference;
struct TOpcodePackHeader;

using TPluginDescriptorHandle = TRetainPtr<TPluginDescriptor>;

// Descriptor kinds the engine tests.
enum EPluginKind : int32_t {
    kPluginKindMasterSectionBuiltIn = 1,
    kPluginKindSystem = 2, // system source or sink
    kPluginKindVst3 = 5, // VST 3 by class id
    kPluginKindByNameAndId = 7,
    kPluginKindOffline = 8,
    kPluginKindMultiPass = 9,
    kPluginKindMetaPass = 10,
    kPluginKindSystemInternal = 64,
};

// What a creation function gets besides the descriptor.
struct TElementConstruction
{
    IAudioQueue* owner = nullptr;
    TOpcodePackHeader* pack = nullptr;
    int32_t optionD = 0;
    int32_t channelHint = -1;
    uint64_t elementId = 0;
};

// Makes an element and answers its reference; may throw.
using TQueueElementFactory = std::function<TPluginReference*(const TPluginDescriptorHandle&, const TElementConstruction&)>;
// Makes the opcode pack of an element; may throw or answer null.
using TOpcodePackFactory = std::function<AOpcodePack*(const TPluginDescriptorHandle&)>;

class TPluginDescriptor final : public TRefCounted<>
{
public:
    // key: the identity key; two descriptors with equal keys are the same plug-in.
    TPluginDescriptor(const QString& name, int32_t kind, const QByteArray& key);

    // A new counted handle.
    static TPluginDescriptorHandle make(const QString& name, int32_t kind, const QByteArray& key);

    QString name;
    int32_t kind;
    QByteArray key;
    // The translated category the plug-in menus list a built-in under.
    QString category;
    // Hosted plug-ins: the module to load. Built-in elements: empty.
    QString modulePath;
    TQueueElementFactory elementFactory;
    TOpcodePackFactory packFactory;
};

// The same handle or descriptors with equal identity keys; two null handles
// are the same, a null and a set one are not.
bool SameDescriptor(const TPluginDescriptorHandle& a, const TPluginDescriptorHandle& b) noexcept;
// The name of the descriptor, or an empty text for none.
QString DescriptorName(const TPluginDescriptorHandle& descriptor);
bool DescriptorNamed(const TPluginDescriptorHandle& descriptor, const char* name);

// Names of the system elements the engine looks for in a chain.
inline constexpr const char* kPlaybackSourceName = "Sys: Playback Source";
inline constexpr const char* kPlaybackOutputName = "Sys: Playback Output";
inline constexpr const char* kAudioBroadcasterName = "Sys: Audio Broadcaster";
inline constexpr const char* kLiveSourceName = "Sys: Live Source";
inline constexpr const char* kResamplerName = "Resampler";
inline constexpr const char* kTimeStretchName = "Time Stretch";
inline constexpr const char* kCdrRingBufferName = "Sys: CDR Ring Buffer";
