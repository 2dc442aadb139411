#include "source/app/audio_clipboard.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <exception>

namespace {

const QString kRegionFormat = QStringLiteral("AudioRegion");
const QByteArray kRegionArchive = QByteArrayLiteral("AudioRegion");
// Binary archives; the reader also takes the XML form.
constexpr qint32 kBinaryArchive = 0;

bool AcceptedAudioFile(const QString& path)
{
    const auto& accepts = GuiHooks().documentTypeAccepts;
    return accepts && accepts(QByteArrayLiteral("Wave"), path);
}

} // namespace

TAudioClipboard& AudioClipboard()
{
    static TAudioClipboard clipboard;
    return clipboard;
}

TAudioClipboard::TAudioClipboard() = default;

TAudioClipboard::~TAudioClipboard() = default;

void TAudioClipboard::clear()
{
    if (!m_text.isEmpty()) {
        m_text.clear();
        m_render.reset();
        emit signalUpdatedClipboard();
    }
    clearAll();
}

void TAudioClipboard::clearAll()
{
    if (m_clipboardDocument) {
        m_clipboardDocument.reset();
        m_lastPosition = -1;
        emit signalUpdatedClipboard();
    }
    if (m_shapeDocument) {
        m_shapeDocument.reset();
        emit signalUpdatedClipboard();
    }
    if (const auto& clearMontage = AppServices().clearMontageClipboard; clearMontage && clearMontage())
        emit signalUpdatedClipboard();
}

bool TAudioClipboard::hasAudio(bool includeExternal)
{
    if (m_clipboardDocument) {
        const auto& length = AppServices().documentLength;
        if (length && length(m_clipboardDocument.get()) > 0)
            return true;
    }
    return includeExternal && externalContentAvailable();
}

void TAudioClipboard::setClipboardDocument(TDocumentRef document)
{
    m_clipboardDocument = std::move(document);
    emit signalUpdatedClipboard();
}

void TAudioClipboard::setSourceRange(const QStringList& files, int64_t first, int64_t last, uint64_t channels)
{
    m_sourceFiles = files;
    m_rangeFirst = files.isEmpty() ? 0 : first;
    m_rangeLast = files.isEmpty() ? -1 : last;
    m_rangeChannels = files.isEmpty() ? 0 : channels;
}

void TAudioClipboard::setShapeDocument(TDocumentRef document, int64_t value)
{
    m_shapeDocument = std::move(document);
    m_shapeValue = value;
    emit signalUpdatedClipboard();
}

void TAudioClipboard::setExport(const QString& text, std::function<void()> render)
{
    emit signalAboutToSetExportableAudioRangeClipboard();
    m_text = text;
    if (render)
        m_render = std::move(render);
    else
        m_render.reset();
}

void TAudioClipboard::updateExportState()
{
    if (!m_render)
        return;
    const std::function<void()> render = std::move(*m_render);
    m_render.reset();
    if (render)
        render();
}

void TAudioClipboard::refreshExternalState()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (mime && (externalClipboardIsUsable(mime) || mime->hasUrls())) {
        m_externalState = 1;
        clearAll();
    } else {
        m_externalState = 0;
    }
}

bool TAudioClipboard::externalContentAvailable()
{
    if (m_externalState == -1)
        refreshExternalState();
    return m_externalState == 1;
}

bool TAudioClipboard::importSystemClipboard()
{
    if (m_clipboardDocument)
        return true;
    if (!externalContentAvailable())
        return false;
    clearAll();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    TAudioRegion region;
    QString path;
    if (!ReadClipboardRegion(clipboard ? clipboard->mimeData() : nullptr, region, path, nullptr))
        return false;
    const TAppServices& services = AppServices();
    TDocumentRef opened = services.openFileWithoutWindow ? services.openFileWithoutWindow(path) : nullptr;
    if (!opened)
        return false;
    try {
        if (region.isEmpty()) {
            const QPair<int64_t, int64_t> range = services.documentRange ? services.documentRange(opened.get())
                                                                         : QPair<int64_t, int64_t>(0, -1);
            region.first = range.first;
            region.last = range.second;
            region.isFullRange = true;
        }
        TDocumentRef copy = services.copyRegionToNewWave
            ? services.copyRegionToNewWave(opened.get(), QCoreApplication::translate("Audio", "Clipboard"),
                                           region.first, region.last)
            : nullptr;
        m_clipboardDocument = std::move(copy);
        m_lastPosition = -1;
        m_sourceFiles = QStringList{path};
        m_rangeFirst = region.first;
        m_rangeLast = region.last;
        m_rangeChannels = ~uint64_t(0);
    } catch (const std::exception& error) {
        // The clipboard stays as it is; the copy is not worth a message.
        qCWarning(LogNoGoZone).noquote() << "Audio clipboard import:" << error.what();
    } catch (...) {
        qCWarning(LogNoGoZone) << "Audio clipboard import failed";
    }
    return true;
}

bool TAudioClipboard::storedTimeRange(int64_t& first, int64_t& last, double)
{
    first = 0;
    last = -1;
    return false;
}

double TAudioClipboard::scaledValueFrom44100()
{
    return 0.0;
}

bool isForeignAudioXml(const QString& text)
{
    return text.startsWith(QLatin1String("<?xml")) && text.contains(QLatin1String("<vst-xml"))
           && !text.contains(QLatin1String("<sourceApp>Korvane</sourceApp>"));
}

bool externalClipboardIsUsable(const QMimeData* mimeData)
{
    if (!mimeData || !mimeData->hasFormat(QStringLiteral("text/plain")))
        return false;
    if (mimeData->hasFormat(QStringLiteral("text/html"))
        || mimeData->hasFormat(QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\"")))
        return false;
    return isForeignAudioXml(mimeData->text());
}

TAudioRegion readRegionRecord(const QByteArray& bytes, QString& path)
{
    TAudioRegion region;
    if (bytes.isEmpty())
        return region;
    TArchiveDeserializer reader(kBinaryArchive, bytes, true, false);
    if (!reader.hasData() || reader.archiveName() != kRegionArchive)
        return region;
    path = QString::fromUtf8(reader.readCString(QByteArray(), "FilePath"));
    region.name = reader.readString(QString(), "Name");
    region.first = reader.readInt64(0, "SelStart");
    region.last = region.first + reader.readInt64(0, "SelSize") - 1;
    region.channelMask = reader.readUInt64(0, "Channels");
    region.isFullRange = reader.readBool(false, "IsFullRange");
    return region;
}

QByteArray WriteRegionRecord(const TAudioRegion& region, const QString& path)
{
    TArchiveSerializer writer(kBinaryArchive, kRegionArchive);
    writer.writeCString(path.toUtf8(), "FilePath");
    writer.writeString(region.name, "Name");
    writer.writeInt64(region.first, "SelStart");
    writer.writeInt64(region.isEmpty() ? 0 : region.last - region.first + 1, "SelSize");
    writer.writeUInt64(region.channelMask, "Channels");
    writer.writeBool(region.isFullRange, "IsFullRange");
    return writer.data();
}

TAudioRegion readForeignRegion(const QString& text, QString& path)
{
    TAudioRegion region;
    if (!isForeignAudioXml(text))
        return region;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        const bool file = name == QLatin1String("filename");
        const bool start = name == QLatin1String("start");
        const bool end = name == QLatin1String("end");
        if (!file && !start && !end)
            continue;
        if (xml.readNext() != QXmlStreamReader::Characters)
            continue;
        const QString value = xml.text().toString();
        if (file) {
            path = TPath(value).text();
        } else {
            bool ok = false;
            const qint64 frame = value.trimmed().toLongLong(&ok, 10);
            (start ? region.first : region.last) = ok ? frame : 0;
        }
    }
    if (region.last < region.first) {
        region.first = 0;
        region.last = -1;
        region.channelMask = 0;
        region.name.clear();
        path.clear();
    }
    return region;
}

bool ReadClipboardRegion(const QMimeData* mimeData, TAudioRegion& region, QString& path, bool* fromUrl)
{
    if (fromUrl)
        *fromUrl = false;
    if (!mimeData)
        return false;
    if (mimeData->hasFormat(kRegionFormat)) {
        region = readRegionRecord(mimeData->data(kRegionFormat), path);
        return !path.isEmpty();
    }
    if (externalClipboardIsUsable(mimeData)) {
        region = readForeignRegion(mimeData->text(), path);
        return !path.isEmpty();
    }
    const QList<QUrl> urls = mimeData->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    const QString file = TPath(urls.first().toLocalFile()).text();
    if (!AcceptedAudioFile(file))
        return false;
    region = TAudioRegion();
    path = file;
    if (fromUrl)
        *fromUrl = true;
    return true;
}

void WriteClipboardRegion(QMimeData* mimeData, const TAudioRegion& region, const QString& path)
{
    if (mimeData)
        mimeData->setData(kRegionFormat, WriteRegionRecord(region, path));
}
