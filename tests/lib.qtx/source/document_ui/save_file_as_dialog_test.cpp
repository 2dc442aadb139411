// The program's save-as dialog: the copy option against the request's mode,
// the names with and without extension, the acceptance checks and the run
// through the file selector.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/document_ui/save_file_as_dialog.h"
#include "lib.qtx/source/documents/save_request.h"
#include "tests/support/modal_script.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

namespace {

class SaveFileAsDialogTest : public DocumentUiTest
{
protected:
    QString folderText() const { return TPath(folder.path()).text(); }
    // Sets the boxes and asks the dialog to accept; whether it closed accepted.
    static bool acceptWith(TSaveFileAsDialog& dialog, const QString& folderText, const QString& name)
    {
        dialog.m_folderName->setText(folderText);
        dialog.m_fileName->setText(name);
        dialog.setResult(-5);
        dialog.done(QDialog::Accepted);
        return dialog.result() == QDialog::Accepted;
    }

    TFileSelector selector;
};

TEST_F(SaveFileAsDialogTest, TheCopyOptionFollowsTheRequestMode)
{
    const struct
    {
        const char* name;
        bool copyAllowed;
        int32_t mode;
        bool visible;
        bool checked;
        bool enabled;
    } cases[] = {
        {"save a copy", true, 4, true, true, false},
        {"save as", true, 2, true, false, true},
        {"other mode", true, 1, false, false, true},
        {"copy not allowed", false, 4, false, false, true},
    };
    for (const auto& c : cases) {
        TSaveRequest request(c.mode);
        TSaveFileAsDialog dialog(&selector, QStringLiteral("Take"), "wav", &request, c.copyAllowed, {}, QString());
        EXPECT_EQ(!dialog.m_saveCopy->isHidden(), c.visible) << c.name;
        EXPECT_EQ(dialog.m_saveCopy->isChecked(), c.checked) << c.name;
        EXPECT_EQ(dialog.m_saveCopy->isEnabled(), c.enabled) << c.name;
    }

    // Checking the option turns a save as into a copy on acceptance only.
    TSaveRequest request(2);
    TSaveFileAsDialog dialog(&selector, QStringLiteral("Take"), "wav", &request, true, {}, QString());
    dialog.m_saveCopy->setChecked(true);
    EXPECT_EQ(request.mode, 2);
    ASSERT_TRUE(acceptWith(dialog, folderText(), QStringLiteral("copy")));
    EXPECT_EQ(request.mode, 4);
}

TEST_F(SaveFileAsDialogTest, NamesGetTheExtensionOnce)
{
    const struct
    {
        const char* typed;
        QByteArray extension;
        const char* file;
    } cases[] = {
        {"take", "wav", "take.wav"},      {"take.wav", "wav", "take.wav"}, {"take.WAV", "wav", "take.wav"},
        {"take.mp3", "wav", "take.mp3.wav"}, {"take.mp3", "", "take.mp3"}, {" take ", "", "take"},
    };
    for (const auto& c : cases) {
        TSaveRequest request(2);
        TSaveFileAsDialog dialog(&selector, QString(), c.extension, &request, false, {}, QString());
        dialog.m_folderName->setText(folderText());
        dialog.m_fileName->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.chosenPath(), TPath(folderText(), QString::fromLatin1(c.file)).text()) << c.typed;
    }
}

TEST_F(SaveFileAsDialogTest, TitlesAndTheProposedName)
{
    TSaveRequest request(QStringLiteral("\\music\\old.wav"));
    {
        TSaveFileAsDialog dialog(&selector, QStringLiteral("Take"), "wav", &request, false, {}, QString());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Take as (\\music\\old.wav)"));
    }
    selector.caption = QStringLiteral("Export");
    {
        TSaveFileAsDialog dialog(&selector, QStringLiteral("Take"), "wav", &request, false, {}, QString());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export"));
    }

    // The run: the proposed name without the extension, the chosen path back.
    selector.caption.clear();
    selector.mode = TFileSelector::kSaveFile;
    selector.initialFolder = folderText();
    selector.proposedPath = QStringLiteral("\\elsewhere\\take.wav");
    QString shownName;
    TModalScript script({[&shownName](QWidget* window) {
        auto* dialog = qobject_cast<TSaveFileAsDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        shownName = dialog->m_fileName->text();
        dialog->m_fileName->setText(QStringLiteral("new"));
        dialog->accept();
    }});
    TSaveRequest saveAs(2);
    ASSERT_TRUE(ShowSaveFileAsDialog(&selector, QStringLiteral("Take"), "wav", &saveAs, true, {}, {}, nullptr,
                                     QStringLiteral("Render")));
    EXPECT_EQ(shownName, QStringLiteral("take"));
    ASSERT_EQ(selector.chosenPaths.size(), 1);
    EXPECT_EQ(selector.chosenPaths.first(), TPath(folderText(), QStringLiteral("new.wav")).text());
    EXPECT_EQ(script.unexpected, 0);

    TModalScript cancel({TModalScript::reject()});
    EXPECT_FALSE(ShowSaveFileAsDialog(&selector, QStringLiteral("Take"), "wav", &saveAs, true, {}, {}, nullptr,
                                      QString()));
}

TEST_F(SaveFileAsDialogTest, AMissingFolderIsCreatedBeforeTheDialogCloses)
{
    TSaveRequest request(2);
    TSaveFileAsDialog dialog(&selector, QString(), "wav", &request, false, {}, QString());
    const QString made = TPath(folderText(), QStringLiteral("new\\deeper")).text();
    ASSERT_TRUE(acceptWith(dialog, made, QStringLiteral("take")));
    EXPECT_TRUE(QDir(TPath(made).toSystemPath()).exists());
}

TEST_F(SaveFileAsDialogTest, FailedChecksKeepTheDialogOpen)
{
    const QString existing = makeFile(QStringLiteral("taken.wav"));
    const QString blocker = makeFile(QStringLiteral("blocker"));
    const struct
    {
        const char* name;
        QString folder;
        QString fileName;
        const char* message;
    } cases[] = {
        {"empty folder", QString(), QStringLiteral("take"), "Please enter a valid path."},
        {"folder that cannot be made", blocker + QStringLiteral("\\sub"), QStringLiteral("take"),
         "The path cannot be created. Please enter a valid path."},
        {"empty name", QString(), QStringLiteral(""), "Please enter a valid file name."},
        // The name box repairs forbidden characters as they are typed; a
        // device name still fails the check.
        {"invalid name", QString(), QStringLiteral("CON"),
         "Please enter a valid file name. Some invalid characters have been found."},
        {"existing file refused", QString(), QStringLiteral("taken"),
         "This file already exists. Do you want to replace it?"},
    };
    for (const auto& c : cases) {
        TSaveRequest request(2);
        TSaveFileAsDialog dialog(&selector, QString(), "wav", &request, true, {}, QString());
        dialog.m_saveCopy->setChecked(true);
        TLogCapture capture;
        const QString folderBox = c.folder.isNull() && std::string(c.name) != "empty folder" ? folderText() : c.folder;
        EXPECT_FALSE(acceptWith(dialog, folderBox, c.fileName)) << c.name;
        const QStringList texts = MessageBoxTextsOf(capture.take());
        ASSERT_EQ(texts.size(), 1) << c.name;
        EXPECT_TRUE(texts.first().contains(QString::fromLatin1(c.message))) << c.name << " " << texts.first().toStdString();
        EXPECT_EQ(request.mode, 2) << c.name; // unchanged while the dialog stays
    }
    (void)existing;

    // Without the confirmation the existing file is simply chosen.
    selector.confirmOverwrite = false;
    TSaveRequest request(2);
    TSaveFileAsDialog dialog(&selector, QString(), "wav", &request, false, {}, QString());
    EXPECT_TRUE(acceptWith(dialog, folderText(), QStringLiteral("taken")));
}

TEST_F(SaveFileAsDialogTest, TheFolderBoxOffersItsSuggestionsAndTheFolderNames)
{
    TSaveRequest request(2);
    const QString other = TPath(folderText(), QStringLiteral("other")).text();
    TSaveFileAsDialog dialog(&selector, QString(), "wav", &request, false,
                             {folderText(), QString(), folderText(), other}, QString());
    // The recent folders of other tests stay out of the menu.
    dialog.m_folderName->setShowHistory(false);
    // Repeats and empty entries go; the rest show in the pop-up menu.
    QStringList offered;
    QAction* pick = nullptr;
    TPathEditBox::SetMenuRunner([&](QMenu* menu, const QPoint&) {
        for (QAction* action : menu->actions()) {
            if (action->property("_cm_FilePath").isValid())
                offered << action->property("_cm_FilePath").toString();
        }
        for (QAction* action : menu->actions()) {
            if (action->property("_cm_FilePath").toString() == TPath::nativeText(other))
                pick = action;
        }
        return pick;
    });
    dialog.m_folderName->_ShowPopup(QRect());
    TPathEditBox::SetMenuRunner({});
    EXPECT_EQ(offered, (QStringList{TPath::nativeText(folderText()), TPath::nativeText(other)}));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(dialog.m_folderName->path().text(), other);

    // The name box completes from the files of the folder the box shows.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("other")));
    QFile file(folder.path() + QStringLiteral("/other/kick.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    selector.filters = TFileDialogFilter(QStringLiteral("Wave|*.wav"), QString(), QString(), false);
    dialog.m_folderName->linkFileNameBox(dialog.m_fileName, QStringLiteral("k"), &selector, true);
    EXPECT_EQ(dialog.m_fileName->text(), QStringLiteral("k"));
    EXPECT_EQ(dialog.m_fileName->listedFileNames(), QList<QString>{QStringLiteral("kick.wav")});
    dialog.m_folderName->setPath(TPath(folderText(), QStringLiteral("missing")).text());
    EXPECT_TRUE(dialog.m_fileName->listedFileNames().isEmpty());
}

} // namespace
