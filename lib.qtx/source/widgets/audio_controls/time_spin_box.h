#pragma once

// A spin box for a time position or duration in one of the program's time
// formats: clock time, timecode, plain samples or bars, beats and ticks.
// The value counts samples at the sample rate of the box's metrics (1000 by
// default, so that it counts milliseconds); a change of rate rescales the
// range and the values so that they keep their time. The box can follow
// the active time format of a supplier, and when it edits an audio
// position or duration its menu offers the memorized one. Main thread only.

#include "foundation/numbers/time_format_context.h"
#include "lib.qtx/source/widgets/editing_delegates.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

class ATimeFormatSupplier;
struct TTimeFormat;

class TTimeSpinBox : public ANumericSpinBox
{
    Q_OBJECT
    Q_PROPERTY(double minMilliseconds READ minMilliseconds WRITE setMinMilliseconds)
    Q_PROPERTY(double maxMilliseconds READ maxMilliseconds WRITE setMaxMilliseconds)
    Q_PROPERTY(double defMilliseconds READ defMilliseconds WRITE setDefMilliseconds)
    Q_PROPERTY(EFormat Format READ format WRITE setFormat)
    Q_PROPERTY(ETimeContext TimeContext READ timeContext WRITE setTimeContext)

public:
    enum EFormat {
        k_notPredefined = 0,
        k_clock_ms = 1,
        k_clock_sec = 2,
        k_clock_sec_ms = 3,
        k_clock_sec_ms_smp = 4,
        k_timeCode = 5,
        k_timeCodeCd = 6,
        k_samples = 7,
        k_bars = 8,
    };
    Q_ENUM(EFormat)

    enum ETimeContext { k_generic = 0, k_audioPosition = 1, k_timeRange = 2 };
    Q_ENUM(ETimeContext)

    // Section kinds: the time format flag bits of the fields; bars use 1 to 3.
    static constexpr int kSamplesSection = 0x4;
    static constexpr int kHoursSection = 0x40;
    static constexpr int kMinutesSection = 0x80;
    static constexpr int kSecondsSection = 0x100;
    static constexpr int kMillisecondsSection = 0x200;
    static constexpr int kMicrosecondsSection = 0x400;
    static constexpr int kFramesSection = 0x3C0000;
    static constexpr int kQuarterFramesSection = 0x800;
    static constexpr int kHundredthFramesSection = 0x1000;
    static constexpr int kFrameCountSection = 0x1000000;
    static constexpr int kBarsSection = 1;
    static constexpr int kBeatsSection = 2;
    static constexpr int kTicksSection = 3;

    explicit TTimeSpinBox(QWidget* parent = nullptr);
    ~TTimeSpinBox() override;

    EFormat format() const { return m_format; }
    void setFormat(EFormat format);
    ETimeContext timeContext() const { return m_timeContext; }
    void setTimeContext(ETimeContext context);
    // The record's flags and metrics; the format becomes k_notPredefined.
    void setTimeFormatRecord(const TTimeFormat& record);
    // The owner's flags survive supplier and context changes from now on.
    void lockFormat() { m_formatLocked = true; }

    int storedFlags() const { return m_storedFlags; }
    int effectiveFlags() const { return m_effectiveFlags; }
    const TTimeFormatContext& metrics() const { return m_metrics; }

    // Rounded half away from zero.
    int milliseconds() const;
    void setMilliseconds(int ms);
    double minMilliseconds() const;
    double maxMilliseconds() const;
    double defMilliseconds() const;
    // Written into the bounds without clamping the value.
    void setMinMilliseconds(double ms);
    void setMaxMilliseconds(double ms);
    void setDefMilliseconds(double ms);

    void updateLayout() override;
    QString textFromValue(double x) const override;
    double valueFromText() const override;
    void stepSection(int section, int steps) override;
    QString sizeHintText() const override;
    bool extendContextMenu(QMenu* menu) override;
    bool handleContextMenuAction(QAction* action) override;

public slots:
    // Flags and metrics from a supplier or an owner; values keep their time.
    void _SetTimeFormat(int flags, const TTimeFormatContext& metrics);

private:
    bool isEditing() const;
    void computeEffectiveFlags();
    int barsFlagsForContext() const;
    // Seconds of bars, beats and ticks in the metrics' metre.
    double musicalSeconds(double bars, double beats, double ticks) const;

    EFormat m_format = k_notPredefined;
    int m_storedFlags = 961;
    int m_effectiveFlags = 961;
    TTimeFormatContext m_metrics{1000.0};
    ETimeContext m_timeContext = k_generic;
    bool m_formatLocked = false;
};

void ConnectTimeSpinBoxToSupplier(TTimeSpinBox* box, ATimeFormatSupplier* supplier);

class TTimeSpinBoxDelegate : public TNumericSpinBoxDelegate
{
    Q_OBJECT

public:
    TTimeSpinBoxDelegate(QAbstractItemView* view, TTimeSpinBox::ETimeContext context, ATimeFormatSupplier* supplier);
    ~TTimeSpinBoxDelegate() override;

    void setAutoInterpret(bool on) { m_autoInterpret = on; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    TTimeSpinBox::ETimeContext m_context;
    ATimeFormatSupplier* m_supplier;
    bool m_autoInterpret = false;
};
