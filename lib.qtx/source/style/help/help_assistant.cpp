#include "lib.qtx/source/style/help/help_assistant.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/folders/standard_location.h"
#include "foundation/logging/warn_once.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/modifier_keys.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/clipboard_files.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/base/dialog_base.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/dialog_log.h"
#include "lib.qtx/source/style/icons/named_icon.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include <atomic>

namespace {

// Any host will do as long as it ends with "/"; "BetaHelp" replaces it.
const QLatin1String kHelpBaseAddress("https://help.korvane.com/");
const QLatin1String kHelpManualFolder("korvane_zentho");
const QLatin1String kHelpManualStartPath("korvane-manuals/korvane-zentho/korvane-zentho-12/");
const QLatin1String kHelpPluginReferenceFolder("korvane_zentho_plug_in_reference");
const QLatin1String kHelpVersionFolder("v12");
const QLatin1String kHelpMapperFileName("HelpMapper.xml");
const QLatin1String kHelpPluginPagePrefix("_shared");
const QLatin1String kHelpHtmlSuffix(".html");
const char kHelpTransportKey[] = "Transport";
const char kHelpInPlaceRenderingKey[] = "in_place_rendering";

// The mapping file is a few thousand short records; anything far beyond is
// damage, and a line longer than this is dropped whole.
constexpr qint64 kHelpMapperMaxLineBytes = 4096;
constexpr int kHelpMapperMaxLines = 200000;

// The short form of a tool tip and its What's This stays below this length.
constexpr int kHelpMergeLongLength = 200;

int gToolTipLatency = 700;

QString& HelpOverrideText()
{
    static QString text;
    return text;
}

class TAutoSetting_Assistant final : public TAutoSetting
{
public:
    TAutoSetting_Assistant()
        : TAutoSetting(102, "Assistant", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override { gToolTipLatency = reader.readInt(700, "tooltipLatency"); }

    void write(TArchiveSerializer& writer) override { writer.writeInt(gToolTipLatency, "tooltipLatency"); }
};

TAutoSetting_Assistant gAssistantGroup;

QString HelpTellMeMore()
{
    return QCoreApplication::translate("TAssistant", "Tell me more");
}

QString HelpDocumentationAboutTopic()
{
    return QCoreApplication::translate("TAssistant", "Documentation about this topic");
}

// Blanks, tabs, quotes and slashes around a key are typing noise.
bool IsHelpKeyNoise(QChar c)
{
    return c == u'/' || c == u'\\' || c == u' ' || c == u'\t' || c == u'"';
}

QString TrimHelpKey(const QString& key)
{
    qsizetype begin = 0;
    qsizetype end = key.size();
    while (begin < end && IsHelpKeyNoise(key.at(begin)))
        ++begin;
    while (end > begin && IsHelpKeyNoise(key.at(end - 1)))
        --end;
    return key.mid(begin, end - begin);
}

// The element content of a mapper line after its start tag.
QString HelpMapperContent(const QString& line, QLatin1String startTag, QLatin1String endTag)
{
    const QString rest = line.mid(startTag.size());
    const qsizetype end = rest.indexOf(endTag);
    return end < 0 ? rest : rest.left(end).trimmed();
}

// A plain What's This as rich text: escaped, with "<span>" so that Qt takes
// it as rich text, and its line feeds as "<br>".
QString PrepareMergedWhatsThis(const QString& whatsThis)
{
    QString prepared = whatsThis;
    if (!Qt::mightBeRichText(whatsThis))
        prepared = QLatin1String("<span>") + HtmlEscape(whatsThis, false);
    prepared.replace(u'\n', QLatin1String("<br>"));
    return prepared;
}

void HelpPageFromMessageBox(const QString& page)
{
    if (TAssistant* assistant = GetAssistant())
        assistant->ShowPage(page);
}

} // namespace

// --- TAssistant ---

TAssistant::TAssistant(QObject* parent)
    : QObject(parent)
    , m_baseAddress(kHelpBaseAddress)
    , m_manualFolder(kHelpManualFolder)
    , m_manualStartPath(kHelpManualStartPath)
    , m_pluginReferenceFolder(kHelpPluginReferenceFolder)
    , m_versionFolder(kHelpVersionFolder)
{
    setObjectName(QStringLiteral("Assistant"));
}

TAssistant::~TAssistant() = default;

void TAssistant::ShowPage(const QString& key)
{
    bool openedAddress = false;
    const QString page = ResolveHelpUrl(key, &openedAddress);
    // A web address is the page itself: the start page would open beside it.
    if (!openedAddress)
        OpenManualPage(page);
    LogPageName(page);
}

QString TAssistant::manualPageAddress(const QString& page) const
{
    if (m_baseAddress.isEmpty())
        return {};
    const QString& override = HelpBaseOverride();
    QString address = override.isEmpty() ? m_baseAddress : override;
    const QString language = GetHelpLanguageCode();
    if (!page.isEmpty()) {
        address += page.startsWith(kHelpPluginPagePrefix) ? m_pluginReferenceFolder : m_manualFolder;
        address += u'/' + m_versionFolder + u'/' + language + u'/' + page;
    } else {
        if (language != QLatin1String("en"))
            address += language + u'/';
        address += m_manualStartPath;
    }
    return address;
}

void TAssistant::OpenManualPage(const QString& page)
{
    const QString address = manualPageAddress(page);
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

void TAssistant::LogPageName(const QString& page)
{
    const QString text = QStringLiteral("Page name is: '%1'").arg(page);
    qCInfo(LogAssistant).noquote() << text;
    if (IsShiftPressed() && IsAltPressed())
        ShowInformationMessage(text);
}

void TAssistant::_ShowPageFromMessageBox()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString key = action->data().toString();
    if (!key.isEmpty())
        ShowPage(key);
}

TAssistant* GetAssistant()
{
    TGuiApplication* application = TheGuiApplication();
    return application ? qobject_cast<TAssistant*>(application->helpAssistant()) : nullptr;
}

void CreateAssistant()
{
    TGuiApplication* application = TheGuiApplication();
    if (!application || application->helpAssistant())
        return;
    SetHelpBaseOverride(BetaHelpText());
    application->setHelpAssistant(std::make_unique<TAssistant>());
}

// --- process-wide state ---

void SetHelpBaseOverride(const QString& address)
{
    HelpOverrideText() = address;
}

const QString& HelpBaseOverride()
{
    return HelpOverrideText();
}

int ToolTipLatency()
{
    return gToolTipLatency;
}

void SetToolTipLatency(int milliseconds)
{
    gToolTipLatency = milliseconds;
}

THelpPageMap& HelpPageMap()
{
    static THelpPageMap map;
    return map;
}

void ClearHelpPageMap()
{
    HelpPageMap() = THelpPageMap();
}

// --- key resolution ---

QString GetHelpLanguageCode()
{
    switch (QLocale().language()) {
    case QLocale::Chinese:
        return QStringLiteral("zh");
    case QLocale::French:
        return QStringLiteral("fr");
    case QLocale::German:
        return QStringLiteral("de");
    case QLocale::Italian:
        return QStringLiteral("it");
    case QLocale::Japanese:
        return QStringLiteral("ja");
    case QLocale::Spanish:
        return QStringLiteral("es");
    default:
        return QStringLiteral("en");
    }
}

bool IsWebAddress(const QString& text)
{
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(
            QStringLiteral("https?://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|]")),
        QRegularExpression::CaseInsensitiveOption);
    return address.match(text).hasMatch();
}

bool OpenIfWebAddress(const QString& text)
{
    if (!IsWebAddress(text))
        return false;
    QDesktopServices::openUrl(QUrl(text));
    return true;
}

QString HelpKeyFromCamelCase(const QString& key)
{
    QString result;
    result.reserve(key.size() + 4);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c.isUpper()) {
            if (i > 0 && key.at(i - 1).isLower())
                result += u'_';
            result += c.toLower();
        } else {
            result += c;
        }
    }
    return result;
}

QString ResolveHelpUrl(const QString& key, bool* openedAddress)
{
    if (openedAddress)
        *openedAddress = false;
    QString text = TrimHelpKey(key);
    if (OpenIfWebAddress(text)) {
        if (openedAddress)
            *openedAddress = true;
        return {};
    }
    if (!text.contains(u'/'))
        text = HelpKeyFromCamelCase(text);
    if (text.isEmpty())
        return {};
    const QString page = FindMappedHelpUrl(text);
    if (page.isEmpty() && DeveloperUi()) {
        CopyTextToClipboard(text);
        qInfo().noquote() << "No mapped URL for key:" << text;
    }
    return page;
}

QString FindMappedHelpUrl(const QString& key)
{
    THelpPageMap& map = HelpPageMap();
    // An empty map is read again on every look-up: the file may appear later.
    if (map.isEmpty())
        LoadHelpMapper(GetHelpMapperPath(), map);
    QString code = key;
    if (code.endsWith(kHelpHtmlSuffix, Qt::CaseInsensitive))
        code.chop(kHelpHtmlSuffix.size());
    qCInfo(LogAssistant).noquote() << "Korvane Code:" << code;
    const QString page = map.value(code);
    qCInfo(LogAssistant).noquote() << "URL:" << page;
    return page.isEmpty() ? QString() : WithHtmlSuffix(page);
}

QString ParseMultiUrlKey(const QString& key)
{
    QString typeName;
    const auto& documentType = HelpAssistantHooks().editAreaDocumentType;
    const bool hasEditArea = documentType && documentType(&typeName);
    static const QRegularExpression group(QStringLiteral("\\{([\\w:]+)\\}"));
    for (auto it = group.globalMatch(key); it.hasNext();) {
        const QString body = it.next().captured(1);
        if (!body.contains(QLatin1String("::")))
            return body;
        const QStringList parts = body.split(QLatin1String("::"));
        if (parts.size() == 2 && hasEditArea && parts.at(0) == typeName)
            return parts.at(1);
    }
    static std::atomic<bool> warned{false};
    WarnOnce(warned, "ParseMultiUrlKey", __LINE__);
    return {};
}

QString GetHelpMapperPath()
{
    if (TApplication* application = TheApplication()) {
        if (const TAppSettings* settings = application->appSettings()) {
            const QString current = settings->path(TAppSettings::Current);
            if (!current.isEmpty()) {
                const QString path = TPath(current, QString(kHelpMapperFileName)).toSystemPath();
                if (QFileInfo::exists(path))
                    return path;
            }
        }
    }
    const TPath programFolder = SpecialLocationPath(ESpecialLocation::ProgramFolder);
    return TPath(programFolder.toSystemPath(), QStringLiteral("System"), QString(kHelpMapperFileName)).toSystemPath();
}

bool LoadHelpMapper(const QString& path, THelpPageMap& map)
{
    static const QLatin1String keyStart("<Korvane>");
    static const QLatin1String keyEnd("</Korvane>");
    static const QLatin1String pageStart("<Doc>");
    static const QLatin1String pageEnd("</Doc>");
    map.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QString key;
    QString page;
    for (int lineCount = 0; lineCount < kHelpMapperMaxLines && !file.atEnd(); ++lineCount) {
        QByteArray bytes = file.readLine(kHelpMapperMaxLineBytes);
        if (bytes.isEmpty())
            break;
        if (!bytes.endsWith('\n') && !file.atEnd()) {
            // Too long for a record: skip the rest of it.
            char c = 0;
            while (file.getChar(&c) && c != '\n') {
            }
            continue;
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.startsWith(keyStart))
            key = HelpMapperContent(line, keyStart, keyEnd);
        else if (line.startsWith(pageStart))
            page = HelpMapperContent(line, pageStart, pageEnd);
        if (!key.isEmpty() && !page.isEmpty()) {
            map.insert(key, page);
            key.clear();
            page.clear();
        }
    }
    return true;
}

// --- What's This and help links ---

QString UrlTag(const QString& text, const QString& key)
{
    return QLatin1String("<a href=\"") + key + QLatin1String("\">") + text + QLatin1String("</a>");
}

QString DocAboutTopic(const char* key)
{
    if (!key)
        return {};
    return QLatin1String("<br><br><img src='") + NamedIconFilePath("help 16") + QLatin1String("'/>")
        + QString(2, QChar(0x00A0)) + UrlTag(HelpDocumentationAboutTopic(), QString::fromUtf8(key));
}

QString AppendHelpLink(const QString& text, const QString& key)
{
    const QString prepared = PrepareRichText(text);
    if (text.contains(HelpDocumentationAboutTopic()))
        return prepared;
    return prepared + QLatin1String("<br><br>") + UrlTag(HelpDocumentationAboutTopic(), key);
}

void AddHelpLinkToWhatsThis(QWidget* widget, const QString& key)
{
    if (widget)
        widget->setWhatsThis(AppendHelpLink(widget->whatsThis(), key));
}

void AddHelpLinkToWhatsThis(QAction* action)
{
    if (action)
        action->setWhatsThis(AppendHelpLink(action->whatsThis(), QLatin1String(kHelpInPlaceRenderingKey)));
}

QString GetObjectNameHelpKey(const QWidget* widget)
{
    return widget ? widget->objectName() + kHelpHtmlSuffix : QString();
}

void SetWhatsThisWithHelp(QWidget* widget, const QString& text, const QByteArray& key)
{
    if (!widget)
        return;
    const QString helpKey = key.isEmpty() ? GetObjectNameHelpKey(widget) : QString::fromUtf8(key);
    widget->setWhatsThis(UrlTag(HtmlEscape(text, false), helpKey));
}

QString MergeWhatsThis(const QString& toolTip, const QString& whatsThis, int lineBreaks)
{
    if (whatsThis.isEmpty() || whatsThis == toolTip)
        return toolTip;
    const bool multiUrl = whatsThis.startsWith(u'{') && whatsThis.endsWith(u'}');
    const QString prepared = multiUrl ? whatsThis : PrepareMergedWhatsThis(whatsThis);
    if (toolTip.contains(prepared))
        return toolTip;
    if (multiUrl)
        return PrepareRichText(toolTip) + UrlTag(HelpTellMeMore(), ParseMultiUrlKey(whatsThis));
    if (toolTip.size() + prepared.size() >= kHelpMergeLongLength) {
        if (toolTip == prepared || toolTip.contains(QLatin1String("<a href=")))
            return toolTip;
        return PrepareRichText(toolTip) + HtmlLineBreaks(lineBreaks)
            + UrlTag(HelpTellMeMore(), QLatin1String(kWhatsThisLinkTarget));
    }
    const bool plain = !Qt::mightBeRichText(toolTip);
    QString result = plain ? HtmlNewlinesToBr(HtmlEscape(toolTip, false)) : toolTip;
    if (!toolTip.contains(u'\n') && !toolTip.contains(QLatin1String("<br>")) && !toolTip.contains(QLatin1String("<p>"))
        && !toolTip.contains(QLatin1String("<b>")))
        result = HtmlBold(result);
    return result + QLatin1String("<p>") + prepared;
}

QAction* AddHelpAction(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    if (actions.isEmpty() || !actions.last()->isSeparator())
        menu->addSeparator();
    QAction* action = menu->addAction(GetNamedIcon("help 16"),
                                      text.isEmpty() ? QCoreApplication::translate("TAssistant", "Help") : text);
    action->setData(QString::fromLatin1(kHelpTransportKey));
    return action;
}

// --- context help ---

THelpToken FindWidgetHelp(QWidget* widget, QAbstractButton** helpButton)
{
    if (helpButton)
        *helpButton = nullptr;
    const THelpAssistantHooks& hooks = HelpAssistantHooks();
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        THelpToken token;
        const QVariant url = current->property("_cm_HelpUrl");
        if (url.isValid()) {
            token.key = url.toByteArray();
            token.title = current->property("_cm_HelpTitle").toString();
            return token;
        }
        if (hooks.documentViewHelp && hooks.documentViewHelp(current, &token))
            return token;
        if (current->inherits("TRibbonTab")) {
            const QByteArray actionKey = current->property("_cm_ActionKey").toByteArray();
            if (!actionKey.isEmpty()) {
                if (const TActionRegistry* registry = MainWindowRegistry()) {
                    if (const TAction* action = registry->action(actionKey)) {
                        token.key = ParseMultiUrlKey(action->whatsThis()).toUtf8();
                        token.title = hooks.ribbonTabText ? hooks.ribbonTabText(current) : QString();
                    }
                }
            }
            return token;
        }
        if (hooks.mainWindowHelp && hooks.mainWindowHelp(current, &token)) {
            if (!token.key.isEmpty()) {
                if (helpButton)
                    *helpButton = current->findChild<QAbstractButton*>(QStringLiteral("m_qtx_helpButton"));
                return token;
            }
        } else if (const auto* dialog = dynamic_cast<const TDialogBase*>(current)) {
            if (helpButton)
                *helpButton = dialog->helpButton();
            const QString key = dialog->helpPageName();
            if (!key.isEmpty()) {
                token.key = key.toUtf8();
                return token;
            }
        }
        if (qobject_cast<QToolBar*>(current) || qobject_cast<QDockWidget*>(current)
            || qobject_cast<QStatusBar*>(current) || qobject_cast<QAbstractSlider*>(current) || current->isWindow())
            break;
    }
    return {};
}

void ShowContextHelp(QWidget* widget)
{
    TAssistant* assistant = GetAssistant();
    if (!assistant)
        return;
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = widget;
    if (!target)
        return;
    const THelpToken token = FindWidgetHelp(target);
    if (!token.key.isEmpty())
        assistant->ShowPage(QString::fromUtf8(token.key));
}

THelpAssistantHooks& HelpAssistantHooks()
{
    static THelpAssistantHooks hooks;
    return hooks;
}

void InstallHelpHooks()
{
    GuiHooks().showHelp = [](const QString& key) { HelpPageFromMessageBox(key); };
    DialogUiHooks().showHelpPage = [](const QString& key) { HelpPageFromMessageBox(key); };
    SetMessageBoxHelpPageOpener(&HelpPageFromMessageBox);
    ActionUiHooks().whatsThisHelpReference = [](const char* topic) { return DocAboutTopic(topic); };
}
