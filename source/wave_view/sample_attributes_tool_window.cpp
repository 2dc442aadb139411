#include "source/wave_view/sample_attributes_tool_window.h"

#include "source/wave/wave_transaction_kinds.h"
#include "source/wave_view/sample_attributes_pitch.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"

#include "foundation/numbers/midi_note_text.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/style/help/help_assistant.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <array>

namespace {

constexpr char kSampleAttributesKey[] = "SampleAttributesWindow";
constexpr char kSampleAttributesRegistry[] = "SampleAttributesControlRegistry";
constexpr char kSampleAttributesContext[] = "SampleAttributes";
constexpr char kSampleAttributesHelpTopic[] = "sample_attributes.html";
// The note a combo stands on when it has none selected.
constexpr int kSampleAttributesFallbackNote = 60;

QPointer<TSampleAttributesToolWindow>& SampleAttributesInstance()
{
    static QPointer<TSampleAttributesToolWindow> instance;
    return instance;
}

QString SampleAttributesText(const char* text)
{
    return QCoreApplication::translate(kSampleAttributesContext, text);
}

// Holds the load counter up while the controls are filled.
class TSampleAttributesLoadGuard
{
public:
    explicit TSampleAttributesLoadGuard(int32_t& counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~TSampleAttributesLoadGuard() { --m_counter; }
    TSampleAttributesLoadGuard(const TSampleAttributesLoadGuard&) = delete;
    TSampleAttributesLoadGuard& operator=(const TSampleAttributesLoadGuard&) = delete;

private:
    int32_t& m_counter;
};

// -1 when the combo has no entry selected.
int SampleAttributesComboNote(const QComboBox* combo)
{
    const QVariant data = combo->currentData();
    return data.isValid() ? data.toInt() : -1;
}

// A note the combo does not offer (a damaged file's value) leaves it
// without selection, so that saving keeps the stored note.
void SampleAttributesSelectNote(QComboBox* combo, int note)
{
    combo->setCurrentIndex(combo->findData(note));
}

QSpinBox* SampleAttributesSpinBox(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    return spin;
}

QComboBox* SampleAttributesCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

QGroupBox* SampleAttributesGroup(QWidget* parent, const char* name, const char* title)
{
    auto* group = new QGroupBox(SampleAttributesText(title), parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

} // namespace

TSampleAttributesHooks& SampleAttributesHooks()
{
    static TSampleAttributesHooks hooks;
    return hooks;
}

double DetectSelectionPitch(TWave& wave, uint64_t channels)
{
    if (!wave.hasSelection()) {
        ShowInformationMessage(
            QCoreApplication::translate("TSampleAttributesToolWindow", "Please select a range in the Audio File window."));
        return -1.0;
    }
    const auto& detect = SampleAttributesHooks().detectPitch;
    return detect ? detect(wave, channels) : -1.0;
}

// --- the form ---

void TSampleAttributesForm::setupUi(QWidget* window)
{
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QVBoxLayout(central);

    auto* buttons = new QHBoxLayout();
    m_create = new QToolButton(central);
    m_create->setObjectName(QStringLiteral("m_create"));
    m_create->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_create->setWhatsThis(SampleAttributesText("Create sample attributes for this Audio File."));
    m_help = new QToolButton(central);
    m_help->setObjectName(QStringLiteral("m_help"));
    m_help->setAutoRaise(true);
    m_help->setIcon(QIcon(QStringLiteral(":/icons/help 16.png")));
    m_help->setToolTip(SampleAttributesText("Help about this window."));
    buttons->addWidget(m_create);
    buttons->addStretch(1);
    buttons->addWidget(m_help);
    layout->addLayout(buttons);

    m_samplerMetaData = new QScrollArea(central);
    m_samplerMetaData->setObjectName(QStringLiteral("m_samplerMetaData"));
    m_samplerMetaData->setWidgetResizable(true);
    auto* area = new QWidget(m_samplerMetaData);
    auto* groups = new QVBoxLayout(area);

    m_tune = SampleAttributesGroup(area, "m_tune", "Tune");
    auto* tune = new QGridLayout(m_tune);
    m_sampleKey = SampleAttributesCombo(m_tune, "m_sampleKey");
    m_sampleKey->setToolTip(SampleAttributesText("This specifies which key will trigger the sound at its basic pitch."));
    m_sampleDetune = SampleAttributesSpinBox(m_tune, "m_sampleDetune", -50, 50);
    m_sampleDetune->setToolTip(SampleAttributesText(
        "This specifies whether the sample should be played back at a slightly different pitch. The range is +/-50% "
        "of a semitone, which translates into a quarter tone in each direction."));
    m_autoDetect = new QPushButton(SampleAttributesText("Detect from Audio Selection"), m_tune);
    m_autoDetect->setObjectName(QStringLiteral("m_autoDetect"));
    m_autoDetect->setFlat(true);
    m_autoDetect->setCursor(Qt::PointingHandCursor);
    m_autoDetect->setToolTip(SampleAttributesText(
        "This will detect the pitch from an audio selection. For this to work accurately, make sure that the "
        "selected range contains a clearly defined pitch."));
    tune->addWidget(new QLabel(SampleAttributesText("Key"), m_tune), 0, 0);
    tune->addWidget(m_sampleKey, 0, 1);
    tune->addWidget(new QLabel(SampleAttributesText("Detune"), m_tune), 1, 0);
    tune->addWidget(m_sampleDetune, 1, 1);
    tune->addWidget(m_autoDetect, 2, 0, 1, 2);
    groups->addWidget(m_tune);

    m_keyRange = SampleAttributesGroup(area, "m_keyRange", "Key Range");
    m_keyRange->setToolTip(SampleAttributesText(
        "If a sample is part of a multi-sample key map, you can specify the key range for the sample (i.e. which "
        "keys should be able to play it)."));
    auto* keys = new QGridLayout(m_keyRange);
    m_highKey = SampleAttributesCombo(m_keyRange, "m_highKey");
    m_lowKey = SampleAttributesCombo(m_keyRange, "m_lowKey");
    keys->addWidget(new QLabel(SampleAttributesText("High"), m_keyRange), 0, 0);
    keys->addWidget(m_highKey, 0, 1);
    keys->addWidget(new QLabel(SampleAttributesText("Low"), m_keyRange), 1, 0);
    keys->addWidget(m_lowKey, 1, 1);
    groups->addWidget(m_keyRange);

    m_velocityRange = SampleAttributesGroup(area, "m_velocityRange", "Velocity Range");
    m_velocityRange->setToolTip(SampleAttributesText(
        "If a sample is part of a multi-sample key map with velocity switchable samples, you can specify the velocity "
        "range for the sample (i.e. the minimum and maximum velocity values that should trigger the sample)."));
    auto* velocities = new QGridLayout(m_velocityRange);
    m_highVelocity = SampleAttributesSpinBox(m_velocityRange, "m_highVelocity", 1, 127);
    m_lowVelocity = SampleAttributesSpinBox(m_velocityRange, "m_lowVelocity", 0, 127);
    velocities->addWidget(new QLabel(SampleAttributesText("High"), m_velocityRange), 0, 0);
    velocities->addWidget(m_highVelocity, 0, 1);
    velocities->addWidget(new QLabel(SampleAttributesText("Low"), m_velocityRange), 1, 0);
    velocities->addWidget(m_lowVelocity, 1, 1);
    groups->addWidget(m_velocityRange);

    m_gainGroup = SampleAttributesGroup(area, "m_gainGroup", "Gain");
    auto* gain = new QGridLayout(m_gainGroup);
    m_gain = SampleAttributesSpinBox(m_gainGroup, "m_gain", -128, 127);
    m_gain->setSuffix(QStringLiteral("dB"));
    QString gainTip = SampleAttributesText("This specifies the gain that the sample player applies to the sample.\nThis "
                                           "does not change the playback gain in $APP_NAME$.");
    gainTip.replace(QLatin1String("$APP_NAME$"), QCoreApplication::applicationName());
    m_gain->setToolTip(gainTip);
    gain->addWidget(m_gain, 0, 0);
    groups->addWidget(m_gainGroup);
    groups->addStretch(1);

    m_samplerMetaData->setWidget(area);
    layout->addWidget(m_samplerMetaData, 1);
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window))
        mainWindow->setCentralWidget(central);
}

// --- the window ---

TSampleAttributesToolWindow::TSampleAttributesToolWindow(QWidget* parent)
    : TToolWindow(parent, QByteArrayLiteral(kSampleAttributesRegistry), {},
                  [] {
                      const TToolWindowRecipe* recipe = FindToolWindowRecipe(QByteArray(kSampleAttributesKey));
                      return recipe ? ToolWindowDescriptorOf(*recipe) : TToolWindowDescriptor();
                  }())
    , m_form(std::make_unique<TSampleAttributesForm>())
{
    setObjectName(QStringLiteral("SampleAttributes"));
    setMinimumSize(40, 40);
    setWhatsThis(QCoreApplication::translate("TSampleAttributesToolWindow", "Sample Attributes window"));
    m_form->setupUi(this);
    SampleAttributesInstance() = this;

    _InitMidiNoteCombos();
    connect(m_form->m_autoDetect, &QPushButton::clicked, this, &TSampleAttributesToolWindow::_DetectPitch);
    connect(m_form->m_create, &QToolButton::clicked, this, &TSampleAttributesToolWindow::_Create);
    connect(m_form->m_help, &QToolButton::clicked, this, &TSampleAttributesToolWindow::_Help);
    // The note-name format lives with the program's application object.
    if (QCoreApplication* application = QCoreApplication::instance();
        application && application->metaObject()->indexOfSignal("signalNewMidiNoteFormat()") >= 0)
        connect(application, SIGNAL(signalNewMidiNoteFormat()), this, SLOT(_InitMidiNoteCombos()));
    for (QComboBox* combo : {m_form->m_sampleKey, m_form->m_lowKey, m_form->m_highKey})
        connect(combo, &QComboBox::currentIndexChanged, this, &TSampleAttributesToolWindow::_SaveData);
    for (QSpinBox* spin : {m_form->m_sampleDetune, m_form->m_lowVelocity, m_form->m_highVelocity, m_form->m_gain})
        connect(spin, &QSpinBox::valueChanged, this, &TSampleAttributesToolWindow::_SaveData);

    const TWaveView* view = GetWaveNotificationCenter()->activeView();
    setDocument(view ? view->wave() : nullptr);
}

TSampleAttributesToolWindow::~TSampleAttributesToolWindow() = default;

QSize TSampleAttributesToolWindow::sizeHint() const
{
    return dockedSizeHint(TToolWindow::sizeHint());
}

QSize TSampleAttributesToolWindow::minimumSizeHint() const
{
    return TToolWindow::minimumSizeHint().expandedTo(QSize(250, 150));
}

void TSampleAttributesToolWindow::refresh()
{
    if (TSampleAttributesToolWindow* window = SampleAttributesInstance())
        window->loadFromDocument();
}

void TSampleAttributesToolWindow::_OnNewFocusedDocument(TDocument*, TDocument* newDocument)
{
    setDocument(qobject_cast<TWave*>(newDocument));
}

void TSampleAttributesToolWindow::setDocument(TWave* wave)
{
    if (m_wave)
        disconnect(m_wave, nullptr, this, nullptr);
    m_wave = wave;
    // Undo, redo and restores make another version current.
    if (wave)
        connect(wave, &TWave::signalHistoryCursorChange, this, &TSampleAttributesToolWindow::refresh);
    loadFromDocument();
}

void TSampleAttributesToolWindow::_Help()
{
    if (TAssistant* assistant = GetAssistant())
        assistant->ShowPage(QString::fromLatin1(kSampleAttributesHelpTopic));
}

void TSampleAttributesToolWindow::loadFromDocument()
{
    TSampleAttributesForm& form = *m_form;
    const std::shared_ptr<const TSamplerMetaData> data = m_wave ? m_wave->currentModel()->samplerData : nullptr;
    if (!data) {
        form.m_samplerMetaData->setEnabled(false);
        form.m_create->setText(QCoreApplication::translate("TSampleAttributesToolWindow", "Create"));
        form.m_create->setIcon(ThemedIcon(QStringLiteral("new 16")));
        form.m_create->setEnabled(m_wave != nullptr);
        return;
    }
    form.m_create->setText(QCoreApplication::translate("TSampleAttributesToolWindow", "Remove"));
    form.m_create->setIcon(ThemedIcon(QStringLiteral("delete 16")));
    form.m_create->setEnabled(true);
    form.m_samplerMetaData->setEnabled(true);
    const TSampleAttributesLoadGuard loading(m_loading);
    SampleAttributesSelectNote(form.m_sampleKey, data->unityNote);
    SampleAttributesSelectNote(form.m_lowKey, data->lowNote);
    SampleAttributesSelectNote(form.m_highKey, data->highNote);
    form.m_sampleDetune->setValue(data->fineTuneCents);
    form.m_lowVelocity->setValue(data->lowVelocity);
    form.m_highVelocity->setValue(data->highVelocity);
    form.m_gain->setValue(data->gain);
}

void TSampleAttributesToolWindow::_InitMidiNoteCombos()
{
    const std::array<std::pair<QComboBox*, int>, 3> combos = {
        {{m_form->m_sampleKey, 0}, {m_form->m_lowKey, 0}, {m_form->m_highKey, 1}}};
    for (const auto& [combo, firstNote] : combos) {
        const int remembered = combo->currentIndex() >= 0 ? SampleAttributesComboNote(combo)
                                                          : kSampleAttributesFallbackNote;
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int note = firstNote; note <= 127; ++note)
            combo->addItem(MidiNoteDisplayText(note), note);
        SampleAttributesSelectNote(combo, remembered);
    }
}

void TSampleAttributesToolWindow::_DetectPitch()
{
    if (!m_wave)
        return;
    const double frequency = DetectSelectionPitch(*m_wave, m_wave->editChannelMask());
    if (frequency <= 0.0)
        return;
    const TMusicalNote note = FrequencyToNote(frequency, PitchReferenceFrequency());
    // Each change saves through the controls.
    m_form->m_sampleDetune->setValue(note.cents);
    SampleAttributesSelectNote(m_form->m_sampleKey, note.midiNote());
}

void TSampleAttributesToolWindow::_SaveData()
{
    if (m_loading > 0 || !m_wave)
        return;
    const TRetainPtr<TWave> wave(m_wave.data());
    const std::shared_ptr<const TSamplerMetaData> stored = wave->currentModel()->samplerData;
    if (!stored)
        return;
    const TSampleAttributesForm& form = *m_form;
    TSamplerMetaData edited = *stored;
    // A combo without selection keeps the stored note.
    const auto noteOf = [](const QComboBox* combo, int32_t storedNote) {
        const int note = SampleAttributesComboNote(combo);
        return note >= 0 ? note : storedNote;
    };
    edited.unityNote = noteOf(form.m_sampleKey, stored->unityNote);
    edited.fineTuneCents = form.m_sampleDetune->value();
    edited.lowNote = noteOf(form.m_lowKey, stored->lowNote);
    edited.highNote = noteOf(form.m_highKey, stored->highNote);
    edited.lowVelocity = form.m_lowVelocity->value();
    edited.highVelocity = form.m_highVelocity->value();
    edited.gain = form.m_gain->value();
    const bool keyChanged = edited.unityNote != stored->unityNote;
    {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kSampleAttributesChanged);
        if (!(edited == *stored))
            transaction.writableModel().samplerData = std::make_shared<const TSamplerMetaData>(edited);
    }
    // After the edit is in place, so that listeners read the new key.
    if (keyChanged)
        emit wave->signalUpdatedMusicKey();
}

void TSampleAttributesToolWindow::_Create()
{
    if (!m_wave)
        return;
    const TRetainPtr<TWave> wave(m_wave.data());
    {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kSampleAttributesAdded);
        TWaveModel& model = transaction.writableModel();
        if (!model.samplerData) {
            model.samplerData = std::make_shared<const TSamplerMetaData>();
        } else {
            model.samplerData.reset();
            transaction.setUndoTextOverride(
                QCoreApplication::translate("TSampleAttributesToolWindow", "Sample Attributes Removed", "History"));
        }
        emit wave->signalUpdatedMusicKey();
        loadFromDocument();
    }
}

void InstallSampleAttributesToolWindow()
{
    TToolWindowHooks& hooks = ToolWindowHooks();
    hooks.createToolWindow = [previous = hooks.createToolWindow](const QByteArray& key) -> TToolWindow* {
        if (key == kSampleAttributesKey)
            return new TSampleAttributesToolWindow();
        return previous ? previous(key) : nullptr;
    };
}
