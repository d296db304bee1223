#pragma once

class QWidget;

// Gives the keys of the window's own actions (the actions it is the parent
// of) to the window alone. Typed in any widget of the window, such a key
// runs its action when the action is on, also when the tool bar that shows
// the action is hidden, and does nothing when it is off: no widget takes it
// as a key of its own, so a text edit never edits on it
// (under the X11 key bindings Ctrl+D deletes a character and Ctrl+U a line).
// The actions are those the window has when this is called; their keys are
// read from them at each key, so a shortcut changed later counts as well.
void keepActionKeys(QWidget* window);
