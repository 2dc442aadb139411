#include "source/audio_objects/views/marker_type_chooser.h"

#include "foundation/numbers/time_text.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/style/icons/marker_pixmaps.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_actions.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"
#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/audio_region.h"
#include "source/markers/marker.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>

#include <atomic>

namespace {

constexpr const char* kMarkerTypeMenuProperty = "_cm_MarkerType";

std::atomic<TRibbonMarkerNameFieldsQuery> ribbonMarkerNameFieldsQuery{nullptr};

enum class EMarkerChooserMode : uint8_t { Always, Individual, Family };

// One row of the combo table; the entry shows when its mode matches and
// its condition (a type bit of the mask, or an option) holds.
struct TMarkerTypeComboRow
{
    EMarkerChooserMode mode;
    uint32_t typeBit;            // 0: the row hangs on the option alone
    uint32_t option;             // 0: the row hangs on the type bit alone
    const char* label;
    const char* shortLabel;      // with ShortFamilyLabels; null: the label
    int32_t data;
    int32_t iconType;            // -1: none
    int32_t familyIconKind;      // -1: the type icon
};

constexpr uint32_t ChooserTypeBit(int32_t type)
{
    return uint32_t(1) << type;
}

constexpr uint32_t kChooserOptNothing = uint32_t(EMarkerTypeComboOption::Nothing);
constexpr uint32_t kChooserOptAll = uint32_t(EMarkerTypeComboOption::AllTypes);
constexpr uint32_t kChooserOptSplice = uint32_t(EMarkerTypeComboOption::TitleSplice);

constexpr TMarkerTypeComboRow kMarkerTypeComboRows[] = {
    {EMarkerChooserMode::Always, 0, kChooserOptNothing, QT_TRANSLATE_NOOP("QComboBox", "Nothing"), nullptr, -1, -1, -1},
    {EMarkerChooserMode::Always, 0, kChooserOptAll, QT_TRANSLATE_NOOP("QComboBox", "All Marker Types"), nullptr, -2, -1, -1},
    {EMarkerChooserMode::Always, ChooserTypeBit(0), 0, QT_TRANSLATE_NOOP("QComboBox", "Generic Marker"), nullptr, 0, 0, -1},
    {EMarkerChooserMode::Always, ChooserTypeBit(1), 0, QT_TRANSLATE_NOOP("QComboBox", "Temporary Marker"), nullptr, 1, 1, -1},
    {EMarkerChooserMode::Family, ChooserTypeBit(2), 0, QT_TRANSLATE_NOOP("QComboBox", "Title Markers (Start/End)"),
     QT_TRANSLATE_NOOP("QComboBox", "Titles"), 2, 2, 2},
    {EMarkerChooserMode::Family, 0, kChooserOptSplice, QT_TRANSLATE_NOOP("QComboBox", "Title Splice"), nullptr, 4, 4, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(2), 0, QT_TRANSLATE_NOOP("QComboBox", "Title Start"), nullptr, 2, 2, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(3), 0, QT_TRANSLATE_NOOP("QComboBox", "Title End"), nullptr, 3, 3, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(4), 0, QT_TRANSLATE_NOOP("QComboBox", "Title Splice"), nullptr, 4, 4, -1},
    {EMarkerChooserMode::Always, ChooserTypeBit(5), 0, QT_TRANSLATE_NOOP("QComboBox", "Title Index"), nullptr, 5, 5, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(6), 0, QT_TRANSLATE_NOOP("QComboBox", "Loop Start"), nullptr, 6, 6, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(7), 0, QT_TRANSLATE_NOOP("QComboBox", "Loop End"), nullptr, 7, 7, -1},
    {EMarkerChooserMode::Family, ChooserTypeBit(6), 0, QT_TRANSLATE_NOOP("QComboBox", "Loop Markers (Start/End)"),
     QT_TRANSLATE_NOOP("QComboBox", "Loops"), 6, 6, 1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(8), 0, QT_TRANSLATE_NOOP("QComboBox", "Exclusion Start"), nullptr, 8, 8, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(9), 0, QT_TRANSLATE_NOOP("QComboBox", "Exclusion End"), nullptr, 9, 9, -1},
    {EMarkerChooserMode::Family, ChooserTypeBit(8), 0, QT_TRANSLATE_NOOP("QComboBox", "Exclusion Markers (Start/End)"),
     QT_TRANSLATE_NOOP("QComboBox", "Exclusion regions"), 8, 8, 3},
    {EMarkerChooserMode::Individual, ChooserTypeBit(11), 0, QT_TRANSLATE_NOOP("QComboBox", "Region Start"), nullptr, 11, 11, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(12), 0, QT_TRANSLATE_NOOP("QComboBox", "Region End"), nullptr, 12, 12, -1},
    {EMarkerChooserMode::Family, ChooserTypeBit(11), 0, QT_TRANSLATE_NOOP("QComboBox", "Region Markers (Start/End)"),
     QT_TRANSLATE_NOOP("QComboBox", "Regions"), 11, 11, 0},
    {EMarkerChooserMode::Individual, ChooserTypeBit(13), 0, QT_TRANSLATE_NOOP("QComboBox", "Error Start"), nullptr, 13, 13, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(14), 0, QT_TRANSLATE_NOOP("QComboBox", "Error End"), nullptr, 14, 14, -1},
    {EMarkerChooserMode::Family, ChooserTypeBit(13), 0, QT_TRANSLATE_NOOP("QComboBox", "Error Markers (Start/End)"),
     QT_TRANSLATE_NOOP("QComboBox", "Errors"), 13, 13, 4},
    {EMarkerChooserMode::Individual, ChooserTypeBit(15), 0, QT_TRANSLATE_NOOP("QComboBox", "Correction Start"), nullptr, 15, 15, -1},
    {EMarkerChooserMode::Individual, ChooserTypeBit(16), 0, QT_TRANSLATE_NOOP("QComboBox", "Correction End"), nullptr, 16, 16, -1},
    {EMarkerChooserMode::Family, ChooserTypeBit(15), 0, QT_TRANSLATE_NOOP("QComboBox", "Correction Markers (Start/End)"),
     QT_TRANSLATE_NOOP("QComboBox", "Corrections"), 15, 15, 5},
    {EMarkerChooserMode::Always, ChooserTypeBit(10), 0, QT_TRANSLATE_NOOP("QComboBox", "Playback Marker"), nullptr, 10, 10, -1},
};

// End types of the ribbon's name rule: 3, 7, 9, 12, 14 and 16.
constexpr uint32_t kMarkerChooserEndTypes = 0x15288;

} // namespace

void fillMarkerTypeCombo(QComboBox* combo, uint32_t typeMask, bool /*montage*/, TMarkerTypeComboOptions options)
{
    if (!combo)
        return;
    const TScopedSignalBlocker blocker(combo, true);
    combo->clear();
    const uint32_t mask = typeMask & DefaultMarkerTypeMask();
    const bool individual = options.testFlag(EMarkerTypeComboOption::SeparateStartEnd);
    const bool shortLabels = options.testFlag(EMarkerTypeComboOption::ShortFamilyLabels);
    for (const TMarkerTypeComboRow& row : kMarkerTypeComboRows) {
        if (row.mode == EMarkerChooserMode::Individual && !individual)
            continue;
        if (row.mode == EMarkerChooserMode::Family && individual)
            continue;
        if (row.typeBit && !(mask & row.typeBit))
            continue;
        if (row.option && !(uint32_t(options.toInt()) & row.option))
            continue;
        const char* label = shortLabels && row.shortLabel ? row.shortLabel : row.label;
        const QString text = QCoreApplication::translate("QComboBox", label);
        QIcon icon;
        if (row.familyIconKind >= 0)
            icon = MarkerRangeKindIcon(row.familyIconKind);
        else if (row.iconType >= 0)
            icon = MarkerTypeIcon(row.iconType);
        combo->addItem(icon, text, QVariant(int(row.data)));
    }
}

void BuildMarkerTypeMenu(TMenu& menu)
{
    AddTextSeparator(&menu, QCoreApplication::translate("Audio", "Markers"));
    TAction* remove = AddIconAction(&menu, GetNamedIcon("delete 16"), QObject::tr("Delete"));
    remove->setProperty(kMarkerTypeMenuProperty, kMarkerTypeMenuDelete);
    const auto addType = [&menu](int32_t type) {
        TAction* action = AddIconAction(&menu, MarkerTypeIcon(type), MarkerTypeName(type));
        action->setProperty(kMarkerTypeMenuProperty, type);
    };
    AddSeparator(&menu);
    addType(kMarkerGeneric);
    AddSeparator(&menu);
    for (const int32_t type : {kMarkerLoopStart, kMarkerLoopEnd, kMarkerRegionStart, kMarkerRegionEnd})
        addType(type);
    AddSeparator(&menu);
}

int32_t showMarkerTypeMenu(QWidget* parent, const QPoint& globalPosition)
{
    TMenu menu(TMenu::PopupMenu, parent);
    BuildMarkerTypeMenu(menu);
    const TAction* chosen = menu.exec(globalPosition);
    if (!chosen)
        return -1;
    const QVariant type = chosen->property(kMarkerTypeMenuProperty);
    return type.isValid() ? type.toInt() : -1;
}

QString MarkerRegionRangeText(TAudioRange::TRange range)
{
    return QStringLiteral("%1:%2").arg(range.first).arg(range.second);
}

std::optional<TAudioRange::TRange> ParseMarkerRegionRangeText(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'), 1);
    if (colon < 0)
        return std::nullopt;
    bool firstOk = false;
    bool lastOk = false;
    const int64_t first = text.left(colon).toLongLong(&firstOk);
    const int64_t last = text.mid(colon + 1).toLongLong(&lastOk);
    if (!firstOk || !lastOk)
        return std::nullopt;
    return TAudioRange::TRange{first, last};
}

int32_t fillRegionCombo(QComboBox* combo, TAudioObject* object, const TTimeFormat& timeFormat,
                        uint32_t regionOptions, TAudioRange::TRange preferredRange, QList<TAudioRegion>* regions)
{
    if (!combo || !object)
        return -1;
    const TRetainPtr<TMarkerSequence> markers = object->markerSequence();
    if (!markers || markers->isEmpty())
        return -1;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QList<TAudioRegion> found = CollectMarkerRanges(*markers, regionOptions, object->channelMask(), object, 0);

    int32_t preferredIndex = -1;
    int32_t selectionIndex = -1;
    const bool preferredValid = preferredRange.second >= preferredRange.first;
    const TAudioRange::TRange selection = object->selectionRange();
    const bool selectionValid = object->hasSelection();
    {
        const TScopedSignalBlocker blocker(combo, true);
        combo->clear();
        for (const TAudioRegion& region : found) {
            const int32_t kind = MarkerRangeKind(region.kind);
            if (kind == -1)
                continue;
            const QString start = TimeToString(region.range.first + timeFormat.timeOffset, timeFormat.flags,
                                               timeFormat.metrics);
            const int32_t index = int32_t(combo->count());
            combo->addItem(MarkerRangeKindIcon(kind), QStringLiteral("%1 > %2").arg(region.name, start),
                           MarkerRegionRangeText(region.range.range()));
            combo->setItemData(index, int(region.kind), Qt::UserRole + 1);
            if (preferredValid && preferredIndex < 0 && region.range.range() == preferredRange)
                preferredIndex = index;
            if (selectionValid && selectionIndex < 0 && region.range.range() == selection)
                selectionIndex = index;
        }
    }
    if (regions)
        *regions = std::move(found);
    // A valid preferred range decides alone; the selection only stands in
    // when none was given.
    return preferredValid ? preferredIndex : selectionIndex;
}

void SetRibbonMarkerNameFieldsQuery(TRibbonMarkerNameFieldsQuery query)
{
    ribbonMarkerNameFieldsQuery.store(query);
}

TMarkerNamePair markerNamePair(const TAudioObject& document, int32_t type)
{
    const TRibbonMarkerNameFieldsQuery query = ribbonMarkerNameFieldsQuery.load();
    const int32_t kind = document.documentType() == EDocumentType::AudioMontage ? 2 : 1;
    const std::optional<TRibbonMarkerNameFields> fields = query ? query(kind) : std::nullopt;
    if (!fields)
        return {};
    const bool endType = (MarkerTypeBit(type) & kMarkerChooserEndTypes) != 0;
    TMarkerNamePair names;
    names.startName = endType && fields->separateEndName ? fields->endName : fields->startName;
    names.endName = fields->separateEndName ? fields->endName : names.startName;
    return names;
}

bool insertMarkerPairFromRibbon(TAudioObject& object, int32_t type)
{
    const TMarkerNamePair names = markerNamePair(object, type);
    if (PartnerMarkerType(type) < 0)
        return false;
    return object.addMarkerPair(type, names.startName, names.endName, QString());
}
