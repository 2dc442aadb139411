#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/item_views/item_delegates.h"

#include <QtGui/QFont>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>

#include <algorithm>

namespace {

constexpr Qt::MatchFlags k_matchData = Qt::MatchExactly | Qt::MatchCaseSensitive;

QStandardItemModel* StandardModelOf(const QComboBox* combo)
{
    return combo ? qobject_cast<QStandardItemModel*>(combo->model()) : nullptr;
}

// Separator, title and caption rows carry no flags: never selected or activated.
void AppendKindRow(QComboBox* combo, EComboItemKind kind, const QString& text, const QIcon& icon)
{
    QStandardItemModel* model = StandardModelOf(combo);
    if (!model)
        return;
    auto* item = new QStandardItem(icon, text);
    item->setData(int(kind), ComboItemKindRole);
    item->setFlags(Qt::NoItemFlags);
    model->appendRow(item);
}

void SelectRow(QComboBox* combo, int row, bool holdSignals)
{
    const TScopedSignalBlocker blocker(combo, holdSignals);
    combo->setCurrentIndex(row);
}

} // namespace

void InstallComboBoxListDelegate(QComboBox* combo)
{
    if (!combo)
        return;
    combo->setItemDelegate(new TListItemDelegate(combo->view()));
    SetFlagProperty(combo, "_cm_ComboBoxHasCustomSeparatorSupport");
}

void SetComboBoxItemEnabled(QComboBox* combo, int row, bool enabled)
{
    QStandardItemModel* model = StandardModelOf(combo);
    if (!model || row < 0 || row >= model->rowCount())
        return;
    if (QStandardItem* item = model->item(row))
        item->setEnabled(enabled);
}

void AddComboBoxSeparator(QComboBox* combo)
{
    AppendKindRow(combo, EComboItemKind::Separator, QString(), QIcon());
}

void AddComboBoxGroupTitle(QComboBox* combo, const QString& text, const QIcon& icon)
{
    AppendKindRow(combo, EComboItemKind::GroupTitle, text, icon);
}

void AddComboBoxCaption(QComboBox* combo, const QString& text, const QIcon& icon)
{
    AppendKindRow(combo, EComboItemKind::Caption, text, icon);
}

void AddComboBoxEntry(QComboBox* combo, const QString& text, const QVariant& value, const QIcon& icon)
{
    QStandardItemModel* model = StandardModelOf(combo);
    if (!model)
        return;
    auto* item = new QStandardItem(icon.isNull() ? NamedIcon(QStringLiteral("nil 16")) : icon, text);
    item->setData(int(EComboItemKind::Entry), ComboItemKindRole);
    if (value.isValid())
        item->setData(value, Qt::UserRole);
    model->appendRow(item);
}

void FillComboBox(QComboBox* combo, const TComboBoxNamedValues& items)
{
    if (!combo)
        return;
    for (const auto& [name, value] : items)
        combo->addItem(name, QVariant::fromValue<qlonglong>(value));
}

void FillComboBoxSorted(QComboBox* combo, TComboBoxNamedValues items)
{
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    FillComboBox(combo, items);
}

int FindComboBoxData(const QComboBox* combo, const QVariant& value)
{
    return combo ? combo->findData(value, Qt::UserRole, k_matchData) : -1;
}

bool ComboBoxHasZeroData(const QComboBox* combo)
{
    if (!combo)
        return false;
    for (int row = 0; row < combo->count(); ++row) {
        const QVariant data = combo->itemData(row, Qt::UserRole);
        bool isNumber = false;
        const qlonglong value = data.toLongLong(&isNumber);
        if (data.isValid() && data.typeId() != QMetaType::QString && isNumber && value == 0)
            return true;
    }
    return false;
}

bool SelectComboBoxItemByData(QComboBox* combo, const QVariant& value, bool holdSignals)
{
    if (!combo)
        return false;
    const int row = FindComboBoxData(combo, value);
    SelectRow(combo, row, holdSignals);
    return row >= 0;
}

bool SelectComboBoxItemByDataOr(QComboBox* combo, const QVariant& value, const QVariant& fallback, bool holdSignals)
{
    if (!combo)
        return false;
    int row = FindComboBoxData(combo, value);
    if (row < 0)
        row = FindComboBoxData(combo, fallback);
    SelectRow(combo, row, holdSignals);
    return row >= 0;
}

bool SelectComboBoxItemByText(QComboBox* combo, const QString& text, bool holdSignals)
{
    if (!combo)
        return false;
    int row = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        row = combo->findText(text, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    if (row < 0)
        row = combo->findText(text, Qt::MatchContains);
    if (row < 0)
        return false;
    SelectRow(combo, row, holdSignals);
    return true;
}

QVariant ComboBoxCurrentData(const QComboBox* combo, const QVariant& fallback)
{
    if (!combo || combo->currentIndex() < 0)
        return fallback;
    return combo->currentData(Qt::UserRole);
}

int64_t ComboBoxCurrentInt64(const QComboBox* combo, int64_t fallback)
{
    if (!combo || combo->currentIndex() < 0)
        return fallback;
    bool isNumber = false;
    const qlonglong value = combo->currentData(Qt::UserRole).toLongLong(&isNumber);
    return isNumber ? int64_t(value) : fallback;
}

int32_t ComboBoxCurrentInt(const QComboBox* combo, int32_t fallback)
{
    const int64_t value = ComboBoxCurrentInt64(combo, fallback);
    return value >= INT32_MIN && value <= INT32_MAX ? int32_t(value) : fallback;
}

QByteArray ComboBoxCurrentBytes(const QComboBox* combo, const QByteArray& fallback)
{
    if (!combo || combo->currentIndex() < 0)
        return fallback;
    return combo->currentData(Qt::UserRole).toByteArray();
}

QByteArray ComboBoxCurrentTextUtf8(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return QByteArray();
    return combo->currentText().toUtf8();
}

void SetComboBoxItemFont(QComboBox* combo, const QVariant& value, const QFont& font)
{
    const int row = FindComboBoxData(combo, value);
    if (row >= 0)
        combo->setItemData(row, font, Qt::FontRole);
}

void AddActionToComboBox(QComboBox* combo, QAction* action)
{
    if (!combo || !action)
        return;
    const auto* command = qobject_cast<const TAction*>(action);
    const QByteArray key = command ? command->key() : QByteArray();
    combo->addItem(action->icon(), action->text(), key);
    SetFlagProperty(combo->view()->viewport(), "_cm_MenuDelayToolTip");

    QObject::connect(action, &QAction::changed, combo, [combo, action, key]() {
        const int row = FindComboBoxData(combo, key);
        if (row < 0)
            return;
        SetComboBoxItemEnabled(combo, row, action->isEnabled());
        const QString whatsThis = RichWhatsThis(action);
        if (!whatsThis.isEmpty())
            combo->setItemData(row, whatsThis, Qt::WhatsThisRole);
    });
    QObject::connect(action, &QAction::triggered, combo, [combo, key]() {
        SelectComboBoxItemByData(combo, key, false);
    });
}

void TComboToolTipFiller::add(const QString& text)
{
    ++m_row;
    if (!m_combo || m_row >= m_combo->count())
        return;
    // Escaped plain text inside a span, so that long tips wrap.
    const QString rich = QStringLiteral("<span>") + HtmlNewlinesToBr(HtmlEscape(text, false)) + QStringLiteral("</span>");
    m_combo->setItemData(m_row, rich, Qt::ToolTipRole);
}
