#pragma once

// Rich tool tips of the ribbon's controls (galleries, buttons of ribbon
// sections, tabs of the tab bar), composed from the control, the action
// behind it, the main window's actions and the caption around it, and
// placed under the ribbon panel or section. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtCore/QObject>

class ARibbonPanel;
class ARibbonSection;
class QAction;
class QWidget;
class TRibbonTabBar;
class TRichToolTip;

struct TRibbonToolTipRequest
{
    QPoint pos; // global cursor position
    QWidget* widget = nullptr;
    bool expand = false;  // an existing rich tool tip takes the full help
    bool enabled = false; // the tool-tip latency is above 0
};

// Lives for one request.
class TToolTipPreparation : public QObject
{
public:
    TToolTipPreparation() = default;
    ~TToolTipPreparation() override = default;

    // Whether the request is handled: a tool tip was shown or none is
    // wanted. False: the caller shows its ordinary tool tip.
    bool prepare(const TRibbonToolTipRequest& request);

    const QString& title() const { return m_title; }
    const QString& body() const { return m_body; }
    const QIcon& icon() const { return m_icon; }

private:
    bool readWidget(QWidget* widget);
    void readAction();
    void readShortcut();
    void appendHelp();
    void appendShortcut();

    QString m_actionHelp;
    QIcon m_icon;
    QString m_toolTip;
    QString m_title;
    QString m_body;
    QString m_longHelp;
    QString m_shortcutText;
    QAction* m_action = nullptr;
    bool m_textless = false;
};

// A help text this long or longer becomes a "Tell me more" link.
inline constexpr qsizetype kLongRibbonHelpLength = 250;

bool PrepareRichToolTip(const QPoint& globalPos, QWidget* widget);
// Nothing unless a rich tool tip exists.
void ExpandRichToolTip(const QPoint& globalPos, QWidget* widget);
QPoint RibbonToolTipPosition(const TRibbonToolTipRequest& request, QWidget* widget);

// Ancestor searches from the widget's parent; null for a null widget.
ARibbonPanel* FindRibbonPanel(QWidget* widget);
// The widget or its ancestor whose parent is a panel; null when the widget
// is a panel itself or none is found.
QWidget* FindRibbonPanelChild(QWidget* widget);
ARibbonSection* FindRibbonSection(QWidget* widget);
ARibbonSection* FindRibbonSectionInWindow(QWidget* widget);
TRibbonTabBar* FindRibbonTabBarInWindow(QWidget* widget);
// The widget itself or its nearest rich tool-tip ancestor.
TRichToolTip* FindRichToolTip(QWidget* widget);
// The nearest captioned-widget ancestor.
QWidget* FindWidgetWithCaption(QWidget* widget);
