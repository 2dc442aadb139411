#pragma once

// TPseudoConfig: the encoding settings or the metadata settings of a format
// preset as a preset of their own, saved per codec or file type
// ("Presets/AudioFileFormat/<key>/FileEncoding" and ".../FileAttributes";
// MPEG Layer-3 files share the Wave metadata presets). Main thread only.

#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

class TAudioFileFormatConfig;

class TPseudoConfig : public APreset
{
public:
    enum EKind : int32_t { kEncoding = 0, kMetadata = 1 };

    // owner may be null for a free copy.
    TPseudoConfig(TAudioFileFormatConfig* owner, int32_t kind);
    TPseudoConfig(const TPseudoConfig& other);
    ~TPseudoConfig() override;

    // Class key and folder from the owner's current type; a change forgets
    // the preset file.
    void rebind();

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    QString ap_contentsToTitle() const override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    // Lets the host object see the sub-preset before it is saved; never vetoes.
    bool aboutToSave(QObject* host);
    bool isEmpty() const;
    void clearContents();

    TAudioFileFormatConfig* owner;
    int32_t kind;
    QByteArray bytes;
};
