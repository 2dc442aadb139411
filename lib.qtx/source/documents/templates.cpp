#include "lib.qtx/source/documents/templates.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QDirIterator>

#include <algorithm>

namespace {

bool gUseTemplateName = true;

class TAutoSetting_Templates final : public TAutoSetting
{
public:
    TAutoSetting_Templates()
        : TAutoSetting(102, "Templates", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        gUseTemplateName = reader.readBool(gUseTemplateName, "use_template_name");
    }
    void write(TArchiveSerializer& writer) override { writer.writeBool(gUseTemplateName, "use_template_name"); }
};

TAutoSetting_Templates gTemplatesGroup;

} // namespace

QString TemplateFolder(TMetaDocument* type)
{
    return type ? TPath::parentPath(type->templatePath(QString())).text() : QString();
}

QString TemplateName(const QString& path)
{
    const QString name = TPath::fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QStringList ListTemplateFiles(TMetaDocument* type)
{
    if (type == nullptr)
        return {};
    const QString suffix = type->tag() ? QString::fromLatin1(type->tag()) : type->defaultExtension();
    QStringList paths;
    QDirIterator files(TPath(TemplateFolder(type)).toSystemPath(), {QStringLiteral("*.") + suffix}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(TPath(files.next()).text());
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool UseTemplateName()
{
    return gUseTemplateName;
}

void SetUseTemplateName(bool use)
{
    if (use == gUseTemplateName)
        return;
    gUseTemplateName = use;
    gTemplatesGroup.modified = true;
}

TRetainPtr<TDocument> NewDocumentFromTemplate(QWidget* parent, TMetaDocument* type, bool useDefault,
                                              bool* createdPlain, TDocument* source, bool typeOption,
                                              int32_t insertMode, const TDocViewPlacement& placement)
{
    TDocManager* manager = GetDocManager();
    if (type == nullptr || manager == nullptr)
        return {};
    const int flags = typeOption ? 1 : 0;
    if (useDefault) {
        const QString path = type->defaultTemplatePath();
        if (!path.isEmpty()) {
            if (TRetainPtr<TDocument> document =
                    manager->openAsNewDocument(parent, type, 2, path, typeOption, insertMode, placement))
                return document;
        }
    }

    const auto& choose = DocumentUiHooks().chooseTemplate;
    const TTemplateChoice choice = choose ? choose(parent, type) : TTemplateChoice();
    if (choice.listed) {
        if (createdPlain)
            *createdPlain = false;
        if (!choice.accepted)
            return {};
        if (choice.choice == TTemplateChoice::kNone) {
            if (createdPlain)
                *createdPlain = true;
            return type->createDocument(parent, source, flags, false);
        }
        SetUseTemplateName(choice.useTemplateName);
        return manager->openAsNewDocument(parent, type, choice.useTemplateName ? 3 : 2, choice.templatePath,
                                          typeOption, insertMode, placement);
    }

    if (createdPlain)
        *createdPlain = true;
    TRetainPtr<TDocument> document = type->createDocument(parent, source, flags, false);
    if (document && (insertMode == TDocManager::kInsert || insertMode == TDocManager::kInsertAndActivate)) {
        if (TProject* project = GetProject())
            project->insertDoc(document, EVisibility::TemporaryMoved, TDocViewPlacement::makeDefault(),
                               EExecution::Asynchronous);
    }
    return document;
}
