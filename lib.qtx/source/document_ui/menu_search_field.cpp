#include "lib.qtx/source/document_ui/menu_search_field.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

namespace {

constexpr char kSearchHiddenEntry[] = "HiddenMenuEntry";

} // namespace

TMenuSearchField::TMenuSearchField(QMenu* menu, const QList<QVariant>& groupActionData)
    : QWidgetAction(menu)
    , m_menu(menu)
    , m_lineEdit(new QLineEdit(menu))
    , m_groupActionData(groupActionData)
{
    setObjectName(QStringLiteral("menuSearchField"));
    m_lineEdit->setPlaceholderText(QCoreApplication::translate("TMenu", "search"));
    m_lineEdit->setClearButtonEnabled(true);
    setDefaultWidget(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TMenuSearchField::setFilter);
}

TMenuSearchField::~TMenuSearchField() = default;

void TMenuSearchField::setFilter(const QString& text)
{
    if (m_lineEdit->text() != text) {
        m_lineEdit->setText(text); // comes back through textChanged
        return;
    }
    filterMenu(m_menu, text.trimmed());
}

void TMenuSearchField::focus()
{
    m_lineEdit->setFocus(Qt::PopupFocusReason);
}

bool TMenuSearchField::isGroupEntry(const QAction* action) const
{
    const QVariant data = action->data();
    return data.isValid() && m_groupActionData.contains(data);
}

bool TMenuSearchField::filterMenu(QMenu* menu, const QString& filter)
{
    bool anyVisible = false;
    for (QAction* action : menu->actions()) {
        if (action == this)
            continue;
        bool visible = true;
        if (!filter.isEmpty()) {
            if (action->isSeparator())
                visible = false;
            else if (QMenu* sub = action->menu())
                visible = filterMenu(sub, filter);
            else if (action->data().toString() == QLatin1String(kSearchHiddenEntry) || isGroupEntry(action))
                visible = false;
            else
                visible = action->text().contains(filter, Qt::CaseInsensitive);
        } else if (QMenu* sub = action->menu()) {
            filterMenu(sub, filter);
        }
        action->setVisible(visible);
        anyVisible = anyVisible || (visible && !action->isSeparator());
    }
    return anyVisible;
}

TMenuSearchField* AddMenuSearchField(QMenu* menu, const QList<QVariant>& groupActionData)
{
    if (!menu)
        return nullptr;
    auto* field = new TMenuSearchField(menu, groupActionData);
    const QList<QAction*> actions = menu->actions();
    menu->insertAction(actions.isEmpty() ? nullptr : actions.first(), field);
    return field;
}

TMenuSearchField* MenuSearchField(const QMenu* menu)
{
    return menu ? menu->findChild<TMenuSearchField*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
