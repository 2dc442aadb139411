#pragma once

// How the program gets a usable waveform image of an audio file:
// OpenWaveformImage maps a valid image file or schedules its build,
// EnsureWaveformImage is what a display asks before it reads peaks or
// rainbow colours; the close sequence of an audio file releases the images
// and deletes or re-dates their files; settings changes rebuild or redraw.
// Main thread only (the builds themselves run on the long-tasks pool).
//
// A stale or damaged image file is never repaired: it is replaced by a new
// build at the place where new images go; where that place cannot be
// written, the image goes to a temporary file that lives as long as the
// audio file stays open.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

class IWaveformAudioObject;
class TAudioFile;
struct TWaveformImageSet;

// 1: the image is usable, or none is needed (fewer than 256 frames);
// 0: a build is scheduled or still running; -1: no image can be had now.
// The document, when given, supplies the rainbow filter and owns the build.
int32_t OpenWaveformImage(TAudioFile& file, int32_t kind, IWaveformAudioObject* document, bool deleteOnClose,
                          bool force);
// 0: the reference of the kind is open, or the file has fewer than 256
// frames; 1: a build is scheduled or running; 3: no image can be had (the
// family's buildable flag is then cleared). A kind outside 0..3 gives 3.
int32_t EnsureWaveformImage(IWaveformAudioObject* document, TAudioFile& file, int32_t kind);

// The four references in kind order.
void ReleaseWaveformImages(TWaveformImageSet& images, bool deleteFiles);

struct TImageFileOfFamily
{
    int32_t family = 0; // 0 peaks, 1 rainbow
    QString path; // native separators
};
// One entry per reference whose file exists on disk, in kind order.
QList<TImageFileOfFamily> CollectWaveformImagePaths(const TWaveformImageSet& images);

// Stores the audio date in the header of a valid image file of the family;
// an invalid date stands for the audio file's last change. Swallows every
// failure (the file is then rebuilt at its next open).
void UpdateImageFileDate(int32_t family, const QString& imagePath, const QString& audioPath,
                         const QDateTime& audioDate);
// The same in the form of the file layer's image stamper (kind 0 to 3).
void StampImageFileDate(int32_t kind, const QString& imagePath, const QString& audioPath,
                        const QDateTime& audioModified);

// Every open audio file's documents redraw (the "rmsAes17" switch changed).
void RefreshAudioFileDisplays();

// An open audio document as the rebuilds see it: its audio files and
// whether its first view's main and overview controls show mid/side.
struct TOpenWaveformDocument
{
    IWaveformAudioObject* document = nullptr;
    QList<std::shared_ptr<TAudioFile>> files;
    bool hasMainControl = false;
    bool mainMidSide = false;
    bool hasOverviewControl = false;
    bool overviewMidSide = false;
};
// Installed by the document layer; empty: there are no documents.
void SetOpenWaveformDocumentsProvider(std::function<QList<TOpenWaveformDocument>()> provider);

// "rmsMilliseconds" changed: the peak images of every document's controls
// are opened again with force (each kind once per document).
void RebuildOpenPeakImages();
// The shared rainbow settings changed: the rainbow images of documents with
// an open rainbow image are opened again with force.
void RebuildOpenRainbowImages();
