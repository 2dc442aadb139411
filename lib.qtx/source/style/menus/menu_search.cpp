// The search field of a menu and the filter it runs on every edit.

#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"

#include "lib.qtx/source/widgets/line_edit.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QActionEvent>
#include <QtWidgets/QWidgetAction>

namespace {

// The text as the user reads it: mnemonic ampersands gone, "&&" one "&".
QString MenuSearchPlainText(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                plain += u'&';
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

void MenuSearchCollectHidden(const QMenu* menu, QList<QAction*>& out)
{
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            out.append(action);
        if (const QMenu* sub = action->menu())
            MenuSearchCollectHidden(sub, out);
    }
}

QVariantList MenuSearchValues(const char* first, const QVariantList& more)
{
    QVariantList values{QVariant(QByteArray(first))};
    values += more;
    return values;
}

} // namespace

bool FilterMenuEntries(QMenu* menu, const QString& text, const QVariantList& keep, const QVariantList& hide,
                       bool matchTitles)
{
    if (text.isEmpty()) {
        QList<QAction*> hidden;
        MenuSearchCollectHidden(menu, hidden);
        for (QAction* action : std::as_const(hidden)) {
            action->setVisible(true);
            action->setEnabled(true);
        }
        return false;
    }
    const bool titleMatches = matchTitles && MenuSearchPlainText(menu->title()).contains(text, Qt::CaseInsensitive);
    QList<QPair<QAction*, bool>> changes;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        bool wanted;
        const QVariant data = action->data();
        if (data.isValid() && hide.contains(data))
            wanted = false;
        else if (data.isValid() && keep.contains(data))
            wanted = true;
        else if (QMenu* sub = action->menu())
            wanted = !FilterMenuEntries(sub, text, keep, hide, matchTitles);
        else
            wanted = (!action->text().isEmpty()
                      && MenuSearchPlainText(action->text()).contains(text, Qt::CaseInsensitive))
                     || titleMatches;
        if (wanted != action->isVisible())
            changes.append({action, wanted});
    }
    for (const auto& [action, wanted] : std::as_const(changes)) {
        action->setVisible(wanted);
        action->setEnabled(wanted);
    }
    return std::none_of(actions.cbegin(), actions.cend(), [](const QAction* action) { return action->isVisible(); });
}

void RunMenuSearch(TMenu* menu, const QString& text, const QVariantList& keepValues, const QVariantList& hideValues)
{
    QVariantList keep;
    QVariantList hide;
    if (!text.isEmpty()) {
        keep = MenuSearchValues(kPersistentMenuEntry, keepValues);
        hide = MenuSearchValues(kHiddenMenuEntry, hideValues);
    }
    menu->m_filtering = true;
    FilterMenuEntries(menu, text, keep, hide, menu->m_searchMatchesTitles);
    menu->m_filtering = false;
    // The changes were swallowed one by one; the menu lays itself out once.
    if (const QList<QAction*> actions = menu->actions(); !actions.isEmpty())
        QCoreApplication::postEvent(menu, new QActionEvent(QEvent::ActionChanged, actions.last()));
}

void AddSearchField(TMenu* menu, const QVariantList& keepValues, const QVariantList& hideValues, QAction* before,
                    bool matchTitles)
{
    if (!menu)
        return;
    auto* field = new TLineEdit(menu);
    field->setMinimumWidth(100);
    field->setPlaceholderText(QStringLiteral("  ") + QCoreApplication::translate("TMenu", "search"));
    if (TLineEditButton* sign = field->setRightButtonIcon(GetNamedIcon("zoom 12")))
        sign->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* action = new QWidgetAction(menu);
    action->setData(QByteArray(kPersistentMenuEntry));
    action->setDefaultWidget(field);
    menu->insertAction(before, action);
    menu->m_searchAction = action;
    menu->m_searchMatchesTitles = matchTitles;
    QObject::connect(field, &TLineEdit::signalTextEdited, menu, [menu, keepValues, hideValues](const QString& text) {
        RunMenuSearch(menu, text, keepValues, hideValues);
    });
}
