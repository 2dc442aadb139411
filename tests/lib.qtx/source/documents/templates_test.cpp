// Document templates: which files of the template folder are templates,
// the "Templates" settings group, and "New" from the default template, the
// chooser or no template at all.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/templates.h"
#include "tests/support/setting_groups.h"
#include "tests/support/test_files.h"

namespace {

// A type whose plain documents are untitled test documents.
class TTemplateMetaDocument : public TTestMetaDocument
{
public:
    TTemplateMetaDocument()
        : TTestMetaDocument("TemplDoc", kOtherTypeId, "160", QStringLiteral("tpl"))
    {
    }
    TRetainPtr<TDocument> createDocument(QWidget*, TDocument*, int flags, bool fromTemplate) override
    {
        createFlags.append(flags);
        EXPECT_FALSE(fromTemplate);
        return TRetainPtr<TDocument>(new TTestDocument(this));
    }
    QList<int> createFlags;
};

class TemplatesTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ASSERT_TRUE(settings.isValid());
        SetSettingsFolder(TPath(settings.path()));
        templated = std::make_unique<TTemplateMetaDocument>();
        savedUseName = UseTemplateName();
    }
    void TearDown() override
    {
        SetUseTemplateName(savedUseName);
        templated.reset();
        SetSettingsFolder(TPath());
        DocumentsTest::TearDown();
    }
    QString addTemplate(const QString& relative)
    {
        const QString path = TPath(TemplateFolder(templated.get()), relative).text();
        Put(TPath(path).toSystemPath(), "template");
        return path;
    }

    QTemporaryDir settings;
    std::unique_ptr<TTemplateMetaDocument> templated;
    bool savedUseName = true;
};

TEST_F(TemplatesTest, TemplatesAreTheFilesOfTheTypeBelowItsFolder)
{
    EXPECT_TRUE(ListTemplateFiles(templated.get()).isEmpty()); // no folder yet
    const QString b = addTemplate(QStringLiteral("b.tpl"));
    const QString a = addTemplate(QStringLiteral("A.tpl"));
    const QString nested = addTemplate(QStringLiteral("more/c.tpl"));
    addTemplate(QStringLiteral("notes.txt"));
    addTemplate(QStringLiteral("d.tpl.bak"));
    EXPECT_EQ(ListTemplateFiles(templated.get()), (QStringList{a, b, nested}));
    EXPECT_EQ(TemplateName(nested), QStringLiteral("c"));
    EXPECT_EQ(TemplateName(QStringLiteral("/x/two.dots.tpl")), QStringLiteral("two.dots"));
    // The tag decides when the type has one.
    templated->setTag("alt");
    EXPECT_TRUE(ListTemplateFiles(templated.get()).isEmpty());
    const QString tagged = addTemplate(QStringLiteral("e.alt"));
    EXPECT_EQ(ListTemplateFiles(templated.get()), QStringList{tagged});
}

TEST_F(TemplatesTest, TemplatesGroupRoundTrip)
{
    TAutoSetting* group = FindAutoSettingGroup("Templates");
    ASSERT_NE(group, nullptr);
    SetUseTemplateName(false);
    const QByteArray written = WrittenGroup(*group);
    SetUseTemplateName(true);
    ReadGroup(*group, written);
    EXPECT_FALSE(UseTemplateName());
    // A damaged section keeps the value it had.
    ReadGroup(*group, written.left(written.size() / 2));
    EXPECT_FALSE(UseTemplateName());
}

TEST_F(TemplatesTest, WithoutTemplatesNewMakesAPlainDocument)
{
    int asked = 0;
    DocumentUiHooks().chooseTemplate = [&asked](QWidget*, TMetaDocument*) {
        ++asked;
        return TTemplateChoice(); // nothing to list
    };
    for (int insertMode : {0, 1, 2}) {
        bool plain = false;
        const qsizetype items = activeGroup()->items().size();
        const TRetainPtr<TDocument> made = NewDocumentFromTemplate(nullptr, templated.get(), true, &plain, nullptr,
                                                                   true, insertMode, TDocViewPlacement::makeDefault());
        ASSERT_TRUE(made) << insertMode;
        EXPECT_TRUE(plain) << insertMode;
        EXPECT_EQ(activeGroup()->items().size(), items + (insertMode == 0 ? 0 : 1)) << insertMode;
    }
    EXPECT_EQ(templated->createFlags, (QList<int>{1, 1, 1}));
    EXPECT_EQ(asked, 3);
}

TEST_F(TemplatesTest, DefaultTemplateOpensWithoutTheChooser)
{
    const QString path = addTemplate(QStringLiteral("Default.tpl"));
    templated->setDefaultTemplateName(QStringLiteral("Default"));
    DocumentUiHooks().chooseTemplate = [](QWidget*, TMetaDocument*) {
        ADD_FAILURE() << "the chooser is not shown";
        return TTemplateChoice();
    };
    const TRetainPtr<TDocument> made = NewDocumentFromTemplate(nullptr, templated.get(), true, nullptr, nullptr,
                                                               false, 0, TDocViewPlacement::makeDefault());
    ASSERT_TRUE(made);
    EXPECT_EQ(templated->opened, QStringList{path});
    // A default name whose file is missing counts as no default.
    templated->setDefaultTemplateName(QStringLiteral("Missing"));
    int asked = 0;
    DocumentUiHooks().chooseTemplate = [&asked](QWidget*, TMetaDocument*) {
        ++asked;
        return TTemplateChoice();
    };
    EXPECT_TRUE(NewDocumentFromTemplate(nullptr, templated.get(), true, nullptr, nullptr, false, 0,
                                        TDocViewPlacement::makeDefault()));
    EXPECT_EQ(asked, 1);
}

TEST_F(TemplatesTest, WhatTheChooserAnswered)
{
    const QString path = addTemplate(QStringLiteral("Chosen.tpl"));
    struct TCase
    {
        const char* name;
        TTemplateChoice choice;
        bool made;
        bool plain;
        bool opened;
    } cases[] = {
        {"cancelled", {true, false, TTemplateChoice::kNothing, {}, true}, false, false, false},
        {"none", {true, true, TTemplateChoice::kNone, {}, true}, true, true, false},
        {"a template, named after it", {true, true, TTemplateChoice::kTemplate, path, true}, true, false, true},
        {"a template, untitled", {true, true, TTemplateChoice::kTemplate, path, false}, true, false, true},
    };
    for (const TCase& c : cases) {
        DocumentUiHooks().chooseTemplate = [&c](QWidget*, TMetaDocument*) { return c.choice; };
        templated->opened.clear();
        const qsizetype items = activeGroup()->items().size();
        bool plain = !c.plain;
        const TRetainPtr<TDocument> made = NewDocumentFromTemplate(nullptr, templated.get(), false, &plain, nullptr,
                                                                   false, 2, TDocViewPlacement::makeDefault());
        EXPECT_EQ(bool(made), c.made) << c.name;
        EXPECT_EQ(plain, c.plain) << c.name;
        EXPECT_EQ(templated->opened == QStringList{path}, c.opened) << c.name;
        if (c.choice.choice == TTemplateChoice::kTemplate) {
            EXPECT_EQ(UseTemplateName(), c.choice.useTemplateName) << c.name;
        }
        if (c.choice.choice == TTemplateChoice::kNone) {
            // The chooser's plain document does not join the project here.
            EXPECT_EQ(activeGroup()->items().size(), items) << c.name;
        }
    }
}

} // namespace
