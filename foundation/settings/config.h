#pragma once

// TConfig: a small tree of named keys whose values are byte strings, with
// typed reads and writes and a human-readable text form (CR LF lines, tab
// indentation, "{" and "}" around sections). Used for the plug-in registry,
// the plug-in history, marker files and the opcode blocks of presets.
// A tree takes no lock: one thread uses it at a time.

#include "foundation/containers/object_list.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>

struct TArchiveKey;
class TConfig;
class TInputMemoryStream;

// A section (it has a children list, possibly empty) or a value key (no
// list). A section and a value key may share a name within one parent.
class TConfigKey : public TListElement
{
public:
    TConfigKey(TConfig* owner, const QByteArray& name, TConfigKey* parent, bool isSection);
    // A deep copy that belongs to owner; it has no parent.
    TConfigKey(const TConfigKey& source, TConfig* owner);
    TConfigKey(const TConfigKey&) = delete;
    // Keeps this key's owner and parent; see assign.
    TConfigKey& operator=(const TConfigKey& source);
    ~TConfigKey() override;

    // Takes the source's name and value and clones of its children (owned
    // by newOwner); the old children are deleted. A value-key source makes
    // this a value key.
    void assign(const TConfigKey& source, TConfig* newOwner);

    // Flags 0x04: of two keys with different names, a section sorts before a
    // value key. 0x40: the outermost comparison skips the names (two roots).
    // Equal names: a section first, then the values, then the children.
    int32_t obj_compare(const TObject& other, int64_t flags) const override;
    // context is the owning TConfig* of the copy (0 for none).
    TObject* obj_createClone(int64_t context) const override;

    bool isSection() const { return children != nullptr; }
    QString nameAsString() const;

    TConfig* owner = nullptr;
    TConfigKey* parent = nullptr;
    TFlexList<TConfigKey>* children = nullptr; // owned; null for a value key
    QByteArray name;
    QByteArray value; // empty for sections
};

class TConfig
{
public:
    // openSection never takes an existing section: repeated names stay apart.
    static constexpr uint32_t kConfigDuplicateSections = 0x01;
    // New keys go to their sorted place instead of the end.
    static constexpr uint32_t kConfigSorted = 0x02;
    // Sorted, and sections before value keys of another name.
    static constexpr uint32_t kConfigSectionsFirst = 0x04;
    // The loading constructor throws when nothing could be loaded.
    static constexpr uint32_t kConfigThrowOnLoadFailure = 0x08;
    // Loading converts section names and bare names from the local 8-bit code page.
    static constexpr uint32_t kConfigLocalNames = 0x80;

    // Sections nested deeper than this in a file are not read: the parser
    // keeps what it read before and stops.
    static constexpr int32_t kMaxLoadDepth = 100;

    TConfig(const char* name, uint32_t flags);
    // Loads the file at path (a missing file gives an empty tree; with
    // kConfigThrowOnLoadFailure the silent TException is thrown instead).
    // saveOnDestroy writes the tree back to path when it is destroyed.
    TConfig(const char* name, const QString& path, bool saveOnDestroy, uint32_t flags);
    // Deep copies; the copy's root is current.
    TConfig(const TConfig& other);
    TConfig& operator=(const TConfig& other);
    // With save-on-destroy, saves; a failure goes to the error hook.
    virtual ~TConfig();

    // The whole trees, root names included, compare equal.
    bool operator==(const TConfig& other) const;

    uint32_t flags() const { return m_flags; }
    TConfigKey& root() { return m_root; }
    const TConfigKey& root() const { return m_root; }
    TConfigKey* currentKey() const { return m_current; }
    const QString& filePath() const { return m_path; }
    bool saveOnDestroy() const { return m_saveOnDestroy; }
    void setSaveOnDestroy(bool save) { m_saveOnDestroy = save; }

    // --- navigation, relative to the current key (a section) ---
    // Makes the section named by the key's text current, creating it when
    // missing. With handlePaths a name with "/" is a path of sections
    // ("/A/B": B inside A inside the root); the extra value goes to the last.
    TConfigKey* openSection(const TArchiveKey& key, bool handlePaths = false);
    // An existing child section becomes current; null (nothing changes) when there is none.
    TConfigKey* enterSection(const TArchiveKey& key);
    // The parent becomes current; nothing at the root.
    void leaveSection();
    void setCurrentKey(TConfigKey* key);

    // --- values of the current section ---
    // Creates the value key when missing. Every write ends here.
    TConfigKey* setValue(const QByteArray& value, QByteArrayView name);
    // A new value key with an empty value, even when the name exists.
    TConfigKey* addKey(QByteArrayView name);
    // A child of that name, section or value key.
    bool hasKey(const TArchiveKey& key) const;
    // The value key of that name, or null.
    TConfigKey* findValueKey(QByteArrayView name) const;

    void writeInt(int32_t value, const TArchiveKey& key);
    void writeUInt(uint32_t value, const TArchiveKey& key);
    void writeInt64(int64_t value, const TArchiveKey& key);
    void writeBool(bool value, const TArchiveKey& key);
    // "f" or "d" and the value's bytes (little-endian) in the printable code:
    // read back bit for bit.
    void writeFloat(float value, const TArchiveKey& key);
    void writeDouble(double value, const TArchiveKey& key);
    // "#" and the bytes in the printable code; null data or size 0 removes the key.
    void writeData(const void* data, int32_t size, const TArchiveKey& key);
    void writeBytes(const QByteArray& bytes, const TArchiveKey& key);
    void writeText(const char* text, const TArchiveKey& key);
    // UTF-8 up to the first NUL character.
    void writeString(const QString& text, const TArchiveKey& key);

    // Reads of absent keys never fail: they give the default.
    QByteArray readRaw(const QByteArray& fallback, QByteArrayView name) const;
    // C decimal conversion (strtol): leading blanks, a sign, digits; the
    // result saturates at the 32-bit limits.
    int32_t readInt(int32_t fallback, const TArchiveKey& key) const;
    int64_t readInt64(const TArchiveKey& key) const; // 0 when absent
    bool readBool(bool fallback, const TArchiveKey& key) const;
    // The printable forms "f…" and "d…", or a decimal number (always with a
    // "." whatever the locale). An absent key gives the default rounded to
    // two decimals, as the stored files have always read.
    float readFloat(float fallback, const TArchiveKey& key) const;
    double readDouble(double fallback, const TArchiveKey& key) const;
    QByteArray readText(const char* fallback, const TArchiveKey& key) const;
    QString readString(const TArchiveKey& key) const; // UTF-8; empty when absent
    // The primary value when that key exists, else the fallback's.
    QString readStringOrFallback(const TArchiveKey& primary, const TArchiveKey& fallback) const;
    // Bytes readData yields: the printable form's line lengths, or half the
    // length of the older hexadecimal form.
    int32_t dataSize(const TArchiveKey& key) const;
    // Fills at most size bytes; returns the count. The older hexadecimal
    // form ("0A 1b") and an empty value zero-fill the buffer first.
    int32_t readData(void* buffer, int32_t size, const TArchiveKey& key) const;

    // --- structure ---
    // Deletes every key; the root becomes current.
    void clear();
    // Deletes the key and its subtree. When the current key is the key or
    // lies inside it, the key's parent becomes current. The root stays.
    void removeKey(TConfigKey* key);
    // Below the current key, deletes every section left without children.
    void pruneEmptySections();

    // --- text form ---
    // Replaces the tree by the text (null data leaves it). The text ends at
    // its size or at a NUL; lines end at LF, CR or CR LF.
    void parse(const char* data, qsizetype size);
    // Parses the remembered file; a missing file gives an empty tree.
    void load();
    // The whole tree as text; empty sections below the current key are
    // pruned first, and the root becomes current. Names and values never
    // carry a line break or NUL into the text: those bytes become blanks.
    QByteArray serialize();
    // Writes the text through a temporary file renamed over the target,
    // creating the folder and making a read-only file writable first. On
    // failure: with rethrow, one warning per process and the exception
    // goes on; without, the user message goes to the error hook. True when written.
    bool save(const QString& path, bool rethrow);

private:
    friend class TConfigKey;

    TConfigKey* newKey(const QByteArray& name, bool isSection);
    TConfigKey* findChild(QByteArrayView name, int kind) const; // kind: 0 value, 1 section, 2 either
    TConfigKey* openOneSection(const QByteArray& text);
    void assignFrom(const TConfig& other);
    void parseBlock(TInputMemoryStream& stream, bool& ended);
    QByteArray readEntry(TInputMemoryStream& stream, bool& ended, bool* isSection);

    uint32_t m_flags = 0;
    TConfigKey m_root;
    TConfigKey* m_current = nullptr;
    int32_t m_depth = 0;
    QByteArray m_pendingLine;
    QString m_path;
    bool m_saveOnDestroy = false;
};

// Walks the children of the tree's current key: the first call gives the
// first child, each further call the next; null at the end. The following
// key is taken before the caller sees a key, so the caller may remove it.
class TConfigIterator
{
public:
    explicit TConfigIterator(const TConfig& config)
        : m_config(config)
    {
    }
    TConfigKey* next();

private:
    const TConfig& m_config;
    TConfigKey* m_following = nullptr;
    bool m_started = false;
};
