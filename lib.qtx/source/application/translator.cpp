#include "lib.qtx/source/application/translator.h"

#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/application_thread.h"
#include "lib.qtx/source/application/common_words.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/rich_text.h"

#include <QtCore/QThread>

#include <mutex>

namespace {

std::mutex gTokenTableMutex;
std::shared_ptr<const TTokenTable> gTokenTable;
bool gRebuildsWithScheme = false; // main thread only
// Building translates common words, which would ask for the table again.
thread_local bool tBuildingTokenTable = false;

// The pictures follow the colour scheme: the table is built anew after
// every change. Registered once, from the main thread.
void RebuildWithSchemeChanges()
{
    if (gRebuildsWithScheme || !OnMainThread())
        return;
    if (TGuiApplication* application = TheGuiApplication()) {
        gRebuildsWithScheme = true;
        application->addThemeChangedCallback([] { RebuildTokenTable(); });
    }
}

QPixmap NamedPicture(const QString& name)
{
    const auto& pixmap = GuiHooks().namedIconPixmap;
    return pixmap ? pixmap(name) : QPixmap();
}

std::shared_ptr<const TTokenTable> MakeTokenTable()
{
    auto table = std::make_shared<TTokenTable>();
    const TApplication* application = TheApplication();
    const QString productName = application ? application->options().productName
                                            : QCoreApplication::applicationName();
    const QString longName = application ? application->options().productAndEdition : productName;
    const auto add = [&table](const char* token, const QString& value) {
        table->tokens.append(QLatin1String(token));
        table->values.append(value);
    };
    add("$APP_NAME$", productName);
    add("$APP_NAME_LONG$", longName);
    add("$Win$", CommonText(CommonTextWin));
    add("$then$", u' ' + CommonText(CommonTextThen) + u' ');
    add("$Explorer$", CommonText(CommonTextFileExplorer));
    add("$theExplorer$", CommonText(CommonTextTheFileExplorer));
    add("$CtrlKey$", CommonText(CommonTextControlKey));
    add("$WinKey$", CommonText(CommonTextWindowsKey));
    add("$AltKey$", CommonText(CommonTextAlternateKey));
    add("$ShiftKey$", CommonText(CommonTextShiftKey));
    add("$WARNING$", QString(QChar(0x26A0)));
    add("$INFO$", QString(QChar(0x2139)));
    add("$CHECK$", HtmlIconTag("check 12", 0, 1));
    add("$CHECK_RED$", HtmlPixmapTag(NamedPicture(QStringLiteral("check_red 12")), 0, 1));
    add("$ADVANCED$", QString::fromUcs4(U"\U0001F4A1"));
    add("$TIP$", QString::fromUcs4(U"\U0001F4A1"));
    return table;
}

// The name of the custom file browser, when the user chose one.
QString CustomFileBrowserName()
{
    const auto& name = GuiHooks().customFileBrowserName;
    return name ? name() : QString();
}

} // namespace

std::shared_ptr<const TTokenTable> TokenTable()
{
    RebuildWithSchemeChanges();
    {
        const std::lock_guard lock(gTokenTableMutex);
        if (gTokenTable)
            return gTokenTable;
    }
    RebuildTokenTable();
    const std::lock_guard lock(gTokenTableMutex);
    return gTokenTable;
}

void RebuildTokenTable()
{
    if (tBuildingTokenTable)
        return;
    tBuildingTokenTable = true;
    // Built aside, then swapped in whole: readers keep the table they took.
    std::shared_ptr<const TTokenTable> table = MakeTokenTable();
    tBuildingTokenTable = false;
    const std::lock_guard lock(gTokenTableMutex);
    gTokenTable = std::move(table);
}

void ReplaceTokens(QString& text, const TTokenTable& table)
{
    const qsizetype count = table.tokens.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (text.contains(table.tokens[i]))
            text.replace(table.tokens[i], table.values[i]);
    }
}

TTranslator::TTranslator(QObject* parent, bool passThrough)
    : QTranslator(parent)
    , m_passThrough(passThrough)
{
}

TTranslator::~TTranslator() = default;

bool TTranslator::isEmpty() const
{
    return !m_passThrough && QTranslator::isEmpty();
}

QString TTranslator::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    // Sources are UTF-8, as Qt's own tr() reads them.
    QString text = m_passThrough || !m_enabled ? QString::fromUtf8(sourceText)
                                               : QTranslator::translate(context, sourceText, disambiguation, n);
    if (text.contains(u'$'))
        replaceTokenVariables(text);
    if (text.contains(QLatin1String("...")))
        text.replace(QLatin1String("..."), QString(QChar(0x2026)));
    return text;
}

void TTranslator::replaceTokenVariables(QString& text) const
{
    if (tBuildingTokenTable)
        return;
    const std::shared_ptr<const TTokenTable> table = TokenTable();
    if (!table)
        return;
    if (text.contains(QLatin1String("$Explorer$"))) {
        const QString browser = CustomFileBrowserName();
        if (!browser.isEmpty())
            text.replace(QLatin1String("$Explorer$"), browser);
    }
    ReplaceTokens(text, *table);
}
