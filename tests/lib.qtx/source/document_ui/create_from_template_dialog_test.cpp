// The template chooser: the order of its list (pinned, then by name), its
// separators and command items, the choices it answers and the default
// template it sets; and "New" running it.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/document_ui/create_from_template_dialog.h"
#include "lib.qtx/source/document_ui/install_document_ui.h"
#include "lib.qtx/source/documents/templates.h"
#include "tests/support/modal_script.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

class TemplateChooserTest : public DocumentUiTest
{
protected:
    void SetUp() override
    {
        DocumentUiTest::SetUp();
        savedUseName = UseTemplateName();
    }
    void TearDown() override
    {
        SetUseTemplateName(savedUseName);
        RemovePreferredAnswer("DefTemplate");
        DocumentUiTest::TearDown();
    }
    QString addTemplate(const QString& relative)
    {
        const QString path = TPath(TemplateFolder(type.get()), relative).text();
        const QString system = TPath(path).toSystemPath();
        QDir().mkpath(QFileInfo(system).absolutePath());
        QFile file(system);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    static QStringList textsOf(const QListWidget& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts.append(list.item(row)->text());
        return texts;
    }

    bool savedUseName = true;
};

const QString kSeparator(32, u'-');

TEST_F(TemplateChooserTest, ListOrderSeparatorsAndCommandItems)
{
    struct Case
    {
        const char* name;
        QStringList files;
        QList<std::pair<QString, int32_t>> orders;
        QList<std::pair<QString, QString>> titles;
        bool add;
        bool explore;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"by name, case-insensitive", {"b.uid", "A.uid", "c.uid"}, {}, {}, false, false, {"A", "b", "c"}},
        {"other suffixes are no templates", {"b.uid", "x.txt"}, {}, {}, false, false, {"b"}},
        {"commands without templates", {}, {}, {}, true, true, {"Add Template", "Explore"}},
        {"commands then templates", {"b.uid"}, {}, {}, true, false, {"Add Template", kSeparator, "b"}},
        {"pinned first by order, titled",
         {"a.uid", "p.uid", "q.uid", "z.uid"},
         {{"q", 1}, {"p", 2}},
         {{"q", "Quick"}},
         false,
         false,
         {"Quick", "p", kSeparator, "a", "z"}},
        {"only pinned", {"p.uid"}, {{"p", 1}}, {}, false, false, {"p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(TPath(TemplateFolder(type.get())).toSystemPath()).removeRecursively();
        for (const QString& file : c.files)
            addTemplate(file);
        DocumentUiHooks().templatePins = [&c](int32_t) { return std::make_pair(c.orders, c.titles); };
        QListWidget list;
        TTemplateHelper helper(type.get());
        EXPECT_EQ(helper.fillTemplateList(&list, c.add, c.explore), int32_t(c.files.filter(".uid").size()));
        EXPECT_EQ(textsOf(list), c.expected);
    }
}

TEST_F(TemplateChooserTest, ItemsCarryCommandsPathsAndSeparatorsNothing)
{
    const QString b = addTemplate(QStringLiteral("b.uid"));
    QListWidget list;
    TTemplateHelper(type.get()).fillTemplateList(&list, true, true);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toByteArray(), QByteArray("add"));
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toByteArray(), QByteArray("explore"));
    EXPECT_FALSE(list.item(2)->data(Qt::UserRole).isValid());
    EXPECT_EQ(list.item(2)->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(list.item(3)->data(Qt::UserRole).toString(), TPath::nativeText(b));
}

TEST_F(TemplateChooserTest, TheSameNameInTwoFoldersOpensTheLaterFile)
{
    addTemplate(QStringLiteral("one/t.uid"));
    const QString later = addTemplate(QStringLiteral("two/t.uid"));
    QListWidget list;
    TTemplateHelper(type.get()).fillTemplateList(&list, false, false);
    ASSERT_EQ(textsOf(list), (QStringList{"t", "t"}));
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toString(), TPath::nativeText(later));
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toString(), TPath::nativeText(later));
}

TEST_F(TemplateChooserTest, SelectsTheItemOfTheTextOrTheFirst)
{
    QListWidget list;
    SelectTemplateListItem(&list, QStringLiteral("x"));
    EXPECT_EQ(list.currentItem(), nullptr);
    list.addItems({"a", "b"});
    SelectTemplateListItem(&list, QStringLiteral("b"));
    EXPECT_EQ(list.currentRow(), 1);
    SelectTemplateListItem(&list, QStringLiteral("missing"));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(list.item(0)->isSelected());
}

TEST_F(TemplateChooserTest, DialogChoices)
{
    const QString b = addTemplate(QStringLiteral("b.uid"));
    addTemplate(QStringLiteral("c.uid"));
    type->setDefaultTemplateName(QStringLiteral("c"));
    {
        TCreateFromTemplateDialog dialog(nullptr, type.get());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create from Template (UiDoc)"));
        EXPECT_EQ(dialog.m_list->currentItem()->text(), QStringLiteral("c"));
        dialog.m_list->setCurrentRow(0);
        EXPECT_TRUE(dialog.m_open->isEnabled());
        dialog.m_open->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.choice(), TCreateFromTemplateDialog::kTemplate);
        EXPECT_EQ(dialog.templatePath(), TPath::nativeText(b));
    }
    {
        TCreateFromTemplateDialog dialog(nullptr, type.get());
        dialog.m_none->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.choice(), TCreateFromTemplateDialog::kNone);
    }
}

TEST_F(TemplateChooserTest, SetAsDefaultTogglesAndTellsOnlyWhenSetting)
{
    addTemplate(QStringLiteral("b.uid"));
    TCreateFromTemplateDialog dialog(nullptr, type.get());
    dialog.m_list->setCurrentRow(0);
    {
        TLogCapture capture;
        QMetaObject::invokeMethod(&dialog, "_SetAsDefault");
        EXPECT_EQ(type->defaultTemplateName(), QStringLiteral("b"));
        const QStringList texts = MessageBoxTextsOf(capture.take());
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(QStringLiteral("based on the template \"b\"")));
    }
    {
        TLogCapture capture;
        QMetaObject::invokeMethod(&dialog, "_SetAsDefault");
        EXPECT_TRUE(type->defaultTemplateName().isEmpty());
        EXPECT_TRUE(MessageBoxTextsOf(capture.take()).isEmpty());
    }
    EXPECT_EQ(dialog.m_list->currentItem()->text(), QStringLiteral("b"));
}

TEST_F(TemplateChooserTest, NewRunsTheChooserAndRemembersTheNameOption)
{
    InstallDocumentUi();
    // Without any template no chooser is shown.
    {
        TModalScript script;
        bool plain = false;
        const TRetainPtr<TDocument> made = NewDocumentFromTemplate(nullptr, type.get(), true, &plain, nullptr, false,
                                                                   TDocManager::kNoInsertion,
                                                                   TDocViewPlacement::makeDefault());
        EXPECT_TRUE(made);
        EXPECT_TRUE(plain);
        EXPECT_EQ(script.shown(), 0);
    }
    addTemplate(QStringLiteral("b.uid"));
    SetUseTemplateName(true);
    {
        TModalScript script({[](QWidget* window) {
            auto* dialog = qobject_cast<TCreateFromTemplateDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->m_useTemplateName->setChecked(false);
            dialog->m_list->setCurrentRow(0);
            dialog->m_open->click();
        }});
        bool plain = true;
        NewDocumentFromTemplate(nullptr, type.get(), false, &plain, nullptr, false, TDocManager::kNoInsertion,
                                TDocViewPlacement::makeDefault());
        EXPECT_FALSE(plain);
        EXPECT_EQ(script.shown(), 1);
    }
    EXPECT_FALSE(UseTemplateName());
    TCreateFromTemplateDialog next(nullptr, type.get());
    EXPECT_FALSE(next.m_useTemplateName->isChecked());
    {
        TModalScript script({TModalScript::reject()});
        bool plain = true;
        EXPECT_FALSE(NewDocumentFromTemplate(nullptr, type.get(), false, &plain, nullptr, false,
                                             TDocManager::kNoInsertion, TDocViewPlacement::makeDefault()));
        EXPECT_FALSE(plain);
    }
}

} // namespace
