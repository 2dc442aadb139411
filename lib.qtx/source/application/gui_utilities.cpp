#include "lib.qtx/source/application/gui_utilities.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QLibrary>
#include <QtPrintSupport/QPrinter>

#include <algorithm>

namespace {

bool NonZeroInteger(const char* variable)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value != 0;
}

} // namespace

QString WindowConfigPath(const char* name)
{
    const TApplication* application = TheApplication();
    const TAppSettings* settings = application ? application->appSettings() : nullptr;
    const QString cache = settings ? settings->subFolder(QStringLiteral("Cache")) : QString();
    return TPath(cache, QStringLiteral("Window Config"), QLatin1String(name) + QLatin1String(".dat")).toSystemPath();
}

TPath StandardLocationPath(QStandardPaths::StandardLocation location)
{
    TPath path(QStandardPaths::writableLocation(location));
    path.normalize();
    return path;
}

void WriteColorSetting(const QColor& color, TArchiveSerializer& writer, TArchiveKey key)
{
    if (writer.isXml()) {
        const TArchiveWriteSection section(writer, key);
        writer.writeInt(color.red(), "R");
        writer.writeInt(color.green(), "G");
        writer.writeInt(color.blue(), "B");
        writer.writeInt(color.alpha(), "A");
        return;
    }
    writer.writeInt(qint32(color.rgba()), key);
}

bool ReadColorSetting(QColor& color, TArchiveDeserializer& reader, TArchiveKey key)
{
    // A reader of an XML archive holds it converted, its values as texts.
    if (reader.isXml() || reader.hasTextValues()) {
        const TArchiveReadSection section(reader, key);
        if (!section.exists())
            return true;
        const auto component = [&reader](int current, const char* name) {
            return std::clamp(int(reader.readInt(current, name)), 0, 255);
        };
        color = QColor(component(color.red(), "R"), component(color.green(), "G"), component(color.blue(), "B"),
                       component(color.alpha(), "A"));
        return true;
    }
    color = QColor::fromRgba(QRgb(reader.readInt(qint32(color.rgba()), key)));
    return true;
}

QLibrary* LoadRunTimeLibrary(const QString& path)
{
    auto* library = new QLibrary(ToNativePathString(path).toSystemPath());
    if (library->load())
        return library;
    delete library;
    return nullptr;
}

void UnloadRunTimeLibrary(QLibrary** library)
{
    if (!library || !*library)
        return;
    (*library)->unload();
    delete *library;
    *library = nullptr;
}

void WarnIfNoPrinter(const QPrinter* printer)
{
    if (printer && printer->isValid())
        return;
    ShowInformationMessage(QCoreApplication::translate(
        "QPrintPreviewDialog", "The Print Preview function requires a printer to be installed on your computer, "
                               "otherwise nothing can be visualized."));
}

bool PaintFlushRequested()
{
    static const bool requested = NonZeroInteger("QT_FLUSH_UPDATE") || NonZeroInteger("QT_FLUSH_PAINT")
                                  || NonZeroInteger("QT_FLUSH_PAINT_EVENT");
    return requested;
}

QByteArray IntToByteArray(int value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(value);
    return bytes;
}

int ByteArrayToInt(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    qint32 value = 0;
    stream >> value;
    return stream.status() == QDataStream::Ok ? value : 0;
}

QByteArray ReversedByteArray(const QByteArray& bytes)
{
    QByteArray reversed = bytes;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

QColor BlendColors(const QColor& a, const QColor& b, float x)
{
    const auto mix = [x](float from, float to) { return std::clamp(from + (to - from) * (1.0f - x), 0.0f, 1.0f); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), 1.0f);
}

bool IsFileActionZeroOrTwo(int action)
{
    return action == 0 || action == 2;
}

bool IsFileActionThreeToFive(int action)
{
    return action >= 3 && action <= 5;
}
