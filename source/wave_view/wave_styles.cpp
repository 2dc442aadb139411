#include "source/wave_view/wave_styles.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/style/colors/scheme_colors.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// No style file comes near this; a larger one is taken for damaged.
constexpr qint64 kWaveStyleMaxFileSize = 16 * 1024 * 1024;
// A larger count is taken for damaged.
constexpr int32_t kWaveStyleMaxFileEntries = 1024;

int32_t gWaveStyleTheme = -1;
int32_t gMontageStyleTheme = -1;

QString WaveStyleDamagedMessage(const QString& path)
{
    return QCoreApplication::translate("QFile", "The file is damaged (or it is of the wrong format).")
           + QLatin1String("\n\n") + QDir::toNativeSeparators(path);
}

// A stored 1 (the light theme under its second id) is the light theme.
int32_t WaveStyleStoredTheme(int32_t theme)
{
    return theme == 1 ? int32_t(ETheme::Light) : theme;
}

class TAutoSetting_Theme final : public TAutoSetting
{
public:
    TAutoSetting_Theme()
        : TAutoSetting(200, "Theme", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        gWaveStyleTheme = WaveStyleStoredTheme(reader.readInt(-1, "waveStyle"));
        gMontageStyleTheme = WaveStyleStoredTheme(reader.readInt(-1, "montageStyle"));
        (void)LoadWaveStyles(gWaveStyleTheme);
    }

    void write(TArchiveSerializer& writer) override
    {
        writer.writeInt(gWaveStyleTheme, "waveStyle");
        writer.writeInt(gMontageStyleTheme, "montageStyle");
    }
};

TAutoSetting_Theme themeGroup;

} // namespace

TWaveStyleList& WaveDisplayStyles()
{
    static TWaveStyleList styles = [] {
        TWaveStyleList list;
        NormalizeWaveStyleList(list);
        return list;
    }();
    return styles;
}

const TWaveDisplayStyle& WaveDisplayStyle(int32_t index)
{
    const TWaveStyleList& styles = WaveDisplayStyles();
    if (styles.isEmpty()) {
        static const TWaveDisplayStyle fallback;
        return fallback;
    }
    return index >= 0 && index < styles.size() ? styles[index] : styles[0];
}

void NormalizeWaveStyleList(TWaveStyleList& styles)
{
    if (styles.size() > kWaveStyleCount)
        styles.resize(kWaveStyleCount);
    while (styles.size() < kWaveStyleCount)
        styles.append(TWaveDisplayStyle());
    styles[0].name = QCoreApplication::translate("WaveStyle", "Default");
    int32_t unnamed = 0;
    for (qsizetype i = 1; i < styles.size(); ++i) {
        if (styles[i].name.isEmpty())
            styles[i].name = QCoreApplication::translate("WaveStyle", "Conditional #%1").arg(++unnamed);
    }
}

TWaveStyleFileResult ReadWaveStyleFile(const QString& path, TWaveStyleList& styles)
{
    styles.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {false, QCoreApplication::translate("QFile", "%1\nAn error occurred. This file could not be opened.")
                           .arg(QDir::toNativeSeparators(path))};
    if (info.size() > kWaveStyleMaxFileSize)
        return {false, WaveStyleDamagedMessage(path)};
    try {
        TArchiveDeserializer reader(0, path, true, true);
        if (!reader.hasData() || reader.archiveName() != "DualWaveStyle")
            return {false, WaveStyleDamagedMessage(path)};
        const TArchiveReadSection section(reader, reader.hasKey("sta") ? "sta" : "cfg");
        if (!section.exists())
            return {false, WaveStyleDamagedMessage(path)};
        int32_t count = reader.readInt(0, "cnt");
        const char* itemKey = "itm";
        if (count == 0) {
            count = reader.readInt(0, "Siz");
            itemKey = "E";
        }
        if (count < 0 || count > kWaveStyleMaxFileEntries)
            return {false, WaveStyleDamagedMessage(path)};
        for (int32_t i = 0; i < count; ++i) {
            const TArchiveReadSection item(reader, TArchiveKey(itemKey, i));
            // Fewer entries than counted: a cut or damaged file.
            if (!item.exists()) {
                styles.clear();
                return {false, WaveStyleDamagedMessage(path)};
            }
            TWaveDisplayStyle style;
            style.read(reader);
            styles.append(style);
        }
    } catch (const TException& error) {
        styles.clear();
        return {false, error.message.isEmpty() ? WaveStyleDamagedMessage(path) : error.message};
    } catch (const std::exception&) {
        styles.clear();
        return {false, WaveStyleDamagedMessage(path)};
    }
    return {true, {}};
}

TWaveStyleFileResult WriteWaveStyleFile(const QString& path, const TWaveStyleList& styles)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return {false, QCoreApplication::translate("QFile", "%1\nAn error occurred. This file could not be opened.")
                           .arg(QDir::toNativeSeparators(path))};
    TArchiveSerializer writer(0, QByteArrayLiteral("DualWaveStyle"), path);
    {
        const TArchiveWriteSection section(writer, "sta");
        writer.writeInt(int32_t(styles.size()), "cnt");
        for (qsizetype i = 0; i < styles.size(); ++i) {
            const TArchiveWriteSection item(writer, TArchiveKey("itm", int32_t(i)));
            styles[i].write(writer);
        }
    }
    if (!writer.saveAs(path))
        return {false, QCoreApplication::translate("QFile", "The file %1 could not be written.")
                           .arg(QDir::toNativeSeparators(path))};
    return {true, {}};
}

QString WaveStyleFilePath(int32_t theme, bool fallBack)
{
    const QString folder = PaletteSettingsFolder();
    if (folder.isEmpty())
        return {};
    const QString relative = StyleSettingsPath(QStringLiteral("AudioFile.dat"), WaveStyleStoredTheme(theme));
    const QString path = QDir(folder).filePath(relative);
    if (fallBack && !QFileInfo(path).isFile()) {
        const QString resource = QStringLiteral(":/") + relative;
        if (QFileInfo(resource).isFile())
            return resource;
    }
    return path;
}

TWaveStyleLoadResult LoadWaveStyles(int32_t theme)
{
    TWaveStyleLoadResult result;
    TWaveStyleList styles;
    // No theme stored yet: the light theme's list.
    const QString path = WaveStyleFilePath(theme < 0 ? int32_t(ETheme::Light) : theme, true);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        result.path = path;
        const TWaveStyleFileResult read = ReadWaveStyleFile(path, styles);
        if (!read.ok) {
            result.error = read.error;
            qCWarning(LogFileSystem).noquote() << "Audio-file styles not read, defaults used:" << read.error;
        }
    }
    NormalizeWaveStyleList(styles);
    WaveDisplayStyles() = styles;
    emit WaveStyleNotifier().signalUpdatedWaveStyleCondition();
    return result;
}

bool SaveWaveStyles()
{
    const int32_t theme = gWaveStyleTheme < 0 ? int32_t(ETheme::Light) : gWaveStyleTheme;
    if (theme != int32_t(ETheme::Custom) && !DeveloperUi())
        return true;
    const TWaveStyleFileResult written = WriteWaveStyleFile(WaveStyleFilePath(theme, false), WaveDisplayStyles());
    if (!written.ok)
        qCWarning(LogFileSystem).noquote() << written.error;
    return written.ok;
}

int32_t WaveStyleTheme()
{
    return gWaveStyleTheme;
}

void SetWaveStyleTheme(int32_t theme)
{
    gWaveStyleTheme = WaveStyleStoredTheme(theme);
}

int32_t MontageStyleTheme()
{
    return gMontageStyleTheme;
}

void SetMontageStyleTheme(int32_t theme)
{
    gMontageStyleTheme = WaveStyleStoredTheme(theme);
}

TWaveStyleNotifier& WaveStyleNotifier()
{
    static TWaveStyleNotifier notifier;
    return notifier;
}
