#pragma once

// What a panel frame remembers: per panel, how it last looked while it
// floated (kept process-wide by content key and written to a file of its own
// whenever it changes), and the record of one floating frame inside a saved
// window layout. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSize>

class TArchiveDeserializer;
class TArchiveSerializer;
class TAutoSetting;

struct TFloatingWindowMemento
{
    QByteArray geometry;     // "geo": the frame's saveGeometry()
    QSize size{-1, -1};      // "sz"
    bool transparency = false; // "atr": translucent while the cursor is elsewhere
    bool captionHidden = false; // "acb": caption bar hidden while the cursor is elsewhere

    bool operator==(const TFloatingWindowMemento& other) const = default;
};

class TPanelFrameLayoutMemento
{
public:
    TPanelFrameLayoutMemento() = default;
    TPanelFrameLayoutMemento(const TPanelFrameLayoutMemento&) = default;
    TPanelFrameLayoutMemento& operator=(const TPanelFrameLayoutMemento&) = default;
    virtual ~TPanelFrameLayoutMemento();

    bool operator==(const TPanelFrameLayoutMemento& other) const;
    bool operator!=(const TPanelFrameLayoutMemento& other) const { return !(*this == other); }

    // Into or from a section the caller opened. A missing size reads as
    // (-1, -1); other missing fields keep their values.
    void write(TArchiveSerializer& writer) const;
    void read(TArchiveDeserializer& reader);

    QByteArray key;          // "key": the panel's content key
    QByteArray geometry;     // "geo"
    QByteArray contentData;  // "cda": the panel's saveContentState()
    QSize unfoldedSize{-1, -1}; // "usz"
    bool folded = false;     // "fol"
    bool hidden = false;     // "hid"
};

using TFloatingMementoStore = QHash<QByteArray, TFloatingWindowMemento>;

// The process-wide store; null until the first insertion and after a read
// released it.
TFloatingMementoStore* FloatingMementoStore();
// Inserts or replaces, creating the store when needed.
void InsertFloatingMemento(const QByteArray& key, const TFloatingWindowMemento& memento);
void ReleaseFloatingMementos();

// The callbacks of the settings group: inside its section "bas".
void ReadFloatingMementos(TArchiveDeserializer& reader);
void WriteFloatingMementos(TArchiveSerializer& writer);
// Writes the group's file now (through a temporary file renamed over it).
void SaveFloatingMementos();

// "PanelFrameGlobalMementos", the file "Cache/Window Config/FloatingWindowOptions.dat".
TAutoSetting& PanelFrameGlobalMementosGroup();
