#include "lib.qtx/source/actions/application_services.h"

#include "lib.qtx/source/application/common_words.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/hint_texts.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/application/translator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>

namespace ActionServices {

namespace {

bool gTemporaryMessagesEnabled = true;
int gToolTipDelay = 700;

} // namespace

bool TemporaryMessagesEnabled()
{
    if (const TGuiApplication* application = TheGuiApplication())
        return application->temporaryMessagesEnabled;
    return gTemporaryMessagesEnabled;
}

void SetTemporaryMessagesEnabled(bool enabled)
{
    if (TGuiApplication* application = TheGuiApplication())
        application->temporaryMessagesEnabled = enabled;
    gTemporaryMessagesEnabled = enabled;
}

int ToolTipDelay()
{
    return gToolTipDelay;
}

void SetToolTipDelay(int milliseconds)
{
    gToolTipDelay = milliseconds;
}

bool ActionContextsOverlap(uint32_t a, uint32_t b)
{
    if (const TGuiApplication* application = TheGuiApplication())
        return application->shortcutContextsOverlap(int(a), int(b));
    return a == b;
}

QWidget* ApplicationMainWindow()
{
    const TGuiApplication* application = TheGuiApplication();
    return application ? application->mainWindow() : nullptr;
}

void ShowCornerMessage(const QString& text)
{
    auto* window = qobject_cast<QMainWindow*>(ApplicationMainWindow());
    if (window && window->centralWidget())
        ShowTempActionMessage(text, window->centralWidget());
}

void ShowTempInfo(const QString& text, int durationMs)
{
    if (TheGuiApplication())
        ShowTempInfoMessage(text, durationMs);
}

void ShowTempOption(bool activated)
{
    if (TheGuiApplication())
        ShowTempOptionMessage(activated);
}

QString ShortcutHintText(const QAction* action)
{
    return ::ShortcutHintText(action, ShortcutTextBold);
}

QString HtmlBulletList(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    QString result;
    bool inList = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const bool item = line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "));
        if (item) {
            if (!inList)
                result += QLatin1String("<ul>");
            inList = true;
            result += QLatin1String("<li>") + line.mid(2) + QLatin1String("</li>");
            continue;
        }
        if (inList)
            result += QLatin1String("</ul>");
        else if (i > 0)
            result += u'\n';
        inList = false;
        result += line;
    }
    if (inList)
        result += QLatin1String("</ul>");
    return result;
}

QString HtmlFontColor(const QString& text, const QColor& color)
{
    return ::HtmlFontColor(text, color);
}

QString NavigationKeySymbol(int key, const QString& prefix, const QString& suffix)
{
    char16_t symbol = 0;
    switch (key) {
    case Qt::Key_Home:
        symbol = 0x2B66;
        break;
    case Qt::Key_End:
        symbol = 0x2B68;
        break;
    case Qt::Key_Left:
        symbol = 0x2B60;
        break;
    case Qt::Key_Up:
        symbol = 0x2B61;
        break;
    case Qt::Key_Right:
        symbol = 0x2B62;
        break;
    case Qt::Key_Down:
        symbol = 0x2B63;
        break;
    case Qt::Key_PageUp:
        symbol = 0x2B7B;
        break;
    case Qt::Key_PageDown:
        symbol = 0x2B7D;
        break;
    default:
        return {};
    }
    return prefix + QChar(symbol) + suffix;
}

QString ThenSeparator()
{
    QString text = QStringLiteral("$then$");
    if (const std::shared_ptr<const TTokenTable> table = TokenTable())
        ReplaceTokens(text, *table);
    return text;
}

QString CommonWord(ECommonWord word)
{
    switch (word) {
    case ECommonWord::ControlKey:
        return CommonText(CommonTextControlKey);
    case ECommonWord::WindowsKey:
        return CommonText(CommonTextWindowsKey);
    case ECommonWord::AlternateKey:
        return CommonText(CommonTextAlternateKey);
    case ECommonWord::ShiftKey:
        return CommonText(CommonTextShiftKey);
    case ECommonWord::Ctrl:
        return CommonText(CommonTextCtrl);
    case ECommonWord::Win:
        return CommonText(CommonTextWin);
    case ECommonWord::Alt:
        return CommonText(CommonTextAlt);
    case ECommonWord::Shft:
        return CommonText(CommonTextShft);
    }
    return {};
}

QObject* FindSlotOwner(QObject* from, const char* signature)
{
    const QByteArray normalised = QMetaObject::normalizedSignature(signature);
    for (QObject* object = from; object; object = object->parent()) {
        if (object->metaObject()->indexOfSlot(normalised.constData()) >= 0)
            return object;
    }
    return nullptr;
}

} // namespace ActionServices
