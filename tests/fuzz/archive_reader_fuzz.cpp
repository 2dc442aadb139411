// Feeds arbitrary bytes to the archive reader, as a binary archive and as
// XML text, and reads through whatever it finds. Any read outside the data
// is caught by the sanitizers.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/system/exception.h"

#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void Silent(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// The keys and sections of a typical archive; the fuzzer finds their texts
// through its comparison tracing.
void ReadAround(TArchiveDeserializer& reader, int depth)
{
    static const char* const keys[] = {"a", "b", "vol", "Root", "s", "id", "rpa", "apa"};
    for (const char* key : keys) {
        reader.readInt(0, key);
        reader.readInt64(0, TArchiveKey(key, 1));
        reader.readDouble(0, key);
        reader.readBool(false, key);
        reader.readCString("", key);
        reader.readString({}, key);
        reader.readBytes({}, key);
        reader.readUuid({}, key);
        reader.valueSize(key);
        reader.hasKey(key);
    }
    if (depth < 3) {
        for (const char* key : keys) {
            TArchiveReadSection section(reader, key);
            if (section.exists())
                ReadAround(reader, depth + 1);
        }
        TArchiveReadSection path(reader, "/s/a");
        if (path.exists())
            ReadAround(reader, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    for (int mode : {0, 1}) {
        try {
            TArchiveDeserializer reader(mode, data, quint32(size), false, false);
            ReadAround(reader, 0);
        } catch (const TException&) {
            // Only a failed allocation may raise here.
        }
    }
    return 0;
}
