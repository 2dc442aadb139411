#include "lib.qtx/source/widgets/regex_edit_box.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

#include <memory>
#include <utility>

namespace {

struct TPatternPiece
{
    int code;
    const char* label;
    const char* inserted;
    int advance;
    bool separatorAfter;
};

constexpr TPatternPiece kHead[] = {
    {1, QT_TRANSLATE_NOOP("TRegexEditBox", "Any Character"), ".", 1, false},
    {2, QT_TRANSLATE_NOOP("TRegexEditBox", "Character in Range"), "[]", 1, false},
    {3, QT_TRANSLATE_NOOP("TRegexEditBox", "Character Not in Range"), "[^]", 2, false},
};

// Codes 26 to 41: the characters that need the escape "/".
constexpr char kSpecialCharacters[] = ".[](){}?*+-|!/^$";
constexpr int kFirstSpecialCode = 26;

constexpr TPatternPiece kShortcuts[] = {
    {16, QT_TRANSLATE_NOOP("TRegexEditBox", "Any Digit (0-9)"), "/d", 2, false},
    {17, QT_TRANSLATE_NOOP("TRegexEditBox", "Any Non-Digit (not 0-9)"), "/D", 2, false},
    {18, QT_TRANSLATE_NOOP("TRegexEditBox", "Any Letter (a-z or A-Z)"), "/l", 2, false},
    {19, QT_TRANSLATE_NOOP("TRegexEditBox", "Any Non-Letter (not a-z, not A-Z)"), "/L", 2, false},
    {20, QT_TRANSLATE_NOOP("TRegexEditBox", "Any Alphabetic (a-z or A-Z or 0-9)"), "/w", 2, false},
    {21, QT_TRANSLATE_NOOP("TRegexEditBox", "Any Non-Alphabetic (not a-z, not A-Z, not 0-9)"), "/W", 2, false},
    {22, QT_TRANSLATE_NOOP("TRegexEditBox", "Number"), "/u", 2, false},
    {23, QT_TRANSLATE_NOOP("TRegexEditBox", "Number (with Possible +- Before)"), "/i", 2, false},
    {24, QT_TRANSLATE_NOOP("TRegexEditBox", "Quoted String"), "/q", 2, false},
    {25, QT_TRANSLATE_NOOP("TRegexEditBox", "Simple Word"), "/z", 2, false},
};

constexpr TPatternPiece kPresets[] = {
    {42, QT_TRANSLATE_NOOP("TRegexEditBox", "1st Word"), "/z", 2, false},
    {43, QT_TRANSLATE_NOOP("TRegexEditBox", "2nd Word"), "/z/L+{/z}", 9, false},
    {44, QT_TRANSLATE_NOOP("TRegexEditBox", "3rd Word"), "/z/L+/z/L+{/z}", 14, false},
    {45, QT_TRANSLATE_NOOP("TRegexEditBox", "Last Word"), "{/z}/L*$", 8, true},
    {46, QT_TRANSLATE_NOOP("TRegexEditBox", "1st Expression in Parentheses"), ".*?{/(.*?/)}", 12, false},
    {47, QT_TRANSLATE_NOOP("TRegexEditBox", "2nd Expression in Parentheses"), ".*?/(.*?{/(.*?/)}", 17, false},
    {48, QT_TRANSLATE_NOOP("TRegexEditBox", "3rd Expression in Parentheses"), ".*?/(.*?/(.*?{/(.*?/)}", 22, false},
    {49, QT_TRANSLATE_NOOP("TRegexEditBox", "Last Expression in Parentheses"), ".*{/(.*?/)}.*$", 14, true},
    {50, QT_TRANSLATE_NOOP("TRegexEditBox", "1st Expression in Brackets"), ".*?{/[.*?/]}", 12, false},
    {51, QT_TRANSLATE_NOOP("TRegexEditBox", "2nd Expression in Brackets"), ".*?/[.*?{/[.*?/]}", 17, false},
    {52, QT_TRANSLATE_NOOP("TRegexEditBox", "3rd Expression in Brackets"), ".*?/[.*?/[.*?{/[.*?/]}", 22, false},
    {53, QT_TRANSLATE_NOOP("TRegexEditBox", "Last Expression in Brackets"), ".*{/[.*?/]}.*$", 14, false},
};

constexpr TPatternPiece kTail[] = {
    {4, QT_TRANSLATE_NOOP("TRegexEditBox", "0 or 1 Match (1 if Possible)"), "?", 1, false},
    {5, QT_TRANSLATE_NOOP("TRegexEditBox", "0 or 1 Match (0 if Possible)"), "??", 2, false},
    {6, QT_TRANSLATE_NOOP("TRegexEditBox", "0 or More Matches (as Many as Possible)"), "*", 1, false},
    {7, QT_TRANSLATE_NOOP("TRegexEditBox", "0 or More Matches (as Few as Possible)"), "*?", 2, false},
    {8, QT_TRANSLATE_NOOP("TRegexEditBox", "1 or More Matches (as Many as Possible)"), "+", 1, false},
    {9, QT_TRANSLATE_NOOP("TRegexEditBox", "1 or More Matches (as Few as Possible)"), "+?", 2, true},
    {10, QT_TRANSLATE_NOOP("TRegexEditBox", "Or"), "|", 1, false},
    {11, QT_TRANSLATE_NOOP("TRegexEditBox", "Not"), "!", 1, true},
    {13, QT_TRANSLATE_NOOP("TRegexEditBox", "Generic Group"), "()", 1, false},
    {12, QT_TRANSLATE_NOOP("TRegexEditBox", "Capture"), "{}", 1, true},
    {14, QT_TRANSLATE_NOOP("TRegexEditBox", "Beginning of Text"), "^", 1, false},
    {15, QT_TRANSLATE_NOOP("TRegexEditBox", "End of Text"), "$", 1, false},
};

QString Translated(const char* text)
{
    return QCoreApplication::translate("TRegexEditBox", text);
}

void AddPieces(QMenu* menu, const TPatternPiece* begin, const TPatternPiece* end)
{
    for (const TPatternPiece* piece = begin; piece != end; ++piece) {
        menu->addAction(Translated(piece->label))->setData(piece->code);
        if (piece->separatorAfter)
            menu->addSeparator();
    }
}

// The inserted text and the cursor advance of a code; an empty text for an
// unknown code.
std::pair<QString, int> PieceOf(int code)
{
    if (code >= kFirstSpecialCode && code < kFirstSpecialCode + int(sizeof(kSpecialCharacters) - 1))
        return {u'/' + QChar::fromLatin1(kSpecialCharacters[code - kFirstSpecialCode]), 2};
    auto find = [code](const auto& pieces) -> const TPatternPiece* {
        for (const TPatternPiece& piece : pieces) {
            if (piece.code == code)
                return &piece;
        }
        return nullptr;
    };
    const TPatternPiece* piece = find(kHead);
    if (!piece)
        piece = find(kShortcuts);
    if (!piece)
        piece = find(kPresets);
    if (!piece)
        piece = find(kTail);
    return piece ? std::pair{QString::fromLatin1(piece->inserted), piece->advance} : std::pair{QString(), 0};
}

} // namespace

TRegexEditBox::TRegexEditBox(QWidget* parent)
    : TLineEdit(parent, QColor(), QColor(), false)
{
    setWhatsThisText(tr("This text should be a <a href=\"regex.html\">Regular Expression</a>. A dedicated menu is "
                        "available to facilitate its completion."));
}

TRegexEditBox::~TRegexEditBox() = default;

void TRegexEditBox::createInnerWidget()
{
    TLineEdit::createInnerWidget();
    setEraseButton(true);
    setDropDownButton(true);
    setHelpMode(1);
    connect(this, &TLineEdit::signalRightButtonPressed, this, &TRegexEditBox::_ShowPopup, Qt::UniqueConnection);
}

void TRegexEditBox::setHelpMode(int32_t mode)
{
    m_helpMode = mode;
    if (TLineEditButton* button =
            setRightButtonIcon(mode == 1 ? NamedIcon(QStringLiteral("regular_expression 16")) : QIcon()))
        button->setEnabled(true);
}

QMenu* TRegexEditBox::createPatternMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setTitle(tr("Shortcuts"));
    AddPieces(menu, std::begin(kHead), std::end(kHead));
    QMenu* special = menu->addMenu(tr("Special Characters"));
    for (int i = 0; kSpecialCharacters[i]; ++i) {
        special->addAction(QString(QChar::fromLatin1(kSpecialCharacters[i])))->setData(kFirstSpecialCode + i);
    }
    AddPieces(menu->addMenu(tr("Shortcuts")), std::begin(kShortcuts), std::end(kShortcuts));
    AddPieces(menu->addMenu(tr("Presets")), std::begin(kPresets), std::end(kPresets));
    menu->addSeparator();
    AddPieces(menu, std::begin(kTail), std::end(kTail));
    return menu;
}

bool TRegexEditBox::insertPattern(int code)
{
    const auto [text, advance] = PieceOf(code);
    if (text.isEmpty())
        return false;
    insertAtCursor(text, advance);
    return true;
}

void TRegexEditBox::_ShowPopup(const QRect& rectButtonGlobal)
{
    if (m_helpMode != 1)
        return;
    const std::unique_ptr<QMenu> menu(createPatternMenu(this));
    const bool validAnchor = rectButtonGlobal.right() >= rectButtonGlobal.left()
                             && rectButtonGlobal.bottom() >= rectButtonGlobal.top();
    const QPoint position = validAnchor
                                ? QPoint(rectButtonGlobal.left() - 20, rectButtonGlobal.bottom())
                                : QPoint(QCursor::pos().x() - menu->width() / 2, mapToGlobal(rect().bottomLeft()).y());
    const QAction* chosen = menu->exec(position);
    if (chosen && chosen->data().isValid())
        insertPattern(chosen->data().toInt());
}
