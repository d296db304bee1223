/*
 * Reads the application's settings from a QSettings store through small descriptor structs, each
 * holding its key and the rule that turns whatever is stored into the value in force. Integer
 * settings read the stored variant as a 64-bit number and check it against the descriptor's range.
 * Outside the range they fall back to the default or move to the nearer end, as the descriptor's
 * OutOfRange says. On/off settings accept a real bool or the words true/false and 1/0, and text
 * settings join a stored list back with ", ". The AppSettings namespace fixes every setting's key,
 * range and default as constant objects.
 */
#include "app_settings.h"

#include <QFont>
#include <QGuiApplication>
#include <QSettings>

#include <limits>

QString IntSetting::name() const
{
    return QString::fromLatin1(key);
}

int IntSetting::value(const QSettings &settings) const
{
    return valueOf(settings.value(name()));
}

// Worked cases: Poll (100..5000, Default) stored as "99999" gives 500, and stored as "abc" gives
// 500 too. Ping (1000..INT_MAX, Nearest) stored as "200" gives 1000.
int IntSetting::valueOf(const QVariant &stored) const
{
    if (!stored.isValid())
        return defaultValue();
    // Read wide, so a number past int's range is out of range rather than
    // wrapped or cut.
    bool number = false;
    const qlonglong read = stored.toLongLong(&number);
    if (number && read >= minimum && read <= maximum)
        return int(read);
    if (outOfRange == OutOfRange::Default)
        return defaultValue();
    // A value that is not a number counts as 0. Below the minimum it gives the minimum, and every
    // other case gives the maximum, since a value in range has already returned; for Ping a stored
    // "abc" gives 1000.
    const qlonglong given = number ? read : 0;
    return given < minimum ? minimum : maximum;
}

namespace {

// Shared by BoolSetting and RunTimeBoolSetting. A variant already holding a bool is taken as it
// is. Text is trimmed and lower-cased first, so " TRUE " is true. An absent key reads as an empty
// string and so gives the fallback.
bool storedBool(const QSettings &settings, const char *key, bool otherwise)
{
    const QVariant stored = settings.value(QString::fromLatin1(key));
    if (stored.type() == QVariant::Bool)
        return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return otherwise;
}

} // namespace

QString BoolSetting::name() const
{
    return QString::fromLatin1(key);
}

bool BoolSetting::value(const QSettings &settings) const
{
    return storedBool(settings, key, defaultValue);
}

QString RunTimeBoolSetting::name() const
{
    return QString::fromLatin1(key);
}

bool RunTimeBoolSetting::value(const QSettings &settings, bool otherwise) const
{
    return storedBool(settings, key, otherwise);
}

QString TextSetting::name() const
{
    return QString::fromLatin1(key);
}

QString TextSetting::value(const QSettings &settings) const
{
    const QVariant stored = settings.value(name());
    // A list comes back only when the store split a comma-separated line, and joining it with ", "
    // rebuilds that line as one text.
    if (stored.type() == QVariant::StringList)
        return stored.toStringList().join(QLatin1String(", "));
    return stored.toString();
}

namespace AppSettings {

// The defaults are functions called at each read, so EditorFontSize's default follows the
// application font at the time it is read.
const IntSetting Poll{"Poll", 100, 5000, [] { return 500; }};
// Ping is the only setting with Nearest, so a stored 500 is raised to 1000 rather than replaced by
// the 3000 default.
const IntSetting Ping{"Ping", 1000, std::numeric_limits<int>::max(), [] { return 3000; },
                      IntSetting::OutOfRange::Nearest};
const IntSetting EmulatorPort{"RemoteTCP/EMUPort", 1, 65535, [] { return 5542; }};
const IntSetting MeshPort{"RemoteUDP/MeshPort", 0, 65535, [] { return 54242; }};
const IntSetting EditorFontSize{"Editor/FontSize", 5, 1000, [] { return QGuiApplication::font().pointSize(); }};
const IntSetting EditorTabWidth{"Editor/TabWidth", 0, 99, [] { return 4; }};
const IntSetting EditorTheme{"Editor/Theme", 0, 2, [] { return 0; }};
// Both ids are limited to 16 bits, 0 to 0xFFFF.
const IntSetting UsbVendorId{"USB/VID", 0, 0xFFFF, [] { return 0x0483; }};
const IntSetting UsbProductId{"USB/PID", 0, 0xFFFF, [] { return 0xA26A; }};
const IntSetting SerialBaud{"Serial/Baud", 1, std::numeric_limits<int>::max(), [] { return 115200; }};
const IntSetting SerialFlowControl{"Serial/FlowCtrl", 0, 2, [] { return 0; }};
const TextSetting SerialBlackList{"Serial/BlackList"};

const BoolSetting RunToMain{"DbgToMain", true};
const BoolSetting EmulatorEnabled{"RemoteTCP/EMUEnabled", true};
const BoolSetting TimeSync{"TimeSync", false};
const BoolSetting TcpScan{"RemoteTCP/Scan", false};
const BoolSetting UdpScan{"RemoteUDP/Scan", false};
const BoolSetting LogShow{"LogShow", true};
// DarkMode holds no default, so every caller passes its own to value().
const RunTimeBoolSetting DarkMode{"DarkMode"};
const BoolSetting AutoStart{"AutoStart", false};
const BoolSetting AutoUpdateCheck{"Updates/Auto", true};
const BoolSetting EditorAutoParentheses{"Editor/AutoPar", true};
const BoolSetting EditorAutoIndent{"Editor/AutoIndent", true};
const BoolSetting EditorUseSpaces{"Editor/UseSpaces", true};
const BoolSetting EditorWordWrap{"Editor/WordWrap", false};
const BoolSetting EditorVisualizeSpaces{"Editor/VisualizeSpaces", false};
const BoolSetting EditorCleanSpaces{"Editor/CleanSpaces", false};
const BoolSetting EditorFindToggle{"Editor/FindToggle", false};

} // namespace AppSettings
