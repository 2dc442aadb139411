#pragma once

// The input states of a dialog's named fields in its stored configuration:
// the histories of its edit boxes, the value histories of its numeric spin
// boxes and the current index of its tab widgets, each under the field's
// object name, and the cell histories of its item views in the section
// "ItemViewHistories2" (written and read as the dialog base does). Main
// thread only.

#include "lib.qtx/source/dialogs/base/item_histories.h"

class QWidget;
class TArchiveDeserializer;
class TArchiveSerializer;

// Fields without an object name are skipped; of several fields with one
// name only the first found counts. Histories may be null.
void SaveDialogWidgetStates(QWidget* root, TArchiveSerializer& writer, const TItemViewHistories* histories);
void LoadDialogWidgetStates(QWidget* root, TArchiveDeserializer& reader, TItemViewHistories* histories,
                            bool leaveTabs);
// Empties the edit boxes' histories.
void ClearDialogInputHistories(QWidget* root);
