#pragma once

// TOpenSpecialAudioFileDialog: asks how raw sample data is to be read (sample
// format, byte order, channels, rate, bytes to skip at both ends, the
// default extension). It edits its own copy of the settings, so cancelling
// never touches the caller's. The entries below run it for the file layer
// and for the audio-file document type's "open as special file". Main
// thread only.

#include "lib.qtx/source/audio_formats/raw_audio_file_preset.h"
#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QWidget;
class TAny;

class TOpenSpecialAudioFileDialog : public TDialog
{
    Q_OBJECT

public:
    // Without an initial configuration the dialog starts from the last used
    // settings; with one, from a copy of it.
    TOpenSpecialAudioFileDialog(QWidget* parent, const TSpecialAudioFileConfig* initialConfig);
    ~TOpenSpecialAudioFileDialog() override;

    const TSpecialAudioFilePreset& preset() const { return m_preset; }

    // Controls from the preset, and back.
    void updateFromPreset() override;
    void updatePreset() override;

private slots:
    // The byte order matters for 16-bit samples and wider only.
    void NewSampleFormat();

private:
    void buildControls();

    TSpecialAudioFilePreset m_preset;
    std::optional<TSpecialAudioFileConfig> m_initialConfig;
    QGroupBox* m_sampleFormat = nullptr;
    QGroupBox* m_byteOrder = nullptr;
    QGroupBox* m_channels = nullptr;
    QSpinBox* m_headerSize = nullptr;
    QSpinBox* m_tailSize = nullptr;
    QSpinBox* m_sampleRate = nullptr;
    QLineEdit* m_fileExtension = nullptr;
    QWidget* m_presetBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// Runs the dialog; on OK copies its settings into result and returns true.
// Otherwise returns false and result stays as it was.
bool RunSpecialAudioFileDialog(QWidget* parent, const TSpecialAudioFileConfig* initialConfig,
                               TSpecialAudioFileConfig& result);

// The audio-file document type's open with arguments (a TWaveOpenArguments
// in the holder): the opened document, or null. The document type installs
// it at start; the dialog layer cannot reach the documents itself.
using TWaveOpenWithArguments = std::function<QObject*(QWidget* parent, const QString& path, const TAny& arguments)>;
void SetWaveOpenWithArguments(TWaveOpenWithArguments open);

// Asks for the raw-file settings and opens the path with them as an
// audio-file document. Null when the user cancels, and (logged) when no
// document type has installed its open.
QObject* OpenSpecialAudioFile(QWidget* parent, const QString& path);

// Lets the file layer ask the user for raw-file settings through this dialog.
void InstallSpecialAudioFileDialog();
