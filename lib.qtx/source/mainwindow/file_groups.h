#pragma once

// File groups in the edit area: the dock site every shown file group gets,
// the file type precedence of file tab groups and the search for the file
// tab group that receives a newly opened document. The edit area's own
// file-group operations are members of TEditArea. Main thread only.

#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/project/project_ids.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include <QtCore/QByteArray>

class QWidget;
class TDockSite;
class TDockSpace;
class TFileGroup;
struct TDockSiteLayout;

// Whether precedence options satisfy a level's predicate for the type:
// exact, the options are the type; shared, the options (not -1) share a
// bit with it; any type, they share a bit (-1 always does).
bool FileTabGroupOptionsMatch(int options, EDocType docType, EFileItemTabbedAreaAffinity level);

// Layout kinds of a new file group, as its creating command chooses them.
constexpr int kFileGroupLayoutAsActive = 1;
constexpr int kFileGroupLayoutSingle = 2;
constexpr int kFileGroupLayoutTwoHorz = 3;
constexpr int kFileGroupLayoutTwoVert = 4;
constexpr int kFileGroupLayoutThreeHorz = 5;
constexpr int kFileGroupLayoutThreeVert = 6;
constexpr int kFileGroupLayoutThreeExt = 7;

// The key of every file-group dock site.
inline constexpr char kFileGroupDockSiteKey[] = "EditArea";

// The file group a dock site shows; 0 for none.
TFileGroupId FileGroupOfDockSite(const TDockSite* site);

// A dock site without edge bars that takes document views ("File") only;
// its dock space keeps empty groups and the sizes of split areas.
TDockSite* CreateFileGroupDockSite(QWidget* parent);

// The file tab group of the space that should host a document of the type:
// the exact, shared and any-type passes in turn, each trying the space's
// active-or-first group first. level receives the pass that found it
// (kNoMatch when none). With force, a failed search falls back to the
// active-or-first group.
TFileItemTabbedArea* FindBestFileItemTabbedAreaToHostDocument(TDockSpace& space, EDocType docType, bool force,
                                                              EFileItemTabbedAreaAffinity* level = nullptr);
// Its area key in the site's dock space; empty when there is none.
QByteArray FindHostTabGroupKeyInDockSite(TDockSite* site, EDocType docType, bool force);

// A file group keeps its dock-site layout as opaque bytes in its stored
// layout record. Empty or unreadable bytes give an empty layout (no tab
// group) with the record's id; storing fails only when writing fails.
TDockSiteLayout StoredFileGroupLayout(TFileGroup& group);
[[nodiscard]] bool StoreFileGroupLayout(TFileGroup& group, const TDockSiteLayout& layout);

// "TFileGroupId", "TFileItemId", "TFileGroup*", "TFileItemTabbedArea*" and
// "TDocViewPlacement" for queued connections and QVariants; once is enough.
void RegisterFileGroupMetaTypes();
