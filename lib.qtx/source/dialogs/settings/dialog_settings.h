#pragma once

// The settings groups of the dialog layer, sections of "Preferences/
// General.dat" (with "LoadPaths" of the folder path registry): the
// records of the tool windows ("zz_ToolWindows"), the last
// options of the text report export ("TextReportArgs"), the screen capture
// dialog's values ("ScreenCapture") and the remembered choice of the
// file-overwriting question ("FileOverwritingProtocol"). The remembered
// answers of message boxes ("DialogUtil", a file of its own) belong to the
// application framework, whose message boxes read them. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
class TAutoSetting;
struct TArchiveKey;

// ---- "zz_ToolWindows": one section per tool-window factory, under its
// name, in the order the factories registered. Each factory reads and
// writes its own record inside that section: the record belongs to the
// docking engine. Factories register before the settings load.
class IToolWindowRecordOwner
{
public:
    virtual QByteArray toolWindowName() const = 0;
    // The record as a section under the name.
    virtual void writeToolWindowRecord(TArchiveSerializer& writer) const = 0;
    // False when a stored record was refused; the record is then unchanged.
    virtual bool readToolWindowRecord(TArchiveDeserializer& reader) = 0;

protected:
    ~IToolWindowRecordOwner() = default;
};
void RegisterToolWindowRecordOwner(IToolWindowRecordOwner* owner);
void UnregisterToolWindowRecordOwner(IToolWindowRecordOwner* owner);

// ---- "TextReportArgs": "options", a section with the medium "med", the
// format "fmt" and the labels flag "lab".
struct TReportMedium
{
    // 0 clipboard, 1 print preview, 2 file in the temporary folder, 3 a
    // specific file.
    int32_t type = 2;
    // 0 nothing, 1 open, 2 reveal in the file manager, 3 copy the path.
    int32_t fileAction = 2;
    // Used with type 3.
    QString filePath;

    void write(TArchiveSerializer& writer, TArchiveKey key) const;
    void read(TArchiveDeserializer& reader, TArchiveKey key);
};
struct TTextReportOptions
{
    TReportMedium medium;
    // 0 text, 1 csv, 2 PDF, 3 XML, 4 HTML, 5 Open Office, 6 print preview, 7 Markdown.
    int32_t format = 4;
    bool labels = true;
};
TTextReportOptions& TextReportOptions();

// ---- "ScreenCapture".
struct TScreenCaptureSettings
{
    int32_t destination = 0;                 // "Destination"
    bool openPicture = true;                 // "OpenPicture"
    QByteArray defaultExtension = "jpg";     // "DefExtension"
};
TScreenCaptureSettings& ScreenCaptureSettings();

// ---- "FileOverwritingProtocol": "lovp", the remembered choice.
int32_t& FileOverwritingChoice();

// The groups of this file, in list order.
TAutoSetting& ToolWindowsGroup();
TAutoSetting& TextReportArgsGroup();
TAutoSetting& ScreenCaptureGroup();
TAutoSetting& FileOverwritingProtocolGroup();

// Makes sure the groups and the scoped state tags of the dialog layer are
// registered; the start-up calls it through InstallDialogHooks.
void RegisterDialogSettingsGroups();

// Shared constants of the widget layer: the knob's painting colour and the
// origin of the mouse observer's hint display.
inline constexpr QRgb kKnobPaintColor = 0xFF424242u;
inline constexpr QPoint kMouseHintOrigin{0, 0};
