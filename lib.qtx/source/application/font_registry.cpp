#include "lib.qtx/source/application/font_registry.h"

#include "foundation/settings/auto_setting.h"

#include <QtWidgets/QApplication>

#include <algorithm>
#include <utility>

namespace {

const QString kUiFamily = QStringLiteral("Segoe UI");
const QString kFixedFamily = QStringLiteral("Consolas");
constexpr int kFontLinearScanLimit = 8;

TFontRegistry* gRegistry = nullptr;

// The group "Fonts" stores nothing; its end-of-run step frees the fonts
// while the GUI still exists.
class TAutoSetting_Fonts final : public TAutoSetting
{
public:
    TAutoSetting_Fonts()
        : TAutoSetting(102, "Fonts", 4)
    {
    }

    void saveHook(bool, TArchiveSerializer*) override { TFontRegistry::destroy(); }
};

TAutoSetting_Fonts gFontsGroup;

} // namespace

struct TFontRegistry::TFontSet
{
    QFont regular;
    QFont bold;
    QFont italic;
    std::unique_ptr<QFontMetrics> metrics[3];

    explicit TFontSet(const QFont& font) { fill(font); }

    void fill(const QFont& font)
    {
        regular = font;
        bold = font;
        bold.setBold(true);
        italic = font;
        italic.setItalic(true);
        metrics[Regular] = std::make_unique<QFontMetrics>(regular);
        metrics[Bold] = std::make_unique<QFontMetrics>(bold);
        metrics[Italic] = std::make_unique<QFontMetrics>(italic);
    }

    const QFont& font(int variant) const
    {
        return variant == Bold ? bold : variant == Italic ? italic : regular;
    }
    const QFontMetrics& fontMetrics(int variant) const
    {
        return *metrics[variant == Bold || variant == Italic ? variant : Regular];
    }
};

TFontRegistry::TFontRegistry()
    : m_defaultFont(kUiFamily, 9)
    , m_defaultMetrics(m_defaultFont)
{
    insertRole(0, QFont(kUiFamily, 6));
    insertRole(2, QFont(kUiFamily, 7));
    insertRole(4, QFont(kUiFamily, 9));
    insertRole(6, QFont(kUiFamily, 11));
    insertRole(15, QFont(kFixedFamily, 9));
    insertRole(8, m_defaultFont);
    insertRole(11, m_defaultFont);
    insertRole(14, m_defaultFont);
}

TFontRegistry::~TFontRegistry()
{
    for (const TRoleEntry& entry : m_roles)
        delete entry.set;
}

void TFontRegistry::create()
{
    if (gRegistry)
        return;
    gRegistry = new TFontRegistry;
    QApplication::setFont(gRegistry->m_defaultFont);
}

void TFontRegistry::destroy()
{
    delete std::exchange(gRegistry, nullptr);
}

TFontRegistry* TFontRegistry::instance()
{
    return gRegistry;
}

void TFontRegistry::insertRole(int role, const QFont& font)
{
    const auto at = std::lower_bound(m_roles.begin(), m_roles.end(), role,
                                     [](const TRoleEntry& entry, int r) { return entry.role < r; });
    if (at != m_roles.end() && at->role == role) {
        at->set->fill(font);
        return;
    }
    const auto position = at - m_roles.begin();
    auto set = std::make_unique<TFontSet>(font);
    m_roles.emplaceBack(TRoleEntry{int32_t(role), set.get()});
    set.release();
    std::rotate(m_roles.begin() + position, m_roles.end() - 1, m_roles.end());
}

const TFontRegistry::TFontSet* TFontRegistry::findSet(int role) const
{
    if (m_roles.size() <= kFontLinearScanLimit) {
        for (const TRoleEntry& entry : m_roles) {
            if (entry.role == role)
                return entry.set;
        }
        return nullptr;
    }
    const auto at = std::lower_bound(m_roles.begin(), m_roles.end(), role,
                                     [](const TRoleEntry& entry, int r) { return entry.role < r; });
    return at != m_roles.end() && at->role == role ? at->set : nullptr;
}

const QFont& TFontRegistry::font(int role, int variant) const
{
    const TFontSet* set = findSet(role);
    if (!set)
        set = findSet(kDefaultRole);
    return set ? set->font(variant) : m_defaultFont;
}

const QFontMetrics& TFontRegistry::fontMetrics(int role, int variant) const
{
    const TFontSet* set = findSet(role);
    if (!set)
        set = findSet(kDefaultRole);
    return set ? set->fontMetrics(variant) : m_defaultMetrics;
}

int TFontRegistry::roleForHeight(int available, bool allowNone, int adjustment, bool bold) const
{
    const int variant = bold ? Bold : Regular;
    const auto height = [&](int role) { return lineHeight(role, variant); };
    int effective = available + adjustment;
    if (effective < height(0)) {
        // A negative adjustment (a margin) may be given up to fit at all.
        if (adjustment < 0 && allowNone && available >= height(0))
            effective = available;
        else
            return allowNone ? -1 : 0;
    }
    if (effective < height(2))
        return 0;
    if (effective < height(4))
        return 2;
    if (effective < height(8))
        return 4;
    if (effective < height(6))
        return 8;
    return 6;
}
