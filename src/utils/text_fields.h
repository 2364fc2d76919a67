#pragma once

// What every text field of the application gets, the ones of Qt's own dialogs too.
namespace a11y {

// A screen reader reads a field's text, or its selected part, whole; Shift+F10, like the Menu key,
// opens the context menu of the field with the focus, and the menu's first entry is chosen so that
// it is heard. Installed once, for the whole application; a field whose accessible interface was
// made before keeps Qt's own.
void mendTextFields();

} // namespace a11y
