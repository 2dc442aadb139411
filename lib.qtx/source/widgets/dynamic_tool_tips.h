#pragma once

// The one place where tool tips are decided. For a tool-tip event the
// application calls ResolveToolTipEvent: from the widget under the mouse up
// through its ancestors, the first text found wins, be it computed now (a
// widget marked "_cm_DynamicToolTip" whose ancestor answers the slot
// "_ToolTipRequest(QWidget*,QHelpEvent*)", or a provider registered for the
// widget), the widget's tool tip or a short form of its What's This help.
// The shortcut hint and the long help join it, the result is remembered as
// the widget's tool tip and shown in the application's tool-tip window.
// Also the small text rules that tool tips share. Main thread only.

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <functional>
#include <optional>

class QAbstractItemView;
class QHelpEvent;
class QLabel;
class QMenu;
class QPoint;
class QVariant;
class QWidget;

struct TToolTipData
{
    QString text;
    QString longText; // shown with the text; may be empty
    uint8_t showShortcut = 1;
    uint8_t showLongText = 1; // the long text, or the widget's What's This
    uint8_t storeAsToolTip = 1;
};
Q_DECLARE_METATYPE(TToolTipData)

// Computed tool tips keyed by widget, beside the slot protocol.
class TDynamicTooltipRegistry : public QObject
{
public:
    using TProvider = std::function<TToolTipData(QWidget* widget)>;

    TDynamicTooltipRegistry();
    ~TDynamicTooltipRegistry() override;

    std::optional<TToolTipData> find(const QWidget* widget) const;
    // The entry goes with the widget.
    void add(QWidget* widget, TProvider provider);
    void remove(const QWidget* widget);

private:
    absl::flat_hash_map<const QWidget*, TProvider> m_providers;
};

// The process's registry, made on first use.
TDynamicTooltipRegistry& DynamicTooltipRegistry();

// What the decision needs of the style layer (tool-tip windows, rich tool
// tips, the ribbon and the help assistant), installed there at start; an
// entry that is not installed gives the answer noted beside it.
struct TToolTipStyleHooks
{
    std::function<int()> toolTipLatency;          // "tooltipLatency"; 700
    std::function<bool()> whatsThisModeActive;    // QWhatsThis::inWhatsThisMode
    std::function<bool()> toolTipsSuppressed;     // false
    // The ribbon's rich tool tip of the item at the global position; false.
    std::function<bool(const QPoint& globalPosition, QWidget* widget)> ribbonToolTip;
    // The tool tip of the menu item under the mouse; nothing.
    std::function<void(QMenu* menu, QHelpEvent* event)> menuItemToolTip;
    // The rich tool tip with its long text; nothing.
    std::function<void(const QString& text, const QString& longText, const QIcon& icon, QWidget* owner,
                       const QPoint& globalPoint)>
        showRichToolTip;
};
TToolTipStyleHooks& ToolTipStyleHooks();

bool RequestDynamicToolTip(QObject* object, QWidget* key, QHelpEvent* event, TToolTipData& out);
TToolTipData FindDynamicToolTip(QWidget* widget, QWidget* key, QHelpEvent* event);
// True: handled (a tip shows, or none may); false leaves the event to Qt.
bool ResolveToolTipEvent(QWidget* widget, QHelpEvent* event);

// A short form of a long What's This text ending in "..."; empty when the
// text is short or has no good cut.
QString SummarizeHelpText(const QString& text);
// Plain text is escaped, its line breaks become "<br>", and it opens a span
// so that the label wraps it.
QString ToRichToolTipText(const QString& text);
void UpdateToolTipWordWrap(QLabel* label);
void ShowItemViewToolTip(QAbstractItemView* view, QHelpEvent* event);
bool IsInputControl(const QObject* object);
QIcon IconFromVariant(const QVariant& variant);
QWidget* FindCompositeMenuAncestor(QWidget* widget);
