#pragma once

// What the main workspace's general commands ask of the layers above the
// main window: the backstage view's pages, the audio-file and montage
// editors with their dialogs and processes, the montage inspector, the
// meters, the plug-in windows, the ribbon, the clipboards, the preferences
// those layers keep and the developer tools. Documents travel as
// TDocument, audio objects as plain QObject pointers. The program installs
// its implementation at start-up; without one every request goes nowhere
// and every query gives the neutral answer of its default body. Main thread
// only.
//
// Beside it, the few services of their own that the commands keep until
// their subsystems exist: the spectrum editor's settings group, the audio
// connections' attention state, the montage inspector's target and the
// addresses of the help links.

#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

class QLocale;
class QObject;
class QWidget;
class TDocument;

// The audio-file processes that the "ActExplicit" commands run with a preset.
enum class EExplicitProcess : int {
    Gain,
    Normalize,
    LevelEnvelope,
    LoudnessNormalizing,
    PitchBend,
    TimeStretch,
    Silence,
    BleepCensor,
    PitchCorrection,
};

class IMainWorkspaceCommandServices
{
public:
    virtual ~IMainWorkspaceCommandServices() = default;

    // --- the backstage view ---
    // Shows the backstage at a page and sub-page; the view applies the
    // general preferences that redirect the open and save-as pages.
    virtual void openBackstagePage(QWidget* /*window*/, int /*page*/, int /*subPage*/) {}
    // The document kind a backstage menu action stands for; 0 for none.
    virtual int backstageActionKind(const QObject* /*action*/) const { return 0; }
    // The kind the backstage derives from the document manager's last used type.
    virtual int lastUsedDocumentKind() const { return 0; }

    // --- documents ---
    // The active document view and its document; by default the ones the
    // document views recorded as active.
    virtual QWidget* activeDocView() const;
    virtual TDocument* activeDocument() const;
    // The active document of a kind (1 audio file, 2 montage): the
    // notification centre's when the program tells it, else the active
    // document when it is of that kind.
    virtual TDocument* activeDocumentOfKind(int kind) const;
    // The document of the most recently active montage view.
    virtual TDocument* lastMontage() const;
    // A new audio document made like the given one.
    virtual TRetainPtr<TDocument> newWaveLike(TDocument* /*wave*/) { return {}; }
    // The montage view's new-montage-like operation.
    virtual void newMontageLike(TDocument* /*montage*/) {}
    // The montage's own save-as; false when it did not handle it.
    virtual bool saveMontageAs(QWidget* /*parent*/, TDocument* /*montage*/) { return false; }
    virtual void createMontageFromOpenWaves(QWidget* /*parent*/) {}
    // A document made from the audio clipboard, resp. the montage clipboard;
    // null when it holds nothing.
    virtual TRetainPtr<TDocument> audioClipboardDocument() { return {}; }
    virtual TRetainPtr<TDocument> montageClipboardDocument() { return {}; }

    // --- dialogs of the editors ---
    virtual void editDocumentMetadata(QWidget* /*parent*/, TDocument* /*document*/) {}
    virtual void editMarkerNaming(QWidget* /*parent*/, QObject* /*audioObject*/) {}
    // The sample-format editor on the audio file's current pattern (options
    // 4 and 5); a confirmed pattern is applied to the file.
    virtual void editSamplePattern(QWidget* /*parent*/, TDocument* /*wave*/) {}
    virtual void editMontageMetaNormalizer(QWidget* /*parent*/, TDocument* /*montage*/) {}
    virtual void editColors(QWidget* /*parent*/) {}
    virtual void editPluginSettings(QWidget* /*parent*/) {}
    virtual void editSpectrumDisplaySettings(QWidget* /*parent*/) {}
    virtual void editRainbowSettings(QWidget* /*parent*/) {}
    virtual void importFromAudioCd(QWidget* /*parent*/) {}
    virtual void openBatchFileConversion(QWidget* /*parent*/) {}
    virtual void renameControlWindows(QWidget* /*parent*/) {}

    // --- processes with a preset ---
    // The channel choice of the audio file's view, and the global one.
    virtual int viewChannelChoice(TDocument* /*wave*/) const { return 0; }
    virtual int globalChannelChoice() const { return 0; }
    // The process entry of the audio-file editor; the document may be null.
    virtual void runProcessWithPreset(EExplicitProcess /*process*/, QWidget* /*parent*/, TDocument* /*wave*/,
                                      const QString& /*presetPath*/, int /*channelChoice*/)
    {
    }
    virtual void montagePitchCorrectionWithPreset(TDocument* /*montage*/, const QString& /*presetPath*/) {}

    // --- the montage inspector ---
    virtual bool hasActiveClip(TDocument* /*montage*/) const { return false; }
    virtual bool inspectorHasFocusedTrack(TDocument* /*montage*/) const { return false; }
    virtual void focusTrackOfActiveClip(TDocument* /*montage*/) {}

    // --- plug-in windows ---
    // Whether the plug-in windows took the switch.
    virtual bool switchToPluginWindow() { return false; }
    // When the inspector frame is visible and its effect rack holds
    // plug-ins, the switch to that rack's plug-in window.
    virtual void switchToInspectorRackPluginWindow() {}

    // --- meters and ribbon ---
    // By default the floating meters are the listed meter windows: possible
    // while one exists; the toggle hides them all when one shows, else shows
    // them all.
    virtual bool floatingMetersPossible() const;
    virtual void toggleFloatingMeters();
    virtual void activateRibbonTab(QWidget* /*window*/, int /*index*/) {}

    // --- preferences kept above ("GeneralPref", "WavePref", "MontagePref",
    // "AudioMontageMain"); an invalid value when not kept ---
    virtual QVariant preference(const QByteArray& /*group*/, const QByteArray& /*key*/) const { return {}; }
    virtual void setPreference(const QByteArray& /*group*/, const QByteArray& /*key*/, const QVariant& /*value*/) {}

    // --- the application ---
    virtual void openAcceptanceTesting(QWidget* /*window*/) {}
    virtual void generateScriptDocumentation() {}
    virtual void openMidiProtocolTester() {}
    virtual void openValueMonitoring() {}
    virtual void openAudioQueueMonitoring() {}
};

// Null restores the default. Not owned; written at start-up.
void InstallMainWorkspaceCommandServices(IMainWorkspaceCommandServices* services);
IMainWorkspaceCommandServices& MainWorkspaceCommandServices();

// The spectrum editor's settings group "SpectrumEdit".
struct TSpectrumEditSettings
{
    bool tip = true;       // "tip": the editing tip shows
    bool autoPlay = false; // "autoPlay": spectral edits play when done
};
TSpectrumEditSettings& SpectrumEditSettings();
// Marks the group to be written at exit.
void SpectrumEditSettingsChanged();

// The audio connections' state that the preference commands read: whether
// the connections need the user's attention, and the tab the connections
// page opens on next (1 the input tab).
struct TAudioConnectionsAttention
{
    bool needsAttention = false;
    std::optional<int> pendingTab;
};
TAudioConnectionsAttention& AudioConnectionsAttention();

// The montage inspector's target for a montage: 0 clip, 1 track, 2 track
// group, 3 output track; -1 when it shows none.
int InspectorTarget(const QObject* montage);
void SetInspectorTarget(QObject* montage, int target);

// The addresses of the maker's redirect service and legal-notices page, in
// the settings group "HelpLinks" ("redirect", "legal").
struct THelpLinkSettings
{
    QString redirectAddress;
    QString legalNoticesAddress;
};
THelpLinkSettings& HelpLinkSettings();
// The language code of help links for a locale: "ZH", "FR", "DE", "IT",
// "JP", "ES", else "EN".
QString HelpLinkLanguage(const QLocale& locale);
// The redirect address with "/goto/?id=<id>&lang=<code>&plc=HM" for the
// application's locale.
QString HelpLinkUrl(int linkId);
// Opens the link with the desktop's URL handler.
void OpenHelpLink(int linkId);
