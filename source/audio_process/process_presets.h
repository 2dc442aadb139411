#pragma once

// What every process with presets shares: the settings group that
// registers its window command ("Act" + name) and its preset command
// ("ActExplicit" + name) with the preset system at start-up, the window
// command's single process window, and the common start of a run (busy
// check, range, channel display mode). Main thread.

#include "source/audio_objects/audio_range.h"

#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/widgets/window_activation.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class APreset;
class TWave;

// Sort key of the registration groups; all of them load in name order.
inline constexpr int32_t kProcessPresetSortKey = 200;

// A settings group of kind 4 named "AutoRegisterPreset" + window command +
// configuration class; it stores nothing, and its start-up hook registers
// window command -> preset command and preset command -> preset command,
// each with the factory.
class TProcessPresetRegistration final : public TAutoSetting
{
public:
    using TFactory = std::function<APreset*()>;

    TProcessPresetRegistration(const QByteArray& windowCommand, const QByteArray& presetCommand,
                               const char* configurationClass, TFactory factory);

    void loadHook(TArchiveDeserializer* reader) override;
    void saveHook(bool force, TArchiveSerializer* writer) override;

    static QByteArray groupName(const QByteArray& windowCommand, const char* configurationClass);

private:
    QByteArray m_windowCommand;
    QByteArray m_presetCommand;
    TFactory m_factory;
};

// Start-up registration of the process commands. A static registration
// object in this static library could be dropped by the linker, so none is
// made during static initialisation: each process's own file defines
//     const TProcessPresetRegistration& <Process>PresetRegistration();
// returning a function-local static row (declared in the process's own
// header), and RegisterProcessPresets calls every such function. A new
// process adds its include and its one call to RegisterProcessPresets
// (process_presets.cpp). The program calls RegisterProcessPresets once,
// before the settings are loaded, so the rows' start-up hooks run with the
// settings; further calls do nothing new.
void RegisterProcessPresets();

// The range a process runs over, or nothing when the document is busy
// (which the document reports itself): the selection, the whole file when
// the preference says so, or an empty range.
std::optional<TAudioRange> ProcessRunRange(TWave& document);

// 1 when the active audio-file window shows mid/side, else 0.
int32_t ActiveProcessStereoMode();

// A preset command's menu entry: the preset at path (native separators;
// ".dat" added when the file is missing without it) is loaded into the
// configuration and the process runs on the document with the stereo mode.
// False, running nothing, without a document or when the preset does not load.
bool RunExplicitPreset(TWave* document, int32_t stereoMode, const QString& path, APreset& configuration,
                       const std::function<void(TWave& document, int32_t stereoMode)>& run);
// The same on the active audio file and its window's channel display mode.
bool RunExplicitPresetOnActiveFile(const QString& path, APreset& configuration,
                                   const std::function<void(TWave& document, int32_t stereoMode)>& run);

// The one window of a process: the main workspace's child with the object
// name and the class, made (parented to the workspace) when there is none,
// then shown and brought to the front with activation.
template <typename TWindow>
TWindow* ShowProcessWindow(const QString& objectName, QWidget* workspace = TMainWorkspace::instance())
{
    TWindow* window = workspace ? workspace->findChild<TWindow*>(objectName) : nullptr;
    if (!window) {
        window = new TWindow(workspace);
        window->setObjectName(objectName);
    }
    window->show();
    BringWindowToFront(window, true);
    return window;
}
