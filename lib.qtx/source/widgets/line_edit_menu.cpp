#include "lib.qtx/source/widgets/line_edit_menu.h"

#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {

constexpr const char* kMenuActionProperty = "_cm_DropDownMenuAction";
// Splits the history between the menu and its "More History" sub-menu.
constexpr int kInlineHistory = 5;

} // namespace

TLineEditMenuSection::TLineEditMenuSection(int kind)
    : kind(kind)
{
}

void TLineEditMenuSection::fillMenu(QMenu* menu) const
{
    if (!menu || labels.size() != data.size())
        return;
    QMap<QString, QMenu*> groups;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QIcon icon = i < icons.size() ? icons.at(i) : QIcon();
        QString value = data.at(i);
        QAction* action = nullptr;
        const QString group = i < groupNames.size() ? groupNames.at(i) : QString();
        if (!group.isEmpty()) {
            QMenu*& sub = groups[group];
            if (!sub) {
                sub = NewApplicationMenu(menu);
                sub->setTitle(group);
                sub->setIcon(icon);
                menu->addMenu(sub);
            }
            action = sub->addAction(labels.at(i));
        } else {
            action = menu->addAction(icon, labels.at(i));
        }
        if (value.endsWith(QStringLiteral("(true)")) || value.endsWith(QStringLiteral("(false)"))) {
            const bool checked = value.endsWith(QStringLiteral("(true)"));
            value.chop(checked ? 6 : 7);
            action->setCheckable(true);
            action->setChecked(checked);
        }
        if (value == QStringLiteral("$$---$$")) {
            action->setText(QString());
            action->setSeparator(true);
        }
        action->setData(value);
        if (shortcuts && shortcuts->contains(value))
            action->setShortcut(shortcuts->value(value));
        if (toolTips && toolTips->contains(value))
            action->setToolTip(toolTips->value(value));
        action->setProperty(kMenuActionProperty, kind);
        if (kind == int(ELineEditMenuKind::Disabled))
            action->setEnabled(false);
    }
    for (QAction* action : extraActions)
        menu->addAction(action);
}

QPoint GetPopupMenuPosition(QWidget* owner, const QRect& anchor, QMenu* menu, Qt::Alignment align, bool above)
{
    QPoint point;
    if (anchor.right() < anchor.left() || anchor.bottom() < anchor.top()) {
        point = owner ? owner->mapToGlobal(owner->rect().bottomLeft()) : QCursor::pos();
        point.setX(QCursor::pos().x());
    } else if (align & Qt::AlignRight) {
        point = anchor.bottomLeft();
    } else {
        point = anchor.bottomRight();
    }
    const QSize size = menu ? menu->sizeHint() : QSize();
    if (align & Qt::AlignRight)
        point.rx() -= size.width();
    if (above)
        point.ry() -= anchor.height() + size.height();
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QPoint lower(point.x(), std::min(point.y() + size.height(), screen->geometry().height()));
        if (!area.contains(lower)) {
            const int excess = point.y() + size.height() - (area.bottom() + 1);
            if (excess > 0)
                point.ry() -= excess;
        }
    }
    return point;
}

void TLineEdit::_ExecAssociatedMenu(const QRect& anchor)
{
    QMenu* menu = NewApplicationMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { emit signalAboutToShowMenu(*menu); });

    TLineEditMenuGerm germ;
    AVariablesRegistryPtr registry;
    QObject* target = nullptr;
    FLineEditMenuParts parts(m_canVariable ? FLineEditMenuParts::kWithVariables : FLineEditMenuParts::kPlain);
    emit signalWantLineEditMenuGerm(this, &germ, &registry, &target, &parts);
    if (germ.sections.isEmpty()) {
        if (const auto& provide = WidgetUiHooks().lineEditMenu)
            provide(this, germ, parts.bits, registry);
    }

    if (germ.historyWanted && !germ.historyPresent) {
        germ.historyPresent = true;
        const QIcon undo = NamedIcon(QStringLiteral("undo 16"));
        TLineEditMenuSection history(int(ELineEditMenuKind::ReplaceText));
        history.title = tr("History");
        history.isInline = true;
        history.sectionIcon = undo;
        if (m_history.isEmpty()) {
            history.kind = int(ELineEditMenuKind::Disabled);
            history.labels = {tr("empty")};
            history.data = {tr("empty")};
            germ.sections.prepend(history);
        } else {
            history.labels = m_history.mid(0, kInlineHistory);
            history.data = history.labels;
            if (m_history.size() > kInlineHistory) {
                TLineEditMenuSection more(int(ELineEditMenuKind::ReplaceText));
                more.title = tr("More History");
                more.sectionIcon = undo;
                more.labels = m_history.mid(kInlineHistory);
                more.data = more.labels;
                auto* separator = new QAction(menu);
                separator->setSeparator(true);
                auto* clearAction = new QAction(NamedIcon(QStringLiteral("delete 16")), tr("Clear History"), menu);
                connect(clearAction, &QAction::triggered, this, [this] { m_history.clear(); });
                more.extraActions = {separator, clearAction};
                germ.sections.prepend(more);
            }
            germ.sections.prepend(history);
        }
    }

    if (germ.sections.size() == 1) {
        SetMenuTitleBand(menu, germ.sections.first().title);
        germ.sections.first().fillMenu(menu);
    } else {
        for (const TLineEditMenuSection& section : germ.sections) {
            if (!section.title.isEmpty() && !section.isInline) {
                QMenu* sub = NewApplicationMenu(menu);
                sub->setTitle(section.title);
                sub->setIcon(section.sectionIcon);
                menu->addMenu(sub);
                section.fillMenu(sub);
            } else if (!section.title.isEmpty()) {
                section.fillMenu(menu);
            } else {
                const QList<QAction*> actions = menu->actions();
                if (!actions.isEmpty() && !actions.last()->isSeparator())
                    menu->addSeparator();
                if (!section.labels.isEmpty())
                    section.fillMenu(menu);
            }
        }
    }

    QAction* chosen = ExecApplicationMenu(menu, GetPopupMenuPosition(this, anchor, menu, Qt::AlignRight, false));
    if (chosen) {
        const int kind = chosen->property(kMenuActionProperty).toInt();
        const QString value = chosen->data().toString();
        if (kind != int(ELineEditMenuKind::Disabled) && !value.isEmpty()) {
            switch (ELineEditMenuKind(kind)) {
            case ELineEditMenuKind::InsertAtCursor:
                insertAtCursor(value, int(value.size()));
                break;
            case ELineEditMenuKind::AppendWithSemicolon: {
                const QString current = text();
                setText(current.isEmpty() ? value : current + u';' + value, 2, false, false);
                break;
            }
            case ELineEditMenuKind::ReplaceText:
                setText(value, 2, false, true);
                break;
            case ELineEditMenuKind::InvokeMethod:
                if (target)
                    InvokeSlotNow(target, value.toLatin1().constData());
                break;
            default:
                break;
            }
        }
    }
    registry.reset();
    delete menu;
}
