#pragma once

// TAudioClipboard: the program's own clipboard of audio beside the system
// clipboard: a hidden audio-file document with the copied audio, a second
// one for copied shaped regions, and the montage clipboard. It announces
// changes, clears itself, and takes audio offered on the system clipboard
// (by this program, as foreign XML or as one file URL) so that the paste
// operations can use it. Main thread only.

#include "source/app/app_services.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

class QMimeData;

// A region of a file read from the clipboard.
struct TAudioRegion
{
    QString name;
    int32_t value = 11;
    int64_t first = 0;
    int64_t last = -1; // empty when before first
    uint64_t channelMask = 0;
    int64_t value64 = 0;
    bool isFullRange = false;

    bool isEmpty() const { return last < first; }
};

class TAudioClipboard : public QObject
{
    Q_OBJECT

public:
    TAudioClipboard();
    ~TAudioClipboard() override;

    // --- the program's clipboard ---
    // Drops a pending export to the system clipboard, then everything held.
    void clear();
    // Releases the copied audio, the shaped region and the montage clipboard.
    void clearAll();
    // Copied audio with a length; with includeExternal, also usable audio
    // on the system clipboard.
    bool hasAudio(bool includeExternal);
    // The audio the system clipboard offers becomes the copied audio; true
    // when there is copied audio afterwards.
    bool importSystemClipboard();

    // An export of copied audio to the system clipboard: its text and what
    // renders it when needed.
    void setExport(const QString& text, std::function<void()> render);
    // Renders a pending export (at quit, so that the system clipboard still
    // holds it afterwards).
    void updateExportState();
    const QString& exportText() const { return m_text; }

    TDocumentRef clipboardDocument() const { return m_clipboardDocument; }
    void setClipboardDocument(TDocumentRef document);
    void setShapeDocument(TDocumentRef document, int64_t value);
    const QStringList& sourceFiles() const { return m_sourceFiles; }
    // The files and range the copied audio came from; no files forget it.
    void setSourceRange(const QStringList& files, int64_t first, int64_t last, uint64_t channels);
    // The range stored with the copied audio (channel mask -1: all).
    int64_t rangeFirst() const { return m_rangeFirst; }
    int64_t rangeLast() const { return m_rangeLast; }
    uint64_t rangeChannels() const { return m_rangeChannels; }

    // --- the system clipboard ---
    // -1 not yet evaluated, 0 nothing usable, 1 usable foreign audio.
    int externalState() const { return m_externalState; }
    void refreshExternalState();
    bool externalContentAvailable();

    // The time fields ask for a stored time range: there never is one.
    static bool storedTimeRange(int64_t& first, int64_t& last, double sampleRate);
    static double scaledValueFrom44100();

signals:
    void signalUpdatedClipboard();
    void signalAboutToSetExportableAudioRangeClipboard();

private:
    TDocumentRef m_clipboardDocument;
    TDocumentRef m_shapeDocument;
    int64_t m_shapeValue = 0;
    QStringList m_sourceFiles;
    int64_t m_lastPosition = -1;
    int64_t m_rangeFirst = 0;
    int64_t m_rangeLast = -1;
    uint64_t m_rangeChannels = 0;
    int m_externalState = -1;
    QString m_text;
    std::optional<std::function<void()>> m_render;
};

// The one audio clipboard of the process (created on first use).
TAudioClipboard& AudioClipboard();

// --- the formats ---
// "<?xml" first, "<vst-xml" inside, and not this program's own.
bool isForeignAudioXml(const QString& text);
// Plain text only (no HTML, no rich text) that is foreign audio XML.
bool externalClipboardIsUsable(const QMimeData* mimeData);
// The "AudioRegion" record; a record that does not open gives the initial
// region and leaves path as it is.
TAudioRegion readRegionRecord(const QByteArray& bytes, QString& path);
QByteArray WriteRegionRecord(const TAudioRegion& region, const QString& path);
// "filename", "start" and "end" of foreign XML; a region whose end lies
// before its start is empty, without name and path.
TAudioRegion readForeignRegion(const QString& text, QString& path);
// A region of a file from the clipboard's data: an "AudioRegion" record,
// usable foreign XML, or exactly one URL of an audio file (whole range);
// false when none of these yields a file.
bool ReadClipboardRegion(const QMimeData* mimeData, TAudioRegion& region, QString& path, bool* fromUrl);
void WriteClipboardRegion(QMimeData* mimeData, const TAudioRegion& region, const QString& path);
