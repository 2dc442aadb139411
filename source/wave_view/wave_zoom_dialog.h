#pragma once

// TZoomDialog: the Zoom dialog of the audio-file and montage views. The
// user chooses a time range across the width, a number of samples per
// screen point or a number of screen points per sample. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <cstdint>

class QDialogButtonBox;
class QGroupBox;
class QRadioButton;
class TNumericSpinBox;
class TRadioGroupHelper;
class TTimeSpinBox;

class TZoomDialog : public TDialog
{
    Q_OBJECT

public:
    enum EMode : int32_t { kTimeRange = 0, kSamplesPerPixel = 1, kPixelsPerSample = 2 };

    // factor: the current zoom (samples per pixel); maximum: the widest zoom.
    TZoomDialog(QWidget* parent, double factor, double maximum, int32_t width, int32_t sampleRate);
    ~TZoomDialog() override;

    // Seconds across the width at a factor (0 for factors below 1), and back
    // (0 for no time).
    static double timeOfFactor(double factor, int32_t width, int32_t sampleRate);
    static double factorOfTime(double seconds, int32_t width, int32_t sampleRate);
    // The mode the dialog opens in: the last confirmed since the start.
    static int32_t lastMode();
    static void setLastMode(int32_t mode);

    int32_t mode() const;
    void setMode(int32_t mode);
    // The time field in seconds (kept finer than its display rounds to).
    double enteredSeconds() const;
    void setEnteredSeconds(double seconds);
    // After an accepted run: the new factor.
    double chosenFactor() const { return m_chosen; }
    // The factor the controls give now; 0 when it equals the current one.
    double resultFactor() const;

    void done(int result) override;

private:
    void buildControls();
    void showMode(int32_t mode);

    double m_factor;
    double m_maximum;
    int32_t m_width;
    int32_t m_sampleRate;
    double m_initialSeconds = 0.0;
    double m_chosen = 0.0;

    QGroupBox* m_modeBox = nullptr;
    QRadioButton* m_zoomTimeRange = nullptr;
    QRadioButton* m_zoomSamplesPerPixel = nullptr;
    QRadioButton* m_zoomPixelsPerSample = nullptr;
    TNumericSpinBox* m_zoomFactor = nullptr;
    TTimeSpinBox* m_time = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    TRadioGroupHelper* m_modes = nullptr;
};
