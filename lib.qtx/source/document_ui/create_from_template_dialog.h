#pragma once

// The template chooser of "New": TTemplateHelper fills lists with a type's
// templates (pinned ones first, then the others by name, case-insensitively)
// and optional command items; TCreateFromTemplateDialog lets the user pick
// a template or "None". List items carry at role 256 "add", "explore" or
// the template's path with native separators. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QString>

#include <cstdint>

class QCheckBox;
class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TMetaDocument;
struct TTemplateChoice;

class TTemplateHelper
{
public:
    explicit TTemplateHelper(TMetaDocument* type);
    virtual ~TTemplateHelper();

    QString templateFolder() const;
    // Creates the folder when it is missing and shows it in the file manager.
    void exploreTemplates();
    // The number of template files found.
    int32_t fillTemplateList(QListWidget* list, bool withAddItem, bool withExploreItem);

protected:
    TMetaDocument* const m_type;
};

// Makes the first item of that text current; without one, the first item.
void SelectTemplateListItem(QListWidget* list, const QString& text);

class Ui_TemplateListDialog
{
public:
    QListWidget* m_list = nullptr;
    QCheckBox* m_useTemplateName = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_none = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TCreateFromTemplateDialog : public TDialog, public TTemplateHelper, public Ui_TemplateListDialog
{
    Q_OBJECT

public:
    enum EChoice : int32_t {
        kNothing = 0,
        kNone = 1,
        kTemplate = 2,
    };

    TCreateFromTemplateDialog(QWidget* parent, TMetaDocument* type);
    ~TCreateFromTemplateDialog() override;

    int32_t choice() const { return m_choice; }
    const QString& templatePath() const { return m_templatePath; }

public slots:
    void _SetAsDefault();

private slots:
    void _Open();
    void _None();
    void _Explore();
    void _SelectionChange();
    void _ItemDoubleClicked(QListWidgetItem* item);

private:
    int32_t m_choice = kNothing;
    QString m_templatePath;
};

// The chooser as the documents library asks for it.
TTemplateChoice ChooseTemplate(QWidget* parent, TMetaDocument* type);
