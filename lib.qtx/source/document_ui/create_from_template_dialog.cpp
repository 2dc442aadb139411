#include "lib.qtx/source/document_ui/create_from_template_dialog.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/templates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QString TemplateListText(const char* text)
{
    return QCoreApplication::translate("TemplateListDialog", text);
}

QString HelperText(const char* text)
{
    return QCoreApplication::translate("TTemplateHelper", text);
}

QIcon CommandIcon(const QString& name)
{
    const auto& colour = DocumentUiHooks().iconColor;
    return DocumentColorizedIcon(DocumentNamedIcon(name), colour ? colour() : QColor());
}

void AppendSeparator(QListWidget* list)
{
    auto* separator = new QListWidgetItem(QString(32, u'-'), list);
    separator->setFlags(Qt::ItemIsEnabled);
    separator->setTextAlignment(Qt::AlignCenter);
}

} // namespace

TTemplateHelper::TTemplateHelper(TMetaDocument* type)
    : m_type(type)
{
}

TTemplateHelper::~TTemplateHelper() = default;

QString TTemplateHelper::templateFolder() const
{
    return TemplateFolder(m_type);
}

void TTemplateHelper::exploreTemplates()
{
    const QString folder = templateFolder();
    if (folder.isEmpty())
        return;
    if (!QDir(TPath(folder).toSystemPath()).exists() && !CreateDirectoryWithMessage(TPath(folder), false))
        return;
    if (const auto& reveal = GuiHooks().revealInFileManager)
        reveal(TPath(folder).toSystemPath());
}

int32_t TTemplateHelper::fillTemplateList(QListWidget* list, bool withAddItem, bool withExploreItem)
{
    list->clear();
    list->setSortingEnabled(false);
    if (withAddItem) {
        auto* add = new QListWidgetItem(CommandIcon(QStringLiteral("plus 24")), HelperText("Add Template"), list);
        add->setData(Qt::UserRole, QByteArrayLiteral("add"));
    }
    if (withExploreItem) {
        auto* explore = new QListWidgetItem(CommandIcon(QStringLiteral("explore 24")), HelperText("Explore"), list);
        explore->setData(Qt::UserRole, QByteArrayLiteral("explore"));
    }

    const QStringList paths = ListTemplateFiles(m_type);
    QList<std::pair<QString, int32_t>> orders;
    QList<std::pair<QString, QString>> titles;
    if (const auto& pins = DocumentUiHooks().templatePins; pins && m_type)
        std::tie(orders, titles) = pins(m_type->id());
    const auto orderOf = [&orders](const QString& name) -> const std::pair<QString, int32_t>* {
        const auto found = std::find_if(orders.cbegin(), orders.cend(),
                                        [&name](const auto& pin) { return pin.first == name; });
        return found == orders.cend() ? nullptr : &*found;
    };

    QStringList pinned;
    QStringList others;
    QMap<QString, QString> pathOfName; // a later path of the same name wins
    for (const QString& path : paths) {
        const QString name = TemplateName(path);
        // Names repeat for files of one name in several folders: each
        // gives an item, and all of them open the last of those files.
        (orderOf(name) ? pinned : others).append(name);
        pathOfName.insert(name, TPath::nativeText(path));
    }
    std::stable_sort(pinned.begin(), pinned.end(), [&orderOf](const QString& a, const QString& b) {
        return orderOf(a)->second < orderOf(b)->second;
    });

    if ((withAddItem || withExploreItem) && !(pinned.isEmpty() && others.isEmpty()))
        AppendSeparator(list);
    const QIcon icon = m_type ? m_type->icon(list) : QIcon();
    for (const QString& name : std::as_const(pinned)) {
        QString text = name;
        for (const auto& [pinName, title] : std::as_const(titles)) {
            if (pinName == name && !title.isEmpty())
                text = title;
        }
        auto* item = new QListWidgetItem(icon, text, list);
        item->setData(Qt::UserRole, pathOfName.value(name));
    }
    if (!pinned.isEmpty() && !others.isEmpty())
        AppendSeparator(list);
    std::sort(others.begin(), others.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : std::as_const(others)) {
        auto* item = new QListWidgetItem(icon, name, list);
        item->setData(Qt::UserRole, pathOfName.value(name));
    }
    return int32_t(paths.size());
}

void SelectTemplateListItem(QListWidget* list, const QString& text)
{
    QListWidgetItem* chosen = nullptr;
    for (int row = 0; row < list->count() && chosen == nullptr; ++row) {
        if (list->item(row)->text() == text)
            chosen = list->item(row);
    }
    if (chosen == nullptr && list->count() > 0)
        chosen = list->item(0);
    if (chosen)
        list->setCurrentItem(chosen, QItemSelectionModel::Select | QItemSelectionModel::Current);
}

void Ui_TemplateListDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("TemplateListDialog");
    dialog->resize(450, 447);
    dialog->setSizeGripEnabled(true);
    dialog->setProperty("WhatsThisButton", QStringLiteral("topRight"));
    auto* grid = new QGridLayout(dialog);

    auto* top = new QVBoxLayout();
    m_list = new QListWidget(dialog);
    m_list->setObjectName("m_list");
    top->addWidget(m_list);
    m_useTemplateName = new QCheckBox(dialog);
    m_useTemplateName->setObjectName("m_useTemplateName");
    top->addWidget(m_useTemplateName);
    grid->addLayout(top, 0, 0);
    grid->addItem(new QSpacerItem(14, 14, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);

    auto* buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_open = new QPushButton(dialog);
    m_open->setObjectName("m_open");
    m_open->setIcon(QIcon(QStringLiteral(":/icons/check 16.png")));
    m_open->setEnabled(false);
    buttons->addWidget(m_open);
    m_none = new QPushButton(dialog);
    m_none->setObjectName("m_none");
    m_none->setIcon(QIcon(QStringLiteral(":/icons/new 16.png")));
    buttons->addWidget(m_none);
    buttons->addItem(new QSpacerItem(14, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName("m_buttonBox");
    m_buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->addWidget(m_buttonBox);
    grid->addLayout(buttons, 2, 0);

    retranslateUi(dialog);
}

void Ui_TemplateListDialog::retranslateUi(QDialog*)
{
    m_list->setWhatsThis(TemplateListText("List of all available templates."));
    m_useTemplateName->setText(TemplateListText("Use Template Name as Default Document Name"));
    m_useTemplateName->setWhatsThis(TemplateListText("If this option is activated, the new document will be assigned the "
                                             "template name. If not, the name will be \"Untitled\"."));
    m_open->setText(TemplateListText("Use Selected"));
    m_open->setWhatsThis(TemplateListText("Open the selected template and create a document from it."));
    m_none->setText(TemplateListText("None"));
    m_none->setWhatsThis(TemplateListText("Creates a document without any reference to an existing template."));
}

TCreateFromTemplateDialog::TCreateFromTemplateDialog(QWidget* parent, TMetaDocument* type)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , TTemplateHelper(type)
{
    setupUi(this);
    if (type)
        setWindowIcon(type->icon(this));
    setupButtonBox(m_buttonBox, 0, false);
    fillTemplateList(m_list, false, false);
    connect(m_open, &QPushButton::clicked, this, &TCreateFromTemplateDialog::_Open);
    connect(m_none, &QPushButton::clicked, this, &TCreateFromTemplateDialog::_None);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TCreateFromTemplateDialog::_SelectionChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TCreateFromTemplateDialog::_ItemDoubleClicked);
    m_useTemplateName->setChecked(UseTemplateName());
    setWindowTitle(tr("Create from Template (%1)").arg(type ? type->displayName() : QString()));
    SelectTemplateListItem(m_list, type ? type->defaultTemplateName() : QString());
    m_list->setFocus();
}

TCreateFromTemplateDialog::~TCreateFromTemplateDialog() = default;

void TCreateFromTemplateDialog::_SelectionChange()
{
    m_open->setEnabled(m_list->currentItem() != nullptr);
    m_open->setDefault(true);
}

void TCreateFromTemplateDialog::_Open()
{
    if (QListWidgetItem* item = m_list->currentItem())
        _ItemDoubleClicked(item);
}

void TCreateFromTemplateDialog::_ItemDoubleClicked(QListWidgetItem* item)
{
    // Separators carry no path and cannot be chosen.
    if (item == nullptr || !item->data(Qt::UserRole).isValid())
        return;
    m_choice = kTemplate;
    m_templatePath = item->data(Qt::UserRole).toString();
    accept();
}

void TCreateFromTemplateDialog::_None()
{
    m_choice = kNone;
    accept();
}

void TCreateFromTemplateDialog::_Explore()
{
    exploreTemplates();
}

void TCreateFromTemplateDialog::_SetAsDefault()
{
    QListWidgetItem* current = m_list->currentItem();
    if (current == nullptr || m_type == nullptr)
        return;
    const QString text = current->text();
    m_type->setDefaultTemplateName(text == m_type->defaultTemplateName() ? QString() : text);
    fillTemplateList(m_list, false, false);
    SelectTemplateListItem(m_list, text);
    if (!m_type->defaultTemplateName().isEmpty()) {
        TPreferredAnswer remembered(0, QByteArrayLiteral("DefTemplate"), 0, 0);
        ShowInformationMessageWithOption(
            &remembered, tr("From now on, the command \"New\" <i>directly</i> creates a document based on the "
                            "template \"%1\"")
                             .arg(m_type->defaultTemplateName()));
    }
    m_open->setDefault(true);
    m_open->setFocus();
}

TTemplateChoice ChooseTemplate(QWidget* parent, TMetaDocument* type)
{
    TTemplateChoice choice;
    TCreateFromTemplateDialog dialog(parent, type);
    if (dialog.m_list->count() == 0)
        return choice;
    choice.listed = true;
    choice.accepted = dialog.exec() == QDialog::Accepted;
    choice.choice = dialog.choice();
    choice.templatePath = dialog.templatePath();
    choice.useTemplateName = dialog.m_useTemplateName->isChecked();
    return choice;
}
