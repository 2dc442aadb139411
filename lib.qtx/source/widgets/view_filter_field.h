#pragma once

// Hands a TLineEdit to a view helper as its type-to-filter field: the field
// claims the Return key for itself, and the helper wires its text and its
// Down and Tab keys (view_helper.h). Main thread only.

class TLineEdit;
class TViewHelper;

void SetViewFilterField(TViewHelper* helper, TLineEdit* field);
