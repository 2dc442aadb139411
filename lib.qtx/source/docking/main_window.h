#pragma once

// TMainWindow: the base of every top-level window with menus and command
// bars of its own (the main workspace, document workspaces, control windows,
// modeless tool windows, the small monitoring windows). It adds to
// QMainWindow the window's menu and command-bar builder with its action
// registry, a window key that names the help page and the saved state, the
// command bars sorted for the menu that shows and hides them, the recent-file
// and recent-project sub-menus, the standard window commands, the close
// protocol of the application's last window, and the capture and restore of
// the window's inner state that window layouts nest.
//
// What belongs to higher layers (save-all, window layouts, workspaces, the
// recent-file menus, the layout dump) is reached through MainWindowHooks().
// A TMainWindow deletes itself when closed. Main thread only.

#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/application/path_vector.h"
#include "lib.qtx/source/docking/main_window_inner_state.h"
#include "lib.qtx/source/documents/controllable_parameter_proxy.h"
#include "lib.qtx/source/documents/doc_type.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QMainWindow>

#include <cstdint>

class QAbstractButton;
class QMenu;
class TActionRegistry;
class TArchiveDeserializer;
class TArchiveSerializer;
class TCommandBar;
struct TCommandDescriptor;
struct TMenuAndBarBuilderHelper;

// What a file chooser is for: 0 to 2 open, 3 to 5 save.
enum class EFileAction : int32_t {
    kOpen = 0,
    kOpenSafeMode = 1,
    kImport = 2,
    kSave = 3,
    kSaveAs = 4,
    kExport = 5,
};
Q_DECLARE_METATYPE(EFileAction)

// The native-message handler of a custom caption bar; true when it consumed
// the message. Windows have none until the caption bar exists.
class ICustomFrameHandler
{
public:
    virtual ~ICustomFrameHandler() = default;
    virtual bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) = 0;
};

class TMainWindow : public QMainWindow, public AControllableParameterProxy
{
    Q_OBJECT

public:
    // Window state flags of the inner state.
    static constexpr qint32 kStateMinimized = 1;
    static constexpr qint32 kStateMaximized = 2;
    static constexpr qint32 kStateFullScreen = 4;

    // registryName and registryOption make the window's action registry;
    // menuBarKey names the menu the builder puts in the menu bar;
    // builderOption is the builder's menu context.
    TMainWindow(QWidget* parent, const QByteArray& registryName, int registryOption, Qt::WindowFlags flags,
                const QString& title, const QByteArray& windowName, const QByteArray& menuBarKey,
                int builderOption);
    ~TMainWindow() override;

    TMenuCommandBarBuilder& commandBarBuilder() { return m_builder; }
    TActionRegistry* actionRegistry() const { return m_builder.registry(); }
    // A command handler's state report to the window's registry: true when
    // the command is to run now, false in an update pass.
    bool reportCommandState(bool enabled, uint8_t checked = 255) const;
    // The name given at construction; the section key of the inner state's extras.
    const QByteArray& windowName() const { return m_windowName; }
    // The window name, with "window_" in front unless it contains "window".
    const QByteArray& windowKey() const { return m_windowKey; }
    const QString& title() const { return m_title; }
    const QByteArray& fileMenuKey() const { return m_fileMenuKey; }
    void SetFileMenuKey(const QByteArray& key) { m_fileMenuKey = key; }
    const QByteArray& projectMenuKey() const { return m_projectMenuKey; }
    // A key containing "SubMenuProject" names a sub-menu of the file menu.
    void setProjectMenuKey(const QByteArray& key) { m_projectMenuKey = key; }
    // Sorted by kind, then by title (case-insensitive).
    const QList<TCommandBar*>& commandBars() const { return m_commandBars; }
    int lastWindowState() const { return m_lastWindowState; }
    void setLastWindowState(int state) { m_lastWindowState = state; }
    ICustomFrameHandler* customFrameHandler() const { return m_customFrameHandler; }
    // The window does not own the handler.
    void setCustomFrameHandler(ICustomFrameHandler* handler) { m_customFrameHandler = handler; }

    // --- virtual operations, in slot order (slots 11 to 21 are below) ---
    // The application's main window returns its "ActActivateMainWindow".
    virtual QAction* MainWindowAction() const;
    // The object a forwarded command acts on: the window itself.
    virtual QObject* ForwardTarget(const TCommandDescriptor* descriptor, const QVariant& data);
    // The window key; withExtension appends ".html" unless it is there
    // (any case). latin1, when given, receives the same as Latin-1 bytes.
    virtual QString HelpPageName(bool withExtension, QByteArray* latin1 = nullptr) const;
    virtual void PopupMenuAt(const QPoint& globalPoint);
    virtual void PopupAlternateMenuAt(const QPoint& globalPoint);
    // The file menu refreshes its recent files and the project menu its
    // recent projects each time it is about to show.
    virtual void ConnectMenu(QMenu* menu, const QByteArray& menuKey);
    virtual QObject* AuxiliaryObject() const;
    virtual void WriteInnerStateExtras(TArchiveSerializer& writer, const QByteArray& sectionKey) const;
    virtual bool ReadInnerStateExtras(TArchiveDeserializer& reader, const QByteArray& sectionKey);
    virtual void ActivationChanged(bool active);

    // --- inner state ---
    TWindowInnerState SaveInnerState() const;
    // True when Qt took both the geometry and the main-window state.
    // matchesScreen (when given) tells whether the record was made on the
    // window's current screen in the window's current maximized or full
    // screen state.
    bool RestoreInnerState(const TWindowInnerState& state, bool* matchesScreen = nullptr, bool checkScreen = true);

    // --- command bars ---
    void AddCommandBar(TCommandBar* bar);
    void AddCommandBar(TCommandBar* bar, Qt::ToolBarArea area);
    // False when the window had the bar (now taken off); true when it never
    // had it, and the caller deletes it.
    bool RemoveCommandBar(TCommandBar* bar);

    // The registry's descriptor of the TAction that sent the current
    // signal; null when the sender is none.
    const TCommandDescriptor* SenderActionDescriptor() const;

    // --- AControllableParameterProxy: no parameters of its own ---
    void setParameterValue(const TControllableParameter& parameter, double value, int mode) override;
    void triggerParameter(const TControllableParameter& parameter) override;
    double parameterValue(const TControllableParameter& parameter) const override;

public slots:
    virtual void _SetBestFocus();
    void _ActActivateMainWindow();
    void _ActivateWindow();
    void _ActSaveGlobalDefaultLayout();
    void _ActExploreMultiLayoutPresets();
    int _UpdateFileMenu();
    int _UpdateProjectMenu();
    virtual void _ActActivateWindow();
    virtual void _ActAbout();
    virtual void _ActFolderPref(int page = 0);
    virtual void _Help(int unused = 0);
    void _ActCheckHelpLink();
    virtual void _ActCallDevelopmentFunction1();
    virtual void _ActCallDevelopmentFunction2();
    virtual void _ActCallDevelopmentFunction3();
    void _ActDumpObjectStructure();
    void _ActDumpLayoutStructure();
    virtual void _ActHelpAboutCurrentWindow();
    void _ActHelpAboutWindow(int value = 0);
    virtual int _MenuInsertPoint(TMenuAndBarBuilderHelper* helper);
    virtual bool _WantedFiles(EFileAction action, EDocType type, const TPathVector& paths);
    void _ForwardActionSimple();
    void _ForwardAction();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void changeEvent(QEvent* event) override;

private:
    void sortCommandBars();
    QMenu* findMenu(const QByteArray& key) const;

    TMenuCommandBarBuilder m_builder;
    QByteArray m_fileMenuKey;
    QByteArray m_projectMenuKey;
    QByteArray m_windowName;
    QByteArray m_windowKey;
    QString m_title;
    QList<TCommandBar*> m_commandBars;
    int m_lastWindowState = 0;
    ICustomFrameHandler* m_customFrameHandler = nullptr;
};

// The application's top-level TMainWindows, the most recently activated
// first (the application's main window keeps its place).
const QList<TMainWindow*>& TopWindowList();

// Calls "_ActActivateWindow" of the application's main window from a
// zero-delay single-shot timer.
void ActivateWindowAction();
// The button's clicked() goes to the window's _Help.
void ConnectHelpButton(QWidget* window, QAbstractButton* button);
// Shows and raises the window of the widget (and activates it when asked).
void BringToFront(QWidget* window, bool activate);
// The screen number in Qt's saved geometry (record versions up to 2); -1
// for bytes too short, another magic number or a later version.
int ScreenNumberOfGeometry(const QByteArray& geometry);
