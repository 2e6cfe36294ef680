#pragma once
// What assistive technology sees of an edit field, and how it edits one. The control layer's own
// files include this header; forms never do.
//
// Reading is what the toolkit's own view of a line edit offers: the text, the caret, the
// selection, character extents and text boundaries. Writing is where it differs: the toolkit's
// view replaces the whole text past every rule of the field, while this one makes each write as
// the user's paste over the range it names. A read-only field takes none, the length limit
// refuses whole a write that it would cut, and the control raises OnChange once for a write that
// changed the text. A read-only field offers no editable-text interface at all.

class QAccessibleInterface;
class QLineEdit;
class TEdit;

// The interface for the widget of control; the toolkit owns it from then on.
QAccessibleInterface* NewEditAccessible(QLineEdit* widget, TEdit* control);

// Tells assistive technology that the field's invalid-entry mark changed: its description and
// its text attributes say whether the text is a valid entry.
void NotifyInvalidEntryChanged(QLineEdit* widget);
