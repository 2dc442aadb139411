#include "lib.qtx/source/widgets/dynamic_tool_tips.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/hint_texts.h"
#include "lib.qtx/source/application/tool_tip_request.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <gtest/gtest.h>

#include <QtGui/QHelpEvent>
#include <QtGui/QStandardItemModel>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

struct TShownToolTip
{
    QString text;
    QString secondary;
    QWidget* widget = nullptr;
    QRect area;
    QPoint position;
    int kind = -1;
};

// Records what reaches the tool-tip window instead of showing it.
class TRecordingToolTipWindow : public AToolTipWindow
{
public:
    explicit TRecordingToolTipWindow(TShownToolTip& shown)
        : m_shown(shown)
    {
    }
    void setSecondaryText(const QString& text) override { m_shown.secondary = text; }
    void setOwner(QWidget* widget, const QRect& area, const QPoint& position) override
    {
        m_shown.widget = widget;
        m_shown.area = area;
        m_shown.position = position;
    }
    void placeAt(const QPoint&, QWidget*, int) override {}
    void setExtras(bool, bool, int, int) override {}
    void startShowTimer(int, const QPoint&) override {}
    void updateFrom(const TToolTipRequest& request) override { m_shown.text = request.text; }
    void dismiss() override { deleteLater(); }

private:
    TShownToolTip& m_shown;
};

class DynamicToolTipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetToolTipWindowFactory([this](const QString& text, QWidget*, int kind, int) {
            shown.text = text;
            shown.kind = kind;
            return new TRecordingToolTipWindow(shown);
        });
        ToolTipStyleHooks() = TToolTipStyleHooks();
        ToolTipStyleHooks().toolTipLatency = [] { return 500; };
        ToolTipStyleHooks().whatsThisModeActive = [] { return false; };
    }
    void TearDown() override
    {
        HideToolTip();
        SetToolTipWindowFactory(nullptr);
        ToolTipStyleHooks() = TToolTipStyleHooks();
        GuiHooks().windowAction = nullptr;
    }

    // A tool-tip event in the middle of the widget.
    bool resolve(QWidget* widget)
    {
        shown = TShownToolTip();
        HideToolTip();
        const QPoint inside(widget->width() / 2, widget->height() / 2);
        QHelpEvent event(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
        return ResolveToolTipEvent(widget, &event);
    }

    TShownToolTip shown;
};

// Answers the slot protocol for its children marked "_cm_DynamicToolTip".
class TDynamicPanel : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    QWidget* asked = nullptr;

    Q_INVOKABLE TToolTipData _ToolTipRequest(QWidget* hoveredWidget, QHelpEvent*)
    {
        asked = hoveredWidget;
        TToolTipData data;
        data.text = QStringLiteral("Level %1").arg(hoveredWidget->objectName());
        data.storeAsToolTip = 0;
        return data;
    }
};

QString Repeated(const char* piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromLatin1(piece);
    return text;
}

} // namespace

TEST_F(DynamicToolTipsTest, NoToolTipWhileLatencyIsZero)
{
    QToolButton button;
    button.setToolTip(QStringLiteral("Play"));
    ToolTipStyleHooks().toolTipLatency = [] { return 0; };
    EXPECT_TRUE(resolve(&button));
    EXPECT_TRUE(shown.text.isEmpty());
}

TEST_F(DynamicToolTipsTest, ActionNamedButtonShowsTheShortcutOfItsAction)
{
    QWidget window;
    auto* button = new QToolButton(&window);
    button->setObjectName(QStringLiteral("m_ActPlay"));
    button->setToolTip(QStringLiteral("Play from the cursor"));
    QAction play;
    play.setShortcut(QKeySequence(Qt::Key_Space));
    QByteArray askedKey;
    GuiHooks().windowAction = [&](QObject*, const QByteArray& key) {
        askedKey = key;
        return &play;
    };
    EXPECT_TRUE(resolve(button));
    const QString hint = ShortcutHintText(&play, ShortcutTextBold);
    ASSERT_FALSE(hint.isEmpty());
    EXPECT_EQ(askedKey, QByteArray("ActPlay"));
    EXPECT_EQ(shown.text, QStringLiteral("Play from the cursor\n") + hint);
    EXPECT_EQ(shown.kind, 1);
    EXPECT_EQ(shown.widget, button);
    // Remembered, so that the hint is not added twice.
    EXPECT_EQ(button->toolTip(), shown.text);
    EXPECT_TRUE(resolve(button));
    EXPECT_EQ(shown.text, QStringLiteral("Play from the cursor\n") + hint);
}

TEST_F(DynamicToolTipsTest, ButtonWhoseTextIsItsToolTipShowsNothing)
{
    QToolButton button;
    button.setText(QStringLiteral("Stop"));
    button.setToolTip(QStringLiteral("Stop"));
    EXPECT_TRUE(resolve(&button));
    EXPECT_TRUE(shown.text.isEmpty());
}

TEST_F(DynamicToolTipsTest, InputControlShowsItsWhatsThisWholeOrSummarised)
{
    QCheckBox box;
    const QString medium = Repeated("word ", 30); // 150 characters
    box.setWhatsThis(medium);
    EXPECT_TRUE(resolve(&box));
    EXPECT_EQ(shown.text, medium);
    EXPECT_TRUE(box.toolTip().isEmpty()); // What's This texts are not stored

    const QString longText = Repeated("abcd ", 7) + QStringLiteral(". ") + Repeated("wxyz ", 53);
    ASSERT_EQ(longText.indexOf(QStringLiteral(". ")), 35);
    box.setWhatsThis(longText);
    WidgetUiHooks().richToolTipWithWhatsThis = [](const QString& tip, const QString& whatsThis, int mode) {
        return QStringLiteral("%1|%2|%3").arg(tip).arg(whatsThis.size()).arg(mode);
    };
    EXPECT_TRUE(resolve(&box));
    WidgetUiHooks().richToolTipWithWhatsThis = nullptr;
    EXPECT_EQ(shown.text, longText.left(35).trimmed() + QStringLiteral("...|%1|2").arg(longText.size()));
    EXPECT_EQ(shown.secondary, longText);
}

TEST_F(DynamicToolTipsTest, LabelWithWhatsThisStopsTheSearch)
{
    QWidget parent;
    parent.setToolTip(QStringLiteral("Parent tip"));
    auto* label = new QLabel(QStringLiteral("Gain"), &parent);
    label->setWhatsThis(QStringLiteral("Help on gain"));
    EXPECT_FALSE(resolve(label));
    EXPECT_TRUE(shown.text.isEmpty());
}

TEST_F(DynamicToolTipsTest, EmptyLabelShowsNothingUnlessForced)
{
    QLabel label;
    label.setToolTip(QStringLiteral("Tip"));
    EXPECT_TRUE(resolve(&label));
    EXPECT_TRUE(shown.text.isEmpty());
    label.setProperty("_cm_ForceToolTip", true);
    EXPECT_TRUE(resolve(&label));
    EXPECT_EQ(shown.text, QStringLiteral("Tip"));
}

TEST_F(DynamicToolTipsTest, MarkedWidgetAsksAnAncestorOrTheRegistry)
{
    TDynamicPanel panel;
    auto* ruler = new QWidget(&panel);
    ruler->setObjectName(QStringLiteral("ruler"));
    ruler->resize(40, 20);
    ruler->setProperty("_cm_DynamicToolTip", true);
    EXPECT_TRUE(resolve(ruler));
    EXPECT_EQ(panel.asked, ruler);
    EXPECT_EQ(shown.text, QStringLiteral("Level ruler"));
    EXPECT_TRUE(ruler->toolTip().isEmpty());

    DynamicTooltipRegistry().add(ruler, [](QWidget*) {
        TToolTipData data;
        data.text = QStringLiteral("From the registry");
        return data;
    });
    EXPECT_TRUE(resolve(ruler));
    EXPECT_EQ(shown.text, QStringLiteral("From the registry"));
    EXPECT_EQ(ruler->toolTip(), QStringLiteral("From the registry"));
    DynamicTooltipRegistry().remove(ruler);
    EXPECT_FALSE(DynamicTooltipRegistry().find(ruler).has_value());
}

TEST_F(DynamicToolTipsTest, ListItemToolTipShowsBesideTheItem)
{
    QStandardItemModel model(3, 1);
    model.setData(model.index(1, 0), QStringLiteral("Second take"), Qt::ToolTipRole);
    QListView list;
    list.setModel(&model);
    list.resize(200, 200);
    list.show();
    const QRect item = list.visualRect(model.index(1, 0));
    const QPoint inside = list.viewport()->mapTo(&list, item.center());
    QHelpEvent event(QEvent::ToolTip, inside, list.mapToGlobal(inside));
    shown = TShownToolTip();
    ShowItemViewToolTip(&list, &event);
    EXPECT_EQ(shown.text, QStringLiteral("Second take"));
    EXPECT_EQ(shown.kind, 0);
    EXPECT_EQ(shown.position, list.viewport()->mapToGlobal(item.topRight()) + QPoint(2, 0));
}

TEST(ToolTipTexts, SummaryCutsAtTheBestPunctuationInTheWindow)
{
    struct TCase
    {
        QString text;
        QString summary;
    };
    const QString filler = Repeated("x", 300);
    const TCase cases[] = {
        {Repeated("word ", 39), QString()},                                       // under 200
        {Repeated("abcdefghij", 3) + QStringLiteral(": ") + filler, Repeated("abcdefghij", 3) + "..."},
        {Repeated("abcdefghij", 4) + QStringLiteral(", ") + filler, Repeated("abcdefghij", 4) + "..."},
        {Repeated("abcdefghij", 6) + QStringLiteral(" ") + filler, Repeated("abcdefghij", 6) + "..."},
        {Repeated("abcdefghij", 9) + QStringLiteral(" ") + filler, QString()},     // space beyond 80
        {QStringLiteral("ab\n") + filler, QStringLiteral("ab...")},
        {QStringLiteral("abcde<br>") + filler, QStringLiteral("abcde...")},
        {Repeated("abcdefghij", 3) + QStringLiteral(": x. ") + filler, Repeated("abcdefghij", 3) + ": x..."},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SummarizeHelpText(c.text), c.summary) << c.text.left(60).toStdString();
}

TEST(ToolTipTexts, PlainTextBecomesAnEscapedSpanWithBreaks)
{
    EXPECT_EQ(ToRichToolTipText(QStringLiteral("a < b\nnext")), QStringLiteral("<span>a &lt; b<br>next"));
    EXPECT_EQ(ToRichToolTipText(QStringLiteral("<b>bold</b>\nline")), QStringLiteral("<b>bold</b><br>line"));
}

TEST(ToolTipTexts, WordWrapRule)
{
    struct TCase
    {
        const char* text;
        bool wraps;
    };
    const TCase cases[] = {
        {"short", false},
        {"one<br>two", true},
        {"one\ntwo", true},
        {"0123456789012345678901234567890123456789012345678", false},
        {"01234567890123456789012345678901234567890123456789", true},
        {"<span>rich", true},
    };
    QLabel label;
    for (const TCase& c : cases) {
        label.setText(QString::fromLatin1(c.text));
        UpdateToolTipWordWrap(&label);
        EXPECT_EQ(label.wordWrap(), c.wraps) << c.text;
    }
}

TEST(ToolTipTexts, InputControlsAndIcons)
{
    QCheckBox box;
    QLabel label;
    EXPECT_TRUE(IsInputControl(&box));
    EXPECT_FALSE(IsInputControl(&label));
    EXPECT_FALSE(IsInputControl(nullptr));
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    EXPECT_FALSE(IconFromVariant(QVariant::fromValue(pixmap)).isNull());
    EXPECT_FALSE(IconFromVariant(QVariant::fromValue(QIcon(pixmap))).isNull());
    EXPECT_TRUE(IconFromVariant(QVariant()).isNull());
}

#include "dynamic_tool_tips_test.moc"
