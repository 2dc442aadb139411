#pragma once

// TTagStringList: the text tags of a file being encoded or edited, as
// (name, type, value) triples, and their exchange form with the encoders:
// one block of UTF-16 text in which the name, the type and the value of
// each tag end with a NUL and the block ends with one more NUL. An empty
// value travels as a single blank.

#include "source/shared/flex_vector.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class TTagStringList
{
public:
    TTagStringList() = default;

    void reserve(int count);
    int count() const noexcept { return int(m_names.size()); }

    // The first entry of that name (compared exactly only when
    // caseSensitive), or -1.
    int indexOf(const QString& name) const;
    // Sets the value (type "s") of the named entry, or appends one.
    void set(const QString& name, const QString& value);
    // The value, or an empty text and index -1.
    QString value(const QString& name, int* index = nullptr) const;
    // Only when the entry exists and holds expected: value = replacement,
    // type "s"; returns whether that happened.
    bool replaceValue(const QString& name, const QString& expected, const QString& replacement);

    const QString& nameAt(int index) const { return m_names[index]; }
    const QString& typeAt(int index) const { return m_types[index]; }
    const QString& valueAt(int index) const { return m_values[index]; }

    // The block, final NUL included. An entry without a name is left out
    // whole (its type and value alone would shift every later tag).
    void toBlock(TFlexVector<char16_t>* block) const;
    // The same block, two bytes per code unit in the machine's order.
    QByteArray toByteArray() const;
    // Replaces the list by the tags of a block of length code units (its
    // final NUL the last of them). A block that is not whole triples of
    // NUL-terminated strings ending there leaves the list empty.
    void fromBlock(const char16_t* text, int length);

    bool caseSensitive = false;

private:
    TFlexVector<QString> m_names;
    TFlexVector<QString> m_types;
    TFlexVector<QString> m_values;
};
