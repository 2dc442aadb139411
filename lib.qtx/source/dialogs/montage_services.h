#pragma once

// What the dialogs need of the montage, which lives in a layer above them:
// whether a montage window has the focus, the clip commands that run on the
// focused clip of that montage ("ActSaveFadeInPreset", ...), and the montage
// clipboard's envelope slot with its exchange length. The application
// installs the montage's implementation at start-up; until then the dialogs
// act as with no montage window focused. Main thread only.

#include <QtCore/QByteArray>

class TEnvelope;

class IMontageServices
{
public:
    // Whether a montage window has the focus.
    virtual bool hasActiveMontage() const = 0;
    // Runs the command of the action key on the focused clip of the active
    // montage; false without a focused clip, without a command under the
    // key, or when the command did not do its work.
    virtual bool runClipCommand(const QByteArray& actionKey) = 0;
    // Milliseconds of the fade in the clipboard's envelope slot (0 for a clip
    // envelope); -1.0 while nothing was placed.
    virtual float exchangeLength() const = 0;
    virtual void setExchangeLength(float milliseconds) = 0;
    // The clipboard's envelope slot, as the last save command left it.
    virtual const TEnvelope& clipboardEnvelope() const = 0;

protected:
    ~IMontageServices() = default;
};

// Null removes the services; the caller keeps them alive while installed.
void InstallMontageServices(IMontageServices* services);
// Null while none are installed.
IMontageServices* MontageServices();
