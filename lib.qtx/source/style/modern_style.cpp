#include "lib.qtx/source/style/modern_style.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"
#include "lib.qtx/source/style/colors/color_role.h"
#include "lib.qtx/source/style/colors/scheme_colors.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/modern_animator.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_geometry.h"
#include "foundation/logging/scoped_log.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitterHandle>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>

Q_LOGGING_CATEGORY(LogStyle, "Log.Style", QtInfoMsg)

namespace {

// Desktop-settings awareness off while the base styles polish, so that the
// desktop's palette does not replace the scheme's.
class TDesktopSettingsOff
{
public:
    TDesktopSettingsOff()
        : m_previous(QGuiApplication::desktopSettingsAware())
    {
        QGuiApplication::setDesktopSettingsAware(false);
    }
    ~TDesktopSettingsOff() { QGuiApplication::setDesktopSettingsAware(m_previous); }
    TDesktopSettingsOff(const TDesktopSettingsOff&) = delete;
    TDesktopSettingsOff& operator=(const TDesktopSettingsOff&) = delete;

private:
    bool m_previous;
};

bool HasHint(const QObject* object, const char* name)
{
    return object && object->property(name).isValid();
}

TStyleColors& Colors()
{
    return *CurrentStyleColors();
}

QStyle* BaseStyle()
{
    TStyleColors* colors = CurrentStyleColors();
    return colors ? colors->baseStyle.get() : nullptr;
}

} // namespace

void SetRoundedPanelMask(QWidget* widget, qreal outer, qreal inner, bool squareBottom)
{
    const QRectF whole(widget->rect());
    QPainterPath path;
    path.addRoundedRect(whole, outer, outer);
    QPainterPath bottom;
    const QRectF strip(whole.left(), whole.bottom() - 10, whole.width(), 10);
    if (squareBottom)
        bottom.addRect(strip);
    else
        bottom.addRoundedRect(strip, inner, inner);
    widget->setMask(QRegion(path.united(bottom).toFillPolygon().toPolygon()));
}

QImage DisabledIconImage(const QImage& source, int dark, int light)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int luminance = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) >> 5;
            const int gray = (dark + (light - dark) * luminance / 255) & 0xFF;
            line[x] = qRgba(gray, gray, gray, qAlpha(pixel));
        }
    }
    return image;
}

TModernStyle::TModernStyle()
    : QProxyStyle(QStringLiteral("fusion"))
{
}

TModernStyle::~TModernStyle() = default;

bool TModernStyle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched->inherits("TPanelFrameTitleBar"))
            SetRoundedPanelMask(static_cast<QWidget*>(watched), 6, 0, true);
        else if (watched->inherits("TPanelFrame"))
            SetRoundedPanelMask(static_cast<QWidget*>(watched), 7, 5, false);
        break;
    case QEvent::Create:
    case QEvent::Destroy:
        if (watched->isWidgetType() && CurrentStyleColors() && Colors().animator->hasAnimations())
            Colors().animator->forget(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TModernStyle::polish(QPalette& palette)
{
    palette = Colors().basePalette;
    const TDesktopSettingsOff desktopOff;
    QProxyStyle::polish(palette);
    if (QStyle* base = BaseStyle())
        base->polish(palette);
}

void TModernStyle::polish(QApplication* application)
{
    TStyleColors& colors = Colors();
    colors.standardBackgroundPalette = colors.basePalette;
    colors.pluginBackgroundPalette = colors.basePalette;
    colors.pluginBackgroundPalette.setColor(QPalette::Window,
                                            FindNamedColor("Plugin GUI", "Window Background", QColor()));
    {
        const TDesktopSettingsOff desktopOff;
        QProxyStyle::polish(application);
        if (QStyle* base = BaseStyle()) {
            base->polish(application);
            application->removeEventFilter(base);
        }
    }
    application->installEventFilter(this);
}

void TModernStyle::unpolish(QApplication* application)
{
    if (QStyle* base = BaseStyle())
        base->unpolish(application);
    QProxyStyle::unpolish(application);
    application->removeEventFilter(this);
}

void TModernStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    TStyleColors& colors = Colors();
    const bool backgroundHint = HasHint(widget, "_cm_BackgroundStyle");
    if (backgroundHint) {
        const int style = widget->property("_cm_BackgroundStyle").toInt();
        if (style == 1)
            widget->setPalette(colors.standardBackgroundPalette);
        else if (style == 2)
            widget->setPalette(colors.pluginBackgroundPalette);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget); area && area->focusPolicy() == Qt::WheelFocus)
        area->setFocusPolicy(Qt::StrongFocus);

    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        view->viewport()->setAttribute(Qt::WA_Hover);
        const auto* list = qobject_cast<QListView*>(view);
        view->setAlternatingRowColors(!(list && list->flow() == QListView::LeftToRight));
        view->setPalette(ParentComboBox(view) ? colors.comboListPalette : colors.itemViewPalette);
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
        QPalette palette = menu->palette();
        const bool inlineMenu = menu->inherits("TMenu") && menu->property("menuKind").toInt() == 2;
        const QColor highlight = inlineMenu ? FindNamedColor("Menu", "Selected Item Background Inline", QColor())
                                            : FindNamedColor("Menu", "Selected Item Background", QColor());
        palette.setColor(QPalette::Active, QPalette::Highlight, highlight);
        palette.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
        menu->setPalette(palette);
    } else if (widget->inherits("TToolWindow")) {
        widget->setPalette(HasHint(widget, "_cm_NoColorChanges") ? colors.dialogPalette : colors.toolWindowPalette);
    } else if (widget->inherits("TFileItemTabbedArea")) {
        QPalette palette = colors.mainWindowPalette;
        palette.setColor(QPalette::Window, colors.color(EStyleColor::Tabs_DocumentBackground));
        widget->setPalette(palette);
    } else if (auto* toolBox = qobject_cast<QToolBox*>(widget)) {
        if (HasHint(toolBox, "_cm_StandardToolBoxBackground")) {
            const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
            for (int i = 0; i < toolBox->count(); ++i) {
                QWidget* page = toolBox->widget(i);
                QPalette palette = QGuiApplication::palette();
                palette.setColor(page->backgroundRole(), window);
                page->setPalette(palette);
            }
        }
    } else if (qobject_cast<QMainWindow*>(widget)) {
        if (!backgroundHint)
            widget->setPalette(colors.mainWindowPalette);
    } else if (qobject_cast<QDialog*>(widget)) {
        const QString name = widget->objectName();
        widget->setPalette(name == QLatin1String("StartupDialog") ? colors.startupDialogPalette
                           : name == QLatin1String("HubDialog")   ? colors.hubDialogPalette
                                                                  : colors.dialogPalette);
    } else if (qobject_cast<QStatusBar*>(widget)) {
        widget->setPalette(colors.statusBarPalette);
    } else if (qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) {
        if (HasHint(widget, "_cm_ColorThemeAware"))
            widget->setPalette(colors.itemViewPalette);
    } else if (qobject_cast<QComboBox*>(widget) || qobject_cast<QScrollBar*>(widget)
               || qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
               || qobject_cast<QTabBar*>(widget) || widget->inherits("TLineEdit")
               || qobject_cast<QSplitterHandle*>(widget) || qobject_cast<QAbstractButton*>(widget)) {
        widget->setAttribute(Qt::WA_Hover);
    } else if (qobject_cast<QGroupBox*>(widget)) {
        widget->setAttribute(Qt::WA_Hover);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Light, palette.color(QPalette::Window).lighter(110));
        widget->setPalette(palette);
    }

    if (widget->inherits("TRibbon"))
        return;
    if (widget->inherits("TRibbonPanel") || widget->inherits("TFoldedRibbonPanelButton")) {
        widget->setPalette(colors.ribbonPanelPalette);
    } else if (widget->inherits("TRibbonMainButton")) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::ButtonText, FindNamedColor("Ribbon", "Tab Main Text", QColor()));
        widget->setPalette(palette);
    }
}

void TModernStyle::unpolish(QWidget* widget)
{
    if (CurrentStyleColors())
        Colors().animator->forget(widget);
    QProxyStyle::unpolish(widget);
}

QPalette TModernStyle::standardPalette() const
{
    return Colors().basePalette;
}

int TModernStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    if (hint == kNamedColorHint) {
        auto* query = static_cast<TNamedColorHintReturn*>(returnData);
        if (!query || query->version > 1 || query->category.isEmpty() || query->name.isEmpty())
            return 0;
        const QColor color =
            FindNamedColor(query->category.constData(), query->name.constData(), query->defaultColor, nullptr);
        query->found = color.isValid();
        return int(color.rgb());
    }
    if (hint == kCustomFlagHint)
        return Colors().customHint ? 1 : 0;
    switch (hint) {
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
    case SH_ComboBox_Popup:
    case SH_Menu_Scrollable:
    case SH_Menu_SloppySubMenus:
    case SH_Menu_KeyboardSearch:
    case SH_ItemView_MovementWithoutUpdatingSelection:
    case SH_ToolTip_Mask:
    case SH_Menu_Mask:
    case SH_Menu_FadeOutOnHide:
    case SH_ItemView_PaintAlternatingRowColorsForEmptyArea:
        return 0;
    case SH_ComboBox_ListMouseTracking:
    case SH_Menu_MouseTracking:
    case SH_UnderlineShortcut:
        return 1;
    case SH_TabBar_SelectMouseType:
        return TabSelectionMode() == 1 ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress;
    case SH_TabBar_Alignment: {
        const QTabBar* tabBar = ProgramTabBar(widget);
        if (tabBar && HasHint(tabBar, "_cm_SingleTabIsWide") && tabBar->count() == 1)
            return Qt::AlignJustify;
        return Qt::AlignLeft;
    }
    case SH_Menu_SubMenuPopupDelay:
        return 100;
    case SH_MenuBar_AltKeyNavigation:
        if (!widget || widget->inherits("TCaptionMenuBar") || widget->inherits("TRibbon"))
            return 0;
        if (widget->inherits("TMenuBar"))
            return widget->property("altKeyNavigation").toBool() ? 1 : 0;
        return 0;
    case SH_Table_GridLineColor:
        return int(Colors().color(EStyleColor::ItemView_GridLine).rgb());
    case SH_Slider_AbsoluteSetButtons:
        return Colors().sliderAbsoluteSetButtons;
    case SH_Slider_PageSetButtons:
        return Colors().sliderPageSetButtons;
    case SH_DialogButtonLayout:
        if (IsStateTagActive<kForceWindowsButtonLayout>())
            return QDialogButtonBox::WinLayout;
        break;
    case SH_MessageBox_TextInteractionFlags:
        return Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse;
    case SH_ToolButtonStyle:
        if (const auto* button = qobject_cast<const QToolButton*>(widget);
            button && button->inherits("TRibbonMainButton"))
            return button->toolButtonStyle();
        break;
    case SH_ToolTip_WakeUpDelay:
        if (HasHint(widget, "_cm_InstantToolTip"))
            return 10;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && (top->inherits("TRichToolTip") || top->inherits("TToolTipWidget")))
                return 10;
        }
        break; // the help assistant's latency is Qt's default until it exists
    case SH_ToolTip_FallAsleepDelay:
        return 2000;
    case SH_Widget_Animate:
        return HasHint(widget, "_cm_CanAnimation") || (widget && widget->inherits("QTabBar")) ? 1 : 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon TModernStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const
{
    QIcon icon;
    switch (standardIcon) {
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
        icon = GetNamedIcon("titlebar_close 10");
        break;
    case SP_TitleBarShadeButton:
        icon = GetNamedIcon("titlebar_fold_off 10");
        break;
    case SP_TitleBarUnshadeButton:
        icon = GetNamedIcon("titlebar_fold_on 10");
        break;
    case SP_MessageBoxInformation:
        icon = GetComposedIcon("info");
        break;
    case SP_MessageBoxWarning:
    case SP_MessageBoxCritical:
        icon = GetComposedIcon("exclamation");
        break;
    case SP_MessageBoxQuestion:
        icon = GetComposedIcon("help");
        break;
    case SP_ToolBarHorizontalExtensionButton:
        icon = GetNamedIcon("extend_right 16");
        break;
    case SP_CommandLink:
        icon = GetComposedIcon("arrow_dir_right");
        break;
    case SP_LineEditClearButton:
        icon = GetNamedIcon("clear 16");
        break;
    default: {
        QStyle* base = BaseStyle();
        return QIcon(base ? base->standardPixmap(standardIcon, option, widget)
                          : QProxyStyle::standardPixmap(standardIcon, option, widget));
    }
    }
    return MakeThemeAwareIcon(icon, widget, 1);
}

QPixmap TModernStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption* option,
                                     const QWidget* widget) const
{
    switch (standardPixmap) {
    case SP_TitleBarCloseButton:
    case SP_TitleBarShadeButton:
    case SP_TitleBarUnshadeButton:
    case SP_DockWidgetCloseButton:
        return standardIcon(standardPixmap, option, widget).pixmap(QSize(10, 10), 1.0, QIcon::Normal, QIcon::Off);
    default:
        break;
    }
    if (QStyle* base = BaseStyle())
        return base->standardPixmap(standardPixmap, option, widget);
    return QProxyStyle::standardPixmap(standardPixmap, option, widget);
}

QPixmap TModernStyle::generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                          const QStyleOption* option) const
{
    if (iconMode != QIcon::Disabled)
        return QProxyStyle::generatedIconPixmap(iconMode, pixmap, option);
    const TStyleColors& colors = Colors();
    QPixmap result = QPixmap::fromImage(
        DisabledIconImage(pixmap.toImage(), colors.disabledIconDark, colors.disabledIconLight));
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

// --- widget utilities ---

void UseStandardBackground(QObject* object)
{
    if (object)
        object->setProperty("_cm_BackgroundStyle", 1);
}

void UsePluginWindowBackground(QObject* object)
{
    if (object)
        object->setProperty("_cm_BackgroundStyle", 2);
}

void ApplyApplicationPalette(QWidget* widget)
{
    if (widget)
        widget->setPalette(QGuiApplication::palette());
}

QList<QAbstractButton*> FindChildButtons(QObject* object, Qt::FindChildOptions options)
{
    return object ? object->findChildren<QAbstractButton*>(QString(), options) : QList<QAbstractButton*>();
}

void MarkButtonsFixedIconColor(QObject* object)
{
    for (QAbstractButton* button : FindChildButtons(object))
        button->setProperty("_cm_FixedIconColor", true);
}

QComboBox* ParentComboBox(QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* combo = qobject_cast<QComboBox*>(parent))
            return combo;
        if (parent == window)
            break;
    }
    // A combo box's pop-up is a window of its own whose parent is the box.
    if (window && window != widget) {
        if (auto* combo = qobject_cast<QComboBox*>(window->parentWidget()))
            return combo;
    }
    return nullptr;
}

bool StyleAnimationsEnabled()
{
    const TStyleColors* colors = CurrentStyleColors();
    return colors && colors->animator->isEnabled();
}

void CopyCurrentColorGroup(QPalette& target, const QWidget* widget)
{
    if (!widget)
        return;
    const QPalette& source = widget->palette();
    const QPalette::ColorGroup group = source.currentColorGroup();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        target.setBrush(group, QPalette::ColorRole(role), source.brush(group, QPalette::ColorRole(role)));
}

QIcon MakeThemeAwareIcon(const QIcon& icon, const QWidget*, int)
{
    return icon;
}

// --- scheme refresh ---

void BroadcastStyleChange()
{
    QElapsedTimer timer;
    timer.start();
    QStyle* style = QApplication::style();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->testAttribute(Qt::WA_WState_Polished))
            style->unpolish(widget);
    }
    style->unpolish(qApp);
    QApplication::setPalette(style->standardPalette());
    style->polish(qApp);
    for (QWidget* widget : widgets) {
        if (widget->testAttribute(Qt::WA_WState_Polished))
            style->polish(widget);
    }
    // Action icons are built from the files of the scheme's folder: each
    // germ finds its files again, then every action takes its new icon (an
    // action shown by several widgets once).
    QSet<QAction*> refreshed;
    QSet<TAction::TGerm*> reparsed;
    for (QWidget* widget : widgets) {
        for (QAction* action : widget->actions()) {
            const auto* own = qobject_cast<TAction*>(action);
            if (!own || !own->descriptor() || refreshed.contains(action))
                continue;
            refreshed.insert(action);
            TAction::TGerm* germ = GetActionGerm(own->descriptor()->key);
            if (germ && !reparsed.contains(germ)) {
                reparsed.insert(germ);
                germ->ReloadIconNames();
            }
            ResetActionIcon(action);
        }
    }
    for (QWidget* widget : widgets) {
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &change);
        widget->update();
    }
    {
        const TScopedLogMarker marker(LogStyle(), "void __cdecl BroadcastStyleChange(void)");
        QCoreApplication::processEvents();
    }
    // Widgets whose size hints changed with the metrics lay out again.
    if (const TGuiApplication* application = TheGuiApplication()) {
        QWidget* window = application->mainWindow();
        auto* main = qobject_cast<QMainWindow*>(window);
        QWidget* central = main && main->centralWidget() ? main->centralWidget() : window;
        if (central)
            QCoreApplication::postEvent(central, new QEvent(QEvent::LayoutRequest));
    }
    qCInfo(LogStyle) << "BroadcastStyleChange" << widgets.size() << "widgets in" << timer.elapsed() << "ms";
}

void RefreshColorScheme()
{
    FlushNamedIconCaches();
    if (TStyleColors* colors = CurrentStyleColors())
        ApplySchemeColors(*colors);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        BroadcastStyleChange();
}
