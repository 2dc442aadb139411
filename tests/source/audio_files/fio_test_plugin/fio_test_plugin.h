#pragma once

// The file I/O plug-in built for the registry and opener tests. It describes
// two formats:
// - index 0, "kzpcm" (type 900): plain PCM after a 32-byte header, read in
//   place for 16 and 24 bits; read suffixes " wav ; kzp||" so that only kzp
//   is new to the suffix filter;
// - index 1, "kzenc" (type 901): data that must be decoded, writable but
//   left out of the save filter.
// Header of both: the 8-byte magic, channels (u16), rate (u32), bits (i16),
// frames (u64), then zero bytes up to 32.

#include "source/audio_files/formats/file_format_registry.h"
#include "tests/support/trusted_temporary_dir.h"

#include <QtCore/QFile>

#include <cstdint>

namespace FioTestPlugin {

inline constexpr char kPcmMagic[] = "KZPCM001";
inline constexpr char kEncodedMagic[] = "KZENC001";
inline constexpr int32_t kPcmType = 900;
inline constexpr int32_t kEncodedType = 901;
inline constexpr int kHeaderSize = 32;

// A folder holding the built plug-in that the loader accepts: the program's
// own plug-in folder, or a copy in a trusted folder when the build lies
// below a folder others can write (a checkout in /tmp). Empty when neither
// exists.
inline QString LoadableFolder()
{
    const QString built = FioPluginFolder();
    if (FindWritableByOthers(built.toStdString()).empty())
        return built;
    static TrustedTemporaryDir copy;
    if (!copy.isValid())
        return {};
    const QString target = copy.path() + QStringLiteral("/fio_test_plugin.so");
    if (!QFile::exists(target))
        QFile::copy(built + QStringLiteral("/fio_test_plugin.so"), target);
    return copy.path();
}

} // namespace FioTestPlugin
