#include "qcomport.h"

#include "app_settings.h"
#include "serial_port_catalog.h"

#include <QSerialPort>
#include <QSettings>

#include <functional>
#include <initializer_list>

namespace {

// A line setting: its key under the group, and the value in force for what
// is stored there (an invalid variant: nothing).
struct LineSetting
{
    const char *suffix;
    int (*valueOf)(const QVariant &stored);
};

// The stored value when it is one of `accepted`, else `fallback`.
int oneOf(const QVariant &stored, int fallback, std::initializer_list<int> accepted)
{
    bool ok = false;
    // Read wide: a text past the int range would otherwise come back cut.
    const qlonglong value = stored.toLongLong(&ok);
    for (const int one : accepted)
        if (ok && value == one)
            return one;
    return fallback;
}

// The speed and the flow control of any group follow the rule of the
// settings table's serial line, which Preferences shows.
const LineSetting Baud = {"/Baud", [](const QVariant &v) { return AppSettings::SerialBaud.valueOf(v); }};
const LineSetting Parity = {"/Parity", [](const QVariant &v) {
                                return oneOf(v, QSerialPort::NoParity, {0, 2, 3, 4, 5});
                            }};
const LineSetting Bits = {"/Bits", [](const QVariant &v) { return oneOf(v, QSerialPort::Data8, {5, 6, 7, 8}); }};
const LineSetting FlowCtrl = {"/FlowCtrl",
                              [](const QVariant &v) { return AppSettings::SerialFlowControl.valueOf(v); }};
const LineSetting StopBits = {"/StopBits", [](const QVariant &v) { return oneOf(v, QSerialPort::OneStop, {1, 2, 3}); }};

// Where the values come from: `read` gives the stored value (invalid when
// absent), `repair` is told about a value that is missing or was replaced
// by its default.
struct LineValues
{
    std::function<QVariant(const QString &key)> read;
    std::function<void(const QString &key, int value)> repair;
    bool parityFirst;
};

int lineValue(const QString &group, const LineSetting &setting, const LineValues &values)
{
    const QString key = group + QLatin1String(setting.suffix);
    const QVariant stored = values.read(key);
    const int value = setting.valueOf(stored);
    bool ok = false;
    if (stored.toLongLong(&ok) != value || !ok)
        values.repair(key, value);
    return value;
}

bool setupComPort(const serial_port_catalog::Port &listed, const QString &group,
                  const LineValues &values, QSerialPort &port)
{
    port.setPortName(listed.systemLocation);
    const int baud = lineValue(group, Baud, values);
    port.setBaudRate(baud, QSerialPort::Input);
    port.setBaudRate(baud, QSerialPort::Output);
    const auto applyParity = [&] {
        port.setParity(QSerialPort::Parity(lineValue(group, Parity, values)));
    };
    if (values.parityFirst)
        applyParity();
    port.setDataBits(QSerialPort::DataBits(lineValue(group, Bits, values)));
    if (!values.parityFirst)
        applyParity();
    port.setFlowControl(QSerialPort::FlowControl(lineValue(group, FlowCtrl, values)));
    port.setStopBits(QSerialPort::StopBits(lineValue(group, StopBits, values)));
    return port.open(QIODevice::ReadWrite);
}

} // namespace

bool QComPort::setupComPortFromSettings(const QString &portName, QSettings &settings,
                                        const QString &group, QSerialPort &port)
{
    serial_port_catalog::Port listed;
    if (!serial_port_catalog::find(portName, &listed))
        return false;
    LineValues values;
    values.read = [&](const QString &key) { return settings.value(key); };
    values.repair = [&](const QString &key, int value) { settings.setValue(key, value); };
    values.parityFirst = false;
    return setupComPort(listed, group, values, port);
}

bool QComPort::setupComPortFromHash(const QString &portName, const QHash<QString, QVariant> &hash,
                                    const QString &group, QSerialPort &port)
{
    serial_port_catalog::Port listed;
    if (!serial_port_catalog::find(portName, &listed))
        return false;
    LineValues values;
    values.read = [&](const QString &key) { return hash.value(key); };
    values.repair = [](const QString &, int) {};
    values.parityFirst = true;
    return setupComPort(listed, group, values, port);
}
