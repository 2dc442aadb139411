#include "lib.qtx/source/widgets/line_edit.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/application/variables_registry.h"
#include "lib.qtx/source/dialogs/base/dialog.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QVBoxLayout>

namespace {

using namespace std::chrono_literals;

void Enter(TLineEdit& field, const QString& text)
{
    field.setText(text);
    field.addCurrentTextToHistory();
}

TEST(LineEditHistory, TrimmedWithoutDuplicatesNewestFirstAtMostTwentyFive)
{
    TLineEdit field;
    Enter(field, QStringLiteral("alpha"));
    Enter(field, QStringLiteral("  alpha  "));
    Enter(field, QStringLiteral("beta"));
    EXPECT_EQ(field.history(), (QList<QString>{"beta", "alpha"}));
    Enter(field, QStringLiteral("   "));
    EXPECT_EQ(field.history().size(), 2) << "blank text is not kept";

    TLineEdit full;
    for (int i = 1; i <= 26; ++i)
        Enter(full, QStringLiteral("entry %1").arg(i));
    ASSERT_EQ(full.history().size(), 25);
    EXPECT_EQ(full.history().first(), QStringLiteral("entry 26"));
    EXPECT_EQ(full.history().last(), QStringLiteral("entry 2"));
}

TEST(LineEditHistory, RoundTripAndDamagedSections)
{
    TLineEdit field;
    Enter(field, QStringLiteral("first"));
    field.setText(QStringLiteral("current"));
    TArchiveSerializer writer(0, "Test");
    field.writeHistory(writer, "hst");
    writer.finish();

    TLineEdit restored;
    TArchiveDeserializer reader(0, writer.data(), true, false);
    EXPECT_TRUE(restored.readHistory(reader, "hst"));
    EXPECT_EQ(restored.history(), (QList<QString>{"current", "first"}));
    EXPECT_FALSE(restored.readHistory(reader, "other")) << "a missing section";
    EXPECT_EQ(restored.history().size(), 2);

    // Older entries under "s", and more of them than a field keeps.
    TArchiveSerializer older(0, "Test");
    {
        TArchiveWriteSection section(older, "hst");
        older.writeInt(40, "num");
        for (int i = 0; i < 40; ++i)
            older.writeCString(QStringLiteral("old %1").arg(i).toUtf8(), TArchiveKey("s", i));
    }
    older.finish();
    TArchiveDeserializer olderReader(0, older.data(), true, false);
    EXPECT_TRUE(restored.readHistory(olderReader, "hst"));
    ASSERT_EQ(restored.history().size(), 25);
    EXPECT_EQ(restored.history().first(), QStringLiteral("old 0"));
}

TEST(LineEditHistory, SecretFieldsKeepNoHistory)
{
    struct TCase
    {
        const char* name;
        std::function<void(TLineEdit&)> setUp;
    };
    const TCase cases[] = {
        {"password echo", [](TLineEdit& f) { f.lineEdit()->setEchoMode(QLineEdit::Password); }},
        {"password echo on edit", [](TLineEdit& f) { f.lineEdit()->setEchoMode(QLineEdit::PasswordEchoOnEdit); }},
        {"no-history hint", [](TLineEdit& f) { f.setProperty(TLineEdit::kNoHistoryHint, true); }},
    };
    for (const TCase& c : cases) {
        TLineEdit field;
        field.ensurePolished();
        c.setUp(field);
        Enter(field, QStringLiteral("s3cret"));
        EXPECT_TRUE(field.history().isEmpty()) << c.name;

        TArchiveSerializer writer(0, "Test");
        field.writeHistory(writer, "hst");
        writer.finish();
        EXPECT_FALSE(writer.data().contains("s3cret")) << c.name;
        EXPECT_FALSE(writer.data().contains(QStringLiteral("s3cret").toUtf8())) << c.name;
        TArchiveDeserializer reader(0, writer.data(), true, false);
        QStringList stored{QStringLiteral("left over")};
        EXPECT_TRUE(ArchiveReadStringList(stored, reader, "hst")) << c.name;
        EXPECT_TRUE(stored.isEmpty()) << c.name << ": the stored list is emptied";

        // An older file that still holds entries does not refill it.
        TArchiveSerializer old(0, "Test");
        ArchiveWriteStringList({QStringLiteral("old secret")}, old, "hst");
        old.finish();
        TArchiveDeserializer oldReader(0, old.data(), true, false);
        field.readHistory(oldReader, "hst");
        EXPECT_TRUE(field.history().isEmpty()) << c.name;
    }
}

class LineEditShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        field = window.add(new TLineEdit);
        ASSERT_TRUE(window.show());
    }

    QList<int> rightKinds() const
    {
        QList<TLineEditButton*> buttons = field->rightButtons();
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        QList<int> kinds;
        for (auto* button : buttons)
            kinds.append(button->kind());
        return kinds;
    }

    TActiveWindow window;
    TLineEdit* field = nullptr;
};

TEST_F(LineEditShown, RightButtonsRunEraseDropDownRightWithTheirMargin)
{
    field->setText(QStringLiteral("text"));
    field->setDropDownButton(true);
    field->setEraseButton(true);
    field->setRightButtonIcon(QIcon(TLineEdit::DropDownArrow()));
    EXPECT_EQ(rightKinds(), (QList<int>{TLineEditButton::Erase, TLineEditButton::DropDown, TLineEditButton::RightButton}));
    const TLineEditButton* right = field->rightButton();
    QStyleOptionFrame option;
    option.initFrom(field);
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    EXPECT_EQ(field->width() - (right->x() + right->width()), 2 + frame);
    EXPECT_LE(field->innerWidget()->geometry().right(), field->eraseButton()->x());

    field->setRightButtonIcon(QIcon());
    EXPECT_EQ(field->rightButton(), nullptr);
    const TLineEditButton* dropDown = field->dropDownButton();
    EXPECT_EQ(field->width() - (dropDown->x() + dropDown->width()), frame) << "no margin after the drop-down";
    EXPECT_EQ(field->eraseButton()->x() + field->eraseButton()->width() + 2, dropDown->x());
}

TEST_F(LineEditShown, EraseButtonShowsOnlyWithText)
{
    field->setEraseButton(true);
    EXPECT_TRUE(field->eraseButton()->isHidden());
    ASSERT_TRUE(window.focus(field));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
    EXPECT_FALSE(field->eraseButton()->isHidden());
    emit field->eraseButton()->signalButtonPressed(QRect());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->eraseButton()->isHidden());
}

TEST_F(LineEditShown, KeysOfTheInnerEditorReachTheSignals)
{
    int tabs = 0;
    int returns = 0;
    int downs = 0;
    QObject::connect(field, &TLineEdit::signalTabKey, [&] { ++tabs; });
    QObject::connect(field, &TLineEdit::signalReturnKey, [&] { ++returns; });
    QObject::connect(field, &TLineEdit::signalArrowDown, [&] { ++downs; });
    ASSERT_TRUE(window.focus(field));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(downs, 1);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(field->lineEdit(), &tab);
    EXPECT_EQ(tabs, 1);
}

bool Claims(QWidget* editor, int key)
{
    QKeyEvent event(QEvent::ShortcutOverride, key, Qt::NoModifier);
    event.ignore();
    QApplication::sendEvent(editor, &event);
    return event.isAccepted();
}

TEST(LineEditKeys, ReturnIsLeftToTheDialogsDefaultButton)
{
    struct TCase
    {
        const char* name;
        bool inDialog;
        bool overrideReturn;
        int key;
        bool claimed;
    };
    const TCase cases[] = {
        {"tab outside dialogs", false, false, Qt::Key_Tab, true},
        {"down outside dialogs", false, false, Qt::Key_Down, true},
        {"return when asked outside dialogs", false, true, Qt::Key_Return, true},
        {"enter is never claimed", false, true, Qt::Key_Enter, false},
        {"return in a dialog even when asked", true, true, Qt::Key_Return, false},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<QWidget> window(c.inDialog ? static_cast<QWidget*>(new QDialog) : new QWidget);
        auto* field = new TLineEdit(window.get());
        field->setLeftIcon(QIcon(TLineEdit::DropDownArrow()));
        field->setOverrideReturn(c.overrideReturn);
        EXPECT_EQ(Claims(field->lineEdit(), c.key), c.claimed) << c.name;
    }
}

TEST(LineEditModes, ReadOnlyFieldShowsALabel)
{
    TLineEdit field(nullptr, QColor(), QColor(), true);
    field.setText(QStringLiteral("shown"));
    EXPECT_NE(field.label(), nullptr);
    EXPECT_EQ(field.lineEdit(), nullptr);
    EXPECT_EQ(field.label()->text(), QStringLiteral("shown"));
    EXPECT_EQ(field.text(), QStringLiteral("shown"));
    EXPECT_TRUE(field.property("ReadOnly").toBool());
    Enter(field, QStringLiteral("other"));
    EXPECT_TRUE(field.history().isEmpty()) << "no editor, no history";
}

TEST(LineEditModes, ReadOnlyWritingTakesTheFocusAway)
{
    TLineEdit field;
    field.setReadOnly(true);
    EXPECT_TRUE(field.lineEdit()->isReadOnly());
    EXPECT_EQ(field.lineEdit()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(field.lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(field.lineEdit()->focusProxy(), &field);
    EXPECT_EQ(field.focusProxy(), nullptr);
    EXPECT_FALSE(field.property("ReadOnly").toBool()) << "the property reads the constructor's flag";
}

TEST(LineEditModes, FullPathDropsTheFolderTag)
{
    struct TCase
    {
        const char* text;
        bool dropAsked;
        bool tagKept;
    };
    for (const TCase& c : {TCase{"/home/user/out", true, false}, TCase{"relative/out", true, true},
                           TCase{"/home/user/out", false, true}}) {
        TLineEdit field;
        TLineEditButton* tag = field.folderTag(true);
        SetFolderTagText(tag, QStringLiteral("Project"), "Project");
        tag->show();
        field.setText(QString::fromLatin1(c.text), 2, true, c.dropAsked);
        EXPECT_EQ(!FolderTagInfo(&field).isEmpty(), c.tagKept) << c.text << " " << c.dropAsked;
        EXPECT_EQ(field.text(), QString::fromLatin1(c.text));
    }
}

TEST(LineEditModes, UndoableTextAndCursorPlacement)
{
    TLineEdit field;
    field.setText(QStringLiteral("before"));
    field.setText(QStringLiteral("after"), 1, false);
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 0);
    field.lineEdit()->undo();
    EXPECT_EQ(field.text(), QStringLiteral("before"));
    QSignalBlocker blocker(&field);
    int changes = 0;
    QObject::connect(field.lineEdit(), &QLineEdit::textChanged, [&] { ++changes; });
    field.setText(QStringLiteral("quiet"));
    EXPECT_EQ(changes, 0) << "blocked with the field";
}

TEST(LineEditDrops, OnlyTheAcceptedFormatEnters)
{
    TLineEdit field;
    field.ensurePolished();
    EXPECT_TRUE(field.acceptDrops());
    QMimeData data;
    data.setData(QStringLiteral("application/x-test"), "payload");
    const auto enter = [&] {
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
        QApplication::sendEvent(&field, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(enter());
    field.setAcceptedDropFormat(QStringLiteral("application/x-test"));
    EXPECT_TRUE(enter());
    const QMimeData* dropped = nullptr;
    QObject::connect(&field, &TLineEdit::signalDrop, [&](const QMimeData* d) { dropped = d; });
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &drop);
    EXPECT_EQ(dropped, &data);
}

// Exposes how many connections the menu-germ signal has.
class TCountedLineEdit : public TLineEdit
{
public:
    using TLineEdit::TLineEdit;
    int germReceivers() const
    {
        return receivers(SIGNAL(signalWantLineEditMenuGerm(TLineEdit*, TLineEditMenuGerm*, AVariablesRegistryPtr*,
                                                           QObject**, FLineEditMenuParts*)));
    }
};

TEST(LineEditInDialog, AsksTheDialogForItsMenuGermOnce)
{
    TDialog dialog;
    auto registry = std::make_shared<AVariablesRegistry>(QStringLiteral("/tmp/file.wav"));
    dialog.setVariablesRegistry(registry);
    auto* holder = new QWidget(&dialog);
    auto* field = new TCountedLineEdit(holder);
    ASSERT_TRUE(PumpUntil([&] { return field->germReceivers() == 1; }, 1s));
    field->_LateConnections();
    EXPECT_EQ(field->germReceivers(), 1) << "connected once";
    TLineEditMenuGerm germ;
    AVariablesRegistryPtr asked;
    QObject* target = nullptr;
    FLineEditMenuParts parts(FLineEditMenuParts::kPlain);
    emit field->signalWantLineEditMenuGerm(field, &germ, &asked, &target, &parts);
    EXPECT_EQ(asked, registry);
    EXPECT_EQ(target, field);

    QWidget plainWindow;
    auto* outside = new TCountedLineEdit(&plainWindow);
    outside->_LateConnections();
    EXPECT_EQ(outside->germReceivers(), 0);
}

} // namespace
