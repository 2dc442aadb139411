#pragma once

// APreset: the base of every preset and configuration object. It owns the
// identity of a preset class (its class key, folders and file suffix), the
// file and title of the current preset, the reference copy that tells
// whether the values changed since they were loaded or saved, the generic
// load and save of preset files, their folders and special files, preset
// lists and menus. A subclass adds its values and supplies the abstract
// operations. Main thread only; a preset handed to a worker is a clone.
//
// A preset file is a tagged archive whose root name is the class key; its
// section "pre" holds the common fields under "bas" ("ofn" the file path
// relative to the root of its domain, "Tit" the title) followed by the
// class's own keys. A class may store raw bytes instead.
//
// Folders: domain 0 is the user's presets of the class (the class folder
// below the settings folder, or below a custom root), domain 1 the current
// project's (empty for the default project); factory presets come from the
// program's resources (":/" + class folder) or the "Factory Presets" folder
// beside the program. Special files in the global root: ".__Default__" (the
// user default), "__last" + suffix (the last-used state), "__temp__0" to
// "__temp__4" (temporary stores); the factory default is always
// ":/" + class folder + "/defFactory.dat". A stored "ofn" is used only when
// it lies in one of the class's folders.

#include "lib.qtx/source/actions/custom_actions.h"
#include "foundation/paths/path.h"

#include <QtCore/QAnyStringView>
#include <QtCore/QByteArray>
#include <QtCore/QFlags>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QMenu;
class QWidget;
class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// Why a preset is loaded; travels on the archive's scope stack while the
// preset reads its file.
enum EPresetLoadContext : uint32_t {
    kLoadByUser = 0x001,          // an explicit choice; only these loads report a missing or damaged file
    kLoadUserDefault = 0x002,
    kLoadLastState = 0x004,
    kLoadReference = 0x008,       // the reference copy read from the preset's own file
    kLoadFactoryDefault = 0x020,
    kLoadByName = 0x080,
    kLoadProbe = 0x100,           // a search for an equal stored preset; never makes the file current
};
using FPresetLoadContexts = QFlags<EPresetLoadContext>;
Q_DECLARE_OPERATORS_FOR_FLAGS(FPresetLoadContexts)

// What the preset box loaded.
enum ETypePreset : int32_t { kPresetFile = 0, kPresetTempStore = 1, kPresetNew = 2, kPresetFactory = 3 };

// Handed to ap_setDefaultValues; the subclasses give it meaning.
enum EDefaultValues : int32_t { kDefaultsFromDialog = 0, kDefaultsFromPresetBox = 3 };

// What the Save As procedure fills and reads.
struct TPresetSaveContext
{
    TPresetCommandBinding shortcut; // copied from the preset box
    QString startFolder;            // where the save dialog opens
    QString chosenPath;             // the file chosen in the dialog
    bool defineShortcutAfterwards = false;
    bool confirmOverwrite = false;  // an existing file is replaced only after a yes
};

// The presets of a root: names relative to the root and absolute paths, of
// equal length.
using TPresetList = std::pair<QStringList, QStringList>;

// Menu ids: user presets from 0, factory presets from 100000, entries of the
// menu's owner from 200000.
inline constexpr int kFactoryPresetMenuBase = 100000;
inline constexpr int kOwnerMenuBase = 200000;
inline constexpr int kTempStoreCount = 5;
// The token that starts the name of a factory preset ("%factory%/Skip.dat").
extern const QString kFactoryToken;

class APreset
{
public:
    // Folders are relative to the settings location and get backslash
    // separators; an empty project class folder means the class folder.
    APreset(QAnyStringView classKey, QAnyStringView classFolder, QAnyStringView projectClassFolder = {},
            QAnyStringView customRoot = {});
    // Copies every field; the reference copy is shared, not duplicated.
    APreset(const APreset& other);
    APreset& operator=(const APreset& other);
    virtual ~APreset();

    // ---- Operations a subclass supplies or may change, in slot order.
    // 0 when the values equal the other's; 2 when this preset no longer
    // counts as the stored file at all; any other value when they differ.
    virtual int ap_compare(const APreset& other, int flags) const = 0;
    virtual std::unique_ptr<APreset> ap_clone() const = 0;
    // kind receives 0, or non-zero when the defaults are a stored user default.
    virtual std::unique_ptr<APreset> ap_createDefault(int* kind) const = 0;
    virtual bool ap_setDefaultValues(EDefaultValues kind, int extra) = 0;
    // The preset box keeps "Save" enabled although nothing changed.
    virtual bool ap_isSavableUnchanged() const { return false; }
    // Whether the values differ from those stored in the preset's file; a
    // preset that was never loaded or saved is never modified.
    virtual bool ap_isModified(int* state);
    virtual QString ap_lastStateName(const QString& suffix) const;
    // The title, else the file's base name; " *" appended when modified (a
    // preset that drifted from its file, state 2, is detached first).
    virtual QString ap_displayTitle(bool markModified);
    virtual QString ap_title() const { return m_title; }
    virtual QString ap_contentsToTitle() const { return {}; }
    virtual bool ap_hasTitle() const { return true; }
    // "Factory Default Settings": the title of a preset equal to a fresh default.
    virtual QString ap_defaultTitle() const;
    virtual QString ap_fallbackTitle() const { return {}; }
    virtual bool ap_load(const QString& path, bool makeCurrent, FPresetLoadContexts context, bool showError);
    // Asked first by ap_save; false saves nothing.
    virtual bool ap_canSave(QWidget* parent, const QString& path, FPresetLoadContexts context);
    // Asks for a file to save to and checks that it lies in its domain's root.
    virtual bool ap_askSavePath(QWidget* parent, const QString& defaultName, const QByteArray& extension,
                                TPresetSaveContext& context);
    // With bytesOut the archive goes there instead of into the file.
    virtual bool ap_save(QWidget* parent, const QString& path, FPresetLoadContexts context, bool makeCurrent,
                         QByteArray* bytesOut);
    virtual bool ap_usesRawData() const { return false; }
    virtual bool ap_writeRawData(QByteArray* out) const { (void)out; return false; }
    virtual bool ap_readRawData(const QByteArray& bytes) { (void)bytes; return false; }
    virtual bool ap_canMatchDefault() const { return true; }
    // The file's base name, else a stored preset with the same values (with
    // matchFiles), else a description of the values.
    virtual QString ap_composeTitle(bool matchFiles, QString* pathOut) const;
    virtual bool ap_hasOwnTitle() const { return false; }
    virtual void ap_hook() {}
    virtual void ap_dropReference() { m_reference.reset(); }
    virtual void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const = 0;
    // False when the section under the key is absent.
    virtual bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) = 0;
    virtual void ap_titleChanged(const QString& title) { (void)title; }

    // ---- Identity.
    // Assigns only what changed; any change forgets the file and recomposes
    // the title.
    void setIdentity(QAnyStringView classKey, QAnyStringView classFolder, QAnyStringView projectClassFolder,
                     QAnyStringView extension);
    // An empty text becomes "dat". Returns whether the extension changed.
    bool setExtension(QAnyStringView extension);
    // Domain 1 is the project class folder, any other the class folder.
    void setClassFolder(int domain, const QString& folder);
    const QString& classFolder(int domain) const { return domain == 1 ? m_projectClassFolder : m_classFolder; }
    void setCustomRoot(const QString& folder);
    const QString& customRoot() const { return m_customRoot; }
    const QByteArray& classKey() const { return m_classKey; }
    const QByteArray& extension() const { return m_extension; }
    // 0 binary records (default), 1 XML.
    uint32_t archiveFormat() const { return m_archiveFormat; }
    void setArchiveFormat(uint32_t format) { m_archiveFormat = format; }
    // While false, saving is refused in the test modes of the program.
    void setSaveInTestRuns(bool allowed) { m_saveInTestRuns = allowed; }
    bool spareFlag() const { return m_spareFlag; }
    void setSpareFlag(bool flag) { m_spareFlag = flag; }

    // ---- File, title and the reference copy.
    const QString& filePath() const { return m_filePath; }
    // Sets the file path field (the reference copy of another file goes).
    const QString& setFilePath(const QString& path);
    void setTitle(const QString& title) { m_title = title; }
    // Detaches the preset from its file: no file path, no reference copy.
    void forgetFile();
    void takeReference();
    bool hasReference() const { return m_reference != nullptr; }
    const std::shared_ptr<APreset>& reference() const { return m_reference; }
    void updateTitle(bool matchFiles);
    // Whether the file lies in the class's factory presets.
    bool isFactoryFile() const;
    bool isLastStateLoaded() const { return m_lastStateLoaded; }
    // A stored preset with the same values: its title and path; otherwise
    // "Default" or the default title when the values are the defaults, else
    // the fallback title. Project presets first, then global, then factory.
    QString findMatchingPreset(QString* pathOut) const;

    // ---- Saving.
    // Save to the current file when it lies in its domain's root, else Save As.
    bool saveOrSaveAs(QWidget* parent, TPresetSaveContext& context, const QString& proposedName);
    bool saveAs(QWidget* parent, TPresetSaveContext& context, const QString& proposedName);
    // The current file's folder, else the preferred folder, as long as it
    // exists inside the root of its domain; else that root.
    QString initialSaveFolder(const QString& preferredFolder) const;

    // ---- Folders and names.
    // 0 the global root, 1 the project root (empty without project folder).
    QString presetRoot(int domain) const;
    QString factoryRoot() const;
    QString factoryFolder() const;
    QString lastStatePath(const QString& suffix) const;
    QString defaultPresetPath() const;
    QString tempStorePath(int n) const;
    QString factoryDefaultPath() const;
    // The name with the extension as suffix: a factory name in the factory
    // folder, else the project preset of that name when it exists, else the
    // global one. Empty when the root it needs is empty.
    TPath makePresetPath(const QString& name) const;
    // The path of an existing file for the name (as given, with "dat", or
    // through makePresetPath); empty when none exists.
    QString resolvePresetPath(const QString& name) const;
    // The current file relative to its root ("%factory%/..." for a factory file).
    QString relativeName() const;

    // The common fields in a section under the key.
    void writeCommon(TArchiveSerializer& writer, TArchiveKey key) const;
    // False when the section is absent.
    bool readCommon(TArchiveDeserializer& reader, TArchiveKey key);

    // ---- Loading and saving by name and the special files.
    bool loadByName(const QString& name, FPresetLoadContexts context, bool showError);
    bool loadByFileName(const QString& name, FPresetLoadContexts context, bool showError);
    bool loadFactoryDefault();
    bool loadDefaultPreset();
    bool saveAsDefault(QWidget* parent);
    void deleteDefaultPreset();
    bool hasDefaultPreset() const;
    // Loads at most once per object unless forced; the factory default
    // stands in for a missing last state without suffix.
    bool loadLastState(bool force, const QString& suffix);
    bool saveLastState(QWidget* parent, const QString& suffix);
    bool applyQuickPreset(QWidget* parent, const QString& name);

    // ---- Lists and menus.
    TPresetList listPresets(int domain) const;
    // A stand-alone presets menu (factory presets in a sub-menu); the
    // caller owns it.
    QMenu* buildPresetMenu(QWidget* parent, int menuContext);
    bool popupPresetMenu(QWidget* parent, const QPoint& position);
    // The "Store Temporarily" and "Restore" sub-menus.
    void addTempStoreMenus(QMenu* menu);
    // The path behind a menu id of the lists that built the menu.
    QString presetPathOfMenuId(const TPresetList& userList, const TPresetList& factoryList, int id,
                               ETypePreset* type) const;

private:
    QString ownFileRootFor(const QString& path) const;
    bool isInsideClassFolders(const QString& path) const;
    QMenu* buildPresetMenu(QWidget* parent, TPresetList& userList, TPresetList& factoryList);

    QByteArray m_classKey;
    QString m_filePath; // backslash separators
    QString m_title;
    QString m_customRoot;
    QString m_classFolder;
    QString m_projectClassFolder;
    QByteArray m_extension;
    uint32_t m_archiveFormat = 0;
    bool m_lastStateLoaded = false;
    bool m_spareFlag = false;
    bool m_saveInTestRuns = false;
    std::shared_ptr<APreset> m_reference;
};

// The domain of a preset path: 1 inside the current project's folders, else 0.
int PresetDomainOfPath(const QString& path);

// Adds the presets of the preset's domains to the menu, ids from baseId
// (project presets first, with their icon); with factory, the global root
// alone (the caller points the custom root at the factory root). Returns the
// listed presets in id order.
TPresetList FillPresetMenu(const APreset& preset, QMenu* menu, int baseId, bool factory);

// Whether the path's folder is the root or lies inside it (case-sensitive);
// otherwise the user is told where presets may go. Creates the root.
bool CheckValidPresetPath(const QString& root, const QString& path);

// "Organize Presets...": shows the folder in the file manager with a hint,
// and lists it anew next time.
void ExplorePresets(const QString& folder);

// Where a new preset file goes: the path and its domain (0 global, 1
// project, -1 none); sets the context's define-shortcut flag. The save
// preset dialog installs itself; without it a file dialog asks.
struct TPresetSavePathAnswer
{
    QString path;
    int domain = -1;
};
using TPresetSavePathAsker =
    std::function<TPresetSavePathAnswer(QWidget* parent, const QString& globalRoot, const QString& projectRoot,
                                        TPresetSaveContext& context, const QString& defaultName,
                                        const QByteArray& extension)>;
void SetPresetSavePathAsker(TPresetSavePathAsker asker);
TPresetSavePathAnswer AskPresetSavePath(QWidget* parent, const QString& globalRoot, const QString& projectRoot,
                                        TPresetSaveContext& context, const QString& defaultName,
                                        const QByteArray& extension);
