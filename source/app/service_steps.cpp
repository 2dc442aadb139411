#include "source/app/service_steps.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtGui/QFont>
#include <QtGui/QPainter>

namespace {

constexpr int kDocumentKinds = 8;
constexpr int kCreditColumns[3] = {88, 268, 448};
constexpr int kCreditTop = 400;
constexpr int kCreditStep = 20;
constexpr int kCreditBottom = 620;

const char* const kDocumentFolderNames[kDocumentKinds] = {
    QT_TRANSLATE_NOOP("Audio", "Projects"),         QT_TRANSLATE_NOOP("Audio", "Recordings"),
    QT_TRANSLATE_NOOP("Audio", "Renderings"),       QT_TRANSLATE_NOOP("Audio", "Audio Montages"),
    QT_TRANSLATE_NOOP("Audio", "Audio Files"),      QT_TRANSLATE_NOOP("Audio", "Batch Processors"),
    QT_TRANSLATE_NOOP("Audio", "Scripts"),          QT_TRANSLATE_NOOP("Audio", "File Groups")};

const QString& BaseDocumentFolder()
{
    static const QString folder =
        TPath(TPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("Halvorn")),
              QStringLiteral("Korvane Zentho"))
            .text();
    return folder;
}

} // namespace

std::atomic<uint32_t>& MidiReceivedWord()
{
    static std::atomic<uint32_t> word{0};
    return word;
}

std::atomic<bool>& StudioEqChangedFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<bool>& StopRequestedFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<bool>& AudioRegionsRequestedFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

bool ProgramShortcutContextRule(int a, int b)
{
    if (a == 0x10500 || b == 0x10500)
        return true;
    const int family = b & ~0xFF;
    if (a == 0x10300)
        return family == 0x10100 || family == 0x10200;
    if (a == 0x200 || a == 0x300)
        return family == 0x10000 || (b >= 0x10700 && b <= 0x107FF);
    return false;
}

const TToolWindowAction kDefaultToolWindowActions[21] = {
    {"cw1", "ActControlWindow1"},
    {"cw2", "ActControlWindow2"},
    {"cw3", "ActControlWindow3"},
    {"cw4", "ActControlWindow4"},
    {"levelmeter", "ActAudioLevelMeter"},
    {"phasescope", "ActAudioPhasescope"},
    {"spectroscope", "ActAudioSpectroscope"},
    {"spectrometer", "ActAudioSpectrometer"},
    {"bitmeter", "ActAudioBitMeter"},
    {"oscilloscope", "ActAudioOscilloscope"},
    {"wavescope", "ActAudioWavescope"},
    {"timecode", "ActShowTimeCodeWindow"},
    {"timecode2", "ActShowTimeCodeWindow2"},
    {"master", "ActShowMasterSection"},
    {"filebrowser", "ActShowFileBrowser"},
    {"sampleattr", "ActShowSampleAttributes"},
    {"markers", "ActShowMarkerControl"},
    {"metadata", "ActShowMetaData"},
    {"inspector", "ActShowInspector"},
    {"clips", "ActShowClipList"},
    {"monnotes", "ActShowNotes"},
};

void AddDefaultToolWindowActions(QMap<QString, QByteArray>& map)
{
    for (const TToolWindowAction& entry : kDefaultToolWindowActions) {
        const QString name = QString::fromLatin1(entry.name);
        if (!map.contains(name))
            map.insert(name, QByteArray(entry.action));
    }
}

bool WarnAboutLowLatency(int samples)
{
    if (samples <= 0 || samples > kVeryLowLatencyBlock)
        return false;
    TPreferredAnswer preferred(0, QByteArrayLiteral("LowLatency"), 0, 0);
    ShowInformationMessageWithOption(
        &preferred, QCoreApplication::translate("Audio", "Your audio device is set up for a very low latency. For "
                                                         "better performance with $APP_NAME$, it is recommended to "
                                                         "use a higher value."));
    return true;
}

QString DefaultDocumentFolder(int kind)
{
    if (kind < 0 || kind >= kDocumentKinds)
        return BaseDocumentFolder();
    static QMutex mutex;
    static QString folders[kDocumentKinds];
    const QMutexLocker lock(&mutex);
    QString& folder = folders[kind];
    if (folder.isEmpty())
        folder = TPath(BaseDocumentFolder(), QCoreApplication::translate("Audio", kDocumentFolderNames[kind])).text();
    return folder;
}

QList<TSettingsLocation> SettingsLocations(const TAppSettings& settings, const QString& vst3PresetFolder)
{
    const auto text = [](const char* source) { return QCoreApplication::translate("TKorvaneApplication", source); };
    const QSettings* startup = settings.activeStartupFile();
    return {
        {settings.path(TAppSettings::Current), text("Active settings"),
         text("The location where most settings are currently stored.")},
        {settings.path(TAppSettings::UserSpecific), text("User specific settings"),
         text("Settings restricted to the active account.")},
        {settings.path(TAppSettings::AllUsers), text("System wide settings"),
         text("Settings shared by all users of this computer.")},
        {startup ? TPath(startup->fileName()).text() : QString(), text("Startup switches"),
         text("Settings that needs to be known as soon as the program starts.")},
        {vst3PresetFolder, text("VST3 user presets"), text("Settings where the user should normally store VST3 presets.")},
        {settings.path(TAppSettings::FactoryPresetsFolder), text("Factory Presets"),
         text("Presets installed with the application. Should normally not be modified.")},
    };
}

QPoint AboutCreditPosition(int index)
{
    const int perColumn = (kCreditBottom - kCreditTop + kCreditStep - 1) / kCreditStep;
    if (index < 0 || index >= perColumn * 3)
        return {-1, -1};
    return {kCreditColumns[index / perColumn], kCreditTop + (index % perColumn) * kCreditStep};
}

QPixmap PaintAboutPicture(const QPixmap& background, const QStringList& credits, const QString& versionLine,
                          const QString& pluginVersion)
{
    QPixmap picture = background;
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPointSize(8);
    for (int i = 0; i < credits.size(); ++i) {
        const QPoint position = AboutCreditPosition(i);
        if (position.x() < 0)
            break;
        font.setBold(i == 0 || i == 2);
        painter.setFont(font);
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(position, credits.at(i));
    }
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int versionY = pluginVersion.isEmpty() ? 672 : 654;
    painter.drawText(QPoint(20, versionY), versionLine + QStringLiteral(" - ") + QStringLiteral("x64"));
    if (!pluginVersion.isEmpty()) {
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QPoint(20, 672),
                         QCoreApplication::translate("TKorvaneApplication", "Halvorn plug-ins: version %1").arg(pluginVersion));
    }
    return picture;
}
