#pragma once

// TMp2Export: the MPEG-1 Layer 2 encoder settings (bit rate, stereo
// encoding, header flags, peaks) over the codec's 144-byte settings block.
// The stereo choice is offered for left-right material only; anything else
// is coded as a single channel. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "source/codecs/mp2/mp2_codec_entries.h"

#include <QtCore/QByteArray>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class TSamplePattern;

class TMp2Export : public TDialog
{
    Q_OBJECT

public:
    // settings: the block to edit (of another size: the defaults), written
    // only on OK; pattern: the material to be encoded.
    TMp2Export(QWidget* parent, QByteArray& settings, const TSamplePattern& pattern);
    ~TMp2Export() override;

    const TMp2EncoderSettings& edited() const { return m_edited; }

    // The controls into the edited settings.
    void updatePreset() override;
    // The edited settings to the caller and to the last settings used.
    void onAccepted() override;

private:
    void buildControls();
    void showSettings();

    QByteArray& m_caller;
    TMp2EncoderSettings m_edited;
    bool m_stereo = false;
    QComboBox* m_bitRate = nullptr;
    QGroupBox* m_mp2StereoGroup = nullptr;
    QCheckBox* m_original = nullptr;
    QCheckBox* m_private = nullptr;
    QCheckBox* m_copyright = nullptr;
    QCheckBox* m_checksum = nullptr;
    QCheckBox* m_peaks = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// Runs the dialog modally for material of that channel count and rate,
// starting from the last settings used when settings is no 144-byte block.
// True, and settings replaced, only on OK.
bool RunMp2Export(QWidget* parent, QByteArray& settings, int32_t channels, int32_t sampleRate);
