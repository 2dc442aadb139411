#pragma once

// TVstOpcodePack: the complete state of one hosted plug-in as it travels
// between the user interface, presets, documents and the hosted plug-in
// element - the plug-in's chunk (a VST 2 program or bank chunk, or the VST 3
// component state) with the VST 3 controller state, or, for a VST 2 plug-in
// without chunks, the values of all its parameters. A new pack fetches the
// plug-in's current state, after loading its default preset when the
// creating code asks for it.
//
// TMasterSectionVstVstPresetKit keeps presets A and B of the plug-in of one
// master-section slot.
//
// Threads: like every pack, written by one thread at a time; the state
// fetch holds the instance's mutex for VST 2.

#include "source/audio_engine/hooks/plugin_hosting.h"
#include "source/audio_engine/opcode_pack.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

// The six values of the pack.
enum EVstPackValue : int32_t {
    kVstPackArray = 0, // the chunk, or the parameter values as floats
    kVstPackParameterCount = 1,
    kVstPackMonoFromStereo = 2, // set by the element when a mono plug-in is fed stereo
    kVstPackName = 3,
    kVstPackGuiState = 4, // the VST 3 controller state
    kVstPackBankCode = 5, // the program + 1 of plug-ins on the bank list
};

class TVstOpcodePack final : public AOpcodePack
{
public:
    static constexpr int32_t kValueCount = 6;
    static constexpr int32_t kNameBytes = 25;

    // Shares the instance of the holder, or opens one and hands it back
    // through an empty holder. Never throws: a failure marks the pack failed.
    TVstOpcodePack(const TPluginDescriptorHandle& descriptor, const QString& name, THostedInstanceHolder* holder);
    TVstOpcodePack(const TVstOpcodePack& other);

    TOpcodePackHeader* clone() const override;
    void assign(const TOpcodePackHeader& other) override;
    bool hasParameter(int32_t index) const override;
    QString parameterTitle(int32_t index) const override;
    const char* parameterKey(int32_t index) const override;
    void parameterInfo(int32_t index, TOpcodeParameterInfo& info) const override;
    double getValue(int32_t index) override;
    void setValue(int32_t index, double value) override;
    // Index 0: the chunk, or n floats; 3: the name (local 8-bit); 4: the
    // controller state. length counts items (bytes, or floats).
    void setData(int32_t index, const void* bytes, int32_t length) override;
    // capacity counts items; a chunk or controller state that does not fit
    // entirely copies nothing, floats are copied as far as they fit, the
    // name is cut to capacity - 1 bytes and ends with a NUL.
    void getData(int32_t index, void* destination, int32_t capacity) override;
    int32_t dataSize(int32_t index, int32_t& count, int32_t& width) const override;

    // A VST 3 plug-in, or a VST 2 plug-in with an editor and program chunks.
    bool usesChunks() const noexcept { return m_usesChunks; }
    bool failed() const noexcept { return m_failed; }
    const THostedInstanceHolder& instance() const noexcept { return m_instance; }

    // The state itself, for the element.
    const QList<float>& parameterValues() const noexcept { return m_parameters; }
    void setParameterValues(const QList<float>& values);
    const QByteArray& chunk() const noexcept { return m_chunk; }
    void setChunk(const QByteArray& chunk);
    const QByteArray& controllerState() const noexcept { return m_controllerState; }
    void setControllerState(const QByteArray& state);
    int32_t monoFromStereo() const noexcept { return m_value2; }
    int32_t bankCode() const noexcept { return m_bankCode; }
    void setBankCode(int32_t code);
    const QString& name() const noexcept { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Reads the instance's state into the pack (the state fetch).
    void fetchState();

private:
    QList<float> m_parameters;
    QByteArray m_chunk;
    QByteArray m_controllerState;
    int32_t m_value2 = 0;
    int32_t m_bankCode = 0;
    bool m_failed = false;
    bool m_usesChunks = false;
    QString m_name;
    THostedInstanceHolder m_instance;
};

// Whether a plug-in's state is a chunk: VST 3, or VST 2 with an editor and
// program chunks.
bool PluginUsesChunks(IHostedPluginInstance& instance);
// "plugin effGetChunk" of a VST 2 effect, under its mutex: the chunk (index
// 1, or 0 for plug-ins on the bank list) and the bank code it implies;
// empty data leaves both alone (false).
bool FetchVst2Chunk(IHostedPluginInstance& instance, QByteArray& chunk, int32_t& bankCode);

// A preset record of a kit; its fields mean what plug-in hosting says.
struct TVstPresetRecord
{
    QString name;
    QByteArray data;
    bool firstFlag = false;
    bool secondFlag = false;
    uint8_t byte = 0;
    int32_t value = 0;
};

class AVstPresetKit
{
public:
    virtual ~AVstPresetKit() = default;
    virtual int32_t currentSelector() const = 0;
    virtual TVstPresetRecord& presetA() = 0;
    virtual TVstPresetRecord& presetB() = 0;
    virtual uint8_t& selector() = 0;
};

class TMasterSectionVstVstPresetKit final : public AVstPresetKit
{
public:
    int32_t currentSelector() const override { return m_selector; }
    TVstPresetRecord& presetA() override { return m_presetA; }
    TVstPresetRecord& presetB() override { return m_presetB; }
    uint8_t& selector() override { return m_selector; }

private:
    int32_t m_field = 0;
    TVstPresetRecord m_presetA;
    TVstPresetRecord m_presetB;
    uint8_t m_selector = 1;
};
