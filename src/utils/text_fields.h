#pragma once

class QVersionNumber;

// The client's own text fields (a11y::ownTextField) as a screen reader gets them, and the context
// menu of every text field.
namespace a11y {

// A screen reader reads an own field's text, or its selected part, whole, where Qt's interface would
// cut it; a hidden own field (a password) gives nothing of its text at all, on any Qt (where Qt reads
// fields whole, one hidden only after its interface was made keeps Qt's). Shift+F10, like the
// Menu key, opens the context menu of the field with the focus, Qt's own fields' too, and the menu's
// first entry is chosen so that it is heard. Installed once, for the whole application; a field whose
// accessible interface was made before keeps Qt's own.
void mendTextFields();

// True for a Qt whose line edit gives each offset an empty run of text attributes, the fault the mend
// is for.
bool cutsTextIntoEmptyRuns(const QVersionNumber &qt);

} // namespace a11y
