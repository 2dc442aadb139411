#pragma once

// The settings groups of the dialog layer, sections of "Preferences/
// General.dat" (with "LoadPaths" of the folder path registry): the
// placements of the modeless tool windows ("zz_ToolWindows"), the last
// options of the text report export ("TextReportArgs"), the screen capture
// dialog's values ("ScreenCapture") and the remembered choice of the
// file-overwriting question ("FileOverwritingProtocol"). The remembered
// answers of message boxes ("DialogUtil", a file of its own) belong to the
// application framework, whose message boxes read them. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
class TAutoSetting;
struct TArchiveKey;

// ---- "zz_ToolWindows": one section per registered tool window, under its
// name. Defaults are the window's values at registration.
struct TToolWindowPlacement
{
    QRect layout;           // "lay"
    int32_t location = 0;   // "loc"
    int32_t dockLevel = 0;  // "ndl"
    int32_t orientation = 0; // "ori"
    bool attached = false;  // "atr"
    bool hiddenFrame = false; // "hfr"
    bool nested = true;     // "nes"
};
// Registers a tool window by name (before the settings load, so that its
// stored placement is read) with its current values as the defaults;
// returns the record that the group reads and writes.
TToolWindowPlacement& RegisterToolWindowPlacement(const QByteArray& name, const TToolWindowPlacement& defaults);
// Null for a name that was never registered.
TToolWindowPlacement* FindToolWindowPlacement(const QByteArray& name);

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
