#pragma once

// The interfaces between the program and its device library "tolvex": the
// device manager, devices, ports and their sample buffers, the processing
// callback the program implements, and the messages the library sends to the
// program. The library is loaded at run time and reached only through these
// tables, so their slot orders and records are fixed.
//
// Results are component status codes: 0 means success.

#include "base/object.h"
#include "base/types.h"
#include "base/uid.h"

#include <cstring>

namespace Halvorn {

// An id received through an interface equals a known id. Header-only, so the
// library needs no part of the component base library's code.
inline bool SameUid(const TUID received, const FUID& known)
{
    return received != nullptr && std::memcmp(received, known.bytes(), 16) == 0;
}

// A message of the library to the program. Delivered on the main thread
// through the host messenger.
class IMessage : public FUnknown
{
public:
    // The id compared with a text ("deviceWasRemoved").
    virtual bool isId(const char8* id) = 0;
    virtual const char8* getId() = 0;
    // 0 and the value when the message carries the integer, else 1.
    virtual tresult getInt(const char8* key, int64& value) = 0;

    static constexpr FUID iid {0x9E72FA9B, 0x1B5B456E, 0x8E1B76D4, 0xECBA65EE};

protected:
    ~IMessage() = default;
};

// The writing side of a message the host classes make for the library. The
// library's messages are host objects, so that a message still queued when
// the library unloads does not refer to its code.
class IMessageWriter : public FUnknown
{
public:
    virtual tresult setId(const char8* id) = 0;
    virtual tresult setInt(const char8* key, int64 value) = 0;

    static constexpr FUID iid {0x6BDA6DB7, 0x9F6140D6, 0xBDF65C91, 0x94B65963};

protected:
    ~IMessageWriter() = default;
};

class IMessageReceiver : public FUnknown
{
public:
    virtual tresult notify(IMessage* message) = 0;

    static constexpr FUID iid {0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03};

protected:
    ~IMessageReceiver() = default;
};

// Where the library writes the text of a failure.
class IStringResult : public FUnknown
{
public:
    virtual void setText(const char8* text) = 0;

    static constexpr FUID iid {0xECC22982, 0x25F84EFE, 0x93207DDE, 0x1EFF4A7A};

protected:
    ~IStringResult() = default;
};

// The host's queue of messages to the main thread: the library posts from any
// of its threads; the host delivers each message to its receiver later, on
// the main thread, and releases it. Made by the host classes for the
// messenger class id.
class IHostMessenger : public FUnknown
{
public:
    // Takes one reference of the message.
    virtual tresult post(IMessageReceiver* receiver, IMessage* message) = 0;

    static constexpr FUID iid {0x78BA91B6, 0x3B81499A, 0x9A655AAB, 0x715D51E7};

protected:
    ~IHostMessenger() = default;
};

// Class ids the host classes answer (the device layer's host objects).
namespace HostClassId {
inline constexpr FUID kPlatform {0x9E871847, 0xF1AB4776, 0xA06C6F94, 0x5D7FDD4D};
inline constexpr FUID kComponentFactory {0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185};
inline constexpr FUID kMessenger {0xC3BB1A7E, 0x4A0042AB, 0x95143F8E, 0x6042499D};
inline constexpr FUID kMessage {0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0};
inline constexpr FUID kMessageAttributes {0xBA8586DE, 0xFC4A4737, 0x9BAD0542, 0xC8E6B953};
inline constexpr FUID kHostApplicationWide {0x97E507DA, 0xE5594EEA, 0xA5AC4042, 0xE458F2B4};
inline constexpr FUID kHostApplicationNarrow {0xCC0B7716, 0x362B4EE5, 0x89EE5F41, 0x5458463F};
} // namespace HostClassId

namespace Tolvex {

enum EPortDirection : int32 {
    kInput = 0,
    kOutput = 1,
};

// The block of one port: 64-bit float samples, valid while processing runs.
// Not counted: it lives as long as its port.
class ITolvexBuffer
{
public:
    virtual double* data() = 0;
    // Nothing to do for the library's buffers.
    virtual void touch() = 0;
    virtual int32 bytesPerSample() = 0;
    // Room for frames samples (channels is ignored); returns the samples.
    virtual double* allocate(int32 channels, int32 frames) = 0;
    virtual bool isAllocated() = 0;
    virtual void free() = 0;

protected:
    ~ITolvexBuffer() = default;
};

class IPort : public FUnknown
{
public:
    // The port has a buffer and takes part in processing.
    virtual bool isActive() = 0;
    // Takes effect for the device manager at its next port activation.
    virtual tresult setActive(bool active) = 0;
    virtual ITolvexBuffer* getBuffer() = 0;
    // UTF-16, zero-terminated, owned by the port.
    virtual const char16* getName() = 0;
    virtual int32 getIndex() = 0;
    virtual int32 getDirection() = 0;

    static constexpr FUID iid {0xEACB3A64, 0x3063425F, 0x81D6E5F5, 0x38670B5B};

protected:
    ~IPort() = default;
};

// The sixteen bytes that name a device across runs.
struct TDeviceUid
{
    char8 bytes[16];
};

class IDevice : public FUnknown
{
public:
    virtual int32 countPorts(int32 direction) = 0;
    // Null outside 0 .. countPorts(direction) - 1.
    virtual IPort* getPort(int32 direction, int32 index) = 0;
    // Frames of latency, each way.
    virtual tresult getLatencies(int32& input, int32& output) = 0;
    virtual tresult getBlockSizeRange(int32& minimum, int32& maximum) = 0;
    // Bit n set: the n-th standard rate (8000, 11025, ...) is offered; all bits: any rate.
    virtual uint32 supportedRateMask() = 0;
    // The clock source and its rate ratio to the nominal rate.
    virtual tresult getClock(int32& source, float& ratio) = 0;
    virtual TDeviceUid getUid() = 0;
    virtual tresult openControlPanel() = 0;

    static constexpr FUID iid {0xF80349D0, 0xE7124DE3, 0xA72ED300, 0x6EF8DB30};

protected:
    ~IDevice() = default;
};

// The program's processing callback, called once per block on the library's
// driver thread. Both values come from the library: a time stamp in
// nanoseconds that never decreases, and the device time in frames since the
// device started.
class IProcessor : public FUnknown
{
public:
    virtual tresult process(int64 timeStamp, int64 deviceTime) = 0;

    static constexpr FUID iid {0x1A8AF09C, 0xBC2D497F, 0x99B7F604, 0x59DFF91A};

protected:
    ~IProcessor() = default;
};

// What the program hands to the library's host option operation: the value
// 64 asks the library to deliver its messages through the host messenger.
inline constexpr int32 kHostDeliversMessages = 64;

class IDeviceManager : public FUnknown
{
public:
    // host: an object answering the host classes interface, or null.
    virtual tresult initialise(FUnknown* host) = 0;
    virtual tresult terminate() = 0;
    virtual tresult start() = 0;
    // wait: return only when the driver thread has left the processor.
    virtual tresult stop(bool wait) = 0;
    virtual bool isStarted() = 0;
    virtual tresult suspend(bool suspend) = 0;
    virtual int32 countRegisteredDevices() = 0;
    // UTF-16 / 8-bit text owned by the manager; null outside the list.
    virtual const char16* getDeviceName(int32 index) = 0;
    virtual const char8* getDeviceId(int32 index) = 0;
    // The device with one reference for the caller, or null with the reason
    // in the result (when one is given).
    virtual IDevice* loadDevice(const char8* id, IStringResult* result) = 0;
    virtual tresult unloadDevice(IDevice* device) = 0;
    // Gives buffers to the ports set active and takes them from the others.
    virtual tresult performPortActivations() = 0;
    virtual tresult setProcessor(IProcessor* processor) = 0;
    virtual tresult setHostOptions(int32 options) = 0;
    virtual tresult setMessageReceiver(IMessageReceiver* receiver) = 0;
    virtual int32 getBlockSize() = 0;
    virtual bool isSampleRateSupported(double rate) = 0;
    virtual double getSampleRate() = 0;
    virtual tresult setSampleRate(double rate) = 0;

    static constexpr FUID iid {0xDFF7679E, 0x0FE24D0B, 0x9167AEC5, 0x75CB9615};

protected:
    ~IDeviceManager() = default;
};

// The record the device manager factory is asked with.
struct TDeviceManagerRequest
{
    int32 version = 8;
    void* reserved = nullptr;
};
static_assert(sizeof(TDeviceManagerRequest) == 16);

inline constexpr char8 kDeviceManagerFactoryName[] = "Device Manager Factory";

// The instance the plug-in factory creates for the class "Device Manager Factory".
class IDeviceManagerFactory : public FUnknown
{
public:
    // One reference for the caller; null for a request it does not know.
    virtual IDeviceManager* getDeviceManager(const TDeviceManagerRequest* request) = 0;

    static constexpr FUID iid {0xB72C0C04, 0x1D37434C, 0xA73BDD0F, 0x08F6B4A5};

protected:
    ~IDeviceManagerFactory() = default;
};

// Test control of the library's null and loopback devices, asked of the
// device manager. Other devices answer kNotSupported.
enum class EDeviceFault : int32 {
    BlockSizeChange = 1, // value: the new block size
    Removal = 2,
    Stall = 3, // value: milliseconds without a callback; 0 ends a stall
    ExternalRateChange = 4, // value: the rate the device now runs at
    Reset = 5,
    Dropout = 6,
};

// What the null devices do when asked for another sample rate.
enum class ERateChangeBehaviour : int32 {
    Accept = 0, // change and send "sampleRateChanged"
    Reject = 1, // keep the rate and send "sampleRateChangeRejected"
    Ignore = 2, // keep the rate and say nothing
    RejectLater = 3, // take the request, keep the rate and send "sampleRateChangeRejected"
    ChangeSilently = 4, // change without a message
};

inline constexpr tresult kNotSupported = 3;

class IDeviceTestControl : public FUnknown
{
public:
    // Manual clock: no driver thread; step runs the callbacks on the caller's
    // thread. Only while the device is stopped.
    virtual tresult setManualClock(bool manual) = 0;
    // Runs up to blocks callbacks now; the number run (0 while stalled, removed or stopped).
    virtual int32 step(int32 blocks) = 0;
    virtual tresult injectFault(EDeviceFault fault, int64 value) = 0;
    virtual tresult setRateChangeBehaviour(ERateChangeBehaviour behaviour) = 0;
    // Callbacks made since the device started.
    virtual int64 callbackCount() = 0;

    static constexpr FUID iid {0x8F468B09, 0x2D974478, 0x8846160A, 0x84032A8D};

protected:
    ~IDeviceTestControl() = default;
};

} // namespace Tolvex
} // namespace Halvorn
