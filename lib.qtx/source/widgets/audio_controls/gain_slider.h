#pragma once

// The gain faders of the master section, the montage mix points and the
// inspector: AGainSliderHost owns a fader law (10000 positions, one of them
// exactly unity gain) and the tick layout shared by the TGainSliders and
// TSliderRulers of one kind of fader. Concrete hosts give the law, range and
// tick candidates and say what a moved slider does. Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>

#include <memory>

// Slider position (0 to 9999, as a double) of a dB value.
using TGainSliderLaw = double (*)(double db, int maximumDb, int minimumDb);

inline constexpr int kGainSliderPositions = 10000;
// A ruler row without a tick.
inline constexpr int kNoTick = 2147483647;

// The gain of every position of a law over a range, and the position whose
// gain is exactly 1.
struct TGainLawTable
{
    QList<double> gains;
    int unityPosition = 0;
};

// Samples the law once over the range (about a million evaluations).
TGainLawTable BuildGainLawTable(TGainSliderLaw law, int minimumDb, int maximumDb);
// The table of a law and range, built at its first request and shared by
// every host of that law and range for the life of the process.
std::shared_ptr<const TGainLawTable> SharedGainLawTable(TGainSliderLaw law, int minimumDb, int maximumDb);

class AGainSliderHost : public QObject
{
    Q_OBJECT

public:
    explicit AGainSliderHost(TGainSliderLaw law);
    ~AGainSliderHost() override;

    // Takes the law's table for the range; concrete hosts call it once
    // after setting the range.
    void buildGainTable();

    // 0 to 1, exactly 0.5 at the unity position; remote control converts
    // with this rule both ways.
    double normalizedPosition(int position) const;
    // One table read; positions outside 0 to 9999 are clamped.
    double gainAt(int position) const
    {
        return m_gains[position < 0 ? 0 : (position >= kGainSliderPositions ? kGainSliderPositions - 1 : position)];
    }
    // The law's rounded position of the gain; exactly 1 gives the unity position.
    int positionOfGain(double gain) const;
    int pixelOfDb(double db, int span, int offset) const;
    int unityPosition() const { return m_unityPosition; }
    int minimumDb() const { return m_minimumDb; }
    int maximumDb() const { return m_maximumDb; }

    // Lays out the ticks for the stored ruler height and announces them.
    void updateTicks(int sliderMoveRange);
    // False when the height is the stored one.
    bool setRulerHeight(int height, int sliderMoveRange);
    int rulerHeight() const { return m_rulerHeight; }
    int tickSpacing() const { return m_tickSpacing; }
    // One entry per ruler row: a tick value in hundredths of a dB, or kNoTick.
    const QList<int>& ticks() const { return m_ticks; }

    virtual void onSliderValueChanged(int position, int channelIndex, bool unlinked) = 0;
    virtual void onSliderValueSet(int position, int channelIndex);
    virtual bool isTickLabelled(int tickValue, int rulerSide);
    virtual bool isTicksUpdateSkipped(bool sliderVisible, int channelIndex);

signals:
    void signalSliderValueChanged(int x, int channelIndex);
    void signalTicksUpdated();
    void signalTicksUpdated(int h, int sliderMoveRange);

protected:
    // Lays out m_ticks for height h, slider move range r; nothing for h <= 10.
    void computeSliderTicks(int sliderMoveRange);

    QList<int> m_ticks;
    // In order of priority: coarse values first.
    QList<int> m_tickCandidates;
    TGainSliderLaw m_law;
    int m_rulerHeight = -1;
    int m_tickSpacing = 0;
    int m_unityPosition = 0;
    int m_minimumDb = -12;
    int m_maximumDb = 12;

private:
    static const double kNoTable[1];

    std::shared_ptr<const TGainLawTable> m_table;
    // The table's gains; a one-entry zero array before buildGainTable.
    const double* m_gains = kNoTable;
};

// Appends v x 100 (in dB) or v for v = from, from - step, ... down to to,
// each value once; true.
bool AppendTickRange(QList<int>& list, int from, int to, int step, bool inDb);
// Line height of the small font plus 4.
int DefaultTickSpacing();

// The fader. It derives from QSlider: the program's TSlider lives in the
// style layer above the widgets.
class TGainSlider : public QSlider
{
    Q_OBJECT

public:
    explicit TGainSlider(QWidget* parent = nullptr);
    ~TGainSlider() override;

    void setHost(AGainSliderHost* host);
    AGainSliderHost* host() const { return m_host; }
    void setPosition(int position);
    int sliderMoveRange() const;
    void updateTicks();
    void disableValuePopup() { m_valuePopup = false; }

    void setName(const QString& name) { m_name = name; }
    const QString& name() const { return m_name; }
    void setCaption(const QString& caption);
    void setChannelIndex(int index) { m_channelIndex = index; }
    int channelIndex() const { return m_channelIndex; }
    bool isUnlinked() const { return m_unlinked; }

signals:
    void signalTicksUpdated();
    void signalTicksUpdated(int h, int sliderMoveRange);

public slots:
    void _Unlink(bool state) { m_unlinked = state; }

private slots:
    void _sliderChanged(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    AGainSliderHost* m_host = nullptr;
    QString m_caption;
    int m_channelIndex = -1;
    bool m_unlinked = false;
    bool m_valuePopup = true;
};

class TSliderRuler : public QWidget
{
    Q_OBJECT

public:
    // Ticks at the left edge, at the right edge, or centred.
    enum ESide : int {
        Left = 1,
        Right = 2,
        Centred = 132,
    };

    TSliderRuler(QWidget* parent, bool labels, int side);
    ~TSliderRuler() override;

    void setHost(AGainSliderHost* host);
    AGainSliderHost* host() const { return m_host; }
    int tickLength() const { return m_tickLength; }
    void setReserveLabelWidth(bool reserve);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMinimumWidth();

    int m_side;
    bool m_labels;
    bool m_reserveLabelWidth = false;
    int m_tickLength = 0;
    AGainSliderHost* m_host = nullptr;
};
