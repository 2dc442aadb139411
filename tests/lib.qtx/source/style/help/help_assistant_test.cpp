#include "lib.qtx/source/style/help/help_assistant.h"

#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>

#include <optional>

namespace {

// Catches what the assistant hands to the desktop's web browser.
class TOpenedAddresses : public QObject
{
    Q_OBJECT

public:
    QStringList addresses;

public slots:
    void open(const QUrl& url) { addresses.append(url.toString()); }
};

const char kHelpTestMapper[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<HelpMapper>
<!-- pages of the manual -->
<Korvane>meters_vu</Korvane>
<Product>Zentho</Product>
<Doc>meters-vu</Doc>
  <Korvane> file_browser </Korvane>
<Doc>file-browser.html</Doc>
<Doc>transport-bar</Doc>
<Korvane>transport</Korvane>
<Korvane>save_dialog_wave</Korvane>
<Doc>save-dialog</Doc>
<Korvane>plugin_eq</Korvane>
<Doc>_shared_equalizer</Doc>
<Korvane>rib_wave_view</Korvane>
<Doc>wave-view</Doc>
<Korvane>rib_montage_view</Korvane>
<Doc>montage-view</Doc>
</HelpMapper>
)";

// Each test starts with the test mapper loaded, the English interface, no
// base override, no edit area, and the URL handler installed.
class HelpAssistantFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English));
        SetHelpBaseOverride(QString());
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(LoadHelpMapper(writeMapper(kHelpTestMapper), HelpPageMap()));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_opened, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_opened, "open");
        HelpAssistantHooks() = THelpAssistantHooks();
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        HelpAssistantHooks() = THelpAssistantHooks();
        SetHelpBaseOverride(QString());
        ClearHelpPageMap();
        QLocale::setDefault(m_locale);
    }

    QString writeMapper(const QByteArray& content)
    {
        const QString path = m_folder.filePath(QStringLiteral("HelpMapper.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // The edit area shows a document of that type; none for nullopt.
    static void setEditArea(std::optional<QString> typeName)
    {
        HelpAssistantHooks().editAreaDocumentType = [typeName](QString* name) {
            if (!typeName)
                return false;
            *name = *typeName;
            return true;
        };
    }

    QTemporaryDir m_folder;
    TOpenedAddresses m_opened;
    QLocale m_locale;
};

struct THelpAddressCase
{
    const char* name;
    QLocale::Language language;
    const char* betaBase; // null: none
    const char* key;
    const char* expected; // after the base address; "=" prefix: the whole address
};

TEST_F(HelpAssistantFixture, HelpKeysOpenTheirAddresses)
{
    const THelpAddressCase cases[] = {
        {"plain key", QLocale::English, nullptr, "meters_vu", "korvane_zentho/v12/en/meters-vu.html"},
        {"German", QLocale::German, nullptr, "meters_vu", "korvane_zentho/v12/de/meters-vu.html"},
        {"French", QLocale::French, nullptr, "meters_vu", "korvane_zentho/v12/fr/meters-vu.html"},
        {"Chinese", QLocale::Chinese, nullptr, "meters_vu", "korvane_zentho/v12/zh/meters-vu.html"},
        {"Japanese", QLocale::Japanese, nullptr, "meters_vu", "korvane_zentho/v12/ja/meters-vu.html"},
        {"Italian", QLocale::Italian, nullptr, "meters_vu", "korvane_zentho/v12/it/meters-vu.html"},
        {"Spanish", QLocale::Spanish, nullptr, "meters_vu", "korvane_zentho/v12/es/meters-vu.html"},
        {"other language is English", QLocale::Dutch, nullptr, "meters_vu", "korvane_zentho/v12/en/meters-vu.html"},
        {"quotes, blanks, slash", QLocale::English, nullptr, " \"meters_vu/\" ",
         "korvane_zentho/v12/en/meters-vu.html"},
        {"page form", QLocale::English, nullptr, "file_browser.html", "korvane_zentho/v12/en/file-browser.html"},
        {"bare form", QLocale::English, nullptr, "file_browser", "korvane_zentho/v12/en/file-browser.html"},
        {"upper-case name", QLocale::English, nullptr, "Transport", "korvane_zentho/v12/en/transport-bar.html"},
        {"camel case", QLocale::English, nullptr, "SaveDialog_Wave", "korvane_zentho/v12/en/save-dialog.html"},
        {"plug-in page", QLocale::English, nullptr, "plugin_eq",
         "korvane_zentho_plug_in_reference/v12/en/_shared_equalizer.html"},
        {"start page, English", QLocale::English, nullptr, "",
         "korvane-manuals/korvane-zentho/korvane-zentho-12/"},
        {"start page, German", QLocale::German, nullptr, "",
         "de/korvane-manuals/korvane-zentho/korvane-zentho-12/"},
        {"unmapped key", QLocale::English, nullptr, "no_such_page",
         "korvane-manuals/korvane-zentho/korvane-zentho-12/"},
        {"beta base", QLocale::English, "https://beta.example.net/help/", "meters_vu",
         "=https://beta.example.net/help/korvane_zentho/v12/en/meters-vu.html"},
        {"beta base, start page", QLocale::Italian, "https://beta.example.net/help/", "",
         "=https://beta.example.net/help/it/korvane-manuals/korvane-zentho/korvane-zentho-12/"},
        {"web address", QLocale::German, nullptr, "https://example.org/Guide/page?x=1#top",
         "=https://example.org/Guide/page?x=1#top"},
        {"web address in quotes", QLocale::English, nullptr, "\"http://example.org/a\"", "=http://example.org/a"},
    };
    TAssistant assistant;
    for (const THelpAddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(QLocale(c.language));
        SetHelpBaseOverride(c.betaBase ? QString::fromLatin1(c.betaBase) : QString());
        m_opened.addresses.clear();
        assistant.ShowPage(QString::fromLatin1(c.key));
        const QString expected = QString::fromLatin1(c.expected);
        const QString address =
            expected.startsWith(u'=') ? expected.mid(1) : assistant.baseAddress() + expected;
        // One address only: a web address does not open the start page too.
        EXPECT_EQ(m_opened.addresses, QStringList{address});
    }
}

TEST_F(HelpAssistantFixture, BaseAddressEndsWithSlash)
{
    TAssistant assistant;
    EXPECT_TRUE(assistant.baseAddress().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(assistant.baseAddress().endsWith(u'/'));
}

TEST_F(HelpAssistantFixture, MultiUrlKeyFollowsTheEditArea)
{
    struct TCase
    {
        const char* key;
        std::optional<QString> editArea;
        const char* expected;
    } const cases[] = {
        {"{Wave::rib_wave_view}{AudioMontage::rib_montage_view}", QStringLiteral("Wave"), "rib_wave_view"},
        {"{Wave::rib_wave_view}{AudioMontage::rib_montage_view}", QStringLiteral("AudioMontage"), "rib_montage_view"},
        {"{Wave::rib_wave_view}{AudioMontage::rib_montage_view}", QStringLiteral("Podcast"), ""},
        {"{Wave::rib_wave_view}{AudioMontage::rib_montage_view}", std::nullopt, ""},
        {"{x}{Wave::a}", QStringLiteral("Wave"), "x"},
        {"{x}{Wave::a}", std::nullopt, "x"},
        {"{Wave::a::b}{y}", QStringLiteral("Wave"), "y"},
        {"no groups", QStringLiteral("Wave"), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        setEditArea(c.editArea);
        EXPECT_EQ(ParseMultiUrlKey(QString::fromLatin1(c.key)), QString::fromLatin1(c.expected));
    }

    // The chosen key opens its page.
    setEditArea(QStringLiteral("AudioMontage"));
    TAssistant assistant;
    assistant.ShowPage(ParseMultiUrlKey(QStringLiteral("{Wave::rib_wave_view}{AudioMontage::rib_montage_view}")));
    EXPECT_EQ(m_opened.addresses,
              QStringList{assistant.baseAddress() + QLatin1String("korvane_zentho/v12/en/montage-view.html")});
}

TEST_F(HelpAssistantFixture, MapperRecordsPairInEitherOrder)
{
    const THelpPageMap& map = HelpPageMap();
    EXPECT_EQ(map.value(QStringLiteral("transport")), QStringLiteral("transport-bar"));
    EXPECT_EQ(map.value(QStringLiteral("file_browser")), QStringLiteral("file-browser.html"));
    EXPECT_EQ(map.size(), 7);
}

TEST_F(HelpAssistantFixture, MapperEdgeRecords)
{
    const QByteArray content = "<Korvane>a</Korvane>\n"
                               "<Doc>first</Doc>\n"
                               "<Korvane>a</Korvane>\n"
                               "<Doc>second</Doc>\n"   // replaces the first page of a
                               "<Korvane>lonely</Korvane>\n" // no page: stores nothing
                               "<Korvane>open_end\n"   // without end tag: the rest of the line
                               "<Doc>page &amp; more</Doc>\n" // taken literally
                               "<korvane>lower</korvane>\n" // tags are case-sensitive
                               "<Doc>orphan</Doc>\r\n"
                               "<Korvane>crlf</Korvane>\r\n";
    THelpPageMap map;
    ASSERT_TRUE(LoadHelpMapper(writeMapper(content), map));
    EXPECT_EQ(map.value(QStringLiteral("a")), QStringLiteral("second"));
    EXPECT_FALSE(map.contains(QStringLiteral("lonely")));
    EXPECT_EQ(map.value(QStringLiteral("open_end")), QStringLiteral("page &amp; more"));
    EXPECT_FALSE(map.contains(QStringLiteral("lower")));
    EXPECT_EQ(map.value(QStringLiteral("crlf")), QStringLiteral("orphan"));
    EXPECT_EQ(map.size(), 3);
}

TEST_F(HelpAssistantFixture, DamagedMapperIsReadBounded)
{
    // An endless line and binary noise are dropped; the records around them stay.
    QByteArray content = "<Korvane>before</Korvane>\n<Doc>before-page</Doc>\n<Korvane>";
    content += QByteArray(200000, 'x');
    content += "</Korvane>\n";
    content += QByteArray("\x00\xff\xfe<Doc>\x00\n", 10);
    content += "<Korvane>after</Korvane>\n<Doc>after-page</Doc>\n";
    content += QByteArray(100000, '\n');
    content += "<Korvane>tail</Korvane>\n<Doc>tail-page</Doc>";
    THelpPageMap map;
    ASSERT_TRUE(LoadHelpMapper(writeMapper(content), map));
    EXPECT_EQ(map.value(QStringLiteral("before")), QStringLiteral("before-page"));
    EXPECT_EQ(map.value(QStringLiteral("after")), QStringLiteral("after-page"));
    EXPECT_EQ(map.value(QStringLiteral("tail")), QStringLiteral("tail-page"));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        EXPECT_LT(it.key().size(), 5000);

    THelpPageMap missing;
    missing.insert(QStringLiteral("stale"), QStringLiteral("page"));
    EXPECT_FALSE(LoadHelpMapper(m_folder.filePath(QStringLiteral("absent.xml")), missing));
    EXPECT_TRUE(missing.isEmpty());
}

TEST_F(HelpAssistantFixture, WithoutMapperEveryKeyOpensTheStartPage)
{
    ClearHelpPageMap();
    // No mapping file below the program folder of the test program.
    EXPECT_TRUE(FindMappedHelpUrl(QStringLiteral("meters_vu")).isEmpty());
    TAssistant assistant;
    assistant.ShowPage(QStringLiteral("meters_vu"));
    EXPECT_EQ(m_opened.addresses,
              QStringList{assistant.baseAddress()
                          + QLatin1String("korvane-manuals/korvane-zentho/korvane-zentho-12/")});
}

TEST_F(HelpAssistantFixture, MessageBoxEntryOpensItsKey)
{
    TAssistant assistant;
    QAction withKey(QStringLiteral("Help"));
    withKey.setData(QStringLiteral("meters_vu"));
    QAction withoutKey(QStringLiteral("Help"));
    QObject::connect(&withKey, &QAction::triggered, &assistant, &TAssistant::_ShowPageFromMessageBox);
    QObject::connect(&withoutKey, &QAction::triggered, &assistant, &TAssistant::_ShowPageFromMessageBox);
    withoutKey.trigger();
    EXPECT_TRUE(m_opened.addresses.isEmpty());
    withKey.trigger();
    EXPECT_EQ(m_opened.addresses.size(), 1);
    // Called directly, without a sender.
    assistant._ShowPageFromMessageBox();
    EXPECT_EQ(m_opened.addresses.size(), 1);
}

TEST_F(HelpAssistantFixture, CamelCaseKeys)
{
    EXPECT_EQ(HelpKeyFromCamelCase(QStringLiteral("SaveDialog_Wave")), QStringLiteral("save_dialog_wave"));
    EXPECT_EQ(HelpKeyFromCamelCase(QStringLiteral("Transport")), QStringLiteral("transport"));
    EXPECT_EQ(HelpKeyFromCamelCase(QStringLiteral("CDText")), QStringLiteral("cdtext"));
    EXPECT_EQ(HelpKeyFromCamelCase(QStringLiteral("meters_vu")), QStringLiteral("meters_vu"));
}

// --- What's This texts ---

struct TMergeCase
{
    const char* name;
    QString toolTip;
    QString whatsThis;
    QString expected;
};

TEST_F(HelpAssistantFixture, MergeWhatsThis)
{
    const QString tip120(120, u't');
    const QString rich79 = QLatin1String("<b>") + QString(72, u'w') + QLatin1String("</b>");
    const QString rich80 = QLatin1String("<b>") + QString(73, u'w') + QLatin1String("</b>");
    const QString plain73(73, u'p'); // with "<span>": 79
    const QString plain74(74, u'p');
    const QString tellMore = QStringLiteral("<a href=\"_WhatsThis_\">Tell me more</a>");
    setEditArea(QStringLiteral("Wave"));
    const TMergeCase cases[] = {
        {"short: bold tip, paragraph, What's This", tip120, rich79,
         QLatin1String("<b>") + tip120 + QLatin1String("</b><p>") + rich79},
        {"200 characters: link", tip120, rich80,
         QLatin1String("<span>") + tip120 + QLatin1String("<br><br>") + tellMore},
        {"plain What's This counts its span, short", tip120, plain73,
         QLatin1String("<b>") + tip120 + QLatin1String("</b><p><span>") + plain73},
        {"plain What's This counts its span, long", tip120, plain74,
         QLatin1String("<span>") + tip120 + QLatin1String("<br><br>") + tellMore},
        {"contained rich text", QStringLiteral("Cut<p><i>Removes</i>"), QStringLiteral("<i>Removes</i>"),
         QStringLiteral("Cut<p><i>Removes</i>")},
        {"empty What's This", QStringLiteral("Cut"), QString(), QStringLiteral("Cut")},
        {"same text", QStringLiteral("Cut"), QStringLiteral("Cut"), QStringLiteral("Cut")},
        {"tip with line break stays plain weight", QStringLiteral("Cut<br>Ctrl+X"), QStringLiteral("Removes"),
         QStringLiteral("Cut<br>Ctrl+X<p><span>Removes")},
        {"plain texts are escaped", QStringLiteral("a < b & c"), QStringLiteral("x <= y\nz"),
         QStringLiteral("<b>a &lt; b &amp; c</b><p><span>x &lt;= y<br>z")},
        {"long tip with a link stays", QLatin1String("<a href=\"k\">k</a>") + tip120, rich80,
         QLatin1String("<a href=\"k\">k</a>") + tip120},
        {"multi-URL key", QStringLiteral("View"),
         QStringLiteral("{Wave::rib_wave_view}{AudioMontage::rib_montage_view}"),
         QStringLiteral("<span>View<a href=\"rib_wave_view\">Tell me more</a>")},
    };
    for (const TMergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergeWhatsThis(c.toolTip, c.whatsThis, 2), c.expected);
    }
}

TEST_F(HelpAssistantFixture, HelpLinksInWhatsThis)
{
    QWidget notes;
    notes.setObjectName(QStringLiteral("notes"));
    SetWhatsThisWithHelp(&notes, QStringLiteral("Notes <&> more"), QByteArray());
    EXPECT_EQ(notes.whatsThis(), QStringLiteral("<a href=\"notes.html\">Notes &lt;&amp;&gt; more</a>"));
    SetWhatsThisWithHelp(&notes, QStringLiteral("Notes"), QByteArrayLiteral("meters_vu"));
    EXPECT_EQ(notes.whatsThis(), QStringLiteral("<a href=\"meters_vu\">Notes</a>"));

    // The documentation link is added once; plain text is escaped first.
    QWidget panel;
    panel.setWhatsThis(QStringLiteral("Gain & pan\nper channel"));
    AddHelpLinkToWhatsThis(&panel, QStringLiteral("mixer"));
    const QString once = panel.whatsThis();
    EXPECT_EQ(once, QStringLiteral("<span>Gain &amp; pan<br>per channel<br><br>"
                                   "<a href=\"mixer\">Documentation about this topic</a>"));
    AddHelpLinkToWhatsThis(&panel, QStringLiteral("mixer"));
    EXPECT_EQ(panel.whatsThis(), once);
    AddHelpLinkToWhatsThis(static_cast<QWidget*>(nullptr), QStringLiteral("mixer"));

    QAction render(QStringLiteral("Render"));
    render.setWhatsThis(QStringLiteral("<b>Renders</b>"));
    AddHelpLinkToWhatsThis(&render);
    EXPECT_TRUE(render.whatsThis().endsWith(
        QLatin1String("<a href=\"in_place_rendering\">Documentation about this topic</a>")));

    EXPECT_TRUE(DocAboutTopic(nullptr).isEmpty());
    const QString topic = DocAboutTopic("meters_vu");
    EXPECT_TRUE(topic.startsWith(QLatin1String("<br><br><img src='")));
    EXPECT_TRUE(topic.endsWith(QString(2, QChar(0x00A0))
                               + QLatin1String("<a href=\"meters_vu\">Documentation about this topic</a>")));
    EXPECT_TRUE(topic.contains(QLatin1String("help 16")));
}

TEST_F(HelpAssistantFixture, HelpActionOfAMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Play"));
    QAction* help = AddHelpAction(&menu, QString());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("Help"));
    EXPECT_EQ(help->data().toString(), QStringLiteral("Transport"));
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_TRUE(menu.actions().at(1)->isSeparator());

    menu.addSeparator();
    AddHelpAction(&menu, QStringLiteral("Help About the Transport Bar"));
    ASSERT_EQ(menu.actions().size(), 5);
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("Help About the Transport Bar"));
    EXPECT_EQ(AddHelpAction(nullptr, QString()), nullptr);
}

TEST_F(HelpAssistantFixture, WidgetHelpComesFromTheNearestAncestor)
{
    QWidget window;
    window.setProperty("_cm_HelpUrl", QByteArrayLiteral("window_key"));
    auto* page = new QWidget(&window);
    page->setProperty("_cm_HelpUrl", QByteArrayLiteral("meters_vu"));
    page->setProperty("_cm_HelpTitle", QStringLiteral("VU meter"));
    auto* button = new QPushButton(page);
    auto* slider = new QSlider(page);
    auto* knob = new QWidget(slider);
    auto* plain = new QWidget(&window);

    THelpToken token = FindWidgetHelp(button);
    EXPECT_EQ(token.key, QByteArrayLiteral("meters_vu"));
    EXPECT_EQ(token.title, QStringLiteral("VU meter"));
    // The search stops at a slider.
    EXPECT_TRUE(FindWidgetHelp(knob).key.isEmpty());
    // A window is searched itself but not beyond.
    EXPECT_EQ(FindWidgetHelp(plain).key, QByteArrayLiteral("window_key"));
    EXPECT_TRUE(FindWidgetHelp(nullptr).key.isEmpty());

    // A main window answers with its token and its help button.
    QWidget mainWindow;
    auto* helpButton = new QPushButton(&mainWindow);
    helpButton->setObjectName(QStringLiteral("m_qtx_helpButton"));
    auto* inside = new QWidget(&mainWindow);
    HelpAssistantHooks().mainWindowHelp = [&](QWidget* widget, THelpToken* found) {
        if (widget != &mainWindow)
            return false;
        found->key = QByteArrayLiteral("main_window");
        return true;
    };
    QAbstractButton* foundButton = nullptr;
    token = FindWidgetHelp(inside, &foundButton);
    EXPECT_EQ(token.key, QByteArrayLiteral("main_window"));
    EXPECT_EQ(foundButton, helpButton);
}

TEST_F(HelpAssistantFixture, ToolTipLatencyGroup)
{
    TAutoSetting* group = FindAutoSettingGroup("Assistant");
    ASSERT_NE(group, nullptr);
    const int kept = ToolTipLatency();
    SetToolTipLatency(250);
    const QByteArray written = WrittenGroup(*group);
    SetToolTipLatency(0);
    ReadGroup(*group, written);
    EXPECT_EQ(ToolTipLatency(), 250);
    // Damaged bytes read as empty: the default.
    ReadGroup(*group, QByteArrayLiteral("\x01\x02garbage"));
    EXPECT_EQ(ToolTipLatency(), 700);
    SetToolTipLatency(kept);
}

TEST(HelpTextTest, PrepareRichText)
{
    struct TCase
    {
        const char* name;
        const char* text;
        const char* expected;
    } const cases[] = {
        {"plain text is escaped", "Save \"a<1>&c.wav\"", "<span>Save &quot;a&lt;1&gt;&amp;c.wav&quot;"},
        {"rich text stays", "<b>Bold</b> & more", "<b>Bold</b> & more"},
        {"line breaks", "one\r\ntwo\nthree", "<span>one<br>two<br>three"},
        {"lists lose their line feeds", "<p>Items:<ul>\n<li>a</li>\n</ul>\nend",
         "<p>Items:<ul><li>a</li></ul><br>end"},
        {"empty", "", "<span>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrepareRichText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
    // The display form keeps a text marked as finished.
    EXPECT_EQ(PrepareHelpTextForDisplay(QStringLiteral("__NoBeautifyProcess__a <b"), true), QStringLiteral("a <b"));
}

} // namespace

#include "help_assistant_test.moc"
