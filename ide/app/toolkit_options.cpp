#include "toolkit_options.h"

namespace {

// The options of the application objects and of the X11 platform, as the
// toolkit documents them, with one or two leading dashes.
const char *const OptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                        "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
                                        "qmljsdebugger", "display", "geometry", "title", "icon", "name", "visual"};
const char *const OptionsAlone[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};
// Also taken in the form -NAME=VALUE.
const char *const OptionsJoined[] = {"style", "stylesheet", "qmljsdebugger"};

// The name after one or two dashes; empty for anything else.
QString optionName(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return QString();
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

template <size_t N>
bool listed(const char *const (&names)[N], const QString &name)
{
    for (const char *listedName : names)
        if (name == QLatin1String(listedName))
            return true;
    return false;
}

bool joined(const QString &name)
{
    const int equals = name.indexOf(QLatin1Char('='));
    return equals > 0 && listed(OptionsJoined, name.left(equals));
}

} // namespace

QStringList withoutToolkitOptions(const QStringList &arguments)
{
    QStringList left;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString name = i == 0 ? QString() : optionName(arguments.at(i));
        if (!name.isEmpty() && listed(OptionsWithValue, name))
            ++i;
        else if (name.isEmpty() || (!listed(OptionsAlone, name) && !joined(name)))
            left << arguments.at(i);
    }
    return left;
}
