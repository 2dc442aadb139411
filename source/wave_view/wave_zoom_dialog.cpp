#include "source/wave_view/wave_zoom_dialog.h"

#include "lib.qtx/source/dialogs/radio_groups.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Remembered from one run to the next while the program runs.
int32_t g_zoomDialogLastMode = TZoomDialog::kTimeRange;

constexpr int32_t kZoomDialogMostPixelsPerSample = 32;

QString ZoomDialogText(const char* text)
{
    return QCoreApplication::translate("Zoom", text);
}

QRadioButton* ZoomDialogRadio(const char* name, const char* text, const char* whatsThis)
{
    auto* button = new QRadioButton(ZoomDialogText(text));
    button->setObjectName(QLatin1String(name));
    button->setWhatsThis(ZoomDialogText(whatsThis));
    return button;
}

} // namespace

TZoomDialog::TZoomDialog(QWidget* parent, double factor, double maximum, int32_t width, int32_t sampleRate)
    : TDialog(parent)
    , m_factor(std::isfinite(factor) && factor > 0.0 ? factor : 1.0)
    , m_maximum(std::isfinite(maximum) && maximum > 0.0 ? maximum : 1.0)
    , m_width(std::max(0, width))
    , m_sampleRate(std::max(0, sampleRate))
{
    setObjectName(QStringLiteral("Zoom"));
    setProperty("WhatsThisButton", QStringLiteral("topRight"));
    buildControls();
    setupButtonBox(m_buttonBox, 0, false);
    setPlacement(1);

    m_zoomFactor->setValue(m_factor >= 1.0 ? std::round(m_factor) : std::round(1.0 / m_factor));
    m_time->setMaxMilliseconds(timeOfFactor(m_maximum, m_width, m_sampleRate) * 1000.0);
    setEnteredSeconds(timeOfFactor(m_factor < 1.0 ? m_maximum : m_factor, m_width, m_sampleRate));
    m_initialSeconds = enteredSeconds();

    const int32_t opening = std::clamp(g_zoomDialogLastMode, int32_t(kTimeRange), int32_t(kPixelsPerSample));
    m_modes->setSelected(opening);
    showMode(opening);
    connect(m_modes, &TRadioGroupHelper::signalSelected, this, [this](const QVariant& value) {
        showMode(value.toInt());
    });
    // A click on the checked factor mode sets its value up again.
    connect(m_zoomSamplesPerPixel, &QRadioButton::clicked, this, [this] { showMode(kSamplesPerPixel); });
    connect(m_zoomPixelsPerSample, &QRadioButton::clicked, this, [this] { showMode(kPixelsPerSample); });
}

TZoomDialog::~TZoomDialog() = default;

void TZoomDialog::buildControls()
{
    setWindowTitle(ZoomDialogText("Zoom"));
    resize(263, 260);
    setFixedSize(263, 260);

    m_modeBox = new QGroupBox(ZoomDialogText("Mode"));
    m_modeBox->setObjectName(QStringLiteral("m_modeBox"));
    m_modeBox->setFlat(true);
    m_zoomTimeRange = ZoomDialogRadio("m_zoomTimeRange", "Set Time Range",
                                      "Allows you to specify the time range to display.");
    m_zoomSamplesPerPixel =
        ZoomDialogRadio("m_zoomSamplesPerPixel", "Samples per Screen Point",
                        "Allows you to specify how many audio samples are summarized at each screen point.");
    m_zoomPixelsPerSample = ZoomDialogRadio(
        "m_zoomPixelsPerSample", "Screen Points per Sample",
        "Allows you to specify how many screen points are used to represent a single audio sample (deep zoom mode).");
    m_zoomFactor = new TNumericSpinBox;
    m_zoomFactor->setObjectName(QStringLiteral("m_zoomFactor"));
    m_zoomFactor->setWhatsThis(ZoomDialogText("The meaning of this value depends on the mode selected above."));
    m_zoomFactor->setMinimum(1.0);
    m_zoomFactor->setMinimumWidth(100);
    m_time = new TTimeSpinBox;
    m_time->setObjectName(QStringLiteral("m_time"));
    m_time->setProperty("Format", int(TTimeSpinBox::k_clock_sec_ms));
    m_time->setTimeContext(TTimeSpinBox::k_timeRange);

    auto* modes = new QVBoxLayout(m_modeBox);
    modes->addWidget(m_zoomTimeRange);
    modes->addWidget(m_zoomSamplesPerPixel);
    modes->addWidget(m_zoomPixelsPerSample);
    modes->addWidget(m_zoomFactor);
    modes->addWidget(m_time);
    m_modes = TRadioGroupHelper::create(m_modeBox, g_zoomDialogLastMode);
    m_modes->addButton(m_zoomTimeRange, int32_t(kTimeRange));
    m_modes->addButton(m_zoomSamplesPerPixel, int32_t(kSamplesPerPixel));
    m_modes->addButton(m_zoomPixelsPerSample, int32_t(kPixelsPerSample));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_modeBox);
    layout->addStretch();
    layout->addWidget(m_buttonBox);
}

double TZoomDialog::timeOfFactor(double factor, int32_t width, int32_t sampleRate)
{
    if (!(factor >= 1.0) || sampleRate <= 0)
        return 0.0;
    return double(width) * factor / double(sampleRate);
}

double TZoomDialog::factorOfTime(double seconds, int32_t width, int32_t sampleRate)
{
    if (!(seconds > 0.0) || width <= 0)
        return 0.0;
    return double(sampleRate) * seconds / double(width);
}

int32_t TZoomDialog::lastMode()
{
    return g_zoomDialogLastMode;
}

void TZoomDialog::setLastMode(int32_t mode)
{
    g_zoomDialogLastMode = mode;
}

// The box counts whole units of its metrics' rate, which is one per second
// in the clock formats: its millisecond accessors would round to seconds.
double TZoomDialog::enteredSeconds() const
{
    const double rate = m_time->metrics().sampleRate();
    return rate > 0.0 ? m_time->value() / rate : 0.0;
}

void TZoomDialog::setEnteredSeconds(double seconds)
{
    m_time->setValue(seconds * m_time->metrics().sampleRate());
}

int32_t TZoomDialog::mode() const
{
    const QVariant value = m_modes->checkedValue();
    return value.isValid() ? value.toInt() : int32_t(kTimeRange);
}

void TZoomDialog::setMode(int32_t mode)
{
    m_modes->setSelected(mode);
    showMode(mode);
}

void TZoomDialog::showMode(int32_t mode)
{
    const bool time = mode == kTimeRange;
    m_time->setVisible(time);
    m_zoomFactor->setVisible(!time);
    if (time) {
        m_time->setFocus();
        return;
    }
    if (mode == kSamplesPerPixel) {
        m_zoomFactor->setMaximum(std::max(1.0, std::round(m_maximum)));
        m_zoomFactor->setValue(m_factor);
    } else {
        m_zoomFactor->setMaximum(double(kZoomDialogMostPixelsPerSample));
        m_zoomFactor->setValue(1.0);
    }
}

double TZoomDialog::resultFactor() const
{
    double result = 0.0;
    switch (mode()) {
    case kSamplesPerPixel:
        result = double(m_zoomFactor->int64Value());
        break;
    case kPixelsPerSample: {
        const int64_t points = m_zoomFactor->int64Value();
        result = points > 0 ? 1.0 / double(points) : 0.0;
        break;
    }
    default: {
        const double seconds = enteredSeconds();
        if (seconds != m_initialSeconds)
            result = factorOfTime(seconds, m_width, m_sampleRate);
        break;
    }
    }
    return result == m_factor ? 0.0 : result;
}

void TZoomDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        g_zoomDialogLastMode = mode();
        m_chosen = resultFactor();
        // Nothing new chosen: as if cancelled.
        if (!(m_chosen > 0.0))
            result = QDialog::Rejected;
    }
    TDialog::done(result);
}
