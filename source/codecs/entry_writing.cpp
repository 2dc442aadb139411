#include "source/codecs/entry_writing.h"

#include "source/audio_files/formats/file_format_entry.h"
#include "source/codecs/codec_entry.h"
#include "foundation/paths/path.h"

#include <QtCore/QCoreApplication>

namespace {

// The bits the host sets in sampleFlags from the entry's flag queries.
uint32_t SampleFlagsFor(const TFileFormatEntry& entry, const TFIO_FileProperties& properties)
{
    const FFioFlags flags = EntryFlags(entry, &properties);
    uint32_t result = properties.flags & ~uint32_t(kFioPlainPcm | kFioBigEndian | kFioUnsigned8);
    if (flags.testFlag(EFioFlag::FIO_PcmBitDepth))
        result |= kFioPlainPcm;
    if (flags.testFlag(EFioFlag::FIO_BigEndian))
        result |= kFioBigEndian;
    if (flags.testFlag(EFioFlag::FIO_Unsigned8Bit))
        result |= kFioUnsigned8;
    return result;
}

} // namespace

QString EntryOpenFailureText(const QString& path, const QString& presetName)
{
    QString text = QCoreApplication::translate(
                       "QFile", "An error has occurred. The file could not be written successfully.\n\n%1")
                       .arg(u'"' + TPath(path).toNativeText() + u'"');
    if (!presetName.isEmpty())
        text += u'\n' + QCoreApplication::translate("QFile", "Audio file format preset name:") + PresetNameSeparator()
            + presetName;
    return text;
}

QString PresetNameSeparator()
{
    return QStringLiteral("\n");
}

QString EncoderFailureText()
{
    return QCoreApplication::translate("QFile", "An error has occurred in the encoder.");
}

TEntryWriter::TEntryWriter(const TFileFormatEntry& entry, const TFIO_FileProperties& properties)
    : m_entry(entry)
    , m_properties(properties)
    , m_converter(entry.info.declaredValue, properties.bitsPerSample, properties.channels)
{
    m_properties.entry = &entry;
    m_properties.flags = SampleFlagsFor(entry, m_properties);
}

TEntryWriter::~TEntryWriter()
{
    if (m_handle) {
        QString ignored;
        finishHandle(&ignored);
    }
}

bool TEntryWriter::open(const QString& path, IFioOutputStream* sink, const QString& presetName)
{
    m_error.clear();
    if (m_handle || !m_entry.info.openEncoder || m_properties.channels < 1) {
        m_error = EntryOpenFailureText(path, presetName);
        return false;
    }
    m_properties.textValues[1] = TPath::fileName(TPath(path).text());
    m_properties.textValues[2] = TPath(path).toNativeText();
    QString entryError;
    if (FIO_WritesByPath(m_entry, &m_properties)) {
        const QByteArray utf8 = path.toUtf8();
        m_handle = m_entry.info.openEncoder(utf8.constData(), &m_properties, &entryError, sink);
    } else {
        m_handle = m_entry.info.openEncoder(sink, &m_properties, &entryError, sink);
    }
    if (!m_handle) {
        m_error = entryError.isEmpty() ? EntryOpenFailureText(path, presetName) : entryError;
        return false;
    }
    return true;
}

bool TEntryWriter::write(const double* const* channels, int32_t frames)
{
    if (!m_handle) {
        m_error = EncoderFailureText();
        return false;
    }
    if (frames <= 0)
        return true;
    const FioSlot::Write write = WriteSlot(m_entry.info);
    if (!write) {
        m_error = EncoderFailureText();
        return false;
    }
    const void* samples = m_converter.convert(channels, frames);
    int32_t framesDone = -1;
    QString entryError;
    if (write(m_handle, samples, frames, &framesDone, &m_bytes, &entryError) != 0) {
        m_error = entryError.isEmpty() ? EncoderFailureText() : entryError;
        return false;
    }
    // An entry that does not report what it took took everything.
    m_frames += framesDone >= 0 ? framesDone : frames;
    return true;
}

int32_t TEntryWriter::finishHandle(QString* error)
{
    void* handle = m_handle;
    m_handle = nullptr;
    const FioSlot::FinishWrite finishWrite = FinishWriteSlot(m_entry.info);
    if (!finishWrite)
        return 0;
    int64_t bytes = m_bytes;
    const int32_t result = finishWrite(handle, m_frames, &bytes, error);
    m_bytes = bytes;
    return result;
}

bool TEntryWriter::finish()
{
    if (!m_handle) {
        m_error = EncoderFailureText();
        return false;
    }
    QString entryError;
    if (const FioSlot::FinishExternal finishExternal = FinishExternalSlot(m_entry.info); finishExternal
        && !m_externalResult)
        m_externalResult = finishExternal(m_handle, nullptr);
    const int32_t result = finishHandle(&entryError);
    if (result != 0 || m_externalResult.value_or(0) != 0) {
        m_error = entryError.isEmpty() ? EncoderFailureText() : entryError;
        return false;
    }
    return true;
}
