#pragma once

// ADocMemento: a snapshot of a document's state that the manager keeps in a
// file next to the document, with an optional view memento inside it.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class TArchiveDeserializer;
class TArchiveSerializer;

// The state of a document's view, written and read by the view.
class AViewMemento
{
public:
    virtual ~AViewMemento() = default;
    virtual void write(TArchiveSerializer& writer) const = 0;
    virtual bool read(TArchiveDeserializer& reader) = 0;
};

class ADocMemento
{
public:
    virtual ~ADocMemento() = default;

    // The view memento under "win" in the section "dat"; a memento of a
    // type adds its own fields in its override.
    virtual void write(TArchiveSerializer& writer) const;
    // False when the memento refuses what it reads.
    virtual bool read(TArchiveDeserializer& reader);

    // Replaces (and deletes) the previous view memento.
    void setViewMemento(std::unique_ptr<AViewMemento> memento) { m_viewMemento = std::move(memento); }
    AViewMemento* viewMemento() const { return m_viewMemento.get(); }

private:
    std::unique_ptr<AViewMemento> m_viewMemento;
};
using TDocMementoPtr = std::shared_ptr<ADocMemento>;

// Files read as a document's memento are at most this large; a larger one
// is foreign and is not loaded.
inline constexpr qint64 kMaxMementoFileSize = 16 * 1024 * 1024;

// Opens the file as a binary archive; when its root name is the key, pushes
// the path, enters "sta" (or "cfg") and lets the memento read itself. False
// when the file is missing, too large, damaged, foreign or refused.
[[nodiscard]] bool RestoreMementoFromFile(ADocMemento& memento, const QString& filePath, const QByteArray& mementoKey,
                            const QString& documentPath);
