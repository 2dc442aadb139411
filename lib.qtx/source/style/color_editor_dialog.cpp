#include "lib.qtx/source/style/color_editor_dialog.h"

#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/style/colors/color_role.h"
#include "lib.qtx/source/style/colors/scheme_colors.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/widgets/color_picker.h"
#include "lib.qtx/source/widgets/color_triangle.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>

namespace {

QPointer<TColorEditorDialog>& OpenEditor()
{
    static QPointer<TColorEditorDialog> editor;
    return editor;
}

constexpr int kCategoryRole = 256;
constexpr int kNameRole = 257;

bool gRoleFromRowWarned = false;

QSpinBox* ValueBox(int maximum)
{
    auto* box = new QSpinBox;
    box->setRange(0, maximum);
    return box;
}

QLabel* ValueLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

// The palette colour nearest to a colour among the style's standard palette.
void NearestPaletteColor(const QColor& color, int& group, int& role)
{
    const QPalette palette = QApplication::style()->standardPalette();
    static constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};
    int best = -1;
    for (int g = 0; g < 3; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            if (r == kNoPaletteRole)
                continue;
            const QColor candidate = palette.color(kGroups[g], QPalette::ColorRole(r));
            if (candidate == color) {
                group = g;
                role = r;
                return;
            }
            const int distance = 3 * std::abs(candidate.hsvHue() - color.hsvHue())
                                 + 3 * std::abs(candidate.value() - color.value())
                                 + std::abs(candidate.hsvSaturation() - color.hsvSaturation());
            if (best < 0 || distance < best) {
                best = distance;
                group = g;
                role = r;
            }
        }
    }
}

} // namespace

int GroupFromColumn(int column)
{
    switch (column) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return kNoPaletteGroup;
    }
}

int RoleFromRow(const QTableWidget* table, int row)
{
    const QTableWidgetItem* cell = table ? table->item(row, 0) : nullptr;
    if (!cell) {
        if (!gRoleFromRowWarned) {
            gRoleFromRowWarned = true;
            qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("RoleFromRow", 717);
        }
        return kNoPaletteRole;
    }
    return PaletteRoleFromName(cell->data(kNameRole).toByteArray());
}

QString ColorRoleKindText(int kind, int paletteGroup, int paletteRole, const QByteArray& referenceCategory,
                          const QByteArray& referenceName)
{
    if (kind == TColorRole::Custom)
        return QStringLiteral("Custom");
    if (kind == TColorRole::Palette) {
        const char* group = paletteGroup == 0   ? "Active"
                            : paletteGroup == 1 ? "Disable"
                            : paletteGroup == 2 ? "Inactive"
                                                : "";
        return QStringLiteral("Palette: %1:%2")
            .arg(QLatin1String(group), QString::fromLatin1(PaletteRoleName(paletteRole)));
    }
    return QStringLiteral("Relative: %1:%2")
        .arg(QString::fromLatin1(referenceCategory), QString::fromLatin1(referenceName));
}

TColorEditorDialog::TColorEditorDialog(QWidget* parent, TStyleColors& colors, bool selectionMode)
    : TDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_colors(colors)
    , m_selectionMode(selectionMode)
{
    setObjectName(QStringLiteral("ColorEditor"));
    setWindowTitle(tr("Colors"));
    resize(614, 692);
    setSizeGripEnabled(true);
    setProperty("NoAutoWhatsThis", true);
    UseStandardBackground(this);

    m_category = new QComboBox;
    m_category->setMaxVisibleItems(30);
    m_helpCategory = new QLabel(tr("Help Category"));
    m_helpCategory->setWordWrap(true);
    m_colorTable = new QTableWidget;
    m_colorTable->setColumnCount(4);
    m_colorTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_colorTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_colorTable->setWordWrap(false);
    m_colorTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_help = new QLabel;
    m_help->setMinimumHeight(50);
    m_help->setFrameShape(QFrame::StyledPanel);
    m_help->setWordWrap(true);
    m_help->setMargin(4);

    m_colorEditor = new QWidget;
    m_colorTriangle = new QtColorTriangle;
    m_colorTriangle->setMinimumHeight(200);
    m_red = ValueBox(255);
    m_green = ValueBox(255);
    m_blue = ValueBox(255);
    m_hue = ValueBox(359);
    m_saturation = ValueBox(255);
    m_brightness = ValueBox(255);
    m_opacity = ValueBox(255);
    auto* values = new QGroupBox(tr("Values"));
    auto* grid = new QGridLayout(values);
    const struct
    {
        const char* text;
        QSpinBox* box;
    } rows[] = {{"<b>R</b>ed", m_red},          {"<b>G</b>reen", m_green},
                {"<b>B</b>lue", m_blue},        {"<b>H</b>ue", m_hue},
                {"<b>S</b>aturation", m_saturation}, {"<b>B</b>rightness", m_brightness},
                {"Opacity", m_opacity}};
    int row = 0;
    for (const auto& entry : rows) {
        grid->addWidget(ValueLabel(tr(entry.text), entry.box), row, 0);
        grid->addWidget(entry.box, row++, 1);
    }
    m_undo = new QPushButton(tr("Undo"));
    m_copy = new QPushButton(tr("Copy"));
    // A plain button whose swatch shows the copied colour.
    m_paste = new QtColorPicker;
    m_paste->setFixedText(tr("Paste"));
    m_paste->setColorDialogEnabled(false);
    m_paste->setPopupSuppressed(true);
    m_paste->setEnabled(false);
    m_saveChange = new QPushButton(tr("Save Changes"));
    auto* edits = new QGridLayout;
    edits->addWidget(m_undo, 0, 0);
    edits->addWidget(m_copy, 0, 1);
    edits->addWidget(m_paste, 0, 2);
    edits->addWidget(m_saveChange, 1, 0, 1, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(values);
    right->addLayout(edits);
    auto* editorLayout = new QHBoxLayout(m_colorEditor);
    editorLayout->addWidget(m_colorTriangle, 1);
    editorLayout->addLayout(right);
    m_colorEditor->setEnabled(false);

    auto* loads = new QHBoxLayout;
    auto* saves = new QHBoxLayout;
    const char* loadTexts[4] = {"Load #1", "Load #2", "Load #3", "Load Default"};
    const char* saveTexts[4] = {"Save #1", "Save #2", "Save #3", "Save Default"};
    const char* loadNames[4] = {"m_load1", "m_load2", "m_load3", "m_loadDef"};
    const char* saveNames[4] = {"m_save1", "m_save2", "m_save3", "m_saveDef"};
    for (int i = 0; i < 4; ++i) {
        if (i == 3) {
            loads->addStretch();
            saves->addStretch();
        }
        m_loadButtons[i] = new QPushButton(tr(loadTexts[i]));
        m_saveButtons[i] = new QPushButton(tr(saveTexts[i]));
        m_loadButtons[i]->setObjectName(QLatin1String(loadNames[i]));
        m_saveButtons[i]->setObjectName(QLatin1String(saveNames[i]));
        loads->addWidget(m_loadButtons[i]);
        saves->addWidget(m_saveButtons[i]);
    }
    m_load1_2 = new QPushButton(tr("Open Settings Folder"));
    m_buttonBox = new QDialogButtonBox(selectionMode ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                     : QDialogButtonBox::Close | QDialogButtonBox::Apply);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_load1_2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_category);
    layout->addWidget(m_helpCategory);
    layout->addWidget(m_colorTable, 1);
    layout->addWidget(m_help);
    layout->addWidget(m_colorEditor);
    layout->addLayout(loads);
    layout->addLayout(saves);
    layout->addLayout(bottom);
    layout->addWidget(m_buttonBox);
    setTabOrder(m_red, m_green);
    setTabOrder(m_green, m_blue);
    setTabOrder(m_blue, m_hue);
    setTabOrder(m_hue, m_saturation);
    setTabOrder(m_saturation, m_brightness);
    setTabOrder(m_brightness, m_undo);
    setTabOrder(m_undo, m_copy);
    setTabOrder(m_copy, m_paste);
    setTabOrder(m_paste, m_saveChange);
    setTabOrder(m_saveChange, m_category);
    setTabOrder(m_category, m_colorTriangle);
    setTabOrder(m_colorTriangle, m_colorTable);
    setTabOrder(m_colorTable, m_buttonBox);

    connect(m_red, &QSpinBox::valueChanged, this, &TColorEditorDialog::_Red);
    connect(m_green, &QSpinBox::valueChanged, this, &TColorEditorDialog::_Green);
    connect(m_blue, &QSpinBox::valueChanged, this, &TColorEditorDialog::_Blue);
    connect(m_hue, &QSpinBox::valueChanged, this, &TColorEditorDialog::_Hue);
    connect(m_saturation, &QSpinBox::valueChanged, this, &TColorEditorDialog::_Saturation);
    connect(m_brightness, &QSpinBox::valueChanged, this, &TColorEditorDialog::_Brightness);
    connect(m_opacity, &QSpinBox::valueChanged, this, &TColorEditorDialog::_Opacity);
    connect(m_colorTriangle, &QtColorTriangle::colorChanged, this, &TColorEditorDialog::_ColorChanged);
    connect(m_undo, &QPushButton::clicked, this, &TColorEditorDialog::_Undo);
    connect(m_copy, &QPushButton::clicked, this, &TColorEditorDialog::_Copy);
    connect(m_paste, &QPushButton::clicked, this, &TColorEditorDialog::_Paste);
    connect(m_saveChange, &QPushButton::clicked, this, &TColorEditorDialog::_SaveEditedColor);
    connect(m_loadButtons[0], &QPushButton::clicked, this, &TColorEditorDialog::_Load1);
    connect(m_loadButtons[1], &QPushButton::clicked, this, &TColorEditorDialog::_Load2);
    connect(m_loadButtons[2], &QPushButton::clicked, this, &TColorEditorDialog::_Load3);
    connect(m_loadButtons[3], &QPushButton::clicked, this, &TColorEditorDialog::_LoadDef);
    connect(m_saveButtons[0], &QPushButton::clicked, this, &TColorEditorDialog::_Save1);
    connect(m_saveButtons[1], &QPushButton::clicked, this, &TColorEditorDialog::_Save2);
    connect(m_saveButtons[2], &QPushButton::clicked, this, &TColorEditorDialog::_Save3);
    connect(m_saveButtons[3], &QPushButton::clicked, this, &TColorEditorDialog::_SaveDef);
    connect(m_load1_2, &QPushButton::clicked, this, &TColorEditorDialog::_LocateSettings);

    if (selectionMode) {
        connect(m_colorTable, &QTableWidget::itemClicked, this, &TColorEditorDialog::_SelectColor);
        connect(m_colorTable, &QTableWidget::itemDoubleClicked, this, &TColorEditorDialog::_SelectColorAndClose);
        for (QWidget* hidden : QList<QWidget*>{m_colorTriangle, m_colorEditor, m_help, m_load1_2})
            hidden->hide();
        for (int i = 0; i < 4; ++i) {
            m_loadButtons[i]->hide();
            m_saveButtons[i]->hide();
        }
        connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    } else {
        connect(m_colorTable, &QTableWidget::itemClicked, this, &TColorEditorDialog::_EditColor);
        connect(m_buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
                &TColorEditorDialog::_Apply);
        connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    _ColorChanged(QColor());

    QList<QByteArray> categories;
    for (const TColorRole& role : ColorRoles()) {
        if (!categories.contains(role.category)) {
            categories.append(role.category);
            m_category->addItem(QString::fromUtf8(role.category), role.category);
        }
    }
    connect(m_category, &QComboBox::currentIndexChanged, this, &TColorEditorDialog::_SelectedCategory);
    m_category->setCurrentIndex(0);
    refreshTable();
}

TColorEditorDialog::~TColorEditorDialog() = default;

bool TColorEditorDialog::basePaletteView() const
{
    return m_category->currentData().toByteArray() == kBasePaletteCategory;
}

void TColorEditorDialog::_SelectedCategory(int)
{
    confirmPendingEdit();
    m_storedColor = QColor();
    m_currentColor = QColor();
    m_colorEditor->setEnabled(false);
    const QByteArray category = m_category->currentData().toByteArray();
    m_help->clear();
    m_helpCategory->setText(CategoryHelpText(category));
    const bool basePalette = basePaletteView();
    QList<int> indexes;
    const TColorRoleList& roles = ColorRoles();
    for (qsizetype i = 0; i < roles.size(); ++i) {
        if (roles[i].category == category && (!basePalette || roles[i].paletteGroup == 0))
            indexes.append(int(i));
    }
    m_colorTable->clearContents();
    m_colorTable->setRowCount(int(indexes.size()));
    m_colorTable->setColumnCount(4);
    const QStringList baseLabels{tr("Name"), tr("Active"), tr("Inactive"), tr("Disabled")};
    const QStringList roleLabels{tr("Name"), tr("Color"), tr("Type"), tr("Nuance")};
    m_colorTable->setHorizontalHeaderLabels(basePalette ? baseLabels : roleLabels);
    if (basePalette) {
        m_colorTable->horizontalHeaderItem(1)->setToolTip(tr("Used for the window that has keyboard focus"));
        m_colorTable->horizontalHeaderItem(2)->setToolTip(
            tr("Used for all windows <b>but</b> the one with the keyboard focus."));
        m_colorTable->horizontalHeaderItem(3)->setToolTip(tr("Used for widgets that are disabled for some reason."));
    }
    for (int row = 0; row < indexes.size(); ++row) {
        const TColorRole& role = roles[indexes[row]];
        auto* name = new QTableWidgetItem(QString::fromUtf8(role.name));
        name->setData(kCategoryRole, role.category);
        name->setData(kNameRole, role.name);
        m_colorTable->setItem(row, 0, name);
        fillRow(row);
    }
    m_colorTable->horizontalHeader()->setMinimumSectionSize(80);
    if (!basePalette)
        m_colorTable->verticalHeader()->setMinimumSectionSize(28);
    m_colorTable->resizeRowsToContents();
    for (int column = 1; column < 4; ++column)
        m_colorTable->resizeColumnToContents(column);
    m_currentRow = -1;
    m_currentColumn = -1;
}

void TColorEditorDialog::fillRow(int row)
{
    const QTableWidgetItem* nameCell = m_colorTable->item(row, 0);
    if (!nameCell)
        return;
    const QByteArray category = nameCell->data(kCategoryRole).toByteArray();
    const QByteArray name = nameCell->data(kNameRole).toByteArray();
    const auto cell = [&](int column) {
        QTableWidgetItem* item = m_colorTable->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_colorTable->setItem(row, column, item);
        }
        return item;
    };
    if (basePaletteView()) {
        const int index = FindColorRoleIndex(category, name, 0);
        if (index < 0)
            return;
        const TColorRole& role = ColorRoles()[index];
        cell(1)->setBackground(role.color);
        cell(2)->setBackground(FindPaletteColor(role.paletteRole, 2, QColor()));
        cell(3)->setBackground(FindPaletteColor(role.paletteRole, 1, QColor()));
        return;
    }
    const int index = FindColorRoleIndex(category, name, kNoPaletteGroup);
    if (index < 0)
        return;
    const TColorRole& role = ColorRoles()[index];
    cell(1)->setBackground(EffectiveColor(role));
    cell(2)->setText(
        ColorRoleKindText(role.kind, role.paletteGroup, role.paletteRole, role.referenceCategory, role.referenceName));
    cell(3)->setText(NuanceText(role));
}

void TColorEditorDialog::_EditColor(QTableWidgetItem* item)
{
    if (!item)
        return;
    const int row = item->row();
    const int column = item->column();
    const bool basePalette = basePaletteView();
    const QTableWidgetItem* nameCell = m_colorTable->item(row, 0);
    if (!nameCell)
        return;
    const QByteArray category = nameCell->data(kCategoryRole).toByteArray();
    const QByteArray name = nameCell->data(kNameRole).toByteArray();
    if (row != m_currentRow && (basePalette || column <= 1))
        confirmPendingEdit();
    const int plainIndex = FindColorRoleIndex(category, name, kNoPaletteGroup);
    if (!basePalette && column == 3 && (plainIndex < 0 || ColorRoles()[plainIndex].kind == TColorRole::Custom))
        return;
    if (basePalette && row == m_currentRow && column == m_currentColumn)
        return;
    m_currentRow = row;
    m_currentColumn = column;
    const int group = GroupFromColumn(column);
    if (basePalette && column == 0) {
        const int index = FindColorRoleIndex(category, name, 0);
        if (index >= 0)
            m_help->setText(ColorRoles()[index].description);
        return;
    }
    const int index = FindColorRoleIndex(category, name, group);
    if (index < 0)
        return;
    if (!basePalette) {
        TColorRole& role = ColorRoleAt(index);
        if (column == 2) {
            if (role.kind == TColorRole::Custom) {
                role.kind = TColorRole::Palette;
                if (!role.referenceCategory.isEmpty())
                    role.kind = TColorRole::Relative;
                else if (role.paletteRole == kNoPaletteRole)
                    NearestPaletteColor(role.color, role.paletteGroup, role.paletteRole);
            } else {
                role.kind = TColorRole::Custom;
            }
            fillRow(row);
            m_colorTable->resizeColumnToContents(2);
            m_colorEditor->setEnabled(role.kind == TColorRole::Custom);
            _ColorChanged(EffectiveColor(role));
            return;
        }
        if (column == 3) {
            chooseNuance(index, row);
            m_colorEditor->setEnabled(false);
            _ColorChanged(EffectiveColor(ColorRoles()[index]));
            return;
        }
        if (column == 1 && role.kind != TColorRole::Custom) {
            chooseReference(index, row);
            m_colorTable->resizeColumnToContents(2);
            m_colorEditor->setEnabled(false);
            _ColorChanged(EffectiveColor(ColorRoles()[index]));
            return;
        }
    }
    const TColorRole& role = ColorRoles()[index];
    m_help->setText(role.description);
    m_colorEditor->setEnabled(column != 0);
    m_storedColor = role.color;
    _ColorChanged(role.color);
}

void TColorEditorDialog::chooseNuance(int index, int row)
{
    QMenu menu(this);
    for (int i = 20; i >= 1; --i)
        menu.addAction(tr("Lighter +%1").arg(i))->setData(2 * i);
    menu.addAction(tr("Same"))->setData(0);
    for (int i = 1; i <= 20; ++i)
        menu.addAction(tr("Darker +%1").arg(i))->setData(-2 * i);
    const QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    ColorRoleAt(index).nuance = chosen->data().toInt();
    fillRow(row);
}

void TColorEditorDialog::chooseReference(int index, int row)
{
    QByteArray category;
    QByteArray name;
    int group = kNoPaletteGroup;
    int paletteRole = kNoPaletteRole;
    if (!PickColorReference(this, category, name, group, paletteRole))
        return;
    TColorRole& role = ColorRoleAt(index);
    if (category == role.referenceCategory && name == role.referenceName)
        return;
    if (category == kBasePaletteCategory) {
        m_currentColor = FindPaletteColor(paletteRole, group, QColor());
        role.paletteGroup = group;
        role.paletteRole = paletteRole;
        role.referenceCategory.clear();
        role.referenceName.clear();
        role.kind = TColorRole::Palette;
    } else {
        m_currentColor = FindNamedColor(category.constData(), name.constData(), QColor());
        role.paletteGroup = kNoPaletteGroup;
        role.paletteRole = kNoPaletteRole;
        role.referenceCategory = category;
        role.referenceName = name;
        role.kind = TColorRole::Relative;
    }
    role.nuance = 0;
    m_storedColor = m_currentColor;
    fillRow(row);
}

void TColorEditorDialog::_Opacity(int value)
{
    _ColorChanged(QColor(m_red->value(), m_green->value(), m_blue->value(), value));
}

void TColorEditorDialog::_Red(int value)
{
    _ColorChanged(QColor(value, m_green->value(), m_blue->value(), m_opacity->value()));
}

void TColorEditorDialog::_Green(int value)
{
    _ColorChanged(QColor(m_red->value(), value, m_blue->value(), m_opacity->value()));
}

void TColorEditorDialog::_Blue(int value)
{
    _ColorChanged(QColor(m_red->value(), m_green->value(), value, m_opacity->value()));
}

void TColorEditorDialog::_Hue(int value)
{
    _ColorChanged(QColor::fromHsv(value, m_saturation->value(), m_brightness->value(), 255));
}

void TColorEditorDialog::_Saturation(int value)
{
    _ColorChanged(QColor::fromHsv(m_hue->value(), value, m_brightness->value(), 255));
}

void TColorEditorDialog::_Brightness(int value)
{
    _ColorChanged(QColor::fromHsv(m_hue->value(), m_saturation->value(), value, 255));
}

void TColorEditorDialog::_ColorChanged(const QColor& color)
{
    m_currentColor = color;
    const QColor shown = color.isValid() ? color : QColor(0, 0, 0, 0);
    const struct
    {
        QSpinBox* box;
        int value;
    } boxes[] = {{m_opacity, shown.alpha()},         {m_red, shown.red()},
                 {m_green, shown.green()},           {m_blue, shown.blue()},
                 {m_hue, std::max(0, shown.hsvHue())}, {m_saturation, shown.hsvSaturation()},
                 {m_brightness, shown.value()}};
    for (const auto& entry : boxes) {
        const TScopedSignalBlocker blocker(entry.box, true);
        entry.box->setValue(entry.value);
    }
    if (color.isValid()) {
        const TScopedSignalBlocker blocker(m_colorTriangle, true);
        m_colorTriangle->setColor(color);
    }
    const bool changed = color != m_storedColor;
    m_undo->setEnabled(changed);
    m_saveChange->setEnabled(changed);
}

void TColorEditorDialog::_Undo()
{
    _ColorChanged(m_storedColor);
}

void TColorEditorDialog::_Copy()
{
    m_paste->setEnabled(true);
    m_copiedColor = m_currentColor;
    m_paste->setCurrentColor(m_copiedColor);
}

void TColorEditorDialog::_Paste()
{
    _ColorChanged(m_copiedColor);
}

void TColorEditorDialog::_SaveEditedColor()
{
    const QTableWidgetItem* nameCell = m_colorTable->item(m_currentRow, 0);
    if (!nameCell)
        return;
    const QByteArray category = nameCell->data(kCategoryRole).toByteArray();
    const QByteArray name = nameCell->data(kNameRole).toByteArray();
    SetColorRoleColor(category, name, GroupFromColumn(m_currentColumn), m_currentColor);
    const int column = basePaletteView() ? m_currentColumn : 1;
    if (QTableWidgetItem* cell = m_colorTable->item(m_currentRow, column))
        cell->setBackground(m_currentColor);
    m_storedColor = m_currentColor;
    _ColorChanged(m_currentColor);
}

void TColorEditorDialog::confirmPendingEdit()
{
    if (!m_colorEditor || !m_colorEditor->isEnabled() || m_currentColor == m_storedColor)
        return;
    if (AskYesNo(tr("One color is being edited.\n\nDo you want to save that change now?"), 1, QString(), this))
        _SaveEditedColor();
    else
        _ColorChanged(m_storedColor);
}

void TColorEditorDialog::_Apply()
{
    confirmPendingEdit();
    BuildSchemeColors(m_colors, true);
    BroadcastStyleChange();
    // The application's own class refreshes the colours of its views.
    if (TGuiApplication* application = TheGuiApplication();
        application && application->metaObject()->indexOfMethod("onColorsEdited()") >= 0)
        QMetaObject::invokeMethod(application, "onColorsEdited");
}

void TColorEditorDialog::reportError(const QString& text)
{
    ShowInformationMessage(text, this);
}

void TColorEditorDialog::loadPreset(int slot)
{
    if (!LoadPaletteFile(m_colors, slot)) {
        ShowInformationMessage(tr("No preset file is found (none was saved before)."), this);
        return;
    }
    m_presetSlot = slot;
    refreshTable();
    BuildSchemeColors(m_colors, true);
    BroadcastStyleChange();
    if (TGuiApplication* application = TheGuiApplication())
        QMetaObject::invokeMethod(application, "_TempSuccessMessage", Qt::QueuedConnection);
}

void TColorEditorDialog::savePreset(int slot)
{
    const QString path = PaletteFilePath(slot, false);
    if (path.isEmpty()) {
        reportError(tr("The settings folder is not known."));
        return;
    }
    if (QFileInfo(path).isFile()
        && !AskOkCancel(tr("The preset is going to be overwritten. Please confirm."), 1, QString(), this))
        return;
    try {
        if (SavePaletteFile(slot))
            m_presetSlot = slot;
        else
            reportError(tr("The preset could not be saved:\n%1").arg(QDir::toNativeSeparators(path)));
    } catch (const TException& error) {
        reportError(error.message);
    }
}

void TColorEditorDialog::_LocateSettings()
{
    const QString path = PaletteFilePath(-1, false);
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).path();
    try {
        (void)CreateDirectoryWithMessage(TPath(folder), true);
    } catch (const TException& error) {
        reportError(error.message);
        return;
    }
    if (const auto& reveal = GuiHooks().revealInFileManager)
        reveal(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool TColorEditorDialog::refreshForSchemeChange()
{
    if (m_presetSlot != -1)
        return false;
    refreshTable();
    RefreshColorScheme();
    refreshTable();
    return true;
}

void TColorEditorDialog::_SelectColor(QTableWidgetItem* item)
{
    if (!item)
        return;
    m_currentRow = item->row();
    m_currentColumn = item->column();
    if (const QTableWidgetItem* nameCell = m_colorTable->item(m_currentRow, 0)) {
        m_selectedCategory = nameCell->data(kCategoryRole).toByteArray();
        m_selectedName = nameCell->data(kNameRole).toByteArray();
    }
}

void TColorEditorDialog::_SelectColorAndClose(QTableWidgetItem* item)
{
    _SelectColor(item);
    accept();
}

TColorEditorDialog* EditApplicationColors(QWidget* parent)
{
    // One editor at a time: the command raises the open one.
    if (TColorEditorDialog* open = OpenEditor().data()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    TStyleColors* colors = CurrentStyleColors();
    if (!colors)
        return nullptr;
    auto* dialog = new TColorEditorDialog(parent, *colors, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    OpenEditor() = dialog;
    dialog->show();
    return dialog;
}

TColorEditorDialog* OpenColorEditor()
{
    return OpenEditor().data();
}

bool PickColorReference(TColorEditorDialog* editor, QByteArray& category, QByteArray& name, int& paletteGroup,
                        int& paletteRole)
{
    TStyleColors* colors = CurrentStyleColors();
    if (!colors)
        return false;
    TColorEditorDialog picker(editor, *colors, true);
    if (picker.exec() != QDialog::Accepted)
        return false;
    category = picker.selectedCategory();
    if (category == kBasePaletteCategory) {
        paletteGroup = GroupFromColumn(picker.currentColumn());
        paletteRole = RoleFromRow(picker.m_colorTable, picker.currentRow());
        name.clear();
        return true;
    }
    name = picker.selectedName();
    return true;
}
