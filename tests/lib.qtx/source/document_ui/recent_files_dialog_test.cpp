// The recent files dialog: a click toggles a row and its check mark, OK
// follows the selection rule of the type, activation accepts with the rows
// marked then, cancel returns nothing, the favourites form, the filter of
// recently created files, two-file entries, and the application's picker
// that runs the dialog for a type key.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/document_ui/install_document_ui.h"
#include "lib.qtx/source/document_ui/recent_files_dialog.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/history/lru_item_model.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

namespace {

class RecentFilesDialogTest : public DocumentUiTest
{
protected:
    void SetUp() override
    {
        DocumentUiTest::SetUp();
        savedSettings = FileHistorySettings();
        FileHistorySettings().lruMaxEx = 100;
        single = std::make_unique<TUiMetaDocument>("OneAtATime", 0x10, QStringLiteral("one"));
        base = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    }
    void TearDown() override
    {
        single.reset();
        FileHistorySettings() = savedSettings;
        DocumentUiTest::TearDown();
    }

    // Closed files of the type, each later than the one before; the dialog
    // lists the last one first.
    QStringList closeFiles(const QString& prefix, const QByteArray& key, const char* suffix, int count,
                           bool written = false)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths.append(makeFile(QStringLiteral("%1%2.%3").arg(prefix).arg(i).arg(QLatin1String(suffix))));
            const QDateTime closed = base.addSecs(++clock);
            manager->history().addRecentFile(paths.back(), key, closed,
                                             written ? closed.addSecs(1) : QDateTime(),
                                             TFilePathHistory::EContext::ClosingFile);
        }
        return paths;
    }
    void setMultiple(bool multiple)
    {
        auto flags = type->flags();
        flags.setFlag(TMetaDocument::EFlag::MultipleSelection, multiple);
        type->setFlagsForTest(flags);
    }
    static void show(TRecentFilesDialog& dialog)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // A left click on the row as the list shows it.
    static void clickRow(TRecentFilesDialog& dialog, int row)
    {
        QTableView* list = dialog.m_lruItems;
        const QRect rect = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static bool okEnabled(const TRecentFilesDialog& dialog)
    {
        return dialog.m_buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
    }
    static QString shownName(const TRecentFilesDialog& dialog, int row)
    {
        return dialog.m_lruItems->model()->index(row, TLruItemModel::kName).data().toString();
    }

    TFileHistorySettings savedSettings;
    std::unique_ptr<TUiMetaDocument> single;
    QDateTime base;
    int clock = 0;
};

TEST_F(RecentFilesDialogTest, ClicksToggleRowsAndOkFollowsTheTypesRule)
{
    const struct
    {
        const char* name;
        bool multiple;
        QList<int> clicks;
        int checked;
        bool ok;
    } cases[] = {
        {"nothing chosen", true, {}, 0, false},
        {"one of several allowed", true, {0}, 1, true},
        {"two of several allowed", true, {0, 2}, 2, true},
        {"clicked twice is off again", true, {1, 1}, 0, false},
        {"one of one allowed", false, {2}, 1, true},
        {"two of one allowed", false, {0, 1}, 2, false},
    };
    closeFiles(QStringLiteral("f"), "UiDoc", "uid", 3);
    for (const auto& c : cases) {
        setMultiple(c.multiple);
        TRecentFilesDialog dialog(nullptr, TFilePathHistory::kRecent, type->id(), true);
        show(dialog);
        ASSERT_EQ(dialog.m_lruItems->model()->rowCount(), 3) << c.name;
        for (int row : c.clicks)
            clickRow(dialog, row);
        int checked = 0;
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = dialog.m_lruItems->model()->index(row, TLruItemModel::kName);
            checked += index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
        }
        EXPECT_EQ(checked, c.checked) << c.name;
        EXPECT_EQ(okEnabled(dialog), c.ok) << c.name;
    }
}

TEST_F(RecentFilesDialogTest, ActivationAcceptsWithTheRowsMarkedThenAndCancelGivesNothing)
{
    setMultiple(true);
    const QStringList paths = closeFiles(QStringLiteral("f"), "UiDoc", "uid", 3);
    {
        TRecentFilesDialog dialog(nullptr, TFilePathHistory::kRecent, type->id(), true);
        show(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Recently Used Files"));
        EXPECT_TRUE(dialog.m_onlyShowRecentlyCreatedFiles->isVisibleTo(&dialog));
        clickRow(dialog, 0);
        clickRow(dialog, 2);
        emit dialog.m_lruItems->activated(dialog.m_lruItems->model()->index(1, 0));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Display order: the most recent first.
        EXPECT_EQ(dialog.chosenPaths(), (QStringList{paths[2], paths[0]}));
    }
    {
        TRecentFilesDialog dialog(nullptr, TFilePathHistory::kRecent, type->id(), true);
        show(dialog);
        clickRow(dialog, 0);
        dialog.reject();
        EXPECT_TRUE(dialog.chosenPaths().isEmpty());
    }
}

TEST_F(RecentFilesDialogTest, FavouritesHaveTheirTitleAndNoCreatedFilesFilter)
{
    const QString path = makeFile(QStringLiteral("liked.uid"));
    manager->history().addFavourite(path, "UiDoc", base, true);
    closeFiles(QStringLiteral("f"), "UiDoc", "uid", 2);
    TRecentFilesDialog dialog(nullptr, TFilePathHistory::kFavourites, type->id(), true);
    show(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Favorite Files"));
    EXPECT_FALSE(dialog.m_onlyShowRecentlyCreatedFiles->isVisibleTo(&dialog));
    ASSERT_EQ(dialog.m_lruItems->model()->rowCount(), 1);
    EXPECT_EQ(shownName(dialog, 0), QStringLiteral("liked.uid"));
}

TEST_F(RecentFilesDialogTest, TheCreatedFilesFilterKeepsOnlyWrittenFiles)
{
    setMultiple(true);
    closeFiles(QStringLiteral("opened"), "UiDoc", "uid", 2);
    const QStringList written = closeFiles(QStringLiteral("rendered"), "UiDoc", "uid", 1, true);
    TRecentFilesDialog dialog(nullptr, TFilePathHistory::kRecent, type->id(), true);
    show(dialog);
    ASSERT_EQ(dialog.m_lruItems->model()->rowCount(), 3);
    dialog.m_onlyShowRecentlyCreatedFiles->click();
    ASSERT_EQ(dialog.m_lruItems->model()->rowCount(), 1);
    EXPECT_EQ(shownName(dialog, 0), QStringLiteral("rendered0.uid"));
    clickRow(dialog, 0);
    dialog.accept();
    EXPECT_EQ(dialog.chosenPaths(), written);

    dialog.m_onlyShowRecentlyCreatedFiles->click();
    EXPECT_EQ(dialog.m_lruItems->model()->rowCount(), 3);
}

TEST_F(RecentFilesDialogTest, ATwoFileEntryGivesBothFiles)
{
    const QString left = makeFile(QStringLiteral("left.uid"));
    const QString right = makeFile(QStringLiteral("right.uid"));
    manager->history().addRecentFile(left + u'|' + TPath::fileName(right), "UiDoc", base, QDateTime(),
                                     TFilePathHistory::EContext::ClosingFile);
    TRecentFilesDialog dialog(nullptr, TFilePathHistory::kRecent, type->id(), true);
    show(dialog);
    ASSERT_EQ(dialog.m_lruItems->model()->rowCount(), 1);
    clickRow(dialog, 0);
    dialog.accept();
    EXPECT_EQ(dialog.chosenPaths(), (QStringList{left, right}));
}

TEST_F(RecentFilesDialogTest, TheApplicationsPickerRunsTheDialogForTheTypeKey)
{
    InstallDocumentUi();
    ASSERT_TRUE(DocumentUiHooks().pickRecentFiles);
    const QStringList mine = closeFiles(QStringLiteral("mine"), "OneAtATime", "one", 2);
    closeFiles(QStringLiteral("other"), "UiDoc", "uid", 2);
    const struct
    {
        const char* name;
        bool accept;
        QStringList expected;
    } cases[] = {
        {"accepted", true, {mine[1]}},
        {"cancelled with a row marked", false, {}},
    };
    for (const auto& c : cases) {
        int rows = -1;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TRecentFilesDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            rows = dialog->m_lruItems->model()->rowCount();
            clickRow(*dialog, 0);
            if (c.accept)
                dialog->m_buttonBox->button(QDialogButtonBox::Ok)->click();
            // A disabled OK leaves the dialog open: end it rather than hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        const QStringList chosen = DocumentUiHooks().pickRecentFiles(nullptr, 0, "OneAtATime", false);
        EXPECT_EQ(rows, 2) << c.name; // only the files of that type
        EXPECT_EQ(chosen, c.expected) << c.name;
    }
}

} // namespace
