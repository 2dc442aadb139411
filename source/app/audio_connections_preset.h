#pragma once

// TAudioConnectionsPreset: the audio connections configuration of the device
// layer as a preset ("AudioStreaming", folder "Presets/Audio Connections"),
// and the store that gives the configuration its preset files and common
// fields. The application installs the store before the settings are read,
// so that the current configuration is loaded from its stored state.
// Main thread only.

#include "lib.qtx/source/dialogs/preset.h"
#include "source/audio_io/connections/audio_connections_config.h"

#include <QtCore/QString>

#include <memory>

class TAudioConnectionsPreset : public APreset, public TAudioConnectionsConfig
{
public:
    TAudioConnectionsPreset();
    explicit TAudioConnectionsPreset(const TAudioConnectionsConfig& value);
    TAudioConnectionsPreset(const TAudioConnectionsPreset& other) = default;
    TAudioConnectionsPreset& operator=(const TAudioConnectionsPreset& other) = default;
    ~TAudioConnectionsPreset() override = default;

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;
};

class TAudioConnectionsPresetStore final : public IAudioConnectionsPresetStore
{
public:
    // An empty root keeps the presets below the settings folder.
    explicit TAudioConnectionsPresetStore(const QString& customRoot = {});

    // The common fields of the preset that is being written or read; a
    // configuration written outside a preset gets empty ones.
    void writeCommon(const TAudioConnectionsConfig& config, TArchiveSerializer& writer, int32_t extra) override;
    void readCommon(TAudioConnectionsConfig& config, TArchiveDeserializer& reader, int32_t extra) override;
    // The stored current state; a missing or damaged file changes nothing.
    bool loadCurrentState(TAudioConnectionsConfig& config) override;
    // Becomes the current state the next start loads.
    bool saveUnderDefaultName(const TAudioConnectionsConfig& config) override;

private:
    TAudioConnectionsPreset makePreset(const TAudioConnectionsConfig& value) const;

    QString m_customRoot;
};

// The program's store, installed for the life of the application object.
void InstallAudioConnectionsPresets();
void RemoveAudioConnectionsPresets();
