#include "lib.qtx/source/documents/media/clip_media.h"

#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "lib.qtx/source/documents/document.h"
#include "source/markers/marker_sequence.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <array>
#include <cstring>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Asked of a document's display name besides the caller's flags: 4 appends
// the modified marker.
constexpr uint8_t kMediaNameFlags = 2 | 4;

constexpr int kMediaMakerKinds = int(EMediaKind::Text) + 1;

// Indexed by kind, so the kinds are asked in their order.
std::array<TMediaMaker, kMediaMakerKinds>& Makers()
{
    static std::array<TMediaMaker, kMediaMakerKinds> makers{};
    return makers;
}

QMutex& MakersMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

// --- AMedia ---

AMedia::AMedia() = default;

AMedia::AMedia(TDocument* document)
    : m_document(document)
    , m_documentRef(document)
{
}

AMedia::~AMedia() = default;

void AMedia::filePaths(QStringList& paths, const QString* baseFolder, QString* key) const
{
    paths.clear();
    if (!m_documentRef) {
        if (key)
            key->clear();
        return;
    }
    paths.append(m_documentRef->filePath(0));
    if (key)
        *key = MediaKeyText(paths, baseFolder);
}

QString AMedia::displayName(uint8_t flags, int) const
{
    return m_documentRef ? m_documentRef->doc_displayName(unsigned(flags | kMediaNameFlags)) : QString();
}

bool AMedia::isUntitled() const
{
    return m_documentRef && !m_documentRef->hasFilePath();
}

bool AMedia::isModified() const
{
    return m_documentRef && m_documentRef->doc_isModified();
}

void AMedia::closeReader(int64_t) {}

int AMedia::preparePeakData(int, int)
{
    return 16;
}

void AMedia::showInEditor(int64_t, int64_t, int64_t, uint8_t, double, const TDocViewPlacement&) {}

bool AMedia::setTimeReference(int64_t)
{
    return false;
}

int64_t AMedia::timeReference() const
{
    return -1;
}

void AMedia::openReader(int64_t, const TMediaStreamOptions*) {}

int AMedia::readFloat(float* const*, int64_t, int, uint64_t, const TMediaStreamOptions*, int)
{
    return 0;
}

int AMedia::readDouble(double* const*, int64_t, int, uint64_t, const TMediaStreamOptions*, int)
{
    return 0;
}

int AMedia::readDoubleForReader(void*, int64_t, int64_t, int, uint64_t, double* const*, int,
                                const TMediaStreamOptions*)
{
    return 0;
}

int64_t AMedia::fileSize() const
{
    if (!m_documentRef)
        return 0;
    const TPath path(m_documentRef->filePath(0));
    if (path.isEmpty() || !PathExists(path, 0))
        return -1;
    return GetFileSizeWithMessage(path, false);
}

QDateTime AMedia::lastModified() const
{
    if (!m_documentRef || !m_documentRef->hasFilePath())
        return {};
    QDateTime modified;
    if (!GetFileTimes(TPath(m_documentRef->filePath(0)), nullptr, nullptr, &modified))
        return {};
    return modified;
}

uint64_t AMedia::documentId() const
{
    return m_documentRef ? uint64_t(m_documentRef->sessionId().value()) : 0;
}

bool AMedia::getSamplePattern(TSamplePattern&) const
{
    return false;
}

bool AMedia::getSamplePatternAlt(TSamplePattern&) const
{
    return false;
}

bool AMedia::isAudioOfVideo() const
{
    return false;
}

TRetainPtr<TMarkerSequence> AMedia::markers() const
{
    return {};
}

// --- TVoidMedia ---

void TVoidMedia::filePaths(QStringList& paths, const QString*, QString* key) const
{
    paths.clear();
    if (key)
        key->clear();
}

QString TVoidMedia::displayName(uint8_t, int) const
{
    static const QString name = QCoreApplication::translate("Montage", "Empty");
    return name;
}

int64_t TVoidMedia::lengthInFrames(int sampleRate) const
{
    return int64_t(sampleRate) * kSecondsPerDay;
}

// real-time: no locks, no allocation
int TVoidMedia::readFloat(float* const* channels, int64_t, int count, uint64_t channelMask,
                          const TMediaStreamOptions*, int)
{
    if (!channels || count <= 0)
        return 0;
    int array = 0;
    for (uint64_t mask = channelMask; mask != 0; mask &= mask - 1) {
        if (float* samples = channels[array++])
            std::memset(samples, 0, sizeof(float) * size_t(count));
    }
    return count;
}

// real-time: no locks, no allocation
int TVoidMedia::readDouble(double* const* channels, int64_t, int count, uint64_t channelMask,
                           const TMediaStreamOptions*, int)
{
    if (!channels || count <= 0)
        return 0;
    int array = 0;
    for (uint64_t mask = channelMask; mask != 0; mask &= mask - 1) {
        if (double* samples = channels[array++])
            std::memset(samples, 0, sizeof(double) * size_t(count));
    }
    return count;
}

// real-time: no locks, no allocation
int TVoidMedia::readDoubleForReader(void*, int64_t, int64_t, int count, uint64_t channelMask,
                                    double* const* channels, int offset, const TMediaStreamOptions*)
{
    if (!channels || count <= 0 || offset < 0)
        return 0;
    int array = 0;
    for (uint64_t mask = channelMask; mask != 0; mask &= mask - 1) {
        if (double* samples = channels[array++])
            std::memset(samples + offset, 0, sizeof(double) * size_t(count));
    }
    return count;
}

// --- free functions ---

QString MediaKindName(int kind)
{
    switch (kind) {
    case 0:
        return QCoreApplication::translate("Montage", "Audio");
    case 1:
        return QCoreApplication::translate("Montage", "Picture");
    case 2:
        return QCoreApplication::translate("Montage", "Video");
    case 3:
        return QCoreApplication::translate("Montage", "Text");
    default:
        return {};
    }
}

void RegisterMediaMaker(EMediaKind kind, TMediaMaker maker)
{
    const int index = int(kind);
    if (index < 0 || index >= kMediaMakerKinds)
        return;
    const QMutexLocker lock(&MakersMutex());
    Makers()[size_t(index)] = maker;
}

TRetainPtr<AMedia> CreateMediaForDocument(QObject* document)
{
    if (!document)
        return {};
    std::array<TMediaMaker, kMediaMakerKinds> makers{};
    {
        const QMutexLocker lock(&MakersMutex());
        makers = Makers();
    }
    for (TMediaMaker maker : makers) {
        if (!maker)
            continue;
        if (TRetainPtr<AMedia> media = maker(document))
            return media;
    }
    return {};
}

QString MediaKeyText(const QStringList& paths, const QString* baseFolder)
{
    if (paths.isEmpty() || paths.size() > 2)
        return {};
    QString key = paths.join(u'|');
    if (baseFolder) {
        for (const QString& path : paths)
            key += u'|' + MakeRelativePath(*baseFolder, path);
    }
    return key;
}
