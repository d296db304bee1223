#ifndef KOLM_TOOLKIT_OPTIONS_H
#define KOLM_TOOLKIT_OPTIONS_H

#include <QStringList>

// The command line without the options that the GUI application object
// takes out of it for itself (-platform NAME, --style=NAME, -reverse...),
// with their values. The IDE's own parser sees only what is left once that
// object exists; before it exists (to answer without a display) this gives
// the parser the same arguments.
QStringList withoutToolkitOptions(const QStringList &arguments);

#endif
