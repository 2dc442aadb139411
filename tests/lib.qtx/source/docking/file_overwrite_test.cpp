// The file overwriting protocol: every answer of the question with the
// backup or the numbered name it leads to, cancelling, files in use, a full
// disk while the backup is copied, and the plain replace question.

#include "lib.qtx/source/docking/file_overwrite.h"

#include "foundation/files/file.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/settings/dialog_settings.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/file_in_use.h"
#include "lib.qtx/source/documents/save_request.h"
#include "tests/support/fresh_process.h"
#include "tests/support/modal_script.h"
#include "tests/support/small_disk.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray FileOverwriteRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FileOverwritePut(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Clicks the button of that id and keeps what the box showed.
struct TOverwriteBoxSeen
{
    QStringList buttons;
    QString informative;
};
TModalScript::TAnswer OverwriteClick(QMessageBox::StandardButton id, TOverwriteBoxSeen* seen = nullptr)
{
    return [id, seen](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && seen) {
            for (QAbstractButton* button : box->buttons())
                seen->buttons.append(button->text());
            seen->informative = box->informativeText();
        }
        TModalScript::button(id)(window);
    };
}

class FileOverwriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("take.wav"));
        ASSERT_TRUE(FileOverwritePut(path, "old"));
        FileOverwritingChoice() = 0;
    }

    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    QString path;
};

TEST_F(FileOverwriteTest, EveryAnswerLeadsToItsPath)
{
    enum EResult { kSamePath, kEmpty, kNumbered };
    const struct
    {
        const char* name;
        int type;
        const char* extension;
        bool copyBackup;
        QMessageBox::StandardButton click; // NoButton: no question; Cancel: the box is closed
        EResult result;
        QStringList files; // the folder afterwards
        const char* backup; // the backup's bytes, null for none
        bool originalStays;
        int remembered;
    } cases[] = {
        {"type 1 never asks", 1, "~", false, QMessageBox::NoButton, kSamePath, {"take.wav"}, nullptr, true, 0},
        {"no backup extension never asks", 3, nullptr, false, QMessageBox::NoButton, kSamePath, {"take.wav"}, nullptr,
         true, 0},
        {"replace", 2, "~", false, QMessageBox::Yes, kSamePath, {"take.wav"}, nullptr, true, 0},
        {"replace or cancel: cancel", 2, "~", false, QMessageBox::No, kEmpty, {"take.wav"}, nullptr, true, 0},
        {"keep-old question: replace", 3, "~", false, QMessageBox::Yes, kSamePath, {"take.wav"}, nullptr, true, 1},
        {"keep old renames", 3, "~", false, QMessageBox::YesToAll, kSamePath, {"take.wav.bak"}, "old", false, 2},
        {"keep old copies when asked", 3, "~", true, QMessageBox::YesToAll, kSamePath, {"take.wav", "take.wav.bak"},
         "old", true, 2},
        {"keep old with an extension of its own", 3, "bk", false, QMessageBox::YesToAll, kSamePath, {"take.bk"},
         "old", false, 2},
        {"keep-old question: cancel", 3, "~", false, QMessageBox::No, kEmpty, {"take.wav"}, nullptr, true, 0},
        {"keep-old question: box closed", 3, "~", false, QMessageBox::Cancel, kEmpty, {"take.wav"}, nullptr, true, 0},
        {"unique name", 4, "~", false, QMessageBox::YesToAll, kNumbered, {"take.wav"}, nullptr, true, 0},
        {"unique-name question: replace", 4, "~", false, QMessageBox::Yes, kSamePath, {"take.wav"}, nullptr, true, 0},
        {"unique-name question: cancel", 4, "~", false, QMessageBox::No, kEmpty, {"take.wav"}, nullptr, true, 0},
    };
    for (const auto& c : cases) {
        for (const QString& name : entries())
            QFile::remove(folder.filePath(name));
        ASSERT_TRUE(FileOverwritePut(path, "old"));
        FileOverwritingChoice() = 0;

        TModalScript script;
        if (c.click == QMessageBox::Cancel)
            script.add(TModalScript::reject());
        else if (c.click != QMessageBox::NoButton)
            script.add(OverwriteClick(c.click));
        const QString result = PrepareOverwrite(path, QString(), true, c.type, c.extension, c.copyBackup);

        EXPECT_EQ(script.shown(), c.click == QMessageBox::NoButton ? 0 : 1) << c.name;
        EXPECT_EQ(script.unexpected, 0) << c.name;
        switch (c.result) {
        case kSamePath:
            EXPECT_EQ(result, path) << c.name;
            break;
        case kEmpty:
            EXPECT_TRUE(result.isEmpty()) << c.name;
            break;
        case kNumbered:
            EXPECT_EQ(result, TPath(folder.filePath(QStringLiteral("take_2.wav"))).text()) << c.name;
            EXPECT_FALSE(QFile::exists(TPath(result).toSystemPath())) << c.name;
            break;
        }
        EXPECT_EQ(entries(), c.files) << c.name;
        if (c.backup) {
            const QString backup = c.files.size() == 2 ? folder.filePath(c.files[1]) : folder.filePath(c.files[0]);
            EXPECT_EQ(FileOverwriteRead(backup), QByteArray(c.backup)) << c.name;
        }
        if (c.originalStays) {
            EXPECT_EQ(FileOverwriteRead(path), QByteArray("old")) << c.name;
        }
        EXPECT_EQ(FileOverwritingChoice(), c.remembered) << c.name;
    }
}

TEST_F(FileOverwriteTest, QuestionsOfferTheirButtonsAndSayWhichFileIsNumbered)
{
    const struct
    {
        int type;
        QStringList buttons;
        QString informative;
    } cases[] = {
        {2, {"Cancel", "Replace"}, {}},
        {3, {"Replace and Keep Old", "Cancel", "Replace"}, "the existing file will be renamed with the extension"},
        {4, {"Create Unique File Name (Keep Old)", "Cancel", "Replace"}, "the new file will be suffixed with a number"},
    };
    for (const auto& c : cases) {
        TOverwriteBoxSeen seen;
        TModalScript script({OverwriteClick(QMessageBox::No, &seen)});
        EXPECT_EQ(AskOverwrite(path, c.type), kOverwriteCancel) << c.type;
        ASSERT_EQ(script.shown(), 1) << c.type;
        EXPECT_TRUE(script.texts[0].startsWith(QStringLiteral("The following file already exists."))) << c.type;
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral("take.wav"))) << c.type;
        seen.buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(seen.buttons, expected) << c.type;
        if (c.informative.isEmpty()) {
            EXPECT_TRUE(seen.informative.isEmpty()) << c.type;
        } else {
            EXPECT_TRUE(seen.informative.contains(c.informative)) << c.type << seen.informative.toStdString();
        }
    }
    for (int type : {0, 1, 5}) {
        TModalScript script;
        EXPECT_EQ(AskOverwrite(path, type), kOverwriteCancel) << type;
        EXPECT_EQ(script.shown(), 0) << type;
    }
}

TEST_F(FileOverwriteTest, APathWithNothingThereNeedsNoQuestion)
{
    TModalScript script;
    const QString missing = folder.filePath(QStringLiteral("new.wav"));
    EXPECT_EQ(PrepareOverwrite(missing, QString(), true, 3, "~", false), missing);
    EXPECT_TRUE(AskReplaceExisting(missing));
    EXPECT_EQ(script.shown(), 0);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(FileOverwriteTest, AFileBeingWrittenIsRefusedUntouched)
{
    {
        // Another writer of the program's file layer.
        TFile writer(path, TFileOpenMode(EOpenFlag::ReadWrite | EOpenFlag::NoThrow));
        ASSERT_TRUE(writer.isOpen());
        EXPECT_TRUE(IsFileInUse(path));
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        EXPECT_TRUE(PrepareOverwrite(path, QString(), true, 3, "~", false).isEmpty());
        ASSERT_EQ(script.shown(), 1);
        EXPECT_EQ(script.texts[0],
                  QStringLiteral("This file cannot be overwritten because it is already in use. Please use another name."));
        EXPECT_EQ(FileOverwriteRead(path), QByteArray("old"));
    }
    EXPECT_FALSE(IsFileInUse(path));

    // Another program that holds a lock on part of the file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_TRUE(IsFileInUse(path));
    {
        // Allowed to go on, the old file is kept as a copy: the other
        // program goes on writing the file under its name.
        TModalScript keep({OverwriteClick(QMessageBox::YesToAll)});
        EXPECT_EQ(PrepareOverwrite(path, QString(), false, 3, "~", false), path);
        EXPECT_EQ(FileOverwriteRead(path), QByteArray("old"));
        EXPECT_EQ(FileOverwriteRead(path + QStringLiteral(".bak")), QByteArray("old"));
    }
    ::close(fd);
    EXPECT_FALSE(IsFileInUse(path));

    // A reader does not count.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_FALSE(IsFileInUse(path));
    EXPECT_FALSE(IsFileInUse(folder.filePath(QStringLiteral("none.wav"))));

    // A folder cannot be written over.
    const QString sub = folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    EXPECT_TRUE(PrepareOverwrite(sub, QString(), true, 3, "~", false).isEmpty());
    EXPECT_EQ(script.shown(), 1);
    EXPECT_TRUE(QFileInfo(sub).isDir());
}

TEST_F(FileOverwriteTest, AFullDiskWhileTheBackupIsCopiedKeepsTheOldFile)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    const QString mountPoint = folder.filePath(QStringLiteral("small"));
    ExpectInFreshProcess([mountPoint]() -> std::string {
        if (!MountSmallDisk(mountPoint, "size=64k"))
            return "cannot mount the small file system";
        const QString file = mountPoint + QStringLiteral("/take.wav");
        const QByteArray before(24 * 1024, 'o');
        if (!FileOverwritePut(file, before))
            return "cannot write the old file";
        if (!FillSmallDisk(mountPoint))
            return "cannot fill the disk";

        TModalScript script({OverwriteClick(QMessageBox::YesToAll), TModalScript::button(QMessageBox::Ok)});
        std::string failure;
        if (!PrepareOverwrite(file, QString(), true, 3, "~", true).isEmpty())
            failure += "the save was not cancelled / ";
        if (script.shown() != 2 || !script.texts[1].startsWith(QStringLiteral("The backup file could not be created.")))
            failure += "the backup failure was not shown / ";
        if (FileOverwriteRead(file) != before)
            failure += "the old file changed / ";
        const QStringList left = QDir(mountPoint).entryList(QDir::Files, QDir::Name);
        if (left != QStringList({QStringLiteral("filler"), QStringLiteral("take.wav")}))
            failure += "files left: " + left.join(u' ').toStdString();
        return failure;
    });
}

TEST_F(FileOverwriteTest, ReplaceQuestionAnswersYesOrNo)
{
    for (const auto click : {QMessageBox::Yes, QMessageBox::No}) {
        TModalScript script({TModalScript::button(click)});
        EXPECT_EQ(AskReplaceExisting(path), click == QMessageBox::Yes);
        ASSERT_EQ(script.shown(), 1);
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral("This file already exists. Do you want to replace it?")));
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral("take.wav")));
    }
    EXPECT_EQ(FileOverwriteRead(path), QByteArray("old"));
}

TEST_F(FileOverwriteTest, UniqueNamesFollowThePattern)
{
    ASSERT_TRUE(FileOverwritePut(folder.filePath(QStringLiteral("take_(2).wav")), "taken"));
    TModalScript script({OverwriteClick(QMessageBox::YesToAll)});
    EXPECT_EQ(PrepareOverwrite(path, QStringLiteral("(%1)"), true, 4, "~", false),
              TPath(folder.filePath(QStringLiteral("take_(3).wav"))).text());
}

TEST_F(FileOverwriteTest, TheDocumentAndPresetQuestionsAskThroughTheProtocol)
{
    const TDocumentUiHooks documentHooks = DocumentUiHooks();
    const TDialogUiHooks dialogHooks = DialogUiHooks();
    InstallFileOverwriteHooks();
    {
        TModalScript script({OverwriteClick(QMessageBox::YesToAll), TModalScript::button(QMessageBox::No)});
        ASSERT_TRUE(DocumentUiHooks().askFileOverwrite);
        EXPECT_EQ(DocumentUiHooks().askFileOverwrite(path, 3, 1), kOverwriteKeepOld);
        ASSERT_TRUE(DialogUiHooks().askOverwriteFile);
        EXPECT_FALSE(DialogUiHooks().askOverwriteFile(path, nullptr));
        EXPECT_EQ(script.shown(), 2);
        EXPECT_EQ(script.unexpected, 0);
    }
    DocumentUiHooks() = documentHooks;
    DialogUiHooks() = dialogHooks;
}

} // namespace
