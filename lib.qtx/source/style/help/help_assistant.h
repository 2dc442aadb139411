#pragma once

// The help assistant: help keys turned into pages of the online manual or
// the plug-in reference, opened in the desktop's web browser; the help links
// of What's This texts ("Tell me more", "Documentation about this topic");
// the help key of the widget under focus; the tool-tip latency of the
// settings group "Assistant". Main thread only.
//
// A help key is a page identifier ("meters_vu", "file_browser.html",
// "Transport"), a plug-in reference page ("_shared..."), a web address or a
// multi-URL key ("{Wave::rib_wave_view}{AudioMontage::rib_montage_view}").
// The link target "_WhatsThis_" is no key: in a tool tip it asks for the
// widget's full What's This text.

#include "lib.qtx/source/style/help/help_text.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

// The link target of a tool tip that asks for the full What's This text.
inline constexpr char kWhatsThisLinkTarget[] = "_WhatsThis_";

// What a widget's help search yields.
struct THelpToken
{
    QString title;
    QByteArray key; // UTF-8
};

// Help key to page name, ordered by key.
using THelpPageMap = QMap<QString, QString>;

class TAssistant : public QObject
{
    Q_OBJECT

public:
    explicit TAssistant(QObject* parent = nullptr);
    ~TAssistant() override;

    // Resolves the key, opens the page (the manual's start page for an
    // empty one) and logs the page name.
    void ShowPage(const QString& key);
    // Builds the page's address below the base address (or its override)
    // and opens it; nothing when the base address is empty.
    void OpenManualPage(const QString& page);
    // "Page name is: '...'" to "Log.Assistant"; with Shift and Alt held,
    // also in a message box.
    void LogPageName(const QString& page);

    // The address ShowPage would open for a page, empty without a base.
    QString manualPageAddress(const QString& page) const;

    const QString& baseAddress() const { return m_baseAddress; }

public slots:
    // The sender is a QAction whose data is the key.
    void _ShowPageFromMessageBox();

private:
    QString m_baseAddress;
    QString m_manualFolder;
    QString m_manualStartPath;
    QString m_pluginReferenceFolder;
    QString m_versionFolder;
};

// The application's assistant; null before PostCtorInit made it or outside
// the application's life.
TAssistant* GetAssistant();
// Makes the assistant and hands it to the application; nothing without a
// GUI application or when it already has one.
void CreateAssistant();

// --- process-wide state ---
// Replaces the base address when not empty ("BetaHelp").
void SetHelpBaseOverride(const QString& address);
const QString& HelpBaseOverride();
// "tooltipLatency" of the settings group "Assistant" (ms); 0 or less
// switches the program's tool tips and the menus' hover help off.
int ToolTipLatency();
void SetToolTipLatency(int milliseconds);
// The page map of the run; filled from the mapping file on the first
// look-up that finds it empty.
THelpPageMap& HelpPageMap();
void ClearHelpPageMap();

// --- key resolution ---
// "zh", "fr", "de", "it", "ja", "es" for those interface languages, else "en".
QString GetHelpLanguageCode();
// The page to open (possibly empty); a web address is opened here, and
// openedAddress (when given) tells so.
QString ResolveHelpUrl(const QString& key, bool* openedAddress = nullptr);
// The mapped page of a normalised key with ".html", or empty.
QString FindMappedHelpUrl(const QString& key);
// The key the multi-URL key chooses for the document type in the edit
// area, or empty.
QString ParseMultiUrlKey(const QString& key);
// Opens the text when the whole of it is a web address.
bool OpenIfWebAddress(const QString& text);
bool IsWebAddress(const QString& text);
// "HelpMapper.xml" in the settings folder when there, else in "System"
// below the program folder.
QString GetHelpMapperPath();
// Reads the mapping file into the map (cleared first); whether it could be
// read. Damaged lines are dropped.
bool LoadHelpMapper(const QString& path, THelpPageMap& map);
// The key in camel case as lower case with "_" between words
// ("SaveDialog_Wave" gives "save_dialog_wave").
QString HelpKeyFromCamelCase(const QString& key);

// --- What's This and help links (Qt rich text) ---
// <a href="key">text</a>
QString UrlTag(const QString& text, const QString& key);
// "<br><br>", the help icon and a "Documentation about this topic" link;
// empty for a null key.
QString DocAboutTopic(const char* key);
// The text with a "Documentation about this topic" link (once), as rich text.
QString AppendHelpLink(const QString& text, const QString& key);
void AddHelpLinkToWhatsThis(QWidget* widget, const QString& key);
// Uses the key "in_place_rendering".
void AddHelpLinkToWhatsThis(QAction* action);
// The object name and ".html".
QString GetObjectNameHelpKey(const QWidget* widget);
// The What's This becomes a link of the text to the key (the object-name
// key when the key is empty).
void SetWhatsThisWithHelp(QWidget* widget, const QString& text, const QByteArray& key);
// The tool tip extended with the What's This: appended when both are
// short, else a "Tell me more" link after that many line breaks.
QString MergeWhatsThis(const QString& toolTip, const QString& whatsThis, int lineBreaks);
// A separator unless the menu ends with one, then the help entry whose data
// is "Transport" (text: "Help" when empty).
QAction* AddHelpAction(QMenu* menu, const QString& text);

// --- context help ---
// The help token of the widget or its nearest ancestor that has one, and
// the help button that belongs to it.
THelpToken FindWidgetHelp(QWidget* widget, QAbstractButton** helpButton = nullptr);
// The help page of the active modal widget, else of the widget.
void ShowContextHelp(QWidget* widget);

// What the assistant asks of the layers above it (documents, docking, main
// window); those layers install their entries. Neutral answers without.
struct THelpAssistantHooks
{
    // Whether the main window has an edit area, with the type name of its
    // current document ("Wave", "AudioMontage"; empty without a document);
    // false.
    std::function<bool(QString* typeName)> editAreaDocumentType;
    // The help token of a document view holding a document; false for any
    // other widget (or a view without a document).
    std::function<bool(QWidget* widget, THelpToken* token)> documentViewHelp;
    // Whether the widget is a main window, with its help token; false.
    std::function<bool(QWidget* widget, THelpToken* token)> mainWindowHelp;
    // The text of a ribbon tab; empty.
    std::function<QString(QWidget* ribbonTab)> ribbonTabText;
};
// Enters the assistant into the hooks of the layers below (help pages of
// dialogs, message boxes and the application, action help references).
void InstallHelpHooks();
THelpAssistantHooks& HelpAssistantHooks();
