/*
 * Decides whether an automatic update check is due. It is never due when automatic checks are off.
 * Otherwise it is due when the recorded last check is missing or unreadable, or lies more than the
 * interval in days before now (default 7, raised to at least 1).
 */
#include "updateschedule.h"

#include "app_settings.h"

#include <QSettings>

const char updateCheckTimeFormat[] = "yyyy.MM.dd hh:mm:ss";

bool automaticUpdateCheckDue(const QSettings &settings, const QDateTime &now)
{
    if (!AppSettings::AutoUpdateCheck.value(settings))
        return false;
    const qint64 secondsPerDay = 86400;
    const qint64 period = qMax<qint64>(1, settings.value(QStringLiteral("Updates/Interval"), 7).toUInt()) * secondsPerDay;
    const QDateTime last = QDateTime::fromString(settings.value(QStringLiteral("Updates/LastCheck")).toString(),
                                                 QLatin1String(updateCheckTimeFormat));
    return !last.isValid() || last.secsTo(now) > period;
}
