#include "lib.qtx/source/application/common_words.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/translator.h"

#include <gtest/gtest.h>

#include <QtCore/QTranslator>

#include <QtCore/QCoreApplication>

namespace {

// A translator installed for one test; the hooks it reads are put back.
class TranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GuiHooks();
        QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
        RebuildTokenTable();
    }
    void TearDown() override
    {
        GuiHooks() = m_saved;
        RebuildTokenTable();
    }

    QString translated(const char* text) const { return m_translator.translate("Test", text); }

    TTranslator m_translator{nullptr, true};

private:
    TGuiHooks m_saved;
};

TEST_F(TranslatorTest, TokensAndEllipsis)
{
    const struct
    {
        const char* source;
        QString expected;
    } cases[] = {
        {"Quit $APP_NAME$...", "Quit Korvane" + QString(QChar(0x2026))},
        {"plain text", "plain text"},
        {"Reveal in $Explorer$ and $theExplorer$", "Reveal in File Manager and the File Manager"},
        {"A$then$B", "A then B"},
        {"$ShiftKey$ $CtrlKey$ $AltKey$ $WinKey$ $Win$", "Shift Key Control Key Alternate Key Super Key Super"},
        {"$WARNING$$INFO$", QString(QChar(0x26A0)) + QChar(0x2139)},
        {"$app_name$", "$app_name$"},
        {"$UNKNOWN$", "$UNKNOWN$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translated(c.source), c.expected) << c.source;
}

TEST_F(TranslatorTest, ACustomFileBrowserReplacesOnlyTheExplorerToken)
{
    GuiHooks().customFileBrowserName = [] { return QStringLiteral("Dolphin"); };
    EXPECT_EQ(translated("$Explorer$ / $theExplorer$"), "Dolphin / the File Manager");
    GuiHooks().customFileBrowserName = [] { return QString(); };
    EXPECT_EQ(translated("$Explorer$"), "File Manager");
}

TEST_F(TranslatorTest, PicturesRepeatPerToken)
{
    const QString text = translated("$CHECK$ a $CHECK$");
    EXPECT_EQ(text.count("<img src='check 12'/>"), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QString(QChar(0x00A0)) + " a ")) << "one no-break space after each picture";
}

TEST_F(TranslatorTest, AnEmptyCatalogueFallsThroughUnlessPassThrough)
{
    TTranslator catalogue(nullptr, false);
    EXPECT_TRUE(catalogue.translate("Test", "$APP_NAME$").isNull()) << "Qt's own source text follows";
    EXPECT_TRUE(catalogue.isEmpty());
    EXPECT_FALSE(m_translator.isEmpty()) << "a pass-through translator always answers";
    catalogue.setEnabled(false);
    EXPECT_EQ(catalogue.translate("Test", "$APP_NAME$"), "Korvane");
}

TEST_F(TranslatorTest, ARebuiltTableDoesNotChangeTheOneAReaderHolds)
{
    const std::shared_ptr<const TTokenTable> held = TokenTable();
    ASSERT_TRUE(held);
    const QStringList values = held->values;
    QCoreApplication::setApplicationName(QStringLiteral("Other"));
    RebuildTokenTable();
    EXPECT_EQ(held->values, values) << "the reader's snapshot stays whole";
    EXPECT_NE(TokenTable(), held);
    EXPECT_EQ(translated("$APP_NAME$"), "Other");
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
}

TEST(CommonWords, TheTableIsFilledAroundTheQuotationMarks)
{
    QString table[CommonTextCount];
    table[CommonTextOpeningQuote] = QStringLiteral("<<");
    table[16] = QStringLiteral("kept");
    FillCommonStrings(table);
    const struct
    {
        ECommonText index;
        const char* text;
    } cases[] = {
        {CommonTextUntitled, "Untitled"},
        {CommonTextOperationFailed, "Error. The operation could not be carried out."},
        {CommonTextThen, "then"},
        {CommonTextFileExplorer, "File Manager"},
        {CommonTextWindowsKey, "Super Key"},
        {CommonTextWin, "Super"},
        {CommonTextControlKey, "Control Key"},
        {CommonTextTheFinder, "the Finder"},
        {CommonTextFactoryDefaultSettings, "Factory Default Settings"},
        {CommonTextDefault, "Default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table[c.index], QLatin1String(c.text)) << c.index;
    EXPECT_EQ(table[CommonTextOpeningQuote], "<<");
    EXPECT_EQ(table[16], "kept");
    EXPECT_EQ(CommonText(CommonTextShft), "Shft") << "without an application";
    FillCommonStrings(nullptr);
}

// Answers three texts, each only under its context and disambiguation.
class TCommonWordsTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int) const override
    {
        const QByteArray where = QByteArray(context) + '|' + sourceText + '|' + disambiguation;
        if (where == "Common|File Manager|LinuxOnly")
            return QStringLiteral("Dateimanager");
        if (where == "QShortcut|then|")
            return QStringLiteral("dann");
        if (where == "QFile|Default|PresetName")
            return QStringLiteral("Standard");
        return QString();
    }
};

TEST(CommonWords, EntriesTakeTheTranslationsOfTheirContexts)
{
    TCommonWordsTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QString table[CommonTextCount];
    FillCommonStrings(table);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(table[CommonTextFileExplorer], "Dateimanager");
    EXPECT_EQ(table[CommonTextThen], "dann");
    EXPECT_EQ(table[CommonTextDefault], "Standard");
    EXPECT_EQ(table[CommonTextUnknown], "Unknown") << "untranslated: the English text";
}

} // namespace
