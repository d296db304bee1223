// The log panel and the window settings: information and error lines,
// the settings read before the window shows and written after its event
// loop.

#include "zurovurazev.h"

#include "app_settings.h"
#include "first_window_size.h"
#include "kolmproject.h"
#include "qmaterialfont.h"
#include "shown_line.h"
#include "after_shown.h"
#include "ui_zurovurazev.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

constexpr int RecentFilesStored = 10;

// Whether a window's geometry lies wholly inside the available area of the
// screen that holds its centre.
bool fitsItsScreen(const QRect &geometry)
{
    const QScreen *screen = QGuiApplication::screenAt(geometry.center());
    return screen && screen->availableGeometry().contains(geometry);
}

} // namespace

void ZuROVUrazev::logInfo(QString data)
{
    appendLogLine(QMaterialIcon::instance()->color(QMaterialIcon::Success).name(), data);
}

// A warning does not open the log: nothing has failed that the user did.
void ZuROVUrazev::logWarning(QString data)
{
    appendLogLine(QMaterialIcon::instance()->color(QMaterialIcon::Warning).name(), data);
}

void ZuROVUrazev::logError(QString data)
{
    appendLogLine(QMaterialIcon::instance()->color(QMaterialIcon::Error).name(), data);
    if (AppSettings::LogShow.value(settings))
        ui->actionLog->setChecked(true);
}

// Lines are queued and appended together once a frame has passed, LogSlice
// lines a turn: a burst of lines costs one layout of the panel per slice and
// a stream one per frame, not one per line, and no turn takes long. A line
// longer than a line shown whole is cut first, before its angle brackets
// grow into entities.
void ZuROVUrazev::appendLogLine(const QString &colorName, const QString &data)
{
    m_pendingLog << logLineHtml(colorName, shownLine(data));
    // The panel keeps only its newest lines: older queued ones are dropped
    // at once, and the panel says how many where they were.
    if (m_pendingLog.size() > LogLines) {
        const int dropped = m_pendingLog.size() - LogLines;
        m_pendingLog.erase(m_pendingLog.begin(), m_pendingLog.begin() + dropped);
        m_skippedLog += dropped;
    }
    if (!m_logFlush.isActive())
        m_logFlush.start(LogFrameMs);
}

QString ZuROVUrazev::logLineHtml(const QString &colorName, const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return QStringLiteral("<p><font color=\"%1\">%2</font></p>").arg(colorName, escaped);
}

void ZuROVUrazev::flushLog(int most)
{
    if (m_pendingLog.isEmpty())
        return;
    // One parse of the slice, one paragraph per line; lines dropped from
    // the queue's front come before it.
    QString html;
    if (m_skippedLog > 0) {
        html += logLineHtml(QMaterialIcon::instance()->color(QMaterialIcon::Warning).name(),
                            tr("Lines skipped, too many at once: %1").arg(m_skippedLog));
        m_skippedLog = 0;
    }
    const int lines = most < 0 ? m_pendingLog.size() : qMin(most, m_pendingLog.size());
    int count = 0;
    while (count < lines && (most < 0 || count == 0 || html.size() < LogSliceChars))
        html += m_pendingLog.at(count++);
    QTextDocument *doc = ui->logBrowser->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!doc->isEmpty())
        cursor.insertBlock();
    cursor.insertHtml(html);
    cursor.endEditBlock();
    m_pendingLog.erase(m_pendingLog.begin(), m_pendingLog.begin() + count);
    // The rest of a flood follows a frame later: a stream faster than a
    // slice a frame is shown a frame at a time as well.
    if (!m_pendingLog.isEmpty())
        m_logFlush.start(LogFrameMs);
    QScrollBar *bar = ui->logBrowser->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ZuROVUrazev::clearLog()
{
    m_logFlush.stop();
    m_pendingLog.clear();
    m_skippedLog = 0;
    ui->logBrowser->clear();
}

void ZuROVUrazev::readSettings()
{
    // A saved geometry counts only when the window it gives fits a screen's
    // available area: one from a larger screen, another version or a hand
    // edit leaves the first-start geometry.
    const QSize designed = size();
    if (!restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray())
        || !fitsItsScreen(geometry())) {
        setWindowState(Qt::WindowNoState);
        const QRect room = screen()->availableGeometry();
        resize(firstWindowSize(room.size(), designed));
        move(room.center() - rect().center());
    }
    restoreState(settings.value(QStringLiteral("Window")).toByteArray(), 0);
    pingTimer.setInterval(AppSettings::Ping.value(settings));
    ui->projectPage->readSettings();
    // The last project opens once the window is on the screen, unless
    // another one was opened by then.
    const QString last = settings.value(QStringLiteral("Editor/LastFile")).toString();
    if (!last.isEmpty())
        afterFirstPaint(this, [this, last] {
            if (!ui->projectPage->project())
                code_open(last);
        });
    ui->actionAutoStart->setChecked(AppSettings::AutoStart.value(settings));
    pagesel_clicked(T_Script);
}

void ZuROVUrazev::writeSettings()
{
    settings.setValue(AppSettings::AutoStart.name(), ui->actionAutoStart->isChecked());
    const KolmProject *project = ui->projectPage->project();
    settings.setValue(QStringLiteral("Editor/LastFile"), project ? project->fileName() : QString());
    QStringList recent;
    if (QMenu *menu = ui->actionOpen_Script->menu())
        if (!menu->actions().isEmpty())
            recent = menu->actions().constLast()->data().toStringList();
    settings.setValue(QLatin1String(RecentFilesKey), QStringList(recent.mid(0, RecentFilesStored)));
}
