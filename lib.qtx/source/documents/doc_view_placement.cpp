#include "lib.qtx/source/documents/doc_view_placement.h"

#include "foundation/containers/object_id.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QDebug>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

// A place the main window gave: an unset code appends.
TDockPlace Completed(TDockPlace place)
{
    if (place.code == kPlaceUnset)
        place.code = kPlaceEnd;
    return place;
}

TDockPlace AskMainWindow(TFileGroupId& groupId, bool groupGiven, int hint)
{
    if (const auto& choose = DocumentUiHooks().chooseDockPlace)
        return choose(groupId, groupGiven, hint);
    return {};
}

} // namespace

TDocViewPlacement TDocViewPlacement::makeDefault()
{
    TDocViewPlacement placement;
    placement.kind = kDefault;
    placement.place.code = kPlaceEnd;
    return placement;
}

TDocViewPlacement TDocViewPlacement::forFileGroup(TFileGroupId id)
{
    TDocViewPlacement placement;
    placement.kind = kIntoFileGroup;
    placement.fileGroupId = id.isValid() ? id : TFileGroupId(GenerateObjectId());
    placement.place.code = kPlaceEnd;
    return placement;
}

TDocViewPlacement TDocViewPlacement::forPlace(TFileGroupId id, const TDockPlace& place)
{
    TDocViewPlacement placement;
    placement.kind = kAtDockPlace;
    placement.fileGroupId = id;
    placement.place = place;
    return placement;
}

TDocViewPlacement TDocViewPlacement::fromView(IDocView* view)
{
    TDocViewPlacement placement;
    placement.kind = kAtDockPlace;
    if (view == nullptr)
        return placement;
    const TDockPlace where = view->dockPlace();
    placement.place.area = where.area;
    placement.place.code = NormalizePlaceIndex(where.code);
    if (QWidget* site = FindDockSite(view->viewWidget())) {
        if (const auto& group = DocumentUiHooks().dockSiteFileGroup)
            placement.fileGroupId = group(site);
    }
    if (const TDocument* document = view->viewDocument())
        placement.documentId = document->sessionId();
    return placement;
}

void TDocViewPlacement::setFileGroup(TFileGroupId id)
{
    kind = kAtDockPlace;
    fileGroupId = id;
}

TFileGroup* TDocViewPlacement::fileGroup() const
{
    const TProject* project = GetProject();
    return project ? project->fileGroup(fileGroupId) : nullptr;
}

void TDocViewPlacement::resolve(int hint)
{
    TProject* project = GetProject();
    switch (kind) {
    case kIntoFileGroup:
        if (project && project->fileGroup(fileGroupId))
            return;
        if (project) {
            if (TFileGroup* group = project->createFileGroup(2, fileGroupId, false))
                fileGroupId = group->groupId();
        }
        kind = kAtDockPlace;
        return;
    case kAtDockPlace:
        if (!project || !project->fileGroup(fileGroupId))
            qCWarning(LogProject) << "initFor" << "FileGroupFromKey";
        if (place.code != kPlaceNoTab && place.area.isEmpty())
            place = Completed(AskMainWindow(fileGroupId, true, hint));
        return;
    case kDefault: {
        const TDockPlace answer = AskMainWindow(fileGroupId, false, hint);
        kind = kAtDockPlace;
        if (place.code != kPlaceNoTab)
            place = Completed(answer);
        return;
    }
    default:
        return;
    }
}

QWidget* FindDockSite(QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->inherits("TDockSite"))
            return parent;
    }
    return nullptr;
}

QByteArray JoinSortedKeys(const QList<QByteArray>& keys)
{
    QStringList texts;
    texts.reserve(keys.size());
    for (const QByteArray& key : keys)
        texts.append(QString::fromLatin1(key));
    std::sort(texts.begin(), texts.end());
    return texts.join(QString()).toLatin1();
}

void RegisterPlacementMetaTypes()
{
    qRegisterMetaType<TDocViewPlacement>("TDocViewPlacement");
    qRegisterMetaType<TDockPlace>("TDockPlace");
}
