// The open file selector of the document manager: how it is prepared from
// the type, what it stores back, and what opens.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/templates.h"

#include <QtCore/QDir>
#include <QtCore/QStringListModel>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>

#include <optional>

namespace {

class DocManagerBrowseTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        saved = DocumentUiHooks();
        DocumentUiHooks().runOpenSelector = [this](TOpenSelection& selection) {
            asked = selection;
            if (!answer)
                return false;
            selection.chosenFolder = answer->chosenFolder;
            selection.chosenPaths = answer->chosenPaths;
            selection.chosenFilter = answer->chosenFilter;
            return true;
        };
    }
    void TearDown() override
    {
        DocumentUiHooks() = saved;
        DocumentsTest::TearDown();
    }
    // The user accepts with these paths and the filter of that index.
    void accept(const QStringList& paths, int32_t filter, const QString& chosenFolder)
    {
        TOpenSelection made;
        made.chosenPaths = paths;
        made.chosenFilter = filter;
        made.chosenFolder = chosenFolder;
        answer = made;
    }

    TDocumentUiHooks saved;
    std::optional<TOpenSelection> asked;
    std::optional<TOpenSelection> answer; // none: the user cancels
};

TEST_F(DocManagerBrowseTest, ASuffixTextGivesOneFilter)
{
    const struct
    {
        const char* suffixText;
        const char* pattern;
    } cases[] = {
        {"*.wav", "*.wav"}, {".wav", "*.wav"}, {"wav", "*.wav"}, {"*.wav;", "*.wav"}, {"", "*.*"}, {"*.*", "*.*"},
    };
    for (const auto& c : cases) {
        const TFileDialogFilter filter = OpenFilterForSuffix(QString::fromLatin1(c.suffixText));
        ASSERT_EQ(filter.count(), 1) << c.suffixText;
        int patternIndex = -1;
        EXPECT_EQ(filter.findPattern(QString::fromLatin1(c.pattern), &patternIndex, false), 0) << c.suffixText;

        QStringList paths;
        EXPECT_FALSE(manager->browseForFiles(nullptr, type.get(), QStringLiteral("Pick"), 0, paths, 7, c.suffixText,
                                             nullptr));
        ASSERT_TRUE(asked) << c.suffixText;
        EXPECT_EQ(asked->filters.count(), 1) << c.suffixText;
        EXPECT_EQ(asked->selectedFilter, 0) << c.suffixText;
        EXPECT_EQ(asked->selectorOption, 7) << c.suffixText;
        EXPECT_TRUE(asked->defaultSuffix.isEmpty()) << c.suffixText;
    }
}

TEST_F(DocManagerBrowseTest, TheInitialFilterFollowsTheLastOneOrTheAllEntry)
{
    type->setOpenFilterText(QStringLiteral("{tst}Test File (*.tst)|*.tst|{tsx}Other Test (*.tsx)|*.tsx|"),
                            QStringLiteral("{all}All Test Files"));
    const struct
    {
        const char* name;
        QByteArray lastUsed;
        bool defaultFilterFlag;
        QByteArray expectedKey; // empty: none preselected
    } cases[] = {
        {"the last used one", "tsx", true, "tsx"},
        {"unknown last used, default flag", "gone", true, "all"},
        {"nothing used yet, default flag", "", true, "all"},
        {"unknown last used, no default flag (montage)", "gone", false, ""},
    };
    for (const auto& c : cases) {
        type->setLastUsedOpenFilter(c.lastUsed);
        type->setFlag(TMetaDocument::EFlag::DefaultOpenFilter, c.defaultFilterFlag);
        asked.reset();
        (void)manager->browseAndOpen(nullptr, type.get(), QStringLiteral("Open"), false, false, 0, nullptr, {},
                                     nullptr);
        ASSERT_TRUE(asked) << c.name;
        if (c.expectedKey.isEmpty())
            EXPECT_EQ(asked->selectedFilter, -1) << c.name;
        else
            EXPECT_EQ(asked->filters.keyAt(asked->selectedFilter), c.expectedKey) << c.name;
        EXPECT_EQ(asked->defaultSuffix, QStringLiteral("tst")) << c.name;
        EXPECT_EQ(asked->selectorOption, 1) << c.name;
        EXPECT_EQ(asked->caption, QStringLiteral("Open")) << c.name;
    }
}

TEST_F(DocManagerBrowseTest, SeveralFilesOnlyInModeOneForATypeThatAllowsThem)
{
    const struct
    {
        int mode;
        bool multipleFlag;
        bool several;
    } cases[] = {{1, true, true}, {0, true, false}, {2, true, false}, {1, false, false}};
    for (const auto& c : cases) {
        type->setFlag(TMetaDocument::EFlag::MultipleSelection, c.multipleFlag);
        QStringList paths;
        (void)manager->browseForFiles(nullptr, type.get(), QString(), c.mode, paths, 0, nullptr, nullptr);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->severalFiles, c.several) << c.mode << c.multipleFlag;
    }
}

TEST_F(DocManagerBrowseTest, APriorityFolderOverridesTheTypesFolder)
{
    const QString typeFolder = TPath(folder.path()).text();
    type->setInitialOpenFolder(typeFolder);
    const QString priority = TPath(folder.path() + QStringLiteral("/first")).text();
    const QString empty;
    QStringList paths;
    (void)manager->browseForFiles(nullptr, type.get(), QString(), 0, paths, 0, nullptr, &priority);
    EXPECT_EQ(asked->initialFolder, priority);
    (void)manager->browseForFiles(nullptr, type.get(), QString(), 0, paths, 0, nullptr, &empty);
    EXPECT_EQ(asked->initialFolder, type->initialOpenFolder());
}

TEST_F(DocManagerBrowseTest, CancellingStoresAndOpensNothing)
{
    type->setOpenFilterText(QStringLiteral("{tst}Test File (*.tst)|*.tst|{tsx}Other Test (*.tsx)|*.tsx|"), QString());
    type->setLastUsedOpenFilter("tst");
    type->updateOpenPathHistory(TPath(folder.path()).text());
    const QString folderBefore = type->lastOpenFolder();
    EXPECT_TRUE(
        manager->browseAndOpen(nullptr, type.get(), QString(), false, false, 1, nullptr, {}, nullptr).isEmpty());
    QStringList paths{QStringLiteral("stale")};
    EXPECT_FALSE(manager->browseForFiles(nullptr, type.get(), QString(), 1, paths, 0, nullptr, nullptr));
    EXPECT_EQ(type->lastUsedOpenFilter(), QByteArray("tst"));
    EXPECT_EQ(type->lastOpenFolder(), folderBefore);
    EXPECT_TRUE(type->opened.isEmpty());

    // Without a selector installed the answer is a cancel too.
    DocumentUiHooks().runOpenSelector = nullptr;
    EXPECT_TRUE(
        manager->browseAndOpen(nullptr, type.get(), QString(), false, false, 1, nullptr, {}, nullptr).isEmpty());
}

TEST_F(DocManagerBrowseTest, AcceptedFilesOpenAndTheChoiceIsStored)
{
    type->setOpenFilterText(QStringLiteral("{tst}Test File (*.tst)|*.tst|{tsx}Other Test (*.tsx)|*.tsx|"), QString());
    const QString sub = TPath(folder.path() + QStringLiteral("/sub")).text();
    ASSERT_TRUE(QDir().mkpath(TPath(sub).toSystemPath()));
    const QString a = TPath(sub, QStringLiteral("a.tst")).text();
    const QString b = TPath(sub, QStringLiteral("b.tst")).text();
    ASSERT_TRUE(PutFile(a, "a"));
    ASSERT_TRUE(PutFile(b, "b"));
    accept({a, b}, 1, sub);
    const QList<TRetainPtr<TDocument>> opened =
        manager->browseAndOpen(nullptr, type.get(), QString(), false, false, 1, nullptr, {}, nullptr);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(type->lastUsedOpenFilter(), QByteArray("tsx"));
    EXPECT_EQ(type->lastOpenFolder(), sub);

    // browseForFiles stores folder and filter also without files.
    accept({}, 0, TPath(folder.path()).text());
    QStringList paths{QStringLiteral("stale")};
    EXPECT_FALSE(manager->browseForFiles(nullptr, type.get(), QString(), 1, paths, 0, nullptr, nullptr));
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(type->lastUsedOpenFilter(), QByteArray("tst"));
}

TEST_F(DocManagerBrowseTest, MoreThanThreeFilesOpenUnderTheWaitCursor)
{
    for (const int count : {3, 4}) {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files.append(makeFile(QStringLiteral("w%1_%2.tst").arg(count).arg(i)));
        type->waitCursorAtOpen.clear();
        accept(files, 0, TPath(folder.path()).text());
        (void)manager->browseAndOpen(nullptr, type.get(), QString(), true, false, 1, nullptr, {}, nullptr);
        ASSERT_EQ(type->waitCursorAtOpen.size(), count);
        for (const bool shown : type->waitCursorAtOpen)
            EXPECT_EQ(shown, count > 3) << count;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << count;
    }
}

TEST_F(DocManagerBrowseTest, TheTemplateCompleterOffersBaseNames)
{
    EXPECT_EQ(manager->createTemplateNameCompleter("NoSuchType", nullptr), nullptr);
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    SetSettingsFolder(TPath(settings.path()));
    const QString templates = TemplateFolder(type.get());
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(TPath(templates).toSystemPath()));
    for (const char* name : {"Beta.tst", "alpha.tst", "notes.txt"})
        ASSERT_TRUE(PutFile(TPath(templates, QString::fromLatin1(name)).text(), "t"));
    QObject parent;
    QCompleter* completer = manager->createTemplateNameCompleter("TestDoc", &parent);
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->parent(), &parent);
    EXPECT_EQ(completer->caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    QStringList expected;
    for (const QString& file : ListTemplateFiles(type.get()))
        expected.append(TPath::baseName(file));
    auto* model = qobject_cast<QStringListModel*>(completer->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->stringList(), expected);
    EXPECT_EQ(expected.size(), 2);
    EXPECT_TRUE(expected.contains(QStringLiteral("alpha")));
    SetSettingsFolder(TPath());
}

} // namespace
