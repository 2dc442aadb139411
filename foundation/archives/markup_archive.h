#pragma once

// What the archive writer and reader share: the encoding mode, the current
// section, the lookup cursor and the scope stack, and the walk over the
// records of the binary form.
//
// Binary records (all offsets from the start of the data, 4-byte aligned):
//   0-3 nextSibling, 4 shortLength, 5 valueOffset (0: section), 6 keyOffset, 7 0;
//   section: 8 parent, 12 firstChild, 16 lastChild, key at 20;
//   short value (1 to 255 bytes): key at 8; long value: 8 length, key at 12.
// Every record is checked against the data before it is used, so damaged or
// crafted data reads as absent entries and never leads outside the buffer.
// A sibling chain must move forward through the data, which a writer always
// does, so a damaged chain cannot loop.

#include "foundation/archives/archive_key.h"
#include "foundation/containers/any.h"

#include <QtCore/QByteArray>

#include <unordered_map>
#include <vector>

class TMemoryStream;

class TMarkupArchive
{
public:
    // Lookup modes: 0 from the section's first record, cursor untouched;
    // 1 after the cursor (wrapping once) and the cursor moves to the result;
    // 2 like 1 without moving the cursor.
    enum ELookup : int { kLookupFirst = 0, kLookupNext = 1, kLookupPeek = 2 };

    struct TCursor
    {
        qint32 record = 0;
        qint32 section = 0;
    };

    TMarkupArchive(const TMarkupArchive&) = delete;
    TMarkupArchive& operator=(const TMarkupArchive&) = delete;
    virtual ~TMarkupArchive();

    // Whether the current section holds a record under the key.
    virtual bool hasKey(TArchiveKey key, int lookupMode = kLookupFirst);
    // The name as this archive stores it; the whole name here.
    virtual QByteArray keyName(const char* name) const;
    // Closes the current section; the root stays current at the top.
    virtual void leaveSection();

    qint32 mode() const { return m_mode; }
    bool isXml() const { return m_mode == 1; }
    qint32 rootSection() const { return m_root; }
    qint32 currentSection() const { return m_current; }
    void setCurrentSection(qint32 section) { m_current = section; }
    TCursor cursor() const { return {m_cursorRecord, m_cursorSection}; }
    void setCursor(TCursor cursor)
    {
        m_cursorRecord = cursor.record;
        m_cursorSection = cursor.section;
    }

    // The innermost value pushed with PushArchiveScope; empty when none.
    const TAny& scope() const { return m_scopes.back(); }
    std::vector<TAny>& scopeStack() { return m_scopes; }

protected:
    enum class ENames { kWhole, kXmlPart, kBinaryPart };
    enum class EKind { kAny, kSection, kValue };

    struct TRecord
    {
        quint32 offset = 0;
        quint32 next = 0; // 0 at the end of the chain, or when the chain is damaged
        bool isSection = false;
        const char* key = nullptr; // NUL-terminated inside the data
        quint32 keyLength = 0;
        const char* value = nullptr;
        quint32 valueLength = 0;
        quint32 parent = 0; // sections only
        quint32 firstChild = 0;
        quint32 lastChild = 0;
    };

    TMarkupArchive(qint32 mode, ENames names);

    // The data the records live in: a stream's bytes up to extent().
    void setData(const TMemoryStream* stream, bool extentAtCursor, quint32 extent = 0);
    const char* dataBegin() const;
    quint32 extent() const;
    void setForeignByteOrder(bool foreign) { m_foreign = foreign; }
    void setNames(ENames names) { m_names = names; }
    quint32 read32(quint32 offset) const;

    TArchiveKeyText keyText(TArchiveKey key) const;
    TArchiveKeyText keyText(QByteArrayView name, qint32 extra) const;
    // The record at offset when it lies wholly inside the data.
    bool readRecord(quint32 offset, TRecord& record) const;
    // Offset of the matching record of the current section, 0 when none.
    quint32 findRecord(const TArchiveKeyText& probe, int lookupMode, EKind kind);
    // Data that never changes may index its long sections, so that reading a
    // long list costs the same per entry as reading a short one.
    void setIndexable(bool indexable) { m_indexable = indexable; }
    static quint32 KeyHash(const char* key, quint32 length);

    qint32 m_root = 0;
    qint32 m_current = 0;
    std::vector<TAny> m_scopes;
    qint32 m_cursorRecord = 0;
    qint32 m_cursorSection = 0;
    qint32 m_mode = 0;

private:
    // The records of one section as (key hash, offset), sorted: chains run
    // forward, so offsets in the order of the chain.
    using TSectionIndex = std::vector<std::pair<quint32, quint32>>;

    quint32 walk(quint32 from, quint32 stopAt, const TArchiveKeyText& probe, quint32 probeHead, EKind kind,
                 quint32* steps) const;
    bool matches(quint32 offset, const TArchiveKeyText& probe, EKind kind) const;
    quint32 findIndexed(const TSectionIndex& index, quint32 start, bool afterCursor, const TArchiveKeyText& probe,
                        EKind kind) const;
    void buildIndex(const TRecord& section);

    ENames m_names;
    const TMemoryStream* m_data = nullptr;
    bool m_extentAtCursor = false;
    bool m_foreign = false;
    bool m_indexable = false;
    quint32 m_extent = 0;
    std::unordered_map<quint32, TSectionIndex> m_indexes; // by section offset
};
