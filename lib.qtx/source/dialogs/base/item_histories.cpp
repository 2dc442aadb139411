#include "lib.qtx/source/dialogs/base/item_histories.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"

#include <algorithm>

namespace {

constexpr char kSection[] = "ItemViewHistories2";
// A damaged count stops the reading here.
constexpr qint32 kMaxHistories = 4096;

} // namespace

void TItemHistories::addToHistory(const QString& name, const QString& text)
{
    if (name.isEmpty() || text.isEmpty())
        return;
    QStringList& texts = m_histories[name];
    texts.removeAll(text);
    texts.prepend(text);
    while (texts.size() > kMaxTexts)
        texts.removeLast();
}

void TItemHistories::save(TArchiveSerializer& writer) const
{
    const TArchiveWriteSection section(writer, TArchiveKey(kSection));
    QStringList names = m_histories.keys();
    // Sorted, so that equal histories give equal files.
    std::sort(names.begin(), names.end());
    writer.writeInt(qint32(names.size()), TArchiveKey("cnt"));
    for (qint32 i = 0; i < qint32(names.size()); ++i) {
        writer.writeString(names[i], TArchiveKey("nam", i));
        ArchiveWriteStringList(m_histories.value(names[i]), writer, TArchiveKey("lst", i));
    }
}

void TItemHistories::load(TArchiveDeserializer& reader, bool keepExisting)
{
    if (!keepExisting)
        m_histories.clear();
    const TArchiveReadSection section(reader, TArchiveKey(kSection));
    if (!section.exists())
        return;
    const qint32 count = std::clamp(reader.readInt(0, TArchiveKey("cnt")), 0, kMaxHistories);
    for (qint32 i = 0; i < count; ++i) {
        const QString name = reader.readString(QString(), TArchiveKey("nam", i));
        QStringList texts;
        if (name.isEmpty() || !ArchiveReadStringList(texts, reader, TArchiveKey("lst", i)))
            continue;
        texts.removeAll(QString());
        while (texts.size() > kMaxTexts)
            texts.removeLast();
        m_histories.insert(name, texts);
    }
}
