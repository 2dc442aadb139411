#include "lib.qtx/source/widgets/dynamic_tool_tips.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/hint_texts.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/tool_tip_request.h"
#include "lib.qtx/source/widgets/widget_hooks.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QHelpEvent>
#include <QtGui/QPixmap>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWhatsThis>

#include <memory>

namespace {

constexpr int k_toolTipDefaultLatency = 700;
// What's This texts shorter than this are tool tips as they are.
constexpr qsizetype k_toolTipShortHelp = 100;
// Both the time value and the flag belong to the tool-tip window.
constexpr int32_t k_toolTipDelay = 300;

const char* const k_dynamicToolTipSlot = "_ToolTipRequest(QWidget*,QHelpEvent*)";

int ToolTipLatencyNow()
{
    const auto& latency = ToolTipStyleHooks().toolTipLatency;
    return latency ? latency() : k_toolTipDefaultLatency;
}

bool WhatsThisModeNow()
{
    const auto& active = ToolTipStyleHooks().whatsThisModeActive;
    return active ? active() : QWhatsThis::inWhatsThisMode();
}

// The nearest ancestor of that class, stopping at the first window.
QWidget* ToolTipAncestorOfClass(QWidget* widget, const char* className)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->inherits(className))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// The found text's window: a button named after an action, "m_Act...".
QString ToolTipShortcutHint(QWidget* widget)
{
    QString hint = WidgetShortcutHintText(widget, ShortcutTextBold);
    if (!hint.isEmpty() || !qobject_cast<QAbstractButton*>(widget))
        return hint;
    const QString name = widget->objectName();
    static const QRegularExpression actionName(QRegularExpression::wildcardToRegularExpression(QStringLiteral("m_Act*")));
    if (!actionName.match(name).hasMatch())
        return hint;
    const auto& find = GuiHooks().windowAction;
    if (!find)
        return hint;
    const QAction* action = find(widget->window(), name.mid(2).toUtf8());
    return action ? ShortcutHintText(action, ShortcutTextBold) : hint;
}

} // namespace

// ---- Registry.

TDynamicTooltipRegistry::TDynamicTooltipRegistry()
{
    qRegisterMetaType<TToolTipData>("TToolTipData");
    m_providers.reserve(1000);
}

TDynamicTooltipRegistry::~TDynamicTooltipRegistry() = default;

std::optional<TToolTipData> TDynamicTooltipRegistry::find(const QWidget* widget) const
{
    const auto it = m_providers.find(widget);
    if (it == m_providers.end() || !it->second)
        return std::nullopt;
    return it->second(const_cast<QWidget*>(widget));
}

void TDynamicTooltipRegistry::add(QWidget* widget, TProvider provider)
{
    if (!widget)
        return;
    const bool known = m_providers.contains(widget);
    m_providers[widget] = std::move(provider);
    // A later widget at the same address must not inherit the entry.
    if (!known)
        connect(widget, &QObject::destroyed, this, [this, widget] { m_providers.erase(widget); });
}

void TDynamicTooltipRegistry::remove(const QWidget* widget)
{
    m_providers.erase(widget);
}

TDynamicTooltipRegistry& DynamicTooltipRegistry()
{
    static TDynamicTooltipRegistry registry;
    return registry;
}

TToolTipStyleHooks& ToolTipStyleHooks()
{
    static TToolTipStyleHooks hooks;
    return hooks;
}

// ---- Finding the text.

bool RequestDynamicToolTip(QObject* object, QWidget* key, QHelpEvent* event, TToolTipData& out)
{
    if (!object || !key)
        return false;
    if (std::optional<TToolTipData> data = DynamicTooltipRegistry().find(key)) {
        out = *data;
        return true;
    }
    if (object->metaObject()->indexOfMethod(k_dynamicToolTipSlot) < 0)
        return false;
    TToolTipData answer;
    if (!QMetaObject::invokeMethod(object, "_ToolTipRequest", Qt::DirectConnection, Q_RETURN_ARG(TToolTipData, answer),
                                   Q_ARG(QWidget*, key), Q_ARG(QHelpEvent*, event)))
        return false;
    out = answer;
    return true;
}

TToolTipData FindDynamicToolTip(QWidget* widget, QWidget* key, QHelpEvent* event)
{
    TToolTipData data;
    for (QObject* object = widget; object; object = object->parent()) {
        if (RequestDynamicToolTip(object, key, event, data))
            return data;
    }
    return TToolTipData();
}

bool ResolveToolTipEvent(QWidget* widget, QHelpEvent* event)
{
    if (!widget || !event)
        return false;
    const auto& hooks = ToolTipStyleHooks();
    if (ToolTipLatencyNow() < 1 || widget->inherits("TToolTipWidget") || widget->inherits("TRichToolTip")
        || (widget->parentWidget() && widget->parentWidget()->inherits("TRichToolTip")) || WhatsThisModeNow()
        || (hooks.toolTipsSuppressed && hooks.toolTipsSuppressed()))
        return true;

    if (ToolTipAncestorOfClass(widget, "TRibbon") || FindCompositeMenuAncestor(widget)) {
        if (hooks.ribbonToolTip && hooks.ribbonToolTip(event->globalPos(), widget))
            return true;
    }
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        if (hooks.menuItemToolTip)
            hooks.menuItemToolTip(menu, event);
        return true;
    }
    if (auto* list = qobject_cast<QListView*>(widget->parentWidget()); list && list->viewMode() == QListView::ListMode) {
        ShowItemViewToolTip(list, event);
        return true;
    }

    TToolTipData data;
    bool whatsThisUsed = false;
    QWidget* found = nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("_cm_DynamicToolTip").isValid())
            data = FindDynamicToolTip(w, w, event);
        if (data.text.isEmpty())
            data.text = w->toolTip();
        if (data.text.isEmpty()) {
            const QString whatsThis = w->whatsThis();
            if (!whatsThis.isEmpty()) {
                if (!IsInputControl(w))
                    return false;
                whatsThisUsed = true;
                if (whatsThis.size() < k_toolTipShortHelp) {
                    data.text = whatsThis;
                    data.showLongText = 0;
                } else if (const QString summary = SummarizeHelpText(whatsThis); summary.isEmpty()) {
                    data.text = whatsThis;
                    data.showLongText = 0;
                } else {
                    data.text = summary;
                    data.longText = whatsThis;
                }
            }
        }
        if (!data.text.isEmpty()) {
            found = w;
            break;
        }
    }
    if (!found)
        return false;

    if (auto* label = qobject_cast<QLabel*>(found); label && label->text().isEmpty()
        && label->pixmap().isNull() && !found->property("_cm_ForceToolTip").isValid())
        return true;

    QString text = data.text;
    if (data.showShortcut) {
        const QString hint = ToolTipShortcutHint(found);
        if (!hint.isEmpty() && !text.contains(hint))
            text += QLatin1Char('\n') + hint;
    }
    if (data.showLongText) {
        const QString longText = data.longText.isEmpty() ? found->whatsThis() : data.longText;
        if (!longText.isEmpty())
            text = RichToolTipWithWhatsThis(text, longText, 2);
    }
    if (data.storeAsToolTip && !whatsThisUsed && found->toolTip() != text)
        found->setToolTip(text);
    if (auto* button = qobject_cast<QAbstractButton*>(found); button && button->text() == text)
        return true;

    TToolTipRequest request;
    request.kind = 1;
    request.position = event->globalPos();
    request.positionValid = true;
    request.text = text;
    request.secondaryText = data.longText;
    request.widget = found;
    request.delay = k_toolTipDelay;
    request.flagA = true;
    ShowToolTip(request);
    return true;
}

// ---- Text rules.

QString SummarizeHelpText(const QString& text)
{
    const qsizetype n = text.size();
    if (n < 200)
        return {};
    const auto inWindow = [](qsizetype position) { return position >= 1 && position <= 49; };
    qsizetype cut = -1;
    if (const qsizetype colon = text.indexOf(QLatin1Char(':'), 20); inWindow(colon))
        cut = colon;
    else if (const qsizetype semicolon = text.indexOf(QLatin1String("; "), 20); inWindow(semicolon))
        cut = semicolon;
    else if (const qsizetype comma = text.indexOf(QLatin1String(", "), 20); inWindow(comma))
        cut = comma;
    else if (const qsizetype space = text.indexOf(QLatin1Char(' '), 40); space >= 0 && space < 81)
        cut = space;
    const qsizetype better[] = {
        text.indexOf(QLatin1String(". "), 20),
        text.indexOf(QChar(0x3000), 10),
        text.indexOf(QChar(0x3002), 10),
        text.indexOf(QLatin1Char('\n')),
        text.indexOf(QLatin1String("<br>")),
    };
    for (const qsizetype position : better) {
        if (inWindow(position))
            cut = position;
    }
    if (cut < 0 || cut > n / 2)
        return {};
    return text.left(cut).trimmed() + QStringLiteral("...");
}

QString ToRichToolTipText(const QString& text)
{
    // The guess looks at the text as given: the breaks added here are tags.
    if (Qt::mightBeRichText(text))
        return QString(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span>") + HtmlEscape(text, false).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

void UpdateToolTipWordWrap(QLabel* label)
{
    if (!label)
        return;
    const QString text = label->text();
    label->setWordWrap(text.contains(QLatin1String("<br>")) || text.contains(QLatin1Char('\n')) || text.size() > 49
                       || (Qt::mightBeRichText(text) && text.startsWith(QLatin1String("<span>"))));
}

void ShowItemViewToolTip(QAbstractItemView* view, QHelpEvent* event)
{
    if (!view || !event)
        return;
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(view, event->pos()));
    if (!index.isValid())
        return;
    const QRect area = MapRectToGlobal(view->viewport(), view->visualRect(index));
    const QString text = index.data(Qt::ToolTipRole).toString();
    const QString longText = index.data(Qt::WhatsThisRole).toString();
    const QPoint corner = area.topRight() + QPoint(2, 0);
    if (!longText.isEmpty()) {
        if (const auto& show = ToolTipStyleHooks().showRichToolTip)
            show(text, longText, IconFromVariant(index.data(Qt::DecorationRole)), view, corner);
        return;
    }
    if (text.isEmpty())
        return;
    TToolTipRequest request;
    request.kind = 0;
    request.position = corner;
    request.positionValid = true;
    request.text = text;
    request.area = area;
    request.delay = k_toolTipDelay;
    request.flagA = true;
    ShowToolTip(request);
}

bool IsInputControl(const QObject* object)
{
    return qobject_cast<const QAbstractButton*>(object) || qobject_cast<const QAbstractSlider*>(object)
           || qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object)
           || qobject_cast<const QGroupBox*>(object) || qobject_cast<const QLineEdit*>(object);
}

QIcon IconFromVariant(const QVariant& variant)
{
    if (variant.metaType() == QMetaType::fromType<QIcon>())
        return variant.value<QIcon>();
    if (variant.canConvert<QIcon>())
        return variant.value<QIcon>();
    if (variant.canConvert<QPixmap>())
        return QIcon(variant.value<QPixmap>());
    return {};
}

QWidget* FindCompositeMenuAncestor(QWidget* widget)
{
    return ToolTipAncestorOfClass(widget, "TCompositeMenu");
}
