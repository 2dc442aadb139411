#pragma once

// APreset: the base of every preset and configuration object. It owns the
// identity of a preset class (its class key, folders and file suffix), the
// file and title of the current preset, the reference copy that tells
// whether the values changed since they were loaded or saved, and the
// generic load and save of preset files. A subclass adds its values and
// supplies the abstract operations. Main thread only; a preset handed to a
// worker is a clone.
//
// A preset file is a tagged archive whose root name is the class key; its
// section "pre" holds the common fields under "bas" ("ofn" the file path
// relative to the preset root, "Tit" the title) followed by the class's own
// keys.

#include <QtCore/QAnyStringView>
#include <QtCore/QByteArray>
#include <QtCore/QFlags>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class TArchiveDeserializer;
class TArchiveSerializer;
class QWidget;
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
    // Whether the values differ from those stored in the preset's file; a
    // preset that was never loaded or saved is never modified.
    virtual bool ap_isModified(int* state);
    virtual QString ap_title() const { return m_title; }
    virtual QString ap_contentsToTitle() const { return {}; }
    virtual bool ap_hasTitle() const { return true; }
    virtual bool ap_load(const QString& path, bool makeCurrent, FPresetLoadContexts context, bool showError);
    // Asked first by ap_save; false saves nothing.
    virtual bool ap_canSave(QWidget* parent, const QString& path, FPresetLoadContexts context);
    // With bytesOut the archive goes there instead of into the file.
    virtual bool ap_save(QWidget* parent, const QString& path, FPresetLoadContexts context, bool makeCurrent,
                         QByteArray* bytesOut);
    virtual QString ap_composeTitle(bool matchFiles, QString* pathOut) const;
    virtual bool ap_hasOwnTitle() const { return false; }
    virtual void ap_dropReference() { m_reference.reset(); }
    virtual void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const = 0;
    // False when the section under the key is absent.
    virtual bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) = 0;
    virtual void ap_titleChanged(const QString& title) { (void)title; }

    // ---- Identity.
    // Assigns only what changed (folders compared without regard to case);
    // any change forgets the file and recomposes the title.
    void setIdentity(QAnyStringView classKey, QAnyStringView classFolder, QAnyStringView projectClassFolder,
                     QAnyStringView extension);
    // An empty text becomes "dat". Returns whether the extension changed.
    bool setExtension(QAnyStringView extension);
    // Domain 1 is the project class folder, any other the class folder.
    void setClassFolder(int domain, const QString& folder);
    const QString& classFolder(int domain) const { return domain == 1 ? m_projectClassFolder : m_classFolder; }
    void setCustomRoot(const QString& folder) { m_customRoot = folder; }
    const QString& customRoot() const { return m_customRoot; }
    const QByteArray& classKey() const { return m_classKey; }
    const QByteArray& extension() const { return m_extension; }
    // 0 binary records (default), 1 XML.
    uint32_t archiveFormat() const { return m_archiveFormat; }
    void setArchiveFormat(uint32_t format) { m_archiveFormat = format; }
    // While false, saving is refused in the test modes of the program.
    void setSaveInTestRuns(bool allowed) { m_saveInTestRuns = allowed; }

    // ---- File, title and the reference copy.
    const QString& filePath() const { return m_filePath; }
    const QString& setFilePath(const QString& path);
    void setTitle(const QString& title) { m_title = title; }
    // Detaches the preset from its file: no file path, no reference copy.
    void forgetFile();
    void takeReference();
    bool hasReference() const { return m_reference != nullptr; }
    void updateTitle(bool matchFiles);

    // ---- Folders: 0 the user's presets below the settings location, 1 the
    // current project's (empty while no project has a preset folder).
    QString presetRoot(int domain) const;

    // The common fields in a section under the key.
    void writeCommon(TArchiveSerializer& writer, TArchiveKey key) const;
    // False when the section is absent. A stored file that no longer exists
    // leaves the preset without a file.
    bool readCommon(TArchiveDeserializer& reader, TArchiveKey key);

private:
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
