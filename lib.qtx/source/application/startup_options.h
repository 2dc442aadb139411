#pragma once

// The record the process start-up fills before the application object
// exists; the application core keeps a copy of it for the whole run.

#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>

class QObject;
class TApplication;
class TProject;

struct TStartupOptions
{
    QString productName;             // "Korvane"
    QString productAndEdition;       // "Korvane Zentho"
    QString shortProductName;        // "Korvane"
    QString productEditionWord;      // "KorvaneZentho"
    QString compactApplicationKey;   // "KorvaneZentho12": suffix of the "CachePath" settings key
    QString singleInstanceKey;       // "KorvaneZentho-12" ("-oneShot" appended in runs without user interface)
    QString organisationName;        // "Halvorn"
    QString organisationDomain;
    QString applicationName;         // "Korvane Zentho 12"
    QString fullVersionText;         // "Korvane Zentho 12.0.10 (build 556)"
    QString settingsFolderName;      // "Korvane Zentho 12": locates "Startup.ini" and the settings
    QString splashImage;
    QString aboutImage;
    QString startupImage;
    QString edition;                 // "Zentho"
    QString testingId;               // acceptance-test tester name; empty in an ordinary run
    QColor colour;

    // Re-applies the logging rules once the start-up switches are read.
    void (*loggingSetupHook)() = nullptr;
    // Queued by the application constructor, runs once the event loop turns.
    std::function<void(TApplication&)> startupCallback;
    std::function<TProject*(QObject* parent)> projectFactory;

    // The one-byte flags, copied as a block.
    bool profilerContext = false;
    bool noFileHistory = false;      // negated: whether file and plug-in histories are kept
    bool reservedFlag3 = false;
    bool reservedFlag4 = false;
    bool hdpi = true;                // "hdpi" of "Startup.ini"
    bool vhdpi = true;               // "vhdpi" of "Startup.ini"
    bool oldSettingsImported = false;
    bool installApplicationStyle = true; // the program's own style in a run with user interface
    bool reservedFlag9 = false;
    bool reservedFlag10 = true;
    // Keeps message boxes on top, skips the import of older settings and
    // the saving of the general window layout.
    bool keepMessageBoxesOnTop = false;
};
