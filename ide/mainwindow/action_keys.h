#pragma once

class QWidget;

// Gives the keys of the window's own actions (the actions it is the parent
// of) to the window alone. Typed in any widget of the window, or in a popup
// that hands its keys to one (the editor's completion list), such a key
// runs its action when the action is on, also when the tool bar that shows
// the action is hidden, and does nothing when it is off: no widget takes it
// as a key of its own, so a text edit never edits on it
// (under the X11 key bindings Ctrl+D deletes a character and Ctrl+U a line).
// Typed in such a popup, a key that runs its action closes the popup first.
// The actions are those the window has when this is called, read once: they
// are added to the window, and only their keys are kept, so an action made
// later is never kept from its key without running. Their keys are read
// from them at each key, so a shortcut changed later counts as well.
void keepActionKeys(QWidget* window);
