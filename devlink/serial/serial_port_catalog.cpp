/*
 * Lists serial ports from a replaceable source, finds one by exact name, and matches names against
 * a semicolon-separated blacklist. The source lives in one function-local static, so setSource
 * affects every later availablePorts and find call, and each call lists the ports afresh.
 */
#include "serial_port_catalog.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

namespace serial_port_catalog {

namespace {

Source &customSource()
{
    static Source source;
    return source;
}

// An entry as a pattern over a whole name: "*" and "?" are wildcards, any
// other character stands for itself.
QRegularExpression entryPattern(const QString &entry)
{
    QString pattern;
    for (const QChar c : entry) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // Anchored so the whole name must match: "COM?" becomes COM. and matches COM3 but neither
    // COM12 nor XCOM3.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

QList<Port> systemPorts()
{
    QList<Port> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        Port port;
        port.portName = info.portName();
        port.systemLocation = info.systemLocation();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        port.hasProductIdentifier = info.hasProductIdentifier();
        port.productIdentifier = info.productIdentifier();
        ports.append(port);
    }
    return ports;
}

} // namespace

QList<Port> availablePorts()
{
    return customSource() ? customSource()() : systemPorts();
}

bool find(const QString &portName, Port *port)
{
    // port must point to a Port; it is written only on a match.
    for (const Port &listed : availablePorts()) {
        if (listed.portName == portName) {
            *port = listed;
            return true;
        }
    }
    return false;
}

void setSource(Source source)
{
    customSource() = std::move(source);
}

bool blackListed(const QString &blackList, const QString &portName)
{
    for (const QString &entry : blackList.split(QLatin1Char(';'))) {
        const QString name = entry.trimmed();
        // Empty entries, as from "a;;b" or an empty list, are skipped rather than matching only
        // the empty name.
        if (!name.isEmpty() && entryPattern(name).match(portName).hasMatch())
            return true;
    }
    return false;
}

} // namespace serial_port_catalog
