#include "lib.qtx/source/widgets/line_edit_buttons.h"

#include "lib.qtx/source/dialogs/painting/style_image.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/spin_box.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The look the style installs, with plain colours of the test's own.
class LineEditButtonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedLook = LineEditButtonLook();
        m_savedImages = StyleImageLookUp();
        TLineEditButtonLook& look = LineEditButtonLook();
        look.editBorderColor = [](EEditBorder which) {
            switch (which) {
            case EEditBorder::Hover:
                return QColor(Qt::blue);
            case EEditBorder::Disabled:
                return QColor(Qt::gray);
            case EEditBorder::Normal:
                break;
            }
            return QColor(Qt::black);
        };
        look.darkColorScheme = [this] { return dark; };
    }
    void TearDown() override
    {
        LineEditButtonLook() = m_savedLook;
        StyleImageLookUp() = m_savedImages;
        UnregisterFolderTag("tagged");
        QPixmapCache::clear();
    }

    bool dark = false;

private:
    TLineEditButtonLook m_savedLook;
    TStyleImageLookUp m_savedImages;
};

TEST_F(LineEditButtonsTest, FolderTagColorsFollowTheScheme)
{
    struct TCase
    {
        int index;
        bool dark;
        QColor fill; // invalid: no colour
    };
    const TCase cases[] = {
        {1, false, QColor(255, 254, 239)}, {3, false, QColor(255, 246, 246)}, {6, false, QColor(251, 248, 255)},
        {2, true, QColor(115, 80, 0)},     {4, true, QColor(0, 95, 145)},     {5, true, QColor(14, 103, 0)},
        {0, false, QColor()},              {7, true, QColor()},               {-1, false, QColor()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << (c.dark ? " dark" : " light"));
        dark = c.dark;
        const auto [border, fill] = FolderTagColors(c.index);
        EXPECT_EQ(fill, c.fill);
        if (!c.fill.isValid())
            EXPECT_FALSE(border.isValid());
        else
            EXPECT_EQ(border, c.dark ? c.fill : c.fill.darker(200));
    }
}

TEST_F(LineEditButtonsTest, TagsWithoutColourUseThePlainEditBorderAndNoFill)
{
    TLineEdit field;
    field.resize(200, 24);
    TLineEditButton* tag = field.folderTag(true);
    ASSERT_NE(tag, nullptr);
    // Drawn on its own, at a size of the test's choosing.
    tag->setParent(nullptr);
    const std::unique_ptr<TLineEditButton> owned(tag);
    tag->resize(40, 16);
    struct TCase
    {
        int colorIndex;
        QColor border;
        QColor middle;
    };
    const TCase cases[] = {
        {0, Qt::black, Qt::transparent},
        {7, Qt::black, Qt::transparent},
        {4, QColor(227, 252, 255).darker(200), QColor(227, 252, 255)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.colorIndex);
        TFolderTagInfo record;
        record.key = "tagged";
        record.name = QStringLiteral("T");
        record.colorIndex = c.colorIndex;
        RegisterFolderTag(record);
        SetFolderTagButton(tag, QStringLiteral("tagged"), QString());
        QImage image(tag->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        tag->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(image.pixel(20, 0), c.border.rgba()) << "the top edge";
        EXPECT_EQ(image.pixel(20, 8), c.middle.rgba());
    }
    tag->setEnabled(false);
    QImage image(tag->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    tag->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::gray)) << "disabled: the disabled border";
    EXPECT_EQ(image.pixelColor(20, 8), QColor(Qt::transparent)) << "disabled: no fill";
}

TEST_F(LineEditButtonsTest, RegisteredTagsAreTheRecordsOfTheirLineEdits)
{
    TLineEdit field;
    EXPECT_TRUE(FolderTagInfo(&field).isEmpty()) << "no tag button";
    TFolderTagInfo record;
    record.key = "tagged";
    record.name = QStringLiteral("Music");
    record.colorIndex = 2;
    RegisterFolderTag(record);
    SetFolderTagButton(field.folderTag(true), QStringLiteral("tagged"), QStringLiteral("Music"));
    const TFolderTagInfo found = FolderTagInfo(&field);
    EXPECT_EQ(found.key, QByteArray("tagged"));
    EXPECT_EQ(found.colorIndex, 2);
    EXPECT_TRUE(FolderTagRecord("nothing").isEmpty());
}

TEST_F(LineEditButtonsTest, TheDropDownArrowTakesTheImagesPixelRatio)
{
    struct TCase
    {
        qreal ratio;
        int side;
    };
    for (const TCase c : {TCase{1.0, 16}, TCase{2.0, 32}}) {
        SCOPED_TRACE(c.ratio);
        QPixmapCache::clear();
        StyleImageLookUp() = [c](const QString&) {
            QPixmap image(int(8 * c.ratio), int(8 * c.ratio));
            image.fill(Qt::red);
            image.setDevicePixelRatio(c.ratio);
            return image;
        };
        const QPixmap arrow = TLineEdit::DropDownArrow();
        EXPECT_EQ(arrow.size(), QSize(c.side, c.side));
        EXPECT_EQ(arrow.devicePixelRatio(), c.ratio);
        const QImage image = arrow.toImage();
        EXPECT_EQ(image.pixelColor(c.side / 2, c.side / 2), QColor(Qt::red));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(TLineEdit::DropDownArrow().cacheKey(), arrow.cacheKey()) << "made once";
    }
    // Turned a quarter: a wide image becomes tall.
    QPixmapCache::clear();
    StyleImageLookUp() = [](const QString&) {
        QPixmap image(8, 2);
        image.fill(Qt::red);
        return image;
    };
    const QImage turned = RotatedDropDownArrow(QStringLiteral("turned"), 0).toImage();
    EXPECT_EQ(turned.pixelColor(8, 4), QColor(Qt::transparent));
    EXPECT_EQ(turned.pixelColor(8 - 1, 8), QColor(Qt::red));
}

TEST_F(LineEditButtonsTest, FolderTextsEndInOneSeparatorAndPutTheCursorAtTheEnd)
{
    struct TCase
    {
        QString text;
        QString expected;
    };
    const TCase cases[] = {
        {QStringLiteral("/home/music"), QStringLiteral("/home/music/")},
        {QStringLiteral("/home/music/"), QStringLiteral("/home/music/")},
        {QStringLiteral("C:\\Music"), QStringLiteral("C:\\Music\\")},
        {QStringLiteral("C:\\Music\\"), QStringLiteral("C:\\Music\\")},
    };
    TLineEdit field;
    for (const TCase& c : cases) {
        SetFolderText(&field, c.text);
        EXPECT_EQ(field.text(), c.expected);
        ASSERT_NE(field.lineEdit(), nullptr);
        EXPECT_EQ(field.lineEdit()->cursorPosition(), c.expected.size());
    }
}

TEST_F(LineEditButtonsTest, OtherMouseButtonsPressTheButtonToo)
{
    TLineEdit field;
    field.resize(200, 24);
    auto* button = new TLineEditButton(&field, TLineEditButton::RightButton);
    button->move(180, 4);
    QSignalSpy pressed(button, &TLineEditButton::signalButtonPressed);
    const auto press = [button](Qt::MouseButton which, QPoint at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, button->mapToGlobal(at), which, which, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(press(Qt::RightButton, QPoint(8, 8)));
    EXPECT_TRUE(button->isDown());
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toRect(), LineEditButtonGlobalRect(button));
    EXPECT_EQ(LineEditButtonGlobalRect(button).height(), field.height()) << "as high as the line edit";
    button->setDown(false);

    EXPECT_FALSE(press(Qt::RightButton, QPoint(40, 40))) << "outside the button";
    button->setPressable(false);
    press(Qt::LeftButton, QPoint(8, 8));
    press(Qt::MiddleButton, QPoint(8, 8));
    EXPECT_EQ(pressed.size(), 1) << "not pressable: every press ignored";
    EXPECT_FALSE(button->isDown());
}

class TSizedSpinBox : public ASpinBox
{
public:
    QString sizeHintText() const override
    {
        ++asked;
        return text;
    }
    QString text = QStringLiteral("12345");
    mutable int asked = 0;
};

TEST(SpinBoxBase, SizeHintsAreComputedOnceUntilInvalidated)
{
    TSizedSpinBox box;
    const QSize first = box.sizeHint();
    EXPECT_GT(first.width(), box.fontMetrics().horizontalAdvance(box.text));
    EXPECT_EQ(box.sizeHint(), first);
    EXPECT_EQ(box.asked, 1);
    box.text = QStringLiteral("1234567890123");
    EXPECT_EQ(box.sizeHint(), first) << "cached";
    box.invalidateSizeHints();
    EXPECT_GT(box.sizeHint().width(), first.width());
    EXPECT_EQ(box.asked, 2);
    EXPECT_LE(box.minimumSizeHint().width(), box.sizeHint().width());
    EXPECT_GT(box.minimumSizeHint().height(), 0);
}

TEST(SpinBoxBase, ReturnGoesToTheDialogsDefaultButton)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new TSizedSpinBox;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(ok);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    dialog.show();
    box->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &key);
    EXPECT_EQ(clicked.size(), 1);
}

} // namespace
