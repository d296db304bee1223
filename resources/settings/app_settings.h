#ifndef KOLM_APP_SETTINGS_H
#define KOLM_APP_SETTINGS_H

// The application's numeric, on/off and text settings, each known in this
// one place: its key, its default and the range that the preferences dialog
// offers. A settings file comes from outside (another version, a crash, a
// hand edit), so every reader takes a value through value(): one that is
// absent, not a whole number or out of range gives the default, and the
// preferences dialog shows what the readers use.

class QSettings;
class QString;
class QVariant;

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
    // The value in force for what a store holds under a key of this kind (an
    // invalid variant: nothing), for readers of the same setting under
    // another group.
    int valueOf(const QVariant &stored) const;
};

// A setting shown as a check box. "true" or "false" (any case), 1 or 0;
// anything else gives the default.
struct BoolSetting {
    const char *key;
    bool defaultValue;

    QString name() const;
    bool value(const QSettings &settings) const;
};

// An on/off setting whose default is found at run time, so the table holds
// none: every reader gives it. Read as a BoolSetting is.
struct RunTimeBoolSetting {
    const char *key;

    QString name() const;
    bool value(const QSettings &settings, bool otherwise) const;
};

// A setting held as text, empty when absent. A settings file reads a line
// with commas back as a list; its items joined by ", " are that text.
struct TextSetting {
    const char *key;

    QString name() const;
    QString value(const QSettings &settings) const;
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
// The USB vendor and product ids of the HID devices the device link lists.
extern const IntSetting UsbVendorId;
extern const IntSetting UsbProductId;
// The serial line's speed in bit/s and its flow control (Qt SerialPort's
// FlowControl: none, hardware, software).
extern const IntSetting SerialBaud;
extern const IntSetting SerialFlowControl;
// The serial ports the device link leaves alone: names separated by
// semicolons, "*" and "?" standing for any run of characters and any one.
extern const TextSetting SerialBlackList;

// Debugging starts and restarts run to main.
extern const BoolSetting RunToMain;
// The TCP transport lists the local emulator.
extern const BoolSetting EmulatorEnabled;
// The device clock is set on connection.
extern const BoolSetting TimeSync;
// Remote TCP devices are searched for.
extern const BoolSetting TcpScan;
// The UDP transport searches for mesh gateways.
extern const BoolSetting UdpScan;
// The log panel is shown when an error is logged.
extern const BoolSetting LogShow;
// The dark theme. Its default is the desktop's verdict, which the theme
// detection makes once per process (ThemeDetector::desktopIsDark()).
extern const RunTimeBoolSetting DarkMode;
// An uploaded script is started at once.
extern const BoolSetting AutoStart;
// The IDE checks for updates by itself.
extern const BoolSetting AutoUpdateCheck;
// The editor's aids.
extern const BoolSetting EditorAutoParentheses;
extern const BoolSetting EditorAutoIndent;
extern const BoolSetting EditorUseSpaces;
extern const BoolSetting EditorWordWrap;
extern const BoolSetting EditorVisualizeSpaces;
extern const BoolSetting EditorCleanSpaces;
extern const BoolSetting EditorFindToggle;

} // namespace AppSettings

#endif
