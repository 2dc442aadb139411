// The rename dialog: what renaming, moving, refused names and an existing
// target do to the file and the document, the extension box, the folder
// choices the next dialog starts from, and the delete question.

#include "lib.qtx/source/docking/rename_dialog.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/widgets/path_edit_box.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

namespace {

class TRenameTestType : public TMetaDocument
{
public:
    explicit TRenameTestType(const QStringList& suffixes)
        : TMetaDocument("RenameDoc", 0x8, "150")
    {
        m_defaultExtension = suffixes.value(0);
        m_extraSuffixes = suffixes.mid(1);
    }
};

class TRenameTestDocument : public TDocument
{
    Q_OBJECT

public:
    using TDocument::TDocument;
    bool doc_canRename(bool) override
    {
        ++preparations;
        return renameAllowed;
    }
    bool renameAllowed = true;
    int preparations = 0;
};

QByteArray RenameRead(const QString& path)
{
    QFile file(TPath(path).toSystemPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the dialog as the user would, then presses OK.
using TRenameFill = std::function<void(TRenameDialog&)>;
TModalScript::TAnswer RenameAnswer(const TRenameFill& fill)
{
    return [fill](QWidget* window) {
        auto* dialog = qobject_cast<TRenameDialog*>(window);
        if (!dialog) {
            TModalScript::reject()(window);
            return;
        }
        fill(*dialog);
        dialog->m_buttonBox->button(QDialogButtonBox::Ok)->click();
    };
}

class RenameDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("a")));
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("b")));
        RenameDialogMemory() = TRenameDialogMemory();
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        type = std::make_unique<TRenameTestType>(QStringList{QStringLiteral("aif"), QStringLiteral("aiff"),
                                                             QStringLiteral("snd")});
        project->start();
    }
    void TearDown() override
    {
        held.clear();
        project.reset();
        type.reset();
        manager.reset();
        RenameDialogMemory() = TRenameDialogMemory();
    }

    // The path in the tree's form of a name below the folder.
    QString pathOf(const QString& name) const { return TPath(TPath(folder.path()).text(), name).text(); }
    QString folderOf(const QString& name) const { return pathOf(name); }
    TRenameTestDocument* documentOn(const QString& name, TMetaDocument* ofType = nullptr)
    {
        QString path;
        if (!name.isEmpty()) {
            path = pathOf(name);
            QFile file(TPath(path).toSystemPath());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("audio") == 5);
        }
        auto* document = new TRenameTestDocument(ofType ? ofType : type.get(), path);
        held.append(TRetainPtr<TDocument>(document));
        return document;
    }
    bool exists(const QString& name) const { return QFile::exists(TPath(pathOf(name)).toSystemPath()); }

    QTemporaryDir folder;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TRenameTestType> type;
    QList<TRetainPtr<TDocument>> held;
};

TEST_F(RenameDialogTest, OutcomesOfTheDialog)
{
    const auto name = [](const char* text) {
        return [text](TRenameDialog& dialog) { dialog.m_renNewName->setText(QString::fromUtf8(text)); };
    };
    const auto extension = [](const char* text) {
        return [text](TRenameDialog& dialog) {
            dialog.m_renNewExt->setCurrentIndex(dialog.m_renNewExt->findText(QString::fromUtf8(text)));
        };
    };
    const auto moveTo = [this](const QString& folderName) {
        return [this, folderName](TRenameDialog& dialog) {
            dialog.m_renCanNewPath->setChecked(true);
            dialog.m_renNewPath->setPath(folderOf(folderName));
        };
    };
    const struct
    {
        const char* name;
        TRenameFill fill; // null: the dialog is cancelled
        QList<TModalScript::TAnswer> moreBoxes;
        bool result;
        const char* path; // the document's file afterwards, below the folder
        const char* message; // the start of the one message box shown, if any
    } cases[] = {
        {"nothing changed", name("take"), {}, true, "a/take.aif", nullptr},
        {"cancelled", nullptr, {}, false, "a/take.aif", nullptr},
        {"renamed", name("mix"), {}, true, "a/mix.aif", nullptr},
        {"only the case of the name", name("Take"), {}, true, "a/Take.aif", nullptr},
        {"another extension of the format", extension("AIFF"), {}, true, "a/take.AIFF", nullptr},
        {"a typed suffix of the format is replaced", name("take.snd"), {}, true, "a/take.aif", nullptr},
        {"a typed foreign suffix stays", name("take.mp3"), {}, true, "a/take.mp3.aif", nullptr},
        {"invalid characters are replaced", name("a:b"), {}, true, "a/a_b.aif", nullptr},
        {"moved", moveTo(QStringLiteral("b")), {}, true, "b/take.aif", nullptr},
        {"moved and renamed",
         [&](TRenameDialog& dialog) {
             moveTo(QStringLiteral("b"))(dialog);
             name("mix")(dialog);
         },
         {}, true, "b/mix.aif", nullptr},
        // Another case is another folder here: it does not exist and is
        // offered for creation.
        {"only the case of the folder", moveTo(QStringLiteral("A")), {TModalScript::button(QMessageBox::No)}, false,
         "a/take.aif", "The following directory does not exist."},
        {"empty name", name(""), {TModalScript::button(QMessageBox::Ok)}, false, "a/take.aif",
         "The file name is not valid."},
        {"existing target", name("taken"), {TModalScript::button(QMessageBox::Ok)}, false, "a/take.aif",
         "The file could not be renamed because the following file already exists"},
    };
    for (const auto& c : cases) {
        for (const char* leftover : {"a", "b", "A"})
            QDir(pathOf(QString::fromLatin1(leftover))).removeRecursively();
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("a")));
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("b")));
        RenameDialogMemory() = TRenameDialogMemory();
        documentOn(QStringLiteral("a/taken.aif"));
        TRenameTestDocument* document = documentOn(QStringLiteral("a/take.aif"));

        TModalScript script;
        script.add(c.fill ? RenameAnswer(c.fill) : TModalScript::reject());
        for (const auto& answer : c.moreBoxes)
            script.add(answer);
        EXPECT_EQ(RenameDocumentFile(nullptr, document), c.result) << c.name;

        EXPECT_EQ(script.unexpected, 0) << c.name;
        EXPECT_EQ(script.shown(), 1 + int(c.moreBoxes.size())) << c.name;
        if (c.message && script.shown() > 1) {
            EXPECT_TRUE(script.texts[1].startsWith(QString::fromUtf8(c.message)))
                << c.name << ": " << script.texts[1].toStdString();
        }
        EXPECT_EQ(document->filePath(0), pathOf(QString::fromUtf8(c.path))) << c.name;
        EXPECT_EQ(RenameRead(pathOf(QString::fromUtf8(c.path))), QByteArray("audio")) << c.name;
        if (QString::fromUtf8(c.path) != QStringLiteral("a/take.aif")) {
            EXPECT_FALSE(exists(QStringLiteral("a/take.aif"))) << c.name;
        }
        EXPECT_TRUE(exists(QStringLiteral("a/taken.aif"))) << c.name;
        held.clear();
    }
}

TEST_F(RenameDialogTest, ARefusedPreparationShowsNoDialog)
{
    TRenameTestDocument* document = documentOn(QStringLiteral("a/take.aif"));
    document->renameAllowed = false;
    TModalScript script;
    EXPECT_FALSE(RenameDocumentFile(nullptr, document));
    EXPECT_EQ(script.shown(), 0);
    EXPECT_EQ(document->preparations, 1);
}

TEST_F(RenameDialogTest, ExtensionBoxOffersTheFormatsExtensions)
{
    const QStringList all{"aif", "Aif", "AIF", "aiff", "Aiff", "AIFF", "snd", "Snd", "SND"};
    TRenameTestType bare(QStringList{});
    const struct
    {
        const char* file; // empty: untitled
        TMetaDocument* type;
        QStringList items;
        const char* current;
    } cases[] = {
        {"take.aif", type.get(), all, "aif"},
        {"take.AIFF", type.get(), all, "AIFF"},
        {"take.Snd", type.get(), all, "Snd"},
        // No exact match: the last item equal ignoring case.
        {"take.sNd", type.get(), all, "SND"},
        {"take.wav", type.get(), all + QStringList{"wav"}, "wav"},
        {"take.xyz", &bare, {"xyz"}, "xyz"},
        {"take", &bare, {}, ""},
        {"", type.get(), {}, ""},
    };
    for (const auto& c : cases) {
        TRenameTestDocument* document = documentOn(QString::fromUtf8(c.file), c.type);
        for (bool enable : {true, false}) {
            QComboBox box;
            box.addItem(QStringLiteral("stale"));
            FillExtensionComboBox(document, &box, enable);
            QStringList items;
            for (int i = 0; i < box.count(); ++i) {
                items.append(box.itemText(i));
                EXPECT_EQ(box.itemData(i).toInt(), i) << c.file;
            }
            EXPECT_EQ(items, c.items) << c.file;
            EXPECT_EQ(box.currentText(), QString::fromUtf8(c.current)) << c.file;
            EXPECT_EQ(box.isEnabled(), enable && document->hasFilePath()) << c.file;
        }
    }
}

TEST_F(RenameDialogTest, FormFollowsTheDocumentAndTheOptions)
{
    TRenameTestDocument* document = documentOn(QStringLiteral("a/take.aif"));
    for (const QString& optionText : {QString(), QStringLiteral("Rename Peak Files")}) {
        TRenameOptions options{optionText, QStringLiteral("unused"), true};
        TRenameDialog dialog(nullptr, document, &options);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("RenameFileDialog"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename File"));
        EXPECT_EQ(dialog.m_renNewName->text(), QStringLiteral("take"));
        EXPECT_EQ(dialog.m_renNewExt->currentText(), QStringLiteral("aif"));
        EXPECT_EQ(TPath(dialog.m_renNewPath->path().text()).text(), folderOf(QStringLiteral("a")));
        EXPECT_EQ(dialog.m_renExtraOption1->isHidden(), optionText.isEmpty());
        EXPECT_EQ(dialog.m_renExtraOption1->text(), optionText);
        EXPECT_TRUE(dialog.m_renExtraOption1->isChecked());
        EXPECT_EQ(dialog.m_2003->whatsThis(), dialog.m_renNewName->whatsThis());

        // The folder controls follow "Change Folder".
        EXPECT_TRUE(dialog.m_renCanNewPath->isEnabled());
        EXPECT_FALSE(dialog.m_renNewPath->isEnabled());
        dialog.m_renCanNewPath->setChecked(true);
        for (QWidget* control : {static_cast<QWidget*>(dialog.m_renNewPath), static_cast<QWidget*>(dialog.m_labelrenNewPath),
                                 static_cast<QWidget*>(dialog.m_renDefNewPath)})
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        dialog.m_renCanNewPath->setChecked(false);
        EXPECT_FALSE(dialog.m_renDefNewPath->isEnabled());

        dialog.m_renExtraOption1->setChecked(false);
        dialog.m_buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(options.optionChecked);
        EXPECT_FALSE(dialog.isChanged());
    }

    // Tab order: name, extension, folder, the two check boxes, the option.
    TRenameOptions options{QStringLiteral("Option"), {}, false};
    TRenameDialog dialog(nullptr, document, &options);
    const QList<QWidget*> order{dialog.m_renNewName,    dialog.m_renNewExt,      dialog.m_renNewPath,
                                dialog.m_renCanNewPath, dialog.m_renDefNewPath, dialog.m_renExtraOption1};
    // Each control's next one among them along the focus chain (labels, and
    // the children of a compound control, come between).
    const auto controlOf = [&order](QWidget* widget) -> qsizetype {
        for (qsizetype k = 0; k < order.size(); ++k) {
            if (widget == order[k] || order[k]->isAncestorOf(widget))
                return k;
        }
        return -1;
    };
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        for (int steps = 0; next && (controlOf(next) < 0 || controlOf(next) == i) && steps < 100; ++steps)
            next = next->nextInFocusChain();
        EXPECT_EQ(controlOf(next), i + 1) << order[i]->objectName().toStdString();
    }

    // An untitled document cannot move.
    TRenameTestDocument* untitled = documentOn(QString());
    RenameDialogMemory().changeFolder = true;
    TRenameDialog untitledDialog(nullptr, untitled, nullptr);
    EXPECT_FALSE(untitledDialog.m_renCanNewPath->isEnabled());
    EXPECT_FALSE(untitledDialog.m_renNewPath->isEnabled());
    EXPECT_FALSE(untitledDialog.m_renNewExt->isEnabled());
}

TEST_F(RenameDialogTest, TheNextDialogStartsFromTheRememberedFolderChoice)
{
    TRenameTestDocument* document = documentOn(QStringLiteral("a/take.aif"));
    const auto accept = [document](const std::function<void(TRenameDialog&)>& fill) {
        TRenameDialog dialog(nullptr, document, nullptr);
        fill(dialog);
        dialog.m_buttonBox->button(QDialogButtonBox::Ok)->click();
        return dialog.isChanged();
    };

    // Kept as default: the next dialog shows that folder, both boxes ticked.
    EXPECT_TRUE(accept([this](TRenameDialog& dialog) {
        dialog.m_renCanNewPath->setChecked(true);
        dialog.m_renDefNewPath->setChecked(true);
        dialog.m_renNewPath->setPath(folderOf(QStringLiteral("b")));
    }));
    {
        TRenameDialog dialog(nullptr, document, nullptr);
        EXPECT_TRUE(dialog.m_renCanNewPath->isChecked());
        EXPECT_TRUE(dialog.m_renDefNewPath->isChecked());
        EXPECT_EQ(TPath(dialog.m_renNewPath->path().text()).text(), folderOf(QStringLiteral("b")));
    }

    // Not kept, and the old folder chosen: "Change Folder" is unticked next time.
    EXPECT_FALSE(accept([this](TRenameDialog& dialog) {
        dialog.m_renDefNewPath->setChecked(false);
        dialog.m_renNewPath->setPath(folderOf(QStringLiteral("a")));
    }));
    {
        TRenameDialog dialog(nullptr, document, nullptr);
        EXPECT_FALSE(dialog.m_renCanNewPath->isChecked());
        EXPECT_FALSE(dialog.m_renDefNewPath->isChecked());
        EXPECT_EQ(TPath(dialog.m_renNewPath->path().text()).text(), folderOf(QStringLiteral("a")));
    }
    EXPECT_TRUE(RenameDialogMemory().defaultFolder.isEmpty());
}

TEST_F(RenameDialogTest, TheDocumentsRenameCommandOpensTheDialog)
{
    const TDocumentUiHooks saved = DocumentUiHooks();
    InstallRenameDialogHooks();
    TRenameTestDocument* document = documentOn(QStringLiteral("a/take.aif"));
    for (const char* typed : {"", "mix"}) {
        TModalScript script({RenameAnswer([typed](TRenameDialog& dialog) {
                                 dialog.m_renNewName->setText(QString::fromUtf8(typed));
                             }),
                             TModalScript::button(QMessageBox::Ok)});
        document->doc_renameWithDialog(nullptr);
        EXPECT_EQ(script.unexpected, 0) << typed;
    }
    EXPECT_EQ(document->filePath(0), pathOf(QStringLiteral("a/mix.aif")));
    EXPECT_FALSE(exists(QStringLiteral("a/take.aif")));
    DocumentUiHooks() = saved;
}

TEST_F(RenameDialogTest, DeleteQuestion)
{
    const QString doomed = pathOf(QStringLiteral("a/doomed.aif"));
    for (const auto click : {QMessageBox::Cancel, QMessageBox::Ok}) {
        {
            TRenameTestDocument* document = documentOn(QStringLiteral("a/doomed.aif"));
            TModalScript script({TModalScript::button(click)});
            EXPECT_EQ(AskDeleteDocumentFile(document), click == QMessageBox::Ok);
            ASSERT_EQ(script.shown(), 1);
            EXPECT_TRUE(script.texts[0].startsWith(QStringLiteral("Are you sure you want to delete this file?")));
            EXPECT_TRUE(script.texts[0].contains(QStringLiteral("doomed.aif")));
            held.clear();
        }
        if (click == QMessageBox::Ok) {
            EXPECT_TRUE(PumpUntil([&] { return !QFile::exists(TPath(doomed).toSystemPath()); }));
        } else {
            EXPECT_TRUE(QFile::exists(TPath(doomed).toSystemPath()));
        }
    }
}

} // namespace

#include "rename_dialog_test.moc"
