#include "lib.qtx/source/dialogs/file_selector.h"

#include "foundation/paths/path.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Scripts the file dialog: records what it was asked and answers with the
// given paths (none: cancel) and, when set, the filter the user left selected.
class FileSelectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FolderPathRegistry().clear();
        TFileSelector::SetBackend([this](const TFileDialogRequest& request, QString* selectedFilter) {
            asked = request;
            offeredFilter = *selectedFilter;
            if (answerFilter)
                *selectedFilter = *answerFilter;
            return answer;
        });
    }
    void TearDown() override
    {
        TFileSelector::SetBackend({});
        FolderPathRegistry().clear();
    }

    QStringList answer;
    std::optional<QString> answerFilter;
    TFileDialogRequest asked;
    QString offeredFilter;
};

TFileDialogFilter WavAndMp3()
{
    return TFileDialogFilter(QStringLiteral("{wav}Wave (*.wav)|*.wav|{mp3}MPEG (*.mp3)|*.mp3"), QString(), QString(),
                             true);
}

QString Native(const char* path)
{
    return TPath(QString::fromLatin1(path)).text();
}

TEST(FileDialogFilterText, PiecesPairKeysAndDisplayTexts)
{
    const TFileDialogFilter filters(QStringLiteral(" {script}Script (*.js; *.txt) | *.js ; *.txt | Dangling "),
                                    QString(), QString(), true);
    ASSERT_EQ(filters.count(), 1);
    EXPECT_EQ(filters.keyAt(0), QByteArray("script"));
    EXPECT_EQ(filters.entryAt(0).description, QStringLiteral("Script (*.js; *.txt)"));
    // A description that carries its patterns shows them once.
    EXPECT_EQ(filters.dialogString(), QStringLiteral("Script (*.js *.txt)"));
}

TEST_F(FileSelectorTest, SaveAppliesTheDefaultSuffixOnlyWhereNoFilterKnowsTheName)
{
    const struct
    {
        const char* typed;
        const char* chosen;
    } cases[] = {
        {"/out/mix", "/out/mix.wav"},
        {"/out/mix.MP3", "/out/mix.MP3"},
        {"/out/mix.", "/out/mix.wav"},
        {"/out/take1.aiff", "/out/take1.aiff.wav"},
        {"/out/ mix ", "/out/mix.wav"},
        {"/out/mix.wav", "/out/mix.wav"},
    };
    for (const auto& c : cases) {
        TFileSelector selector;
        selector.mode = TFileSelector::kSaveFile;
        selector.filters = WavAndMp3();
        selector.defaultSuffix = QStringLiteral("wav");
        answer = {QString::fromLatin1(c.typed)};
        ASSERT_TRUE(selector.Select()) << c.typed;
        ASSERT_EQ(selector.chosenPaths.size(), 1);
        EXPECT_EQ(selector.chosenPaths.first(), Native(c.chosen)) << c.typed;
        EXPECT_EQ(selector.chosenFolder, Native("/out")) << c.typed;
    }
}

TEST_F(FileSelectorTest, OpenKeepsTheNameButPreselectsByTheDefaultSuffix)
{
    TFileSelector selector;
    selector.mode = TFileSelector::kOpenFile;
    selector.filters = WavAndMp3();
    selector.selectedFilter = -1;
    selector.defaultSuffix = QStringLiteral("mp3");
    answer = {QStringLiteral("/in/take")};
    ASSERT_TRUE(selector.Select());
    EXPECT_EQ(offeredFilter, QStringLiteral("MPEG (*.mp3)"));
    EXPECT_EQ(selector.chosenPaths, QStringList{Native("/in/take")});
    EXPECT_EQ(selector.chosenFilter, selector.filters.indexOfKey("mp3"));

    // The same with a suffix applied on opening.
    selector.mode = TFileSelector::kOpenFileWithSuffix;
    ASSERT_TRUE(selector.Select());
    EXPECT_EQ(selector.chosenPaths, QStringList{Native("/in/take.mp3")});
    EXPECT_EQ(selector.selectedSuffix(), QStringLiteral("mp3"));
}

TEST_F(FileSelectorTest, CancelKeepsTheEarlierResults)
{
    TFileSelector selector;
    selector.filters = WavAndMp3();
    answer = {QStringLiteral("/in/a.wav")};
    ASSERT_TRUE(selector.Select());
    answer.clear();
    EXPECT_FALSE(selector.Select());
    EXPECT_EQ(selector.chosenPaths, QStringList{Native("/in/a.wav")});
    EXPECT_EQ(selector.chosenFolder, Native("/in"));
}

TEST_F(FileSelectorTest, ChosenFilterIsZeroWhenTheDialogsFilterMatchesNothing)
{
    TFileSelector selector;
    selector.filters = WavAndMp3();
    selector.selectedFilter = -1;
    answer = {QStringLiteral("/in/a.wav")};
    answerFilter = QStringLiteral("Something else (*.x)");
    ASSERT_TRUE(selector.Select());
    EXPECT_EQ(selector.chosenFilter, 0);

    answerFilter = selector.filters.displayTextAt(1);
    ASSERT_TRUE(selector.Select());
    EXPECT_EQ(selector.chosenFilter, 1);
    EXPECT_EQ(selector.selectedFilter, 1);
}

TEST_F(FileSelectorTest, StartLocationByMode)
{
    TFileSelector save;
    save.mode = TFileSelector::kSaveFile;
    save.initialFolder = QStringLiteral("/out");
    save.proposedPath = QStringLiteral("name.wav");
    answer.clear();
    EXPECT_FALSE(save.Select());
    EXPECT_EQ(asked.location, QStringLiteral("/out/name.wav"));
    EXPECT_EQ(asked.mode, int(TFileSelector::kSaveFile));

    // Opening without a start folder starts in the folder of an absolute file.
    TFileSelector open;
    open.proposedPath = QStringLiteral("/missing/folder/file.wav");
    EXPECT_FALSE(open.Select());
    EXPECT_EQ(open.initialFolder, Native("/missing/folder"));
    EXPECT_EQ(asked.location, QStringLiteral("/missing/folder"));
}

TEST_F(FileSelectorTest, ChosenFolderIsRegisteredUnderTheFolderContext)
{
    TFileSelector selector;
    selector.mode = TFileSelector::kChooseFolder;
    selector.setFolderContext("ScreenCapture", int(EFolderContextKind::Save));
    answer = {QStringLiteral("/pictures/shots")};
    ASSERT_TRUE(selector.Select());
    EXPECT_TRUE(asked.filter.isEmpty());
    EXPECT_EQ(selector.chosenFolder, Native("/pictures/shots"));
    const TFolderPathEntry* entry = FindFolderPathEntry("ScreenCapture", EFolderContextKind::Save);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->lastUsedPath, Native("/pictures/shots"));

    // Without a context nothing is registered.
    TFileSelector plain;
    answer = {QStringLiteral("/other/a.txt")};
    ASSERT_TRUE(plain.Select());
    EXPECT_EQ(FolderPathRegistry().size(), 1);
}

TEST_F(FileSelectorTest, SpecialSelectorServesSavingOnly)
{
    struct TFixedName : TSpecialFileSelector
    {
        bool selectPath(QString* path) override
        {
            ++calls;
            *path = QStringLiteral("  /out/special  ");
            return true;
        }
        int calls = 0;
    } special;
    TFileSelector selector;
    selector.mode = TFileSelector::kSaveFile;
    selector.filters = WavAndMp3();
    selector.defaultSuffix = QStringLiteral("wav");
    answer = {QStringLiteral("/out/from-dialog")};
    ASSERT_TRUE(selector.Select(&special));
    EXPECT_EQ(special.calls, 1);
    EXPECT_EQ(selector.chosenPaths, QStringList{Native("/out/special.wav")});

    selector.mode = TFileSelector::kOpenFile;
    ASSERT_TRUE(selector.Select(&special));
    EXPECT_EQ(special.calls, 1);
    EXPECT_EQ(selector.chosenPaths, QStringList{Native("/out/from-dialog")});
}

TEST(SetupImageFileSelector, RecordsByTypeBitsAndMode)
{
    const struct
    {
        TFileSelector::EFileSelectorMode mode;
        int bits;
        QList<QByteArray> keys; // in dialog order
    } cases[] = {
        {TFileSelector::kOpenFile, 3, {"jpg", "png", "all"}},
        {TFileSelector::kOpenFile, 2, {"jpg"}},
        {TFileSelector::kOpenFile, 4, {"bmp", "tif"}},
        {TFileSelector::kSaveFile, 4 | 8 | 0x20, {"bmp"}},
        {TFileSelector::kOpenFile, 1 | 2 | 4 | 8 | 0x20, {"bmp", "gif", "jpg", "png", "svg", "tif", "all"}},
    };
    for (const auto& c : cases) {
        TFileSelector selector;
        SetupImageFileSelector(selector, c.mode, nullptr, QStringLiteral("/pictures"), nullptr, c.bits);
        QList<QByteArray> keys;
        for (int i = 0; i < selector.filters.count(); ++i)
            keys.append(selector.filters.keyAt(i));
        EXPECT_EQ(keys, c.keys) << c.bits;
        EXPECT_EQ(selector.initialFolder, QStringLiteral("/pictures"));
        if (c.mode == TFileSelector::kOpenFile) {
            EXPECT_EQ(selector.selectedFilter, selector.filters.indexOfAllEntry()) << c.bits;
        }
    }

    TFileSelector withSuffix;
    SetupImageFileSelector(withSuffix, TFileSelector::kSaveFile, nullptr, QString(), "png", 3);
    EXPECT_EQ(withSuffix.defaultSuffix, QStringLiteral("png"));
    EXPECT_EQ(withSuffix.selectedFilter, -1);
}

TEST_F(FileSelectorTest, ApplicationSelectorListsAllFilesFirstAndPreselectsBySuffix)
{
    TFileSelector selector;
    SetupApplicationFileSelector(selector, nullptr, QStringLiteral("/apps"));
    ASSERT_EQ(selector.filters.count(), 2);
    EXPECT_EQ(selector.filters.displayTextAt(0), QStringLiteral("All files (*.*)"));
    answer.clear();
    EXPECT_FALSE(selector.Select());
    EXPECT_EQ(offeredFilter, QStringLiteral("Applications (*.exe)"));
}

TEST_F(FileSelectorTest, TextFileToOpenRemembersItsFolder)
{
    answer = {QStringLiteral("/notes/list.csv")};
    EXPECT_EQ(SelectTextFileToOpen(nullptr, QByteArray()), Native("/notes/list.csv"));
    EXPECT_EQ(offeredFilter, QStringLiteral("Text file (*.txt *.csv)"));
    const TFolderPathEntry* entry = FindFolderPathEntry("TextFile", EFolderContextKind::OpenSave);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->lastUsedPath, Native("/notes"));

    answer.clear();
    EXPECT_TRUE(SelectTextFileToOpen(nullptr, "Other").isEmpty());
}

} // namespace
