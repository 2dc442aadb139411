#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/hint_texts.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QToolButton>

namespace {

const QString kThreeNbsp(3, QChar(0x00A0));

TEST(HintTexts, KeySequencesByMode)
{
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    const QString keys = save.toString(QKeySequence::NativeText);
    const struct
    {
        int mode;
        QString text;
        QString hint;
    } cases[] = {
        {ShortcutTextPlain, keys, keys},
        {ShortcutTextEscaped, keys, keys},
        {ShortcutTextBold, "<b>" + keys + "</b>", "Shortcut:" + kThreeNbsp + "<b>" + keys + "</b>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeySequenceText(c.mode, save), c.text) << c.mode;
        EXPECT_EQ(KeySequenceHintText(save, c.mode), c.hint) << c.mode;
    }
    EXPECT_EQ(KeySequenceHintText(QKeySequence(), ShortcutTextBold), "") << "no lone \"Shortcut:\"";
    const QKeySequence less(Qt::SHIFT | Qt::Key_Less);
    EXPECT_FALSE(KeySequenceText(ShortcutTextEscaped, less).contains('<'));
}

TEST(HintTexts, TwoShortcuts)
{
    const QKeySequence a(Qt::Key_F1);
    const QKeySequence b(Qt::Key_F2);
    EXPECT_EQ(TwoShortcutsHintText({}, {}), "");
    EXPECT_EQ(TwoShortcutsHintText({}, b), KeySequenceHintText(b, ShortcutTextBold));
    EXPECT_EQ(TwoShortcutsHintText(a, {}), KeySequenceHintText(a, ShortcutTextBold));
    EXPECT_EQ(TwoShortcutsHintText(a, b), "Shortcuts:" + kThreeNbsp + "\n<b>F1</b>\nor\n<b>F2</b>");

    QAction first;
    first.setShortcut(a);
    QAction second;
    second.setShortcut(b);
    EXPECT_EQ(ActionsShortcutHintText(nullptr, nullptr), "");
    EXPECT_EQ(ActionsShortcutHintText(nullptr, &second), KeySequenceHintText(b, ShortcutTextBold));
    EXPECT_EQ(ActionsShortcutHintText(&first, &second), TwoShortcutsHintText(a, b));
    QAction none;
    EXPECT_EQ(ShortcutHintText(&none, ShortcutTextBold), "");
    EXPECT_EQ(ShortcutHintText(nullptr, ShortcutTextBold), "");
}

TEST(HintTexts, WidgetsFindTheirAction)
{
    QToolButton button;
    QAction action(&button);
    action.setShortcut(QKeySequence(Qt::Key_F5));
    button.addAction(&action);
    EXPECT_EQ(WidgetShortcutHintText(&button, ShortcutTextPlain), "F5");
    QToolButton keyed;
    keyed.setProperty("_cm_ActionKey", QByteArray("ActX"));
    EXPECT_EQ(WidgetShortcutHintText(&keyed, ShortcutTextPlain), "") << "no main window to look in";
    EXPECT_EQ(WidgetShortcutHintText(nullptr, ShortcutTextPlain), "");
}

TEST(HintTexts, FileNames)
{
    const struct
    {
        QStringList names;
        unsigned options;
        QString expected;
    } cases[] = {
        {{"a.wav", "b.mp3"}, 0, "a | b"},
        {{"a.wav", "b.mp3"}, FileListKeepsExtensions, "a.wav | b.mp3"},
        {{"noext", "take.one.wav"}, 0, "noext | take.one"},
        {{"v1.2/x"}, 0, "v1.2/x"},
        {{"a.wav"}, FileListBoldNames, "<b>a</b>"},
        {{"<i>.wav"}, 0, "&lt;i&gt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinedFileNames(c.names, c.options), c.expected) << c.expected.toStdString();
}

TEST(HintTexts, FileLists)
{
    const struct
    {
        QString folder;
        int layout;
        unsigned options;
        QString expected;
    } cases[] = {
        {"/music", 1, 0, "a (/music)"},
        {"/music", 0, 0, "/music/a"},
        {"/music/", 0, 0, "/music/a"},
        {"/music", 2, 0, "a"},
        {"", 0, 0, "a"},
        {"/music", 1, FileListEmphasisFolder, "a<font color="},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(FileListText(c.folder, {"a.wav"}, c.layout, c.options).startsWith(c.expected))
            << FileListText(c.folder, {"a.wav"}, c.layout, c.options).toStdString();
}

TEST(HintTexts, FilesOfSeveralFolders)
{
    EXPECT_EQ(FilePathsText({}, 0), "");
    EXPECT_EQ(FilePathsText({"/m/a.wav"}, FileListKeepsExtensions), "a.wav (/m)");
    EXPECT_EQ(FilePathsText({"/m/x/a.wav", "/m/y/b.wav"}, FileListKeepsExtensions), "x/a.wav | y/b.wav (/m)");
    EXPECT_EQ(FilePathsText({"C:\\x\\a.wav", "D:\\y\\b.wav"}, FileListKeepsExtensions),
              "a.wav (C:\\x) | b.wav (D:\\y)")
        << "no common folder on two drives";
    EXPECT_EQ(FileGroupsText({TFileGroup{"/m", {"a.wav", "b.wav"}}}, 0), "a | b (/m)");
}

} // namespace
