#include "lib.qtx/source/widgets/audio_controls/sample_rate_menu.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/frequency_text.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtEndian>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace {

const QList<int> kDefaultSampleRateMenu = {22050, 44100, 48000, 88200, 96000};
const QList<int> kCommonSampleRates = {6000,  6053,  8000,  8117,  11025, 12000, 24000, 16000,
                                       22050, 32000, 44100, 48000, 64000, 88200, 96000};
constexpr int kUnremovableSampleRate = 44100;
constexpr int kCustomSampleRateMin = 6000;
constexpr int kCustomSampleRateMax = 96000;
constexpr char kSampleRateMenuKey[] = "SampleRateMenuEditor";
constexpr char kMandatoryRateProperty[] = "_cm_MandatorySampleRate";
constexpr char kLastRateProperty[] = "_cm_LastSelectedSampleRate";
constexpr char kComboConnectionHint[] = "sampleRateComboConnection";

struct TSampleRateMenuStore
{
    QList<int> userRates = kDefaultSampleRateMenu;  // stored
    QList<int> handedRates;                         // this run only
};

TSampleRateMenuStore& SampleRateMenuStore()
{
    static TSampleRateMenuStore store;
    return store;
}

void SortUniqueRates(QList<int>& rates)
{
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
}

class TAutoSetting_SampleRateMenuEditor : public TAutoSetting
{
public:
    TAutoSetting_SampleRateMenuEditor() : TAutoSetting(200, kSampleRateMenuKey, 7) {}

    void read(TArchiveDeserializer& reader) override { RestoreSampleRateMenu(reader); }
    void write(TArchiveSerializer& writer) override { StoreSampleRateMenu(writer); }
};

// At namespace scope, so that it is registered before the settings load.
TAutoSetting_SampleRateMenuEditor gSampleRateMenuGroup;

QString SampleRateText(int rate)
{
    return FrequencyToString(double(rate), kFrequencyHertz, nullptr, 0, 440.0);
}

void FillSampleRateList(QListWidget* list, const QList<int>& rates)
{
    const QSignalBlocker blocker(list);
    list->clear();
    for (const int rate : rates) {
        auto* item = new QListWidgetItem(SampleRateText(rate), list);
        item->setData(Qt::UserRole, rate);
    }
}

int SelectedSampleRate(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toInt();
}

bool SelectSampleRateInList(QListWidget* list, int rate)
{
    const QSignalBlocker blocker(list);
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toInt() == rate) {
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    return false;
}

void HandleSampleRateComboChange(QComboBox* combo, int index, const TSampleRateChanged& callback)
{
    const int data = combo->itemData(index).toInt();
    if (data == kCustomizeSampleRateData) {
        const int last = LastSelectedSampleRate(combo);
        SelectSampleRateInCombo(combo, last, true);
        int chosen = 0;
        if (!EditSampleRateMenu(combo->parentWidget(), last, &chosen))
            return;
        FillSampleRateCombo(combo, combo->property(kMandatoryRateProperty).toInt(), nullptr);
        const int rate = chosen != 0 ? chosen : last;
        SelectSampleRateInCombo(combo, rate, rate == last);
        return;
    }
    if (data >= 1) {
        combo->setProperty(kLastRateProperty, data);
        if (callback)
            callback(data);
    }
}

} // namespace

bool IsMenuSampleRate(int rate)
{
    return rate >= kMinMenuSampleRate && rate <= kMaxMenuSampleRate;
}

QList<int> SampleRateMenu()
{
    const TSampleRateMenuStore& store = SampleRateMenuStore();
    QList<int> rates = store.userRates + store.handedRates;
    SortUniqueRates(rates);
    return rates;
}

void AddRateToSampleRateMenu(int rate)
{
    if (!IsMenuSampleRate(rate))
        return;
    TSampleRateMenuStore& store = SampleRateMenuStore();
    if (store.userRates.contains(rate) || store.handedRates.contains(rate))
        return;
    store.handedRates.append(rate);
    SortUniqueRates(store.handedRates);
}

QList<int> SampleRatesForFileFormats()
{
    static const QList<int> rates = [] {
        QList<int> list = SampleRateMenu();
        bool added = false;
        for (const int low : {6000, 6053, 8000, 8117}) {
            if (!list.contains(low)) {
                list.append(low);
                added = true;
            }
        }
        if (added)
            std::sort(list.begin(), list.end());
        return list;
    }();
    return rates;
}

void RestoreSampleRateMenu(TArchiveDeserializer& reader)
{
    const QByteArray bytes = reader.readBytes(QByteArray(), kSampleRateMenuKey);
    QList<int> rates;
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4) {
        const int rate = qFromLittleEndian<qint32>(bytes.constData() + at);
        if (IsMenuSampleRate(rate))
            rates.append(rate);
    }
    if (rates.isEmpty())
        rates = kDefaultSampleRateMenu;
    SortUniqueRates(rates);
    TSampleRateMenuStore& store = SampleRateMenuStore();
    store.userRates = rates;
    store.handedRates.clear();
}

void StoreSampleRateMenu(TArchiveSerializer& writer)
{
    const QList<int>& rates = SampleRateMenuStore().userRates;
    QByteArray bytes(rates.size() * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < rates.size(); ++i)
        qToLittleEndian<qint32>(rates.at(i), bytes.data() + i * 4);
    writer.writeBytes(bytes, kSampleRateMenuKey);
}

bool EditSampleRateMenu(QWidget* parent, int rate, int* chosen)
{
    TSampleRateMenuEditor editor(parent, rate);
    const bool accepted = editor.exec() == QDialog::Accepted;
    if (chosen)
        *chosen = accepted ? editor.chosenRate() : 0;
    return accepted;
}

void FillSampleRateCombo(QComboBox* combo, int rate, TSampleRateChanged callback)
{
    const int mandatory = rate < 1 ? 44100 : rate;
    combo->setProperty(kMandatoryRateProperty, mandatory);
    AddRateToSampleRateMenu(mandatory);
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const int menuRate : SampleRateMenu())
            combo->addItem(SampleRateText(menuRate), menuRate);
        InstallComboBoxListDelegate(combo);
        AddComboBoxSeparator(combo);
        combo->addItem(QCoreApplication::translate("Audio", "Customize Sample Rates..."), kCustomizeSampleRateData);
    }
    combo->setMaxVisibleItems(35);
    if (callback && !HasProperty(combo, kComboConnectionHint)) {
        SetFlagProperty(combo, kComboConnectionHint);
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [combo, callback](int index) { HandleSampleRateComboChange(combo, index, callback); });
    }
}

void SelectSampleRateInCombo(QComboBox* combo, int rate, bool blockSignals)
{
    SelectComboBoxItemByData(combo, rate, blockSignals);
    combo->setProperty(kLastRateProperty, rate);
}

int LastSelectedSampleRate(QComboBox* combo)
{
    const int rate = combo->property(kLastRateProperty).toInt();
    if (rate != 0)
        return rate;
    combo->setProperty(kLastRateProperty, 44100);
    return 44100;
}

// ---- the form

void Ui_SampleRateMenuEditor::setupUi(QDialog* dialog)
{
    const auto text = [](const char* source) { return QCoreApplication::translate("SampleRateMenuEditor", source); };
    dialog->setObjectName(QStringLiteral("SampleRateMenuEditor"));
    dialog->resize(342, 431);
    dialog->setSizeGripEnabled(true);
    dialog->setWindowTitle(text("Customize Sample Rate Menu"));
    auto* grid = new QGridLayout(dialog);
    auto* columns = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    m_unusedLabel = new QLabel(text("<b>Common Sample Rates</b>"), dialog);
    m_unusedList = new QListWidget(dialog);
    m_unusedList->setObjectName(QStringLiteral("m_unusedList"));
    left->addWidget(m_unusedLabel);
    left->addWidget(m_unusedList);

    auto* middle = new QVBoxLayout;
    const auto button = [dialog](const char* name, const char* icon, const QString& toolTip) {
        auto* toolButton = new QToolButton(dialog);
        toolButton->setObjectName(QLatin1String(name));
        toolButton->setIcon(QIcon(QLatin1String(icon)));
        toolButton->setToolTip(toolTip);
        return toolButton;
    };
    m_add = button("m_add", ":/icons/arrow_act_right 16.png", text("Add Common Sample Rate to Menu"));
    m_remove = button("m_remove", ":/icons/arrow_act_left 16.png", text("Remove Sample Rate from Menu"));
    m_new = button("m_new", ":/icons/plus 16.png", text("Add Custom Sample Rate"));
    middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addWidget(m_new);
    middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* right = new QVBoxLayout;
    m_userLabel = new QLabel(text("<b>Sample Rate Menu</b>"), dialog);
    m_userList = new QListWidget(dialog);
    m_userList->setObjectName(QStringLiteral("m_userList"));
    right->addWidget(m_userLabel);
    right->addWidget(m_userList);

    for (QListWidget* list : {m_unusedList, m_userList}) {
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setDropIndicatorShown(false);
    }
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    grid->addLayout(columns, 0, 0);

    auto* bottom = new QHBoxLayout;
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                       Qt::Horizontal, dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    bottom->addWidget(m_buttonBox);
    grid->addLayout(bottom, 1, 0);
}

// ---- the editor

TSampleRateMenuEditor::TSampleRateMenuEditor(QWidget* parent, int rate)
    : TDialog(parent)
    , m_initialRate(rate)
{
    setupUi(this);
    ShareWhatsThisWithBuddies(this, false);
    setupButtonBox(m_buttonBox, 0, false);

    AddRateToSampleRateMenu(rate);
    m_workingMenu = SampleRateMenu();
    m_commonSet = QSet<int>(kCommonSampleRates.begin(), kCommonSampleRates.end());
    m_commonList = kCommonSampleRates;
    for (const int used : m_workingMenu)
        m_commonList.removeOne(used);

    FillSampleRateList(m_unusedList, m_commonList);
    FillSampleRateList(m_userList, m_workingMenu);
    SelectSampleRateInList(m_userList, rate);
    m_userList->setFocus();
    updateButtons();

    connect(m_unusedList, &QListWidget::itemSelectionChanged, this, &TSampleRateMenuEditor::_UnusedSelectionChanged);
    connect(m_userList, &QListWidget::itemSelectionChanged, this, &TSampleRateMenuEditor::_UserSelectionChanged);
    connect(m_unusedList, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_add->isEnabled())
            _Add();
    });
    connect(m_userList, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_remove->isEnabled())
            _Remove();
    });
    connect(m_add, &QToolButton::clicked, this, &TSampleRateMenuEditor::_Add);
    connect(m_remove, &QToolButton::clicked, this, &TSampleRateMenuEditor::_Remove);
    connect(m_new, &QToolButton::clicked, this, &TSampleRateMenuEditor::_New);
}

TSampleRateMenuEditor::~TSampleRateMenuEditor() = default;

int TSampleRateMenuEditor::chosenRate() const
{
    return SelectedSampleRate(m_userList);
}

void TSampleRateMenuEditor::refill(QListWidget* focusList, int focusRate)
{
    const int unusedSelected = SelectedSampleRate(m_unusedList);
    const int userSelected = SelectedSampleRate(m_userList);
    FillSampleRateList(m_unusedList, m_commonList);
    FillSampleRateList(m_userList, m_workingMenu);
    if (focusList == m_unusedList) {
        SelectSampleRateInList(m_unusedList, focusRate);
    } else {
        if (unusedSelected)
            SelectSampleRateInList(m_unusedList, unusedSelected);
    }
    if (focusList == m_userList)
        SelectSampleRateInList(m_userList, focusRate);
    else if (userSelected)
        SelectSampleRateInList(m_userList, userSelected);
    focusList->setFocus();
    updateButtons();
}

void TSampleRateMenuEditor::_Add()
{
    const int rate = SelectedSampleRate(m_unusedList);
    if (rate == 0)
        return;
    m_commonList.removeOne(rate);
    if (!m_workingMenu.contains(rate))
        m_workingMenu.append(rate);
    std::sort(m_workingMenu.begin(), m_workingMenu.end());
    m_unusedList->clearSelection();
    refill(m_userList, rate);
}

void TSampleRateMenuEditor::_Remove()
{
    const int rate = SelectedSampleRate(m_userList);
    if (rate == 0 || rate == kUnremovableSampleRate)
        return;
    m_workingMenu.removeOne(rate);
    m_userList->clearSelection();
    if (m_commonSet.contains(rate)) {
        m_commonList.append(rate);
        std::sort(m_commonList.begin(), m_commonList.end());
        refill(m_unusedList, rate);
    } else {
        refill(m_userList, 0);
    }
}

void TSampleRateMenuEditor::_New()
{
    bool ok = false;
    const int rate = QInputDialog::getInt(
        this, QCoreApplication::translate("Audio", "Custom Sample Rate"),
        QCoreApplication::translate("Audio", "Input a sample rate between 6000 Hz and %1 Hz").arg(kCustomSampleRateMax),
        44100, kCustomSampleRateMin, kCustomSampleRateMax, 1, &ok);
    if (ok)
        addCustomRate(rate);
}

void TSampleRateMenuEditor::addCustomRate(int rate)
{
    if (rate < kCustomSampleRateMin || rate > kCustomSampleRateMax)
        return;
    m_commonList.removeOne(rate);
    m_workingMenu.removeOne(rate);
    m_workingMenu.append(rate);
    std::sort(m_workingMenu.begin(), m_workingMenu.end());
    m_unusedList->clearSelection();
    refill(m_userList, rate);
}

void TSampleRateMenuEditor::_UnusedSelectionChanged()
{
    if (!m_unusedList->selectedItems().isEmpty()) {
        const QSignalBlocker blocker(m_userList);
        m_userList->clearSelection();
    }
    updateButtons();
}

void TSampleRateMenuEditor::_UserSelectionChanged()
{
    if (!m_userList->selectedItems().isEmpty()) {
        const QSignalBlocker blocker(m_unusedList);
        m_unusedList->clearSelection();
    }
    updateButtons();
}

void TSampleRateMenuEditor::updateButtons()
{
    const int user = SelectedSampleRate(m_userList);
    m_add->setEnabled(SelectedSampleRate(m_unusedList) != 0);
    m_remove->setEnabled(user != 0 && user != kUnremovableSampleRate);
    m_remove->setIcon(NamedIcon(m_commonSet.contains(user) || user == 0 ? QStringLiteral("arrow_act_left 16")
                                                                         : QStringLiteral("minus 16")));
}

void TSampleRateMenuEditor::done(int result)
{
    if (result == QDialog::Accepted) {
        QList<int> menu;
        for (const int rate : m_workingMenu) {
            if (IsMenuSampleRate(rate))
                menu.append(rate);
        }
        if (IsMenuSampleRate(m_initialRate) && !menu.contains(m_initialRate))
            menu.append(m_initialRate);
        SortUniqueRates(menu);
        TSampleRateMenuStore& store = SampleRateMenuStore();
        store.userRates = menu;
        store.handedRates.clear();
    }
    TDialog::done(result);
}
