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

#include <algorithm>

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
    appendLogLine(QMaterialIcon::instance()->color(QMaterialIcon::Success), data);
}

// A warning does not open the log: nothing has failed that the user did.
void ZuROVUrazev::logWarning(QString data)
{
    appendLogLine(QMaterialIcon::instance()->color(QMaterialIcon::Warning), data);
}

void ZuROVUrazev::logError(QString data)
{
    appendLogLine(QMaterialIcon::instance()->color(QMaterialIcon::Error), data);
    if (AppSettings::LogShow.value(settings))
        ui->actionLog->setChecked(true);
}

// Lines are queued and appended together once a frame has passed, LogSlice
// lines a turn: a burst of lines costs one layout of the panel per slice and
// a stream one per frame, not one per line, and no turn takes long. A line
// longer than a line shown whole is cut first.
void ZuROVUrazev::appendLogLine(const QColor &colour, const QString &data)
{
    m_pendingLog.push_back({shownLine(data), colour});
    // The panel keeps only its newest lines: older queued ones are dropped
    // at once, and the panel says how many where they were.
    if (m_pendingLog.size() > size_t(LogLines)) {
        const size_t dropped = m_pendingLog.size() - size_t(LogLines);
        m_pendingLog.erase(m_pendingLog.begin(), m_pendingLog.begin() + std::ptrdiff_t(dropped));
        m_skippedLog += int(dropped);
    }
    if (!m_logFlush.isActive())
        m_logFlush.start(LogFrameMs);
}

namespace {

// Appends a line to the panel as plain text in its colour, one paragraph a
// line: no character of it is taken for markup or white space to fold. A
// line break within it breaks the paragraph's line instead of starting
// another paragraph, so that the panel keeps a line per paragraph.
void insertLogLine(QTextCursor &cursor, const QString &text, const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    if (!cursor.document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), format);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    cursor.insertText(shown, format);
}

} // namespace

void ZuROVUrazev::flushLog(int most)
{
    if (m_pendingLog.empty())
        return;
    QTextCursor cursor(ui->logBrowser->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // Lines dropped from the queue's front come before it.
    if (m_skippedLog > 0) {
        insertLogLine(cursor, tr("Lines skipped, too many at once: %1").arg(m_skippedLog),
                      QMaterialIcon::instance()->color(QMaterialIcon::Warning));
        m_skippedLog = 0;
    }
    const size_t lines = most < 0 ? m_pendingLog.size() : std::min(size_t(most), m_pendingLog.size());
    size_t count = 0;
    int chars = 0;
    while (count < lines && (most < 0 || count == 0 || chars < LogSliceChars)) {
        const LogLine &line = m_pendingLog[count++];
        insertLogLine(cursor, line.text, line.colour);
        chars += line.text.size();
    }
    cursor.endEditBlock();
    m_pendingLog.erase(m_pendingLog.begin(), m_pendingLog.begin() + std::ptrdiff_t(count));
    // The rest of a flood follows a frame later: a stream faster than a
    // slice a frame is shown a frame at a time as well.
    if (!m_pendingLog.empty())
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
