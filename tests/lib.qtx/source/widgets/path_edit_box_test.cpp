// The path and file-name boxes: normalising, the path history, the popup,
// drops, the hand-over of typed folders between the two boxes, the file list
// menu, the checks dialogs run before accepting, and the stored path list.

#include "lib.qtx/source/widgets/file_name_edit_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/run_mode.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

QStringList PathBoxTestMessages(TLogCapture& capture)
{
    QStringList texts;
    for (const QString& text : capture.texts()) {
        if (text.startsWith(QStringLiteral("Message box: ")))
            texts.append(text.mid(13));
    }
    return texts;
}

// The entries of a popup that carry a path.
QList<QAction*> PathEntries(QMenu* menu)
{
    QList<QAction*> entries;
    for (QAction* action : menu->actions()) {
        if (action->property("_cm_FilePath").isValid())
            entries.append(action);
    }
    return entries;
}

class PathEditBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetRunModeFromFirstArgument(u"--unit_test");
        ASSERT_TRUE(temp.isValid());
        window = std::make_unique<QWidget>();
        folderBox = new TFolderPathEditBox(window.get());
        nameBox = new TFileNameEditBox(window.get());
        folderBox->ensurePolished();
        nameBox->ensurePolished();
        // The program's recent folders stay out of these boxes.
        folderBox->setPathHistory({});
        selector.filters = TFileDialogFilter(QStringLiteral("Wave|*.wav"), QString(), QString(), false);
    }
    void TearDown() override
    {
        TPathEditBox::SetMenuRunner({});
        TFileNameEditBox::SetMenuRunner({});
        SetRunModeFromFirstArgument(u"");
    }

    QString folderText() const { return TPath(temp.path()).text(); }
    QString touch(const QString& name)
    {
        QFile file(temp.path() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return TPath(file.fileName()).text();
    }
    static void dropUrl(TLineEdit* box, const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(TPath(path).toSystemPath())});
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box->lineEdit(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box->lineEdit(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    QTemporaryDir temp;
    std::unique_ptr<QWidget> window;
    TFolderPathEditBox* folderBox = nullptr;
    TFileNameEditBox* nameBox = nullptr;
    TFileSelector selector;
};

TEST_F(PathEditBoxTest, NormalisingFollowsTheTrailingSeparatorPolicy)
{
    const struct
    {
        int policy;
        const char* given;
        const char* shown;
    } cases[] = {
        {TPathEditBox::kRemoveSeparators, "\\music\\takes\\\\", "/music/takes"},
        {TPathEditBox::kRemoveSeparators, "/music//takes/", "/music/takes"},
        {TPathEditBox::kAddSeparator, "\\music\\takes", "/music/takes/"},
        {TPathEditBox::kAddSeparator, "\\music\\takes\\", "/music/takes/"},
        {TPathEditBox::kLeaveSeparator, "\\music\\takes\\", "/music/takes/"},
        {TPathEditBox::kRemoveSeparators, "", ""},
    };
    for (const auto& c : cases) {
        folderBox->setTrailingSeparatorPolicy(c.policy);
        folderBox->setNormalizedPath(QString::fromLatin1(c.given), false);
        EXPECT_EQ(folderBox->text(), QString::fromLatin1(c.shown)) << c.given << " policy " << c.policy;
    }
}

TEST_F(PathEditBoxTest, TheHistoryKeepsTwentyFiveAndReplacesCaseVariants)
{
    TFilePathEditBox box(window.get());
    for (int i = 0; i < 26; ++i)
        box.addPathToHistory(QStringLiteral("\\p%1").arg(i));
    ASSERT_EQ(box.pathHistory().size(), 25);
    EXPECT_EQ(box.pathHistory().first(), QStringLiteral("\\p25"));
    EXPECT_EQ(box.pathHistory().last(), QStringLiteral("\\p1"));

    box.addPathToHistory(QStringLiteral("\\P7"));
    EXPECT_EQ(box.pathHistory().size(), 25);
    EXPECT_EQ(box.pathHistory().first(), QStringLiteral("\\P7"));
    EXPECT_FALSE(box.pathHistory().contains(QStringLiteral("\\p7")));
    box.addPathToHistory(QString());
    EXPECT_EQ(box.pathHistory().first(), QStringLiteral("\\P7"));
}

TEST_F(PathEditBoxTest, ThePopupOffersCommandsAndShortensLongPaths)
{
    const QString longPath = u'\\' + QString(100, u'a');
    folderBox->setPathHistory({longPath, QStringLiteral("\\short")});
    folderBox->setOtherPaths({QStringLiteral("\\SHORT"), QStringLiteral("\\other"), QString()});
    QMenu menu;
    folderBox->fillPopupMenu(&menu);
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Select Destination Folder..."));
    // An empty box has nothing to reveal.
    EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("Reveal in $Explorer$"));
    EXPECT_FALSE(menu.actions().at(1)->isEnabled());

    const QList<QAction*> entries = PathEntries(&menu);
    ASSERT_EQ(entries.size(), 3); // "\SHORT" is already in the history
    const QString nativeLong = TPath::nativeText(longPath);
    EXPECT_EQ(entries[0]->text(), nativeLong.left(40) + QStringLiteral("...") + nativeLong.right(40));
    EXPECT_EQ(entries[0]->property("_cm_FilePath").toString(), nativeLong);
    EXPECT_EQ(entries[2]->text(), TPath::nativeText(QStringLiteral("\\other")));

    folderBox->setFileOutputContext(false);
    folderBox->setPath(QStringLiteral("\\music"));
    QMenu plain;
    folderBox->fillPopupMenu(&plain);
    EXPECT_EQ(plain.actions().at(0)->text(), QStringLiteral("Select Folder..."));
    EXPECT_TRUE(plain.actions().at(1)->isEnabled());
    // Without a linked name box and selector a folder box offers no file selection.
    for (QAction* action : plain.actions())
        EXPECT_NE(action->text(), QStringLiteral("Select File Using Standard Selector..."));
}

TEST_F(PathEditBoxTest, PickingAnEntrySetsThePathAndFocusesAnEmptyNameBox)
{
    folderBox->linkFileNameBox(nameBox, QString(), &selector, true);
    folderBox->setPathHistory({folderText() + QStringLiteral("\\")});
    TPathEditBox::SetMenuRunner([](QMenu* menu, const QPoint&) { return PathEntries(menu).value(0); });
    folderBox->_ShowPopup(QRect());
    EXPECT_EQ(folderBox->path().text(), folderText());
}

TEST_F(PathEditBoxTest, DroppingAFileOnALinkedFolderBoxSplitsIt)
{
    const QString file = touch(QStringLiteral("kick.wav"));
    folderBox->linkFileNameBox(nameBox, QString(), &selector, true);
    dropUrl(folderBox, file);
    EXPECT_EQ(folderBox->path().text(), folderText());
    EXPECT_EQ(nameBox->text(), QStringLiteral("kick.wav"));

    // A folder goes into the folder box as it is.
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("sub")));
    dropUrl(folderBox, TPath(folderText(), QStringLiteral("sub")).text());
    EXPECT_EQ(folderBox->path().text(), TPath(folderText(), QStringLiteral("sub")).text());

    // A file box takes the whole path.
    TFilePathEditBox fileBox(window.get());
    fileBox.ensurePolished();
    dropUrl(&fileBox, file);
    EXPECT_EQ(fileBox.path().text(), file);

    // On the name box a file fills both boxes.
    folderBox->setPath(QStringLiteral("\\elsewhere"));
    nameBox->setText(QString());
    dropUrl(nameBox, file);
    EXPECT_EQ(folderBox->path().text(), folderText());
    EXPECT_EQ(nameBox->text(), QStringLiteral("kick.wav"));
}

TEST_F(PathEditBoxTest, ATypedFolderPartMovesIntoTheLinkedFolderBox)
{
    folderBox->linkFileNameBox(nameBox, QStringLiteral("old"), &selector, true);
    nameBox->lineEdit()->setText(TPath::nativeText(TPath(folderText(), QStringLiteral("take.wav")).text()));
    EXPECT_EQ(nameBox->text(), QStringLiteral("take.wav"));
    EXPECT_EQ(folderBox->path().text(), folderText());

    // Unlinked, the validator repairs the separator instead.
    TFileNameEditBox alone(window.get());
    alone.ensurePolished();
    alone.lineEdit()->setText(QStringLiteral("a/b"));
    EXPECT_EQ(alone.text(), QStringLiteral("a_b"));
}

TEST_F(PathEditBoxTest, TheFileListShowsTwoHundredNamesAndStripsSuffixes)
{
    for (int i = 0; i < 205; ++i)
        touch(QStringLiteral("f%1.wav").arg(i, 3, 10, QLatin1Char('0')));
    touch(QStringLiteral("notes.txt"));
    folderBox->linkFileNameBox(nameBox, QString(), &selector, true);
    folderBox->setPath(folderText());
    nameBox->setStripSuffix(true);
    int listed = 0;
    TFileNameEditBox::SetMenuRunner([&](QMenu* menu, const QPoint&) {
        listed = int(menu->actions().size());
        return menu->actions().value(3);
    });
    nameBox->showFileList(QRect());
    EXPECT_EQ(listed, TFileNameEditBox::kMaxListedFiles);
    EXPECT_EQ(nameBox->text(), QStringLiteral("f003"));
}

TEST_F(PathEditBoxTest, FileNameChecksNameWhatIsWrong)
{
    const struct
    {
        const char* name;
        bool valid;
        const char* message;
    } cases[] = {
        {"take.wav", true, nullptr},
        {"  take.wav  ", true, nullptr},
        {"", false, "Please enter a valid file name."},
        {"   ", false, "Please enter a valid file name."},
        {"a*b", false, "Please enter a valid file name. Some invalid characters have been found."},
        {"take.", false, "Please enter a valid file name. Some invalid characters have been found."},
        {"NUL.wav", false, "Please enter a valid file name. Some invalid characters have been found."},
    };
    for (const auto& c : cases) {
        TLogCapture capture;
        EXPECT_EQ(ValidateFileName(QString::fromLatin1(c.name), EFileNameCharset::Name, nameBox), c.valid) << c.name;
        const QStringList messages = PathBoxTestMessages(capture);
        if (c.valid)
            EXPECT_TRUE(messages.isEmpty()) << c.name;
        else
            EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.message)}) << c.name;
    }
    EXPECT_TRUE(ValidateFileName(QStringLiteral("sub\\take.wav"), EFileNameCharset::RelativePath, nameBox));
}

TEST_F(PathEditBoxTest, AFolderIsCheckedAndMade)
{
    const QString blocker = touch(QStringLiteral("blocker"));
    const struct
    {
        QString folder;
        bool accepted;
        const char* message;
    } cases[] = {
        {TPath(folderText(), QStringLiteral("new\\deeper")).text(), true, nullptr},
        {QString(), false, "Please enter a valid path."},
        {QStringLiteral("relative\\folder"), false, "Please enter a valid path."},
        {blocker + QStringLiteral("\\sub"), false, "The path cannot be created. Please enter a valid path."},
    };
    for (const auto& c : cases) {
        TLogCapture capture;
        folderBox->setPath(c.folder);
        EXPECT_EQ(CheckFolderPathOrCreate(folderBox), c.accepted) << c.folder.toStdString();
        const QStringList messages = PathBoxTestMessages(capture);
        if (c.accepted) {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_TRUE(QDir(TPath(c.folder).toSystemPath()).exists());
        } else {
            EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.message)}) << c.folder.toStdString();
        }
    }
}

TEST_F(PathEditBoxTest, BrowsingFilesFillsBothBoxes)
{
    const QString file = touch(QStringLiteral("snare.wav"));
    folderBox->linkFileNameBox(nameBox, QStringLiteral("draft"), &selector, true);
    folderBox->setStripSuffix(true);
    window->show();
    int selections = 0;
    QObject::connect(folderBox, &TPathEditBox::signalFileSelectorSelection, [&] { ++selections; });
    TFileSelector::SetBackend([&](const TFileDialogRequest&, QString*) { return QStringList{TPath::nativeText(file)}; });
    selector.mode = TFileSelector::kOpenFile;
    folderBox->_BrowseFiles();
    TFileSelector::SetBackend({});
    EXPECT_EQ(folderBox->path().text(), folderText());
    EXPECT_EQ(nameBox->text(), QStringLiteral("snare"));
    EXPECT_EQ(selections, 1);

    // A cancelled selection changes nothing.
    TFileSelector::SetBackend([](const TFileDialogRequest&, QString*) { return QStringList(); });
    folderBox->_BrowseFiles();
    TFileSelector::SetBackend({});
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(nameBox->text(), QStringLiteral("snare"));
}

TEST_F(PathEditBoxTest, PathListsRoundTripAndReadOlderAndDamagedFiles)
{
    const QList<QString> paths{QStringLiteral("\\a"), QStringLiteral("\\b c"), QStringLiteral("\\d")};
    {
        TArchiveSerializer writer(0, "Test");
        WritePathList(paths, writer, TArchiveKey("m_path"));
        writer.finish();
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, false, false);
        QList<QString> read;
        ASSERT_TRUE(ReadPathList(read, reader, TArchiveKey("m_path")));
        EXPECT_EQ(read, paths);
        QList<QString> untouched{QStringLiteral("\\kept")};
        EXPECT_FALSE(ReadPathList(untouched, reader, TArchiveKey("missing")));
        EXPECT_EQ(untouched, QList<QString>{QStringLiteral("\\kept")});
    }
    {
        // Older files: "Siz" and "E"; a count beyond the entries reads what is there.
        TArchiveSerializer writer(0, "Test");
        {
            const TArchiveWriteSection section(writer, TArchiveKey("m_path"));
            writer.writeInt(1000000, TArchiveKey("Siz"));
            writer.writeString(QStringLiteral("\\old"), TArchiveKey("E", 0));
        }
        writer.finish();
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, false, false);
        QList<QString> read;
        ASSERT_TRUE(ReadPathList(read, reader, TArchiveKey("m_path")));
        EXPECT_EQ(read, QList<QString>{QStringLiteral("\\old")});
    }
}

TEST_F(PathEditBoxTest, AFolderBoxStoresItsHistoryAsText)
{
    TFilePathEditBox fileBox(window.get());
    fileBox.ensurePolished();
    fileBox.setPath(QStringLiteral("\\music\\take.wav"));
    TArchiveSerializer writer(0, "Test");
    fileBox.writeHistory(writer, TArchiveKey("m_file"));
    writer.finish();
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, false, false);
    TFilePathEditBox restored(window.get());
    restored.ensurePolished();
    ASSERT_TRUE(restored.readHistory(reader, TArchiveKey("m_file")));
    EXPECT_EQ(restored.pathHistory(), QList<QString>{QStringLiteral("\\music\\take.wav")});
}

} // namespace
