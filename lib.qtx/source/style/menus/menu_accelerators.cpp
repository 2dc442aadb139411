// Automatic keyboard accelerators of menu entries. Assigned on every showing
// of a menu; linear in its entries per pass.

#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>

#include <array>

namespace {

// Indexed by the upper-case form of a character; U+00FF's upper case is U+0178.
using TAcceleratorTable = std::array<bool, 0x180>;

const TAcceleratorTable& AcceleratorTable()
{
    static const TAcceleratorTable table = [] {
        TAcceleratorTable made{};
        QString latin1 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        for (char16_t c = 0xC0; c <= 0xFF; ++c)
            latin1 += QChar(c);
        for (const QChar c : latin1.toUpper())
            made[c.unicode()] = true;
        return made;
    }();
    return table;
}

bool InAcceleratorTable(char16_t upper)
{
    return upper < 0x180 && AcceleratorTable()[upper];
}

struct TAcceleratorPass
{
    QList<char16_t> usedKeys;
    QSet<const QAction*> done;
};

// Takes the first qualifying position of the candidates; true when one did.
bool TryAccelerator(QAction* action, const QString& text, qsizetype index, TAcceleratorPass& pass)
{
    if (index < 0 || index >= text.size())
        return false;
    const char16_t upper = text[index].toUpper().unicode();
    if (pass.usedKeys.contains(upper) || !InAcceleratorTable(upper))
        return false;
    QString marked = text;
    marked.insert(index, u'&');
    action->setText(marked);
    pass.usedKeys.append(upper);
    pass.done.insert(action);
    return true;
}

bool AcceleratorWordStart(const QString& text, qsizetype index)
{
    return index == 0 || !IsAcceleratorCharacter(text[index - 1]);
}

void AssignAcceleratorsToMenu(QMenu* menu)
{
    static const QRegularExpression singleCapital(QStringLiteral("(?:\\b|^)[0-9A-Z](?:\\b|$)"));
    const QList<QAction*> actions = menu->actions();
    TAcceleratorPass pass;
    bool needsWork = false;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        if (action->menu()) {
            needsWork = true;
            continue;
        }
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        if (mnemonic.isEmpty()) {
            needsWork = true;
        } else {
            pass.done.insert(action);
            pass.usedKeys.append(char16_t(mnemonic[0].key()));
        }
    }
    if (!needsWork)
        return;

    for (int round = 1; round <= 3; ++round) {
        for (QAction* action : actions) {
            if (action->isSeparator() || pass.done.contains(action))
                continue;
            if (QMenu* sub = action->menu()) {
                AssignAcceleratorsToMenu(sub);
                continue;
            }
            const QString text = action->text();
            const qsizetype tab = text.indexOf(u'\t');
            const qsizetype end = tab < 0 ? text.size() : tab;
            if (round == 1) {
                const QRegularExpressionMatch match = singleCapital.match(text);
                if (match.hasMatch() && match.capturedStart() < end)
                    TryAccelerator(action, text, match.capturedStart(), pass);
            } else if (round == 2) {
                if (end > 0)
                    TryAccelerator(action, text, 0, pass);
            } else {
                const std::array<bool (*)(const QString&, qsizetype), 4> tries = {
                    [](const QString& t, qsizetype i) { return AcceleratorWordStart(t, i) && t[i].isUpper(); },
                    [](const QString& t, qsizetype i) { return AcceleratorWordStart(t, i); },
                    [](const QString& t, qsizetype i) { return t[i].isUpper(); },
                    [](const QString&, qsizetype) { return true; },
                };
                bool assigned = false;
                for (const auto& isCandidate : tries) {
                    for (qsizetype i = 0; i < end && !assigned; ++i) {
                        if (isCandidate(text, i))
                            assigned = TryAccelerator(action, text, i, pass);
                    }
                    if (assigned)
                        break;
                }
            }
        }
    }
}

} // namespace

bool IsAcceleratorCharacter(QChar c)
{
    return InAcceleratorTable(c.toUpper().unicode());
}

void AssignMenuAccelerators(QMenu* menu)
{
    if (menu)
        AssignAcceleratorsToMenu(menu);
}
