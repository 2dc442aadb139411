#include "lib.qtx/source/document_ui/save_all_dialog.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

QString SaveAllDialogText(const char* text)
{
    return QCoreApplication::translate("SaveAllDialog", text);
}

QString UiText(const char* text)
{
    return QCoreApplication::translate("UI", text);
}

TDocument* DocumentOfItem(const QTableWidgetItem* item)
{
    return item ? qobject_cast<TDocument*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

QColor AccentColour(const QWidget* widget)
{
    if (const auto& accent = DocumentUiHooks().accentColor) {
        if (const QColor colour = accent(); colour.isValid())
            return colour;
    }
    return widget->palette().color(QPalette::Highlight);
}

} // namespace

void Ui_SaveAllDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("SaveAllDialog");
    dialog->resize(725, 304);
    dialog->setSizeGripEnabled(true);
    dialog->setProperty("WhatsThisButton", QStringLiteral("topRight"));
    auto* layout = new QVBoxLayout(dialog);

    m_documentList = new QTableWidget(dialog);
    m_documentList->setObjectName("m_documentList");
    m_documentList->setColumnCount(3);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    m_documentList->setSizePolicy(policy);
    m_documentList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_documentList->setTabKeyNavigation(false);
    m_documentList->setSelectionMode(QAbstractItemView::NoSelection);
    m_documentList->setWordWrap(false);
    m_documentList->setCornerButtonEnabled(false);
    layout->addWidget(m_documentList);

    auto* buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_selectAll = new QPushButton(dialog);
    m_selectAll->setObjectName("m_selectAll");
    m_selectAll->setIcon(QIcon(QStringLiteral(":/icons/list 16.png")));
    buttons->addWidget(m_selectAll);
    m_selectNone = new QPushButton(dialog);
    m_selectNone->setObjectName("m_selectNone");
    m_selectNone->setIcon(QIcon(QStringLiteral(":/icons/list_empty 16.png")));
    buttons->addWidget(m_selectNone);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName("m_buttonBox");
    m_buttonBox->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Close | QDialogButtonBox::Cancel
                                    | QDialogButtonBox::Help);
    buttons->addWidget(m_buttonBox);
    layout->addLayout(buttons);

    retranslateUi(dialog);
}

void Ui_SaveAllDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(SaveAllDialogText("Modified Files"));
    m_documentList->setHorizontalHeaderLabels(
        {SaveAllDialogText("File Name"), SaveAllDialogText("Type"), SaveAllDialogText("Folder")});
    m_documentList->setWhatsThis(
        SaveAllDialogText("List of all open files with unsaved changes. Click on a file to select it for saving."));
    m_selectAll->setText(SaveAllDialogText("Select All"));
    m_selectAll->setWhatsThis(SaveAllDialogText("Select all files in the list."));
    m_selectNone->setText(SaveAllDialogText("Deselect All"));
    m_selectNone->setWhatsThis(SaveAllDialogText("Deselect all files in the list."));
}

TSaveAllDialog::TSaveAllDialog(QWidget* parent, QList<TRetainPtr<TDocument>>* documents, int32_t kind,
                               bool quitting, bool allowChoice, const QString& title, const QString& titleSuffix)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_documents(documents)
    , m_kind(kind)
    , m_quitting(quitting)
    , m_allowChoice(allowChoice)
{
    setupUi(this);
    if (quitting)
        closeButton()->setProperty("_cm_QuitMode", true);

    setupButtonBox(m_buttonBox, 0, false);
    // Every button, Cancel and Close too, goes through _Command.
    disconnect(m_buttonBox, &QDialogButtonBox::rejected, this, nullptr);

    if (allowChoice) {
        connect(m_selectAll, &QPushButton::clicked, this, &TSaveAllDialog::_SelectAll);
        connect(m_selectNone, &QPushButton::clicked, this, &TSaveAllDialog::_SelectNone);
    } else {
        m_selectAll->hide();
        m_selectNone->hide();
    }
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &TSaveAllDialog::_Command);
    connect(m_documentList, &QTableWidget::cellClicked, this, &TSaveAllDialog::_CellClicked);

    const int rows = m_documents ? int(m_documents->size()) : 0;
    m_documentList->setRowCount(rows);
    QHeaderView* header = m_documentList->horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    if (QTableWidgetItem* folderHeader = m_documentList->horizontalHeaderItem(2))
        folderHeader->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView* rowHeader = m_documentList->verticalHeader();
    rowHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
    rowHeader->setDefaultSectionSize(rowHeader->minimumSectionSize());

    QString windowText = title;
    if (windowText.isEmpty())
        windowText = kind == 1 ? QCoreApplication::translate("TSaveAllDialog", "Unsaved Files") : windowTitle();
    if (!titleSuffix.isEmpty())
        windowText += u' ' + titleSuffix;
    setWindowTitle(windowText);

    for (int row = 0; row < rows; ++row) {
        TDocument* document = (*m_documents)[row].get();
        document->setSaveListCheck(true);
        TMetaDocument* type = document->type();

        auto* name = new QTableWidgetItem(document->doc_displayName(TDocument::kNameWithExtension));
        // Only a click toggles the mark, so the box needs no check flag of its own.
        name->setFlags(Qt::ItemIsEnabled);
        if (allowChoice)
            name->setCheckState(Qt::Checked);
        name->setData(Qt::UserRole, QVariant::fromValue<QObject*>(document));
        auto* typeItem = new QTableWidgetItem(type ? type->icon(m_documentList) : QIcon(),
                                              type ? type->displayName() : QString());
        typeItem->setFlags(Qt::ItemIsEnabled);
        const QString firstPath = document->filePath(0);
        auto* folder = new QTableWidgetItem(
            firstPath.isEmpty() ? QString() : TPath(TPath::parentPath(firstPath)).toNativeText());
        folder->setFlags(Qt::ItemIsEnabled);

        if (type && type->id() == kProjectTypeId) {
            const QColor accent = AccentColour(this);
            name->setForeground(accent);
            typeItem->setForeground(accent);
            if (const TFontRegistry* fonts = TFontRegistry::instance()) {
                const QFont& font = fonts->font(8, TFontRegistry::Bold);
                name->setFont(font);
                typeItem->setFont(font);
            }
        }
        m_documentList->setItem(row, 0, name);
        m_documentList->setItem(row, 1, typeItem);
        m_documentList->setItem(row, 2, folder);
    }
    m_documentList->resizeColumnsToContents();

    closeButton()->setText(quitting ? UiText("Quit without Saving") : UiText("Close without Saving"));
    if (quitting)
        saveButton()->setText(UiText("Save and Quit"));
    saveButton()->setFocus();
    updateButtons();
}

TSaveAllDialog::~TSaveAllDialog() = default;

QAbstractButton* TSaveAllDialog::closeButton() const
{
    return m_buttonBox->button(QDialogButtonBox::Close);
}

QAbstractButton* TSaveAllDialog::saveButton() const
{
    return m_buttonBox->button(QDialogButtonBox::Save);
}

void TSaveAllDialog::updateButtons()
{
    QLayout* layout = m_buttonBox->layout();
    if (layout)
        layout->setEnabled(false);
    const int count = m_documents ? int(m_documents->size()) : 0;
    int checked = count;
    if (m_allowChoice) {
        checked = 0;
        for (const TRetainPtr<TDocument>& document : std::as_const(*m_documents))
            checked += document->saveListCheck() ? 1 : 0;
        m_selectNone->setEnabled(checked > 0);
        m_selectAll->setEnabled(checked != count);
    }
    if (m_kind == 0 || m_kind == 1) {
        saveButton()->setEnabled(checked > 0);
        closeButton()->setVisible(checked == 0 && m_kind == 1);
    } else {
        saveButton()->setVisible(checked > 0);
        closeButton()->setVisible(checked == 0);
    }
    if (layout)
        layout->setEnabled(true);
}

void TSaveAllDialog::keepCheckedDocuments()
{
    if (m_documents == nullptr)
        return;
    if (m_kind == 1 || m_kind == 3 || m_quitting) {
        for (const TRetainPtr<TDocument>& document : std::as_const(*m_documents))
            document->setSaveQuestionEnabled(false);
    }
    m_documents->removeIf([](const TRetainPtr<TDocument>& document) { return !document->saveListCheck(); });
}

void TSaveAllDialog::setAllChecked(bool checked)
{
    for (int row = 0; row < m_documentList->rowCount(); ++row) {
        QTableWidgetItem* item = m_documentList->item(row, 0);
        if (TDocument* document = DocumentOfItem(item)) {
            document->setSaveListCheck(checked);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    updateButtons();
}

void TSaveAllDialog::_SelectAll()
{
    if (m_allowChoice)
        setAllChecked(true);
}

void TSaveAllDialog::_SelectNone()
{
    if (m_allowChoice)
        setAllChecked(false);
}

void TSaveAllDialog::_CellClicked(int row, int)
{
    if (!m_allowChoice)
        return;
    QTableWidgetItem* item = m_documentList->item(row, 0);
    TDocument* document = DocumentOfItem(item);
    if (document == nullptr)
        return;
    document->setSaveListCheck(!document->saveListCheck());
    item->setCheckState(document->saveListCheck() ? Qt::Checked : Qt::Unchecked);
    updateButtons();
}

void TSaveAllDialog::_Command(QAbstractButton* button)
{
    if (button == nullptr)
        return;
    if (button == saveButton() || button == closeButton()) {
        if (button == closeButton())
            m_discard = true;
        accept();
        return;
    }
    if (m_buttonBox->buttonRole(button) == QDialogButtonBox::HelpRole)
        return;
    reject();
}

void MarkCheckedEntries(QList<QList<TCheckedEntry>>& sections, const QList<QObject*>& objects)
{
    for (QList<TCheckedEntry>& section : sections) {
        for (TCheckedEntry& entry : section)
            entry.checked = objects.contains(entry.object);
    }
}

bool RunSaveAllDialog(QWidget* parent, QList<TRetainPtr<TDocument>>* documents, int kind, bool quitting,
                      bool allowChoice, const QString& title, const QString& titleSuffix, bool* discard)
{
    TSaveAllDialog dialog(parent, documents, kind, quitting, allowChoice, title, titleSuffix);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (discard)
        *discard = accepted && dialog.discard();
    return accepted;
}
