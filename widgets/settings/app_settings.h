#ifndef KOLM_APP_SETTINGS_H
#define KOLM_APP_SETTINGS_H

// The application's numeric settings, each known in this one place: its
// key, its default and the range that the preferences dialog offers. A
// settings file comes from outside (another version, a crash, a hand edit),
// so every reader takes a value through value(): one that is absent, not a
// whole number or out of range gives the default, and the preferences
// dialog shows what the readers use.

class QSettings;
class QString;

struct IntSetting {
    // What a value outside the range becomes.
    enum class OutOfRange {
        Default, // the default; so does a value that is not a number
        Nearest, // the nearer end of the range; a value that is not a number counts as 0
    };

    const char *key;
    int minimum;
    int maximum;
    int (*defaultValue)();
    OutOfRange outOfRange = OutOfRange::Default;

    QString name() const;
    int value(const QSettings &settings) const;
};

namespace AppSettings {

// The device poll interval in milliseconds.
extern const IntSetting Poll;
// The broadcast ping's answer window in milliseconds; not offered by the
// preferences dialog, a shorter one is raised to the least.
extern const IntSetting Ping;
// The TCP port of the local emulator.
extern const IntSetting EmulatorPort;
// The UDP port of the mesh gateways.
extern const IntSetting MeshPort;
// The editor's font size in points; the default is the application font's.
extern const IntSetting EditorFontSize;
// How many spaces a tab becomes in the editor.
extern const IntSetting EditorTabWidth;
// The editor's colour scheme: 0 follows the application theme, 1 is the
// light and 2 the dark scheme.
extern const IntSetting EditorTheme;

} // namespace AppSettings

#endif
