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
class QString;
class TEdit;

// The interface for the widget of control; the toolkit owns it from then on.
QAccessibleInterface* NewEditAccessible(QLineEdit* widget, TEdit* control);

// Tells assistive technology that the field's invalid-entry mark changed: its description and
// its text attributes say whether the text is a valid entry.
void NotifyInvalidEntryChanged(QLineEdit* widget);

// Characters start to end of an edit field's widget give way to text, as when the user selects
// them and pastes text, through the field's own way in: a read-only field takes nothing, the
// length limit refuses whole what it would cut, and an edit that would leave the text as it was
// changes nothing. Only an edit that happened is told to assistive technology. Returns whether
// the text changed.
bool ReplaceAsTheUser(QLineEdit* widget, int start, int end, const QString& text);
