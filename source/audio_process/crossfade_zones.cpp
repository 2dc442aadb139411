#include "source/audio_process/crossfade_zones.h"

#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"

#include "foundation/numbers/time_conversion.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>

#include <algorithm>

namespace {

struct TCrossfadeTypeItem
{
    const char* name;
    int32_t value;
    const char* help;
};

// In the order of the box.
constexpr TCrossfadeTypeItem kCrossfadeTypeItems[] = {
    {QT_TRANSLATE_NOOP("Audio", "No Crossfade"), kNoCrossfade,
     QT_TRANSLATE_NOOP("Audio",
                       "The audio level is adjusted without applying crossfading at the borders of the modified audio.")},
    {QT_TRANSLATE_NOOP("Audio", "Inner Crossfade"), kInnerCrossfade,
     QT_TRANSLATE_NOOP("Audio",
                       "Crossfading is executed at the edges, moving inwards from the boundaries of the selected range.")},
    {QT_TRANSLATE_NOOP("Audio", "Outer Crossfade"), kOuterCrossfade,
     QT_TRANSLATE_NOOP("Audio", "Crossfading is executed outside the edges of the selected range.")},
};

int64_t CrossfadeZonesFrames(int32_t timeMs, int32_t rate)
{
    return std::max<int64_t>(0, MillisecondsToSamples(int64_t(timeMs), rate));
}

} // namespace

void FillCrossfadeTypeBox(QComboBox* box, int32_t value)
{
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    box->clear();
    for (const TCrossfadeTypeItem& item : kCrossfadeTypeItems) {
        box->addItem(QCoreApplication::translate("Audio", item.name), item.value);
        const int row = box->count() - 1;
        const QString help = QCoreApplication::translate("Audio", item.help);
        box->setItemData(row, help, Qt::ToolTipRole);
        box->setItemData(row, help, Qt::WhatsThisRole);
    }
    SelectComboBoxItemByData(box, value, true);
}

TAudioRange::TRange OuterZoneBefore(TAudioRange::TRange file, TAudioRange::TRange range, int32_t timeMs, int32_t rate)
{
    const int64_t x = CrossfadeZonesFrames(timeMs, rate);
    return {std::max(range.first - x, file.first), std::min(file.second, range.first - 1)};
}

TAudioRange::TRange OuterZoneAfter(TAudioRange::TRange file, TAudioRange::TRange range, int32_t timeMs, int32_t rate)
{
    const int64_t x = CrossfadeZonesFrames(timeMs, rate);
    return {std::max(range.second + 1, file.first), std::min(file.second, range.second + x)};
}

uint64_t InnerCrossfadeLengths(const TAudioRange& file, const TAudioRange& range, int32_t timeMs, int32_t rate)
{
    if (range.isEmpty())
        return 0;
    const int64_t x = CrossfadeZonesFrames(timeMs, rate);
    int64_t fadeIn = range.first == file.first ? 0 : x;
    int64_t fadeOut = range.last == file.last ? 0 : x;
    const int64_t length = range.length();
    const int64_t overlap = fadeIn + fadeOut - length;
    if (overlap > 0) {
        if (fadeOut == 0) {
            fadeIn = x - overlap;
        } else if (fadeIn == 0) {
            fadeOut -= overlap;
        } else {
            fadeIn = x - overlap / 2;
            fadeOut = length - fadeIn;
        }
    }
    fadeIn = std::clamp<int64_t>(fadeIn, 0, UINT32_MAX);
    fadeOut = std::clamp<int64_t>(fadeOut, 0, UINT32_MAX);
    return uint64_t(fadeIn) | (uint64_t(fadeOut) << 32);
}

void FitFadesToRange(int64_t rangeLength, int64_t& length, int64_t& fadeIn, int64_t& fadeOut)
{
    const int64_t both = fadeIn + fadeOut;
    if (both <= 0 || rangeLength >= both)
        return;
    length = int64_t(double(rangeLength) / double(both) * double(length));
    if (fadeIn != 0)
        fadeIn = length;
    if (fadeOut != 0)
        fadeOut = length;
}
