#pragma once

// TDocViewPlacement: where the view of a document that is opened, created
// or re-inserted goes: into a file group of the project, at a dock place in
// it, or wherever the main window chooses. The manager, the project and the
// templates pass it along with every open and insert request; the project
// resolves it when it creates the view. A value type, copied freely and
// registered as "TDocViewPlacement" so that it travels through queued
// signals. Main thread.

#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/dock_place.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>

#include <cstdint>

class IDocView;
class QWidget;
class TFileGroup;

class TDocViewPlacement
{
public:
    enum EKind : int32_t {
        kNone = -1,
        kIntoFileGroup = 0,
        kAtDockPlace = 1,
        kDefault = 2,
    };

    TDocViewPlacement() = default;

    // Kind 2: the main window chooses.
    static TDocViewPlacement makeDefault();
    // Kind 0; an id of 0 becomes a new object id, so that resolving creates
    // a new file group.
    static TDocViewPlacement forFileGroup(TFileGroupId id);
    static TDocViewPlacement forPlace(TFileGroupId id, const TDockPlace& place);
    // Where the view is: its tab group's area and its index there, the file
    // group of its dock site and its document.
    static TDocViewPlacement fromView(IDocView* view);

    // Kind 1 with that group, the place unchanged.
    void setFileGroup(TFileGroupId id);
    bool isValid() const { return kind != kNone; }
    bool isComplete() const { return isValid() && place.isValid(); }
    // The project's group of that id, or null.
    TFileGroup* fileGroup() const;
    // Turns kinds 0, 1 and 2 into a place in an existing group, creating
    // the group or asking the main window as needed.
    void resolve(int hint);

    int32_t kind = kNone;
    TFileGroupId fileGroupId;
    TDockPlace place;
    TDocSessionId documentId;
};
Q_DECLARE_METATYPE(TDocViewPlacement)

// The nearest parent widget (not the widget itself) that is a dock site;
// null for a null widget or when there is none.
QWidget* FindDockSite(QWidget* widget);

// The keys as Latin-1 texts, sorted case-sensitively and joined without
// separator: the key of a set of ids.
QByteArray JoinSortedKeys(const QList<QByteArray>& keys);

// "TDocViewPlacement" and "TDockPlace"; once per process.
void RegisterPlacementMetaTypes();
