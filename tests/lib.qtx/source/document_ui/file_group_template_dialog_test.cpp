// The file-group template dialog: its texts and the names it accepts.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/document_ui/file_group_template_dialog.h"
#include "tests/support/modal_script.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

using FileGroupTemplateDialogTest = DocumentUiTest;

TEST_F(FileGroupTemplateDialogTest, ShowsTheGroupAndOffersSave)
{
    TFileGroup* group = groupWith({QStringLiteral("a.uid")});
    group->setUntitledName({QStringLiteral("Drums"), false});
    TFileGroupTemplateDialog dialog(nullptr, group);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Group Template"));
    EXPECT_EQ(dialog.m_sourceFilePath->text(), QStringLiteral("Drums"));
    EXPECT_EQ(dialog.m_buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Save"));
    EXPECT_FALSE(dialog.m_includeFiles->isChecked());
    EXPECT_NE(dialog.m_name->completer(), nullptr);
}

TEST_F(FileGroupTemplateDialogTest, NamesAreCleanedOrRefused)
{
    const struct
    {
        const char* typed;
        bool accepted;
        const char* name;
    } cases[] = {
        {"", false, ""},
        {"   ", false, ""},
        {" Live Set ", true, "Live Set"},
        {"a/b:c", true, nullptr}, // cleaned: no separator left
    };
    for (const auto& c : cases) {
        TFileGroupTemplateDialog dialog(nullptr, nullptr);
        dialog.m_name->setText(QString::fromLatin1(c.typed));
        TLogCapture capture;
        dialog.setResult(-5);
        dialog.done(QDialog::Accepted);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        const QStringList texts = MessageBoxTextsOf(capture.take());
        if (!c.accepted) {
            ASSERT_EQ(texts.size(), 1) << c.typed;
            EXPECT_EQ(texts.first(), QStringLiteral("Please enter a valid name for the template.")) << c.typed;
            continue;
        }
        EXPECT_TRUE(texts.isEmpty()) << c.typed;
        if (c.name) {
            EXPECT_EQ(dialog.templateName(), QString::fromLatin1(c.name));
        }
        EXPECT_FALSE(dialog.templateName().contains(u'/')) << c.typed;
        EXPECT_FALSE(dialog.templateName().isEmpty()) << c.typed;
    }
}

TEST_F(FileGroupTemplateDialogTest, TheRunGivesNameAndChoice)
{
    TFileGroup* group = groupWith({});
    TModalScript script({[](QWidget* window) {
        auto* dialog = qobject_cast<TFileGroupTemplateDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->m_name->setText(QStringLiteral("Base"));
        dialog->m_includeFiles->setChecked(true);
        dialog->accept();
    }});
    QString name;
    bool include = false;
    ASSERT_TRUE(RunFileGroupTemplateDialog(nullptr, group, &name, &include));
    EXPECT_EQ(name, QStringLiteral("Base"));
    EXPECT_TRUE(include);

    TModalScript cancel({TModalScript::reject()});
    name = QStringLiteral("kept");
    EXPECT_FALSE(RunFileGroupTemplateDialog(nullptr, group, &name, &include));
    EXPECT_EQ(name, QStringLiteral("kept"));
}

} // namespace
