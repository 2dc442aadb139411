#include "source/audio_objects/active_audio_objects.h"

#include "source/audio_objects/audio_object.h"

#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "foundation/paths/path.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

TAudioObject* AskMainWindow(const std::function<TAudioObject*(EDocumentType)>& hook)
{
    if (!hook)
        return nullptr;
    if (TAudioObject* object = hook(EDocumentType::Wave))
        return object;
    return hook(EDocumentType::AudioMontage);
}

TAudioObject* OpenAudioFileOf(const QString& path)
{
    TDocManager* manager = GetDocManager();
    if (!manager)
        return nullptr;
    const QString wanted = path.contains(u'/') ? TPath(path).text() : path;
    for (TDocument* document : manager->documents()) {
        auto* object = qobject_cast<TAudioObject*>(document);
        if (object && object->documentType() == EDocumentType::Wave && object->filePaths().contains(wanted))
            return object;
    }
    return nullptr;
}

} // namespace

TAudioObject* GetActiveAudioObject()
{
    return AskMainWindow(AudioObjectHooks().activeAudioObject);
}

TAudioObject* GetActiveOrLastAudioObject()
{
    if (TAudioObject* active = GetActiveAudioObject())
        return active;
    return AskMainWindow(AudioObjectHooks().previousAudioObject);
}

bool HasActiveAudioObject()
{
    return GetActiveAudioObject() != nullptr;
}

bool AudioObjectAt(QWidget* widget, QPoint globalPosition, TAudioObject** object, int64_t* position)
{
    const auto* scene = dynamic_cast<const IAudioObjectScene*>(widget);
    TAudioObject* found = scene ? scene->sceneAudioObject() : nullptr;
    if (!found)
        return false;
    if (object)
        *object = found;
    if (position)
        *position = scene->positionAtX(widget->mapFromGlobal(globalPosition).x());
    return true;
}

bool AudioObjectUnderMouse(TAudioObject** object, int64_t* position)
{
    const QPoint mouse = QCursor::pos();
    return AudioObjectAt(QApplication::widgetAt(mouse), mouse, object, position);
}

void ShowAlreadyBeingEditedMessage(TAudioObject& object)
{
    TPreferredAnswer dontShowAgain(0, QByteArrayLiteral("AlreadyBeingEdited"), 2, 0);
    const QString name = object.doc_displayName(TDocument::kNameWithExtension | TDocument::kNameModifiedMark);
    ShowInformationMessageWithOption(
        &dontShowAgain,
        QObject::tr("This operation is not possible because \"%1\" is already being edited.").arg(name));
}

void ReloadAudioFileFromDisk(const QString& path)
{
    TAudioObject* audioFile = OpenAudioFileOf(path);
    if (!audioFile)
        return;
    const TAudioObjectHooks& hooks = AudioObjectHooks();
    // Its current file again first: the root file list then holds that one
    // file alone when the path opens anew.
    if (hooks.reinstallCurrentFile)
        hooks.reinstallCurrentFile(*audioFile);
    if (!hooks.replaceWithFileAt || !hooks.replaceWithFileAt(*audioFile, path))
        return;
    if (hooks.rippleMontagesUsing)
        hooks.rippleMontagesUsing(*audioFile);
}
