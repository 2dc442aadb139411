#pragma once

// TFontRegistry: the fonts that widgets draw text with, taken by numbered
// role from one process-wide registry instead of being built by each
// widget. Each role has a regular, a bold and an italic font with their
// metrics. The main window creates the registry; the settings group "Fonts"
// deletes it when the settings scope ends. Main thread only.

#include "source/shared/flex_vector.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <cstdint>
#include <memory>

class TFontRegistry
{
public:
    // Variant index of font() and fontMetrics(); any other value is regular.
    enum EVariant : int {
        Regular = 0,
        Bold = 1,
        Italic = 2,
    };
    static constexpr int kDefaultRole = 8;

    // Builds the registry and makes its default font the application font,
    // once; later calls do nothing.
    static void create();
    // Deletes the registry; lookups are no longer made afterwards.
    static void destroy();
    // Null before create() and after destroy().
    static TFontRegistry* instance();

    // The role's font; a role without a set falls back to role 8, then to
    // the default font.
    const QFont& font(int role, int variant) const;
    const QFontMetrics& fontMetrics(int role, int variant) const;
    int lineHeight(int role, int variant) const { return fontMetrics(role, variant).height(); }
    // The largest of the roles 0, 2, 4, 8 and 6 (in growing line height)
    // whose line fits available + adjustment pixels; -1 when none fits and
    // allowNone is set.
    int roleForHeight(int available, bool allowNone, int adjustment, bool bold) const;

    // Replaces the set of a role that has one.
    void insertRole(int role, const QFont& font);
    int roleCount() const { return int(m_roles.size()); }
    const QFont& defaultFont() const { return m_defaultFont; }

    TFontRegistry();
    ~TFontRegistry();
    TFontRegistry(const TFontRegistry&) = delete;
    TFontRegistry& operator=(const TFontRegistry&) = delete;

private:
    struct TFontSet;
    struct TRoleEntry
    {
        int32_t role;
        TFontSet* set; // owned
    };

    const TFontSet* findSet(int role) const;

    TFlexVector<TRoleEntry> m_roles; // ascending by role, one set per role
    QFont m_defaultFont;
    QFontMetrics m_defaultMetrics;
};
