#include "lib.qtx/source/dialogs/commands/shortcuts_dialog.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/actions/shortcuts/midi_event.h"
#include "lib.qtx/source/application/framework_log_categories.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/commands/shortcut_catchers.h"
#include "lib.qtx/source/dialogs/commands/shortcuts_dialog_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kKindCommand = 3;
constexpr int kKindRemoteControl = 4;

QString Text(const char* text)
{
    return QCoreApplication::translate("ShortcutsDialog", text);
}

QString UsedByText()
{
    return Text("Already Used By:");
}

bool OffersKeywords()
{
    const auto& hook = ShortcutsDialogHooks().offersKeywords;
    return hook && hook();
}

bool OffersMidiShortcuts()
{
    const auto& hook = ShortcutsDialogHooks().offersMidiShortcuts;
    return hook && hook();
}

QString KeywordOf(const TActionKey& key)
{
    const auto& hook = ShortcutsDialogHooks().keywordOf;
    return hook ? hook(key) : QString();
}

TActionKey KeywordOwner(const QString& keyword)
{
    const auto& hook = ShortcutsDialogHooks().keywordOwner;
    return hook && !keyword.isEmpty() ? hook(keyword) : TActionKey();
}

bool SetKeyword(const TActionKey& key, const QString& keyword)
{
    const auto& hook = ShortcutsDialogHooks().setKeyword;
    return hook && hook(key, keyword);
}

AMidiInputHandler* MidiSourceForLearning(bool opening)
{
    const auto& hook = ShortcutsDialogHooks().midiSourceForLearning;
    return hook ? hook(opening) : nullptr;
}

// Labels share their What's This with their buddies.
void AddStroke(QGridLayout* grid, int row, QLabel* label, QWidget* field, const QString& whatsThis)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    field->setWhatsThis(whatsThis);
    label->setWhatsThis(whatsThis);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

template<typename TCatcher, size_t N>
void ChainCatchers(const std::array<TCatcher*, N>& fields, const std::array<QLabel*, N>& labels)
{
    for (size_t i = 0; i < N; ++i) {
        // The last field points back to the first.
        fields[i]->nextCatcher = fields[(i + 1) % N];
        fields[i]->nextLabel = labels[(i + 1) % N];
        if (i > 0)
            fields[i]->setPlaceholderText(QString());
    }
}

} // namespace

TShortcutsDialog::TShortcutsDialog(QWidget* parent, const QString& titleSuffix, TActionRegistry* registry_,
                                   int strictConflicts_, int sections_, int focusSection, const TActionKey& commandKey_,
                                   int* foundMask_, AMidiInputHandler* midiSource_)
    : TDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , commandKey(commandKey_)
    , sections(sections_)
    , foundMask(foundMask_)
    , registry(registry_)
    , strictConflicts(strictConflicts_)
    , midiSource(midiSource_)
{
    if (!OffersMidiShortcuts())
        sections &= ~ShortcutMidi;
    if (!OffersKeywords())
        sections &= ~ShortcutKeyword;

    buildForm();
    setupButtonBox(m_buttonBox, 0, false);
    if (!titleSuffix.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" (") + titleSuffix + u')');

    setupKeySection(focusSection);
    setupMidiSection(focusSection, (sections & ShortcutKeys) && (focusSection == 0 || focusSection == 1));
    setupKeywordSection(focusSection);
    m_mouseGestureGroupBox->setVisible(sections & ShortcutMouseGesture);
    m_midiTest->hide();
}

TShortcutsDialog::~TShortcutsDialog() = default;

void TShortcutsDialog::buildForm()
{
    setObjectName(QStringLiteral("ShortcutsDialog"));
    setWindowTitle(Text("Shortcut Definitions"));
    auto* layout = new QVBoxLayout(this);

    m_commandBarBox = new QGroupBox(Text("Button in Custom Command Bar"), this);
    m_commandBarBox->setObjectName(QStringLiteral("m_commandBarBox"));
    m_commandBarCombo = new QComboBox(m_commandBarBox);
    m_commandBarCombo->setObjectName(QStringLiteral("m_commandBarCombo"));
    m_commandBarCombo->setWhatsThis(Text("Select the Command Bar where a button should appear for this command."));
    (new QVBoxLayout(m_commandBarBox))->addWidget(m_commandBarCombo);
    m_commandBarBox->hide();
    layout->addWidget(m_commandBarBox);

    const QIcon clearIcon(QStringLiteral(":/icons/delete 16.png"));

    m_keyGroupBox = new QGroupBox(Text("Key Sequence"), this);
    m_keyGroupBox->setObjectName(QStringLiteral("m_keyGroupBox"));
    auto* keyGrid = new QGridLayout(m_keyGroupBox);
    const char* keyNames[4] = {"1st", "2nd", "3rd", "4th"};
    const QString keyTexts[4] = {Text("&1st Key Stroke"), Text("&2nd Key Stroke (Optional)"),
                                 Text("&3rd Key Stroke (Optional)"), Text("4th Key Stroke (Optional)")};
    const QString thirdHelp = Text(
        "The command will only be executed if this key event happens <b>after</b> the second one (i.e. a succession "
        "of 3 key events is required to trigger the command).");
    // The fourth field takes the third's help.
    const QString keyHelp[4] = {
        Text("Set the focus here, then press the desired key combination. If nothing is displayed, a key is not "
             "allowed in this context."),
        Text("The command will only be executed if this key event happens <b>after</b> the first one (i.e. a "
             "succession of 2 key events is required to trigger the command)."),
        thirdHelp, thirdHelp};
    for (int i = 0; i < 4; ++i) {
        m_keyLabels[i] = new QLabel(keyTexts[i], m_keyGroupBox);
        m_keyLabels[i]->setObjectName(QStringLiteral("m_lab%1Key").arg(QLatin1String(keyNames[i])));
        m_keys[i] = new TKeyCatcher(m_keyGroupBox);
        m_keys[i]->setObjectName(QStringLiteral("m_%1Key").arg(QLatin1String(keyNames[i])));
        AddStroke(keyGrid, i, m_keyLabels[i], m_keys[i], keyHelp[i]);
        m_keys[i]->setEnabled(i == 0);
        m_keyLabels[i]->setEnabled(i == 0);
    }
    m_clearKeys = new QPushButton(clearIcon, Text("Clear"), m_keyGroupBox);
    m_clearKeys->setObjectName(QStringLiteral("m_clearKeys"));
    m_clearKeys->setWhatsThis(Text("Erase all key event fields."));
    m_clearKeys->setAutoDefault(false);
    keyGrid->addWidget(m_clearKeys, 0, 2);
    m_keyUsedBy = new QLabel(UsedByText(), m_keyGroupBox);
    m_keyUsedBy->setObjectName(QStringLiteral("m_keyUsedBy"));
    m_keyUsedBy->setTextFormat(Qt::RichText);
    keyGrid->addWidget(m_keyUsedBy, 4, 0, 1, 3);
    layout->addWidget(m_keyGroupBox);

    m_keywordGroupBox = new QGroupBox(Text("Keyword"), this);
    m_keywordGroupBox->setObjectName(QStringLiteral("m_keywordGroupBox"));
    auto* keywordLayout = new QVBoxLayout(m_keywordGroupBox);
    m_keyword = new QLineEdit(m_keywordGroupBox);
    m_keyword->setObjectName(QStringLiteral("m_keyword"));
    m_keyword->setWhatsThis(Text("Type a keyword that will invoke the command."));
    m_keywordUsedBy = new QLabel(UsedByText(), m_keywordGroupBox);
    m_keywordUsedBy->setObjectName(QStringLiteral("m_keywordUsedBy"));
    m_keywordUsedBy->setTextFormat(Qt::RichText);
    keywordLayout->addWidget(m_keyword);
    keywordLayout->addWidget(m_keywordUsedBy);
    layout->addWidget(m_keywordGroupBox);

    m_midiGroupBox = new QGroupBox(Text("MIDI Event Sequence"), this);
    m_midiGroupBox->setObjectName(QStringLiteral("m_midiGroupBox"));
    m_midiGroupBox->setWhatsThis(Text("This section is only available if a MIDI input port has been specified in the "
                                      "main preferences of $APP_NAME$."));
    auto* midiGrid = new QGridLayout(m_midiGroupBox);
    const char* midiNames[3] = {"1st", "2nd", "3rd"};
    const QString midiTexts[3] = {Text("1st Event"), Text("2nd Event (Optional)"), Text("3rd Event (Optional)")};
    const QString midiHelp[3] = {
        Text("Set the input focus here, then trigger the desired MIDI event from your MIDI controller."),
        Text("The command will only be executed if this MIDI event happens <b>after</b> the first one (i.e. a "
             "succession of 2 MIDI events is required to trigger the command)."),
        Text("The command will only be executed if this MIDI event happens <b>after</b> the second one (i.e. a "
             "succession of 3 MIDI events is required to trigger the command).")};
    for (int i = 0; i < 3; ++i) {
        m_midiLabels[i] = new QLabel(midiTexts[i], m_midiGroupBox);
        m_midiLabels[i]->setObjectName(QStringLiteral("m_lab%1MidiEvent").arg(QLatin1String(midiNames[i])));
        m_midiEvents[i] = new TMidiCatcher(m_midiGroupBox);
        m_midiEvents[i]->setObjectName(QStringLiteral("m_%1MidiEvent").arg(QLatin1String(midiNames[i])));
        AddStroke(midiGrid, i, m_midiLabels[i], m_midiEvents[i], midiHelp[i]);
        m_midiEvents[i]->setEnabled(i == 0);
        m_midiLabels[i]->setEnabled(i == 0);
    }
    m_midiTest = new QPushButton(Text("Test"), m_midiGroupBox);
    m_midiTest->setObjectName(QStringLiteral("m_midiTest"));
    midiGrid->addWidget(m_midiTest, 1, 2);
    m_clearMidiEvents = new QPushButton(clearIcon, Text("Clear"), m_midiGroupBox);
    m_clearMidiEvents->setObjectName(QStringLiteral("m_clearMidiEvents"));
    m_clearMidiEvents->setWhatsThis(Text("Erase all MIDI event fields."));
    m_clearMidiEvents->setAutoDefault(false);
    midiGrid->addWidget(m_clearMidiEvents, 0, 2);
    m_midiEventUsedBy = new QLabel(UsedByText(), m_midiGroupBox);
    m_midiEventUsedBy->setObjectName(QStringLiteral("m_midiEventUsedBy"));
    m_midiEventUsedBy->setTextFormat(Qt::RichText);
    midiGrid->addWidget(m_midiEventUsedBy, 3, 0, 1, 3);
    layout->addWidget(m_midiGroupBox);

    m_mouseGestureGroupBox = new QGroupBox(Text("Mouse gesture"), this);
    m_mouseGestureGroupBox->setObjectName(QStringLiteral("m_mouseGestureGroupBox"));
    m_mouseGestureGroupBox->setFlat(true);
    auto* gestureLayout = new QVBoxLayout(m_mouseGestureGroupBox);
    m_mouseGestures = new QComboBox(m_mouseGestureGroupBox);
    m_mouseGestures->setObjectName(QStringLiteral("m_mouseGestures"));
    m_mouseGestures->setWhatsThis(Text("Select a mouse gesture from the list."));
    m_mouseGestureUsedBy = new QLabel(UsedByText(), m_mouseGestureGroupBox);
    m_mouseGestureUsedBy->setObjectName(QStringLiteral("m_mouseGestureUsedBy"));
    m_mouseGestureUsedBy->setTextFormat(Qt::RichText);
    gestureLayout->addWidget(m_mouseGestures);
    gestureLayout->addWidget(m_mouseGestureUsedBy);
    layout->addWidget(m_mouseGestureGroupBox);

    m_buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);
}

void TShortcutsDialog::setupKeySection(int focusSection)
{
    if (!(sections & ShortcutKeys)) {
        m_keyGroupBox->hide();
        return;
    }
    ChainCatchers(m_keys, m_keyLabels);
    if (FindKeyShortcut(commandKey, foundKeys)) {
        if (foundMask)
            *foundMask |= ShortcutKeys;
        for (int i = 0; i < 4; ++i) {
            if (!foundKeys.keys[i])
                continue;
            m_keys[i]->setCode(foundKeys.keys[i]);
            if (i < 3) {
                m_keys[i + 1]->showPrompt();
                m_keys[i + 1]->setEnabled(true);
                m_keyLabels[i + 1]->setEnabled(true);
            }
        }
        if (!foundKeys.isEditable)
            m_keyGroupBox->setEnabled(false);
    } else {
        foundKeys = TKeyShortcut(commandKey);
    }
    _KeyEvent();
    connect(m_clearKeys, &QPushButton::clicked, this, &TShortcutsDialog::_ClearKeyEvents);
    for (TKeyCatcher* field : m_keys)
        connect(field, &QLineEdit::textChanged, this, &TShortcutsDialog::_KeyEvent);
    if (focusSection == 0 || focusSection == 1)
        setFocusWidgetLater(m_keys[0]);
}

void TShortcutsDialog::setupMidiSection(int focusSection, bool keysTookFocus)
{
    if (!(sections & ShortcutMidi)) {
        m_midiGroupBox->hide();
        return;
    }
    for (TMidiCatcher* field : m_midiEvents)
        field->setMidiSource(midiSource);
    ChainCatchers(m_midiEvents, m_midiLabels);
    if (FindMidiShortcut(commandKey, foundMidi)) {
        if (foundMask)
            *foundMask |= ShortcutMidi;
        if (midiSource) {
            for (int i = 0; i < 3; ++i) {
                if (!foundMidi.events[i])
                    continue;
                m_midiEvents[i]->pushEvent(foundMidi.events[i]);
                m_midiEvents[i]->setText(midiSource->eventName(foundMidi.events[i]));
                if (i < 2) {
                    m_midiEvents[i + 1]->showPrompt();
                    m_midiEvents[i + 1]->setEnabled(true);
                    m_midiLabels[i + 1]->setEnabled(true);
                }
            }
        }
    } else {
        foundMidi = TMidiShortcut(commandKey);
    }
    _MidiEvent();
    if (midiSource) {
        connect(m_clearMidiEvents, &QPushButton::clicked, this, &TShortcutsDialog::_ClearMidiEvents);
        for (TMidiCatcher* field : m_midiEvents)
            connect(field, &QLineEdit::textChanged, this, &TShortcutsDialog::_MidiEvent);
        if ((focusSection == 0 && !keysTookFocus) || focusSection == 4)
            setFocusWidgetLater(m_midiEvents[0]);
    } else {
        m_midiGroupBox->setEnabled(false);
    }
}

void TShortcutsDialog::setupKeywordSection(int focusSection)
{
    if (!(sections & ShortcutKeyword)) {
        m_keywordGroupBox->hide();
        return;
    }
    foundKeyword = KeywordOf(commandKey);
    if (!foundKeyword.isEmpty()) {
        if (foundMask)
            *foundMask |= ShortcutKeyword;
        m_keyword->setText(foundKeyword);
    }
    _KeywordEvent(m_keyword->text(), commandKey);
    connect(m_keyword, &QLineEdit::textChanged, this, [this](const QString& text) { _KeywordEvent(text, commandKey); });
    if (focusSection == 2)
        setFocusWidgetLater(m_keyword);
}

TKeyShortcut TShortcutsDialog::keyCandidate() const
{
    TKeyShortcut candidate = foundKeys;
    candidate.actionKey = commandKey;
    candidate.keys = {};
    int used = 0;
    for (const TKeyCatcher* field : m_keys)
        if (field->code)
            candidate.keys[used++] = field->code;
    return candidate;
}

TMidiShortcut TShortcutsDialog::midiCandidate() const
{
    TMidiShortcut candidate = foundMidi;
    candidate.actionKey = commandKey;
    candidate.events = {};
    int used = 0;
    for (const TMidiCatcher* field : m_midiEvents)
        if (const int32_t code = field->latestEvent())
            candidate.events[used++] = code;
    return candidate;
}

TActionKey TShortcutsDialog::midiConflict(int* kind, QString* name) const
{
    *kind = 0;
    if (!midiSource)
        return {};
    const TMidiShortcut candidate = midiCandidate();
    if (!candidate.hasEvent())
        return {};
    const TActionKey other = FindMidiShortcutConflict(candidate);
    if (!other.isEmpty()) {
        *kind = kKindCommand;
        return other;
    }
    for (const int32_t code : candidate.events) {
        if (!code)
            continue;
        const int status = code & 0xff;
        if (midiSource->isUsedByRemoteControl(status & 0x0f, status & 0xf0, (code >> 8) & 0xff, name)) {
            *kind = kKindRemoteControl;
            break;
        }
    }
    return {};
}

QString TShortcutsDialog::otherText(const TActionKey& other, bool hardwired) const
{
    QString text = ActionText(other, false, registry);
    if (hardwired)
        text += QStringLiteral(" (") + Text("hardwired shortcut") + u')';
    return text;
}

void TShortcutsDialog::showUsedBy(QLabel* label, const TActionKey& other, int kind, bool hardwired,
                                  const QString& name)
{
    if (other.isEmpty() && name.isEmpty()) {
        label->setText(UsedByText());
        label->setEnabled(false);
        return;
    }
    const QColor colour = ShortcutConflictColour(kind == kKindRemoteControl || strictConflicts != 0 ? 1 : 2);
    const QString otherName = other.isEmpty() ? name : ActionText(other, false, registry);
    QString text = HtmlFontColor(UsedByText(), colour) + QStringLiteral(" \"")
        + HtmlBold(HtmlEscape(otherName, false)) + u'"';
    if (hardwired)
        text += QStringLiteral(" (") + Text("hardwired shortcut") + u')';
    label->setText(text);
    label->setEnabled(true);
    qCInfo(LogShortcuts, "%s", qPrintable(text));
}

void TShortcutsDialog::_KeyEvent()
{
    bool any = false;
    for (const TKeyCatcher* field : m_keys)
        any |= field->code != 0;
    m_clearKeys->setEnabled(any && foundKeys.isEditable);
    const TKeyShortcut candidate = keyCandidate();
    const TActionKey other = candidate.hasStroke() ? FindKeyShortcutConflict(candidate) : TActionKey();
    showUsedBy(m_keyUsedBy, other, kKindCommand, !other.isEmpty() && IsActionShortcutFixed(other), QString());
}

void TShortcutsDialog::_MidiEvent()
{
    bool any = false;
    for (const TMidiCatcher* field : m_midiEvents)
        any |= field->latestEvent() != 0;
    m_clearMidiEvents->setEnabled(midiSource && any);
    int kind = 0;
    QString name;
    const TActionKey other = midiConflict(&kind, &name);
    showUsedBy(m_midiEventUsedBy, other, kind, false, name);
}

void TShortcutsDialog::_KeywordEvent(const QString& text, const TActionKey& key)
{
    TActionKey owner = KeywordOwner(text.trimmed());
    if (owner == key)
        owner.clear();
    showUsedBy(m_keywordUsedBy, owner, 0, false, QString());
}

void TShortcutsDialog::_ClearKeyEvents()
{
    for (int i = 0; i < 4; ++i) {
        m_keys[i]->clearCode();
        if (i > 0) {
            m_keys[i]->setEnabled(false);
            m_keys[i]->setPlaceholderText(QString());
            m_keyLabels[i]->setEnabled(false);
        }
    }
    m_clearKeys->setEnabled(false);
    m_keys[0]->setFocus(Qt::OtherFocusReason);
}

void TShortcutsDialog::_ClearMidiEvents()
{
    for (int i = 0; i < 3; ++i) {
        m_midiEvents[i]->clearEvents();
        if (i > 0) {
            m_midiEvents[i]->setEnabled(false);
            m_midiEvents[i]->setPlaceholderText(QString());
            m_midiLabels[i]->setEnabled(false);
        }
    }
    m_clearMidiEvents->setEnabled(false);
    m_midiEvents[0]->setFocus(Qt::OtherFocusReason);
}

void TShortcutsDialog::accept()
{
    const QString bold = QStringLiteral("<b>%1</b>");
    if (sections & ShortcutKeys) {
        const TKeyShortcut candidate = keyCandidate();
        bool otherEditable = true;
        const TActionKey other = candidate.hasStroke() ? FindKeyShortcutConflict(candidate, &otherEditable)
                                                       : TActionKey();
        keyConflictToRemove.clear();
        if (!other.isEmpty()) {
            const QString name = bold.arg(HtmlEscape(otherText(other, IsActionShortcutFixed(other)), false));
            if (strictConflicts == 0) {
                const int answer = AskQuestion(
                    Text("The key shortcut is already assigned to this command: \"%1\".<br><br><b>But this does not "
                         "matter if you activate the option \"Override global shortcuts\"</b>.<br><br>Do you want to "
                         "remove this assignment anyway?")
                        .arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, {}, this);
                if (answer == QMessageBox::Cancel)
                    return;
                if (answer == QMessageBox::Yes)
                    keyConflictToRemove = other;
            } else if (otherEditable) {
                const int answer = AskQuestion(
                    Text("The key shortcut is already assigned to this command: \"%1\". Do you want to remove this "
                         "assignment?")
                        .arg(name),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {}, this);
                if (answer != QMessageBox::Ok)
                    return;
                keyConflictToRemove = other;
            } else {
                const QString message =
                    Text("The key shortcut is already assigned to this command: \"%1\". This particular shortcut "
                         "cannot be used by another command; please choose another shortcut.")
                        .arg(name);
                qCWarning(LogShortcuts, "%s", qPrintable(message));
                ShowWarningMessage(message, {}, this);
                return;
            }
        }
    }
    if (sections & ShortcutMidi) {
        int kind = 0;
        QString remoteName;
        const TActionKey other = midiConflict(&kind, &remoteName);
        midiConflictToRemove.clear();
        if (kind == kKindRemoteControl) {
            const QString message = Text("The MIDI shortcut cannot be used.");
            qCWarning(LogShortcuts, "%s", qPrintable(message));
            ShowWarningMessage(message, {}, this);
        } else if (kind == kKindCommand) {
            const QString name = bold.arg(HtmlEscape(ActionText(other, false, registry), false));
            if (strictConflicts != 0) {
                const int answer = AskQuestion(
                    Text("The MIDI trigger is already assigned to this command: \"%1\". Do you want to remove this "
                         "assignment?")
                        .arg(name),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {}, this);
                if (answer != QMessageBox::Ok)
                    return;
                midiConflictToRemove = other;
            } else {
                const int answer = AskQuestion(
                    Text("The MIDI trigger is already assigned to this command: \"%1\".<br><br><b>But this does not "
                         "matter if you activate the option \"Override global shortcuts\"</b>.<br><br>Do you want to "
                         "remove this assignment anyway?")
                        .arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, {}, this);
                if (answer == QMessageBox::Cancel)
                    return;
                if (answer == QMessageBox::Yes)
                    midiConflictToRemove = other;
            }
        }
    }
    if (sections & ShortcutKeyword) {
        TActionKey owner = KeywordOwner(m_keyword->text().trimmed());
        keywordConflictToRemove.clear();
        if (!owner.isEmpty() && owner != commandKey) {
            const QString name = bold.arg(HtmlEscape(ActionText(owner, false, registry), false));
            const int answer = AskQuestion(
                Text("The keyword is already assigned to this command: \"%1\". Do you want to remove this assignment?")
                    .arg(name),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {}, this);
            if (answer != QMessageBox::Ok)
                return;
            keywordConflictToRemove = owner;
        }
    }
    TDialog::accept();
}

void TShortcutsDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        if (sections & ShortcutKeys) {
            if (!keyConflictToRemove.isEmpty() && RemoveKeyShortcut(keyConflictToRemove)) {
                ApplyShortcutsEverywhere(keyConflictToRemove, registry, false);
                changed |= ShortcutKeys;
            }
            if (StoreKeyShortcut(keyCandidate())) {
                changed |= ShortcutKeys;
                ApplyShortcutsEverywhere(commandKey, registry, false);
            }
        }
        if (sections & ShortcutMidi) {
            if (!midiConflictToRemove.isEmpty() && RemoveMidiShortcut(midiConflictToRemove)) {
                ApplyShortcutsEverywhere(midiConflictToRemove, registry, false);
                changed |= ShortcutMidi;
            }
            if (StoreMidiShortcut(midiCandidate())) {
                changed |= ShortcutMidi;
                ApplyShortcutsEverywhere(commandKey, registry, false);
            }
        }
        if (sections & ShortcutKeyword) {
            if (!keywordConflictToRemove.isEmpty() && !KeywordOf(keywordConflictToRemove).isEmpty()) {
                SetKeyword(keywordConflictToRemove, QString());
                changed |= ShortcutKeyword;
            }
            const QString keyword = m_keyword->text().trimmed();
            const bool had = !KeywordOf(commandKey).isEmpty();
            if (keyword.isEmpty()) {
                if (had) {
                    SetKeyword(commandKey, QString());
                    changed |= ShortcutKeyword;
                }
            } else if (SetKeyword(commandKey, keyword)) {
                changed |= ShortcutKeyword;
            }
        }
    }
    TDialog::done(result);
}

int EditShortcuts(QWidget* parent, const QString& titleSuffix, TActionRegistry* registry, int strictConflicts,
                  int sections, int focusSection, const TActionKey& commandKey, int* foundMask)
{
    AMidiInputHandler* source = (sections & ShortcutMidi) ? MidiSourceForLearning(true) : nullptr;
    TShortcutsDialog dialog(parent, titleSuffix, registry, strictConflicts, sections, focusSection, commandKey,
                            foundMask, source);
    dialog.exec();
    if (sections & ShortcutMidi)
        MidiSourceForLearning(false);
    return dialog.changedMask();
}
