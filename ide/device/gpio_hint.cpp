/*
 * Parses a GPIO hint of ';'-separated entries into a map from labels to pin names and an HTML
 * table of number, pin and label. Each entry is "pin/label", or a run such as "PA0-3/OUT4" whose
 * pin and label numbers count up together. An entry that is neither is shown as written in one
 * cell spanning both columns and maps nothing. splitLabel and addRun expand a run into its pins,
 * and the cell helpers escape every text they put in the table.
 */
#include "gpio_hint.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString centered(const QString &text)
{
    return QStringLiteral("<td align=\"center\">") + text + QStringLiteral("</td>");
}

QString spanningPinAndLabel(const QString &entry)
{
    return QStringLiteral("<td align=\"center\" colspan=2>") + entry.toHtmlEscaped() + QStringLiteral("</td>");
}

QString pinCells(const QString &pin, const QString &label)
{
    return centered(pin.toHtmlEscaped()) + centered(label.toHtmlEscaped());
}

// Splits "OUT12" into the stem "OUT" and 12; a label without trailing digits
// is all stem with the number 0. False when the digits do not convert.
bool splitLabel(const QString &label, QString &stem, qulonglong &number)
{
    int digits = label.size();
    // Steps back over trailing ASCII digits only: for "OUT12" it stops at 3, leaving the stem
    // "OUT".
    while (digits > 0 && label.at(digits - 1) >= QLatin1Char('0') && label.at(digits - 1) <= QLatin1Char('9'))
        --digits;
    stem = label.left(digits);
    if (digits == label.size()) {
        number = 0;
        return true;
    }
    bool ok = false;
    // toUInt fails on digits beyond 32 bits, so a label such as "X99999999999" rejects the run.
    number = label.mid(digits).toUInt(&ok);
    return ok;
}

// The cells of a run "PA0-3" labelled `label`, or false when the run cannot
// be read: its numbers do not convert or it spans more than MaxGpioRun pins.
bool addRun(const QRegularExpressionMatch &run, const QString &label, GpioHint &hint, QString &cells)
{
    bool firstOk = false;
    bool lastOk = false;
    const QString port = run.captured(1);
    const uint first = run.captured(2).toUInt(&firstOk);
    const uint last = run.captured(3).toUInt(&lastOk);
    QString stem;
    qulonglong number = 0;
    if (!firstOk || !lastOk || !splitLabel(label, stem, number))
        return false;
    // The difference is taken in qulonglong, so last - first + 1 cannot wrap when last is the
    // largest uint; a reversed run passes and adds no pins.
    if (first <= last && qulonglong(last) - first + 1 > MaxGpioRun)
        return false;
    // The counter is qulonglong, so the loop ends even when last is the largest uint: "PA0-3"
    // labelled OUT4 maps OUT4 to OUT7 onto PA0 to PA3.
    for (qulonglong pin = first; pin <= last; ++pin, ++number) {
        const QString pinName = port + QString::number(pin);
        const QString pinLabel = stem + QString::number(number);
        hint.pins.insert(pinLabel, pinName);
        cells += pinCells(pinName, pinLabel);
    }
    return true;
}

} // namespace

GpioHint parseGpioHint(const QString &text)
{
    static const QRegularExpression runPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z]+)(\\d+)\\-(\\d+)")));

    GpioHint hint;
    // The table's texts belong to the main window, which shows them.
    hint.table = QStringLiteral("<br>") + QCoreApplication::translate("ZuROVUrazev", "GPIO Mapping")
                 + QStringLiteral(":<br><br><table><tr><th>") + QCoreApplication::translate("ZuROVUrazev", "Number")
                 + QStringLiteral("</th><th>") + QCoreApplication::translate("ZuROVUrazev", "Pin")
                 + QStringLiteral("</th><th>") + QCoreApplication::translate("ZuROVUrazev", "Label")
                 + QStringLiteral("</th></tr>");

    // Empty entries, as after a trailing ';', are dropped before numbering, so the Number column
    // counts only real entries.
    const QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        hint.table += QStringLiteral("<tr>") + centered(QString::number(i));
        const QStringList parts = entry.split(QLatin1Char('/'));
        // No slash or more than one slash: the entry is shown whole and nothing is mapped.
        if (parts.size() != 2) {
            hint.table += spanningPinAndLabel(entry);
        } else if (!parts.at(0).contains(QLatin1Char('-'))) {
            // A single pin is mapped exactly as written, unchecked.
            hint.pins.insert(parts.at(1), parts.at(0));
            hint.table += pinCells(parts.at(0), parts.at(1));
        } else {
            const QRegularExpressionMatch run = runPattern.match(parts.at(0));
            QString cells;
            // The run's cells are built separately, so a failed run adds nothing to the table
            // before falling back to the spanning cell.
            if (run.hasMatch() && addRun(run, parts.at(1), hint, cells))
                hint.table += cells;
            else
                hint.table += spanningPinAndLabel(entry);
        }
        hint.table += QStringLiteral("</tr>");
    }
    hint.table += QStringLiteral("</table>");
    return hint;
}
