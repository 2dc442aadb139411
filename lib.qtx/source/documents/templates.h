#pragma once

// Document templates: ordinary files of a type kept below
// "Presets/Templates/<type key>/" of the settings, from which "New" makes
// documents. A template's name is its file name up to the last dot; files
// in sub-folders are templates too. The chooser of a template is a dialog
// of the layer above, reached through the document hooks. Main thread only.

#include "lib.qtx/source/documents/doc_view_placement.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class QWidget;
class TDocument;
class TMetaDocument;

// What the template chooser answered.
struct TTemplateChoice
{
    enum EChoice : int32_t {
        kNothing = 0,
        kNone = 1,     // a document without template
        kTemplate = 2, // the template at templatePath
    };

    bool listed = false; // the chooser had items to offer (it ran)
    bool accepted = false;
    int32_t choice = kNothing;
    QString templatePath;
    bool useTemplateName = true;
};

// Every file below the type's template folder, sub-folders included, whose
// suffix is the type's tag (its default extension without one); sorted.
QStringList ListTemplateFiles(TMetaDocument* type);
// The folder of the type's templates.
QString TemplateFolder(TMetaDocument* type);
// The file name up to its last dot.
QString TemplateName(const QString& path);

// "use_template_name" of the settings group "Templates": a document made
// from a template is named after it.
bool UseTemplateName();
void SetUseTemplateName(bool use);

// "New" of the types that use templates: the type's default template, else
// the chooser, else a plain document (which joins the project with insert
// modes 1 and 2). createdPlain tells whether no template was used.
TRetainPtr<TDocument> NewDocumentFromTemplate(QWidget* parent, TMetaDocument* type, bool useDefault,
                                              bool* createdPlain, TDocument* source, bool typeOption,
                                              int32_t insertMode, const TDocViewPlacement& placement);
