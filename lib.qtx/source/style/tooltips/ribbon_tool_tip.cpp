#include "lib.qtx/source/style/tooltips/ribbon_tool_tip.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/ribbon/ribbon_gallery.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_section_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "lib.qtx/source/application/hint_texts.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/painting/line_painting.h"
#include "lib.qtx/source/style/help/help_text.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "lib.qtx/source/style/tooltips/tool_tip_help.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

namespace {

template <typename T>
T* RibbonTipAncestor(QWidget* widget, bool stopAtWindow)
{
    if (widget == nullptr)
        return nullptr;
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* found = qobject_cast<T*>(parent))
            return found;
        if (stopAtWindow && parent->isWindow())
            break;
    }
    return nullptr;
}

QAction* RibbonTipRegisteredAction(const QByteArray& key)
{
    TActionRegistry* registry = MainWindowRegistry();
    return registry && !key.isEmpty() ? registry->action(key) : nullptr;
}

QString RibbonTipWithoutEllipsis(const QString& title)
{
    if (title.endsWith(QLatin1String("...")))
        return title.chopped(3);
    if (title.endsWith(QChar(0x2026)))
        return title.chopped(1);
    return title;
}

bool RunRibbonToolTipRequest(const TRibbonToolTipRequest& request)
{
    TToolTipPreparation preparation;
    return preparation.prepare(request);
}

} // namespace

// --- ancestor searches ---

ARibbonPanel* FindRibbonPanel(QWidget* widget)
{
    return RibbonTipAncestor<ARibbonPanel>(widget, false);
}

QWidget* FindRibbonPanelChild(QWidget* widget)
{
    if (widget == nullptr || qobject_cast<ARibbonPanel*>(widget))
        return nullptr;
    for (QWidget* child = widget; child; child = child->parentWidget()) {
        if (qobject_cast<ARibbonPanel*>(child->parentWidget()))
            return child;
    }
    return nullptr;
}

ARibbonSection* FindRibbonSection(QWidget* widget)
{
    return RibbonTipAncestor<ARibbonSection>(widget, false);
}

ARibbonSection* FindRibbonSectionInWindow(QWidget* widget)
{
    return RibbonTipAncestor<ARibbonSection>(widget, true);
}

TRibbonTabBar* FindRibbonTabBarInWindow(QWidget* widget)
{
    return RibbonTipAncestor<TRibbonTabBar>(widget, true);
}

TRichToolTip* FindRichToolTip(QWidget* widget)
{
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (auto* tip = qobject_cast<TRichToolTip*>(candidate))
            return tip;
    }
    return nullptr;
}

QWidget* FindWidgetWithCaption(QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->inherits("TWidgetWithCaption"))
            return parent;
    }
    return nullptr;
}

// --- entry points ---

bool PrepareRichToolTip(const QPoint& globalPos, QWidget* widget)
{
    return RunRibbonToolTipRequest({globalPos, widget, false, ToolTipLatencySetting() > 0});
}

void ExpandRichToolTip(const QPoint& globalPos, QWidget* widget)
{
    if (TRichToolTip::current() == nullptr)
        return;
    RunRibbonToolTipRequest({globalPos, widget, true, ToolTipLatencySetting() > 0});
}

QPoint RibbonToolTipPosition(const TRibbonToolTipRequest& request, QWidget* widget)
{
    if (qobject_cast<TRibbonGallery*>(widget))
        return request.pos + QPoint(20, 20);
    int x = request.pos.x() + 2;
    int y = request.pos.y() + 21;
    ARibbonPanel* panel = FindRibbonPanel(widget);
    if (panel == nullptr)
        return {x, y};
    QWidget* hovered = nullptr;
    if (panel->property("_cm_ExpandableRibbonPanel").isValid()) {
        QWidget* child = panel->childAt(panel->mapFromGlobal(request.pos));
        while (child && child->parentWidget() != panel)
            child = child->parentWidget();
        if (child && child->isVisible())
            hovered = child;
    }
    if (hovered) {
        x = hovered->mapToGlobal(QPoint(0, 0)).x();
    } else {
        QWidget* left = FindRibbonPanelChild(widget);
        x = (left ? left : widget)->mapToGlobal(QPoint(0, 0)).x();
    }
    const int gap = ScaleByDpiRounded(2, widget);
    // A panel shown as a window or pop-up of its own (bits 0x1 or 0x8).
    if ((int(panel->windowFlags()) & 0x9) != 0) {
        y = panel->mapToGlobal(QPoint(0, panel->height())).y() + gap;
    } else if (ARibbonSection* section = FindRibbonSection(widget)) {
        y = section->mapToGlobal(QPoint(0, static_cast<QWidget*>(section)->height())).y() + gap;
    }
    return {x, y};
}

// --- TToolTipPreparation ---

bool TToolTipPreparation::prepare(const TRibbonToolTipRequest& request)
{
    if (!request.enabled)
        return true;
    QWidget* widget = request.widget;
    if (widget == nullptr)
        return false;
    if (!qobject_cast<TRibbonGallery*>(widget) && !FindRibbonSectionInWindow(widget)
        && !FindRibbonTabBarInWindow(widget))
        return false;
    if (qobject_cast<ARibbonPanel*>(widget) || qobject_cast<ARibbonSection*>(widget) || FindRichToolTip(widget))
        return true;

    m_toolTip = widget->toolTip();
    m_title = m_toolTip;
    m_body = widget->whatsThis();
    if (m_body.size() >= kLongRibbonHelpLength)
        m_longHelp = m_body;
    if (!readWidget(widget))
        return false;
    if (m_action) {
        readAction();
        if (m_icon.isNull())
            m_icon = m_action->icon();
        readShortcut();
    } else {
        m_shortcutText = WidgetShortcutHintText(widget, ShortcutTextEscaped);
    }
    m_title = RibbonTipWithoutEllipsis(m_title);
    if (m_body == m_title)
        m_body.clear();
    if (!m_longHelp.isEmpty() && m_body == m_longHelp)
        m_body.clear();
    if (request.expand)
        m_body += widget->whatsThis();
    else
        appendHelp();
    appendShortcut();
    if (m_icon.isNull()) {
        if (QWidget* caption = FindWidgetWithCaption(widget))
            m_icon = caption->property("icon").value<QIcon>();
    }
    const bool something = m_title.isEmpty() ? !m_body.isEmpty()
                                             : m_textless || !m_body.isEmpty() || !m_shortcutText.isEmpty();
    if (!something)
        return false;
    const QPoint pos = RibbonToolTipPosition(request, widget);
    // An empty body stays empty: the tip is then Qt's plain one.
    ShowRichToolTip(pos, m_title, m_body.isEmpty() ? QString() : PrepareRichText(m_body), m_icon, widget,
                    request.expand);
    return true;
}

bool TToolTipPreparation::readWidget(QWidget* widget)
{
    if (qobject_cast<TRibbonGallery*>(widget)) {
        QString itemToolTip;
        QString itemHelp;
        if (GalleryHoverTexts(widget, itemToolTip, itemHelp)) {
            if (!itemHelp.isEmpty()) {
                m_body = itemHelp;
                m_title = itemToolTip;
            } else {
                m_body = itemToolTip;
            }
            return true;
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        m_icon = button->icon();
        m_textless = button->text().isEmpty();
        if (!m_textless)
            m_title = button->text();
        if (auto* toolButton = qobject_cast<QToolButton*>(button)) {
            m_action = toolButton->defaultAction();
            if (auto* proxy = qobject_cast<TProxyAction*>(m_action))
                m_action = proxy->original();
        }
        if (m_action == nullptr)
            m_action = RibbonTipRegisteredAction(button->property("_cm_ActionKey").toByteArray());
        return true;
    }
    if (auto* tab = qobject_cast<TRibbonTab*>(widget)) {
        if (tab->kind() == 1)
            return false;
        if (QAction* action = RibbonTipRegisteredAction(tab->property("_cm_ActionKey").toByteArray()))
            m_actionHelp = action->whatsThis();
        m_title = tab->text();
        return true;
    }
    return true;
}

void TToolTipPreparation::readAction()
{
    m_title = m_action->text();
    if (m_title.isEmpty() && !m_action->toolTip().isEmpty()) {
        m_toolTip = m_action->toolTip();
        m_title = m_toolTip;
    }
    const QString help = m_action->whatsThis();
    if (!help.isEmpty()) {
        if (help.size() < kLongRibbonHelpLength)
            m_body = help;
        else
            m_longHelp = help;
    }
    if (m_body.isEmpty() && m_action->toolTip() != m_title)
        m_body = m_action->toolTip();
}

void TToolTipPreparation::readShortcut()
{
    m_shortcutText = ShortcutHintText(m_action, ShortcutTextEscaped);
    if (!m_shortcutText.isEmpty())
        return;
    const QByteArray related = m_action->property("_cm_RelatedActionForShortcut").toByteArray();
    if (QAction* other = RibbonTipRegisteredAction(related))
        m_shortcutText = ShortcutHintText(other, ShortcutTextEscaped);
}

void TToolTipPreparation::appendHelp()
{
    if (!m_longHelp.isEmpty()) {
        if (m_toolTip == m_title)
            m_toolTip.clear();
        m_body += MergeHelpIntoToolTip(m_toolTip, m_longHelp, m_toolTip.isEmpty() ? 0 : 2);
    } else if (!m_actionHelp.isEmpty()) {
        m_body += MergeHelpIntoToolTip(QString(), m_actionHelp, 0);
    }
}

void TToolTipPreparation::appendShortcut()
{
    const QString label = QCoreApplication::translate("TToolTipPreparation", "Shortcut:");
    if (m_shortcutText.isEmpty() || m_body.contains(label))
        return;
    if (!m_body.isEmpty())
        m_body += QStringLiteral("<br><br>");
    m_body += label + QString(3, QChar(0x00A0)) + HtmlBold(m_shortcutText);
}
