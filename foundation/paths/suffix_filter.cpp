#include "foundation/paths/suffix_filter.h"

#include "foundation/text/view_split.h"

#include <absl/container/flat_hash_set.h>

#include <QtCore/QHashFunctions>

namespace {

// Hash and equality over QString keys that also look up QStringViews, so
// that matching a suffix needs no copy.
struct TStringViewHash
{
    using is_transparent = void;
    std::size_t operator()(QStringView text) const noexcept { return qHash(text); }
};

struct TStringViewEqual
{
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

} // namespace

class TSuffixSet : public absl::flat_hash_set<QString, TStringViewHash, TStringViewEqual>
{};

SuffixFilter::SuffixFilter(TAnyStringView list)
{
    if (list.isEmpty())
        return; // accepts nothing
    m_mode = ModeList;
    const QString text = list.toString().toLower();
    if (!text.contains(u'|')) {
        m_single = text; // as a whole, untrimmed
        return;
    }
    auto set = std::make_shared<TSuffixSet>();
    for (QStringView item : SplitToViews(QStringView(text).utf16(), u"|", true, false))
        set->insert(item.toString());
    m_set = std::move(set);
}

int SuffixFilter::matches(QStringView suffix) const
{
    if (m_mode == ModeNone)
        return 0;
    if (m_mode == ModeAll)
        return 1;
    const auto inList = [this](QStringView candidate) {
        return (m_single && *m_single == candidate) || (m_set && m_set->contains(candidate));
    };
    if (inList(suffix))
        return 1;
    const QString lower = suffix.toString().toLower();
    if (lower != suffix && inList(lower))
        return 1;
    return 0;
}

bool SuffixFilter::acceptsAll() const noexcept
{
    return m_mode == ModeAll || (m_single && *m_single == u"*");
}
