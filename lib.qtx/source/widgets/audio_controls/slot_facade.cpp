#include "lib.qtx/source/widgets/audio_controls/slot_facade.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/widgets/audio_controls/slot_fader_hooks.h"
#include "lib.qtx/source/widgets/pixmap_transforms.h"

#include <QtCore/QHash>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolButton>

ASlotFacade::~ASlotFacade() = default;

void ASlotFacade::sf_addUpdateCallback(TUpdateCallback callback)
{
    m_updateCallbacks.emplaceBack(std::move(callback));
}

void ASlotFacade::sf_applyPreset(int, QByteArray, QString) {}

void ASlotFacade::runUpdateCallbacks()
{
    // By index: a callback may register another one and grow the array.
    for (TFlexVector<TUpdateCallback>::size_type i = 0; i < m_updateCallbacks.size(); ++i) {
        if (m_updateCallbacks[i])
            m_updateCallbacks[i]();
    }
}

void CreateSlotButton(QWidget* parent, QToolButton** out, QBoxLayout* layout, bool create)
{
    if (!create)
        return;
    auto* button = new QToolButton(parent);
    *out = button;
    if (layout)
        layout->addWidget(button, 0);
}

namespace {

int slotIconBuilds = 0;

QHash<QString, QIcon>& SlotIconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

// Eight lower-case hexadecimal digits, least significant digit first.
QString SlotIconColorDigits(QRgb value)
{
    static const char digits[] = "0123456789abcdef";
    QString text(8, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        text[i] = QLatin1Char(digits[value & 0xF]);
        value >>= 4;
    }
    return text;
}

QIcon RecolouredSlotIcon(const QIcon& icon, const QColor& normal, const QColor& dimmed)
{
    ++slotIconBuilds;
    QIcon result;
    const QList<QSize> sizes = icon.availableSizes().isEmpty() ? QList<QSize>{QSize(16, 16)} : icon.availableSizes();
    for (const QSize& size : sizes) {
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            const QPixmap source = icon.pixmap(size, QIcon::Normal, state);
            if (source.isNull())
                continue;
            result.addPixmap(TintPixmap(source, normal), QIcon::Normal, state);
            result.addPixmap(TintPixmap(source, dimmed), QIcon::Disabled, state);
        }
    }
    return result;
}

template <typename MakeIcon>
void SetCachedSlotIcon(QAbstractButton* button, const QString& iconName, MakeIcon makeIcon)
{
    const QColor normal = SlotIconColor();
    const QColor dimmed = SlotDimmedColor();
    const QString key = QStringLiteral("CBI") + iconName + SlotIconColorDigits(normal.rgba())
                        + SlotIconColorDigits(dimmed.rgba());
    auto& cache = SlotIconCache();
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, RecolouredSlotIcon(makeIcon(), normal, dimmed));
    button->setIcon(*found);
    button->setProperty("_cm_FixedIconColor", true);
}

} // namespace

void SetSlotButtonIcon(QAbstractButton* button, const QIcon& icon)
{
    if (!button)
        return;
    // An icon without a theme name is keyed by its content.
    const QString name = icon.name().isEmpty() ? QString::number(icon.cacheKey(), 16) : icon.name();
    SetCachedSlotIcon(button, name, [&icon] { return icon; });
}

void SetSlotButtonIcon(QAbstractButton* button, const QString& iconName)
{
    if (!button)
        return;
    SetCachedSlotIcon(button, iconName, [&iconName] { return NamedIcon(iconName); });
}

int SlotButtonIconBuildCount()
{
    return slotIconBuilds;
}
