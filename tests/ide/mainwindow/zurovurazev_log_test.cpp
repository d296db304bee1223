// The window's log panel beyond what it shows at once: a stream of lines
// faster than the panel takes them, Clear Log with lines still waiting, and
// lines too long to lay out at once.

#include "zurovurazev.h"

#include "gui_gap_meter.h"
#include "ide_resources.h"
#include "qmaterialfont.h"
#include "shown_line.h"
#include "ui_zurovurazev.h"
#include "window_session.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

const QString Skipped = QStringLiteral("Lines skipped, too many at once: %1");

// Generous for a loaded machine under sanitizers.
constexpr double StallBoundMs = 1500;

} // namespace

class ZuROVUrazevLogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineShownAsWritten_data();
    void lineShownAsWritten();
    void floodLeavesNoSilentGap();
    void clearLogTakesWaitingLines_data();
    void clearLogTakesWaitingLines();
    void longLineIsCut_data();
    void longLineIsCut();
    void longLineKeepsWindowAnswering();
    void longLinesComeFewerATurn();

private:
    QStringList shownLines();

    std::unique_ptr<WindowSession> m_session;
    ZuROVUrazev *m_window = nullptr;
};

void ZuROVUrazevLogTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevLogTest::init()
{
    m_session = std::make_unique<WindowSession>();
    m_window = m_session->make();
}

void ZuROVUrazevLogTest::cleanup()
{
    m_session.reset();
    m_window = nullptr;
}

QStringList ZuROVUrazevLogTest::shownLines()
{
    QStringList lines;
    for (QTextBlock block = m_window->ui->logBrowser->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void ZuROVUrazevLogTest::lineShownAsWritten_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    const auto same = [](const char *name, const QString &line) { QTest::newRow(name) << line << line; };
    same("entities", QStringLiteral("&amp; &lt;i&gt; &nbsp; &#65; &"));
    same("markup", QStringLiteral("<b>x</b> <br> <p>y</p> <!-- z -->"));
    same("runs of spaces", QStringLiteral("PLC:   n=   7"));
    same("leading and trailing spaces", QStringLiteral("    indented    "));
    same("tabs", QStringLiteral("a\tb\t\tc"));
    same("no-break space", QStringLiteral("a\u00A0\u00A0b"));
    same("quotes", QStringLiteral("\"q\" 'a'"));
    same("only blanks", QStringLiteral("   "));
    // A line break stays within the line's paragraph.
    QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc\rd")
                                 << QStringLiteral("a\u2028b\u2028c\u2028d");
}

// Every line reads back from the panel as it was written, in its colour,
// one paragraph a line; markup in a line is text.
void ZuROVUrazevLogTest::lineShownAsWritten()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    m_window->logInfo(QStringLiteral("before"));
    m_window->logError(line);
    m_window->logInfo(QStringLiteral("after"));
    m_window->flushLog();
    QCOMPARE(shownLines(), (QStringList{QStringLiteral("before"), shown, QStringLiteral("after")}));
    const QTextBlock block = m_window->ui->logBrowser->document()->begin().next();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        QCOMPARE(it.fragment().charFormat().foreground().color(),
                 QMaterialIcon::instance()->color(QMaterialIcon::Error));
    QCOMPARE(m_window->ui->logBrowser->document()->begin().begin().fragment().charFormat().foreground().color(),
             QMaterialIcon::instance()->color(QMaterialIcon::Success));
}

// Each frame brings more lines than the panel shows in one, while as many
// as it keeps are waiting already: the panel shows runs of consecutive
// lines, and between two runs a line that says how many were skipped.
void ZuROVUrazevLogTest::floodLeavesNoSilentGap()
{
    int next = 0;
    const auto stream = [&](int count) {
        for (int i = 0; i < count; ++i)
            m_window->logInfo(QStringLiteral("line %1").arg(next++));
    };
    stream(ZuROVUrazev::LogLines);
    for (int frame = 0; frame < 12; ++frame) {
        stream(ZuROVUrazev::LogSlice * 23 / 10);
        m_window->flushLog(ZuROVUrazev::LogSlice);
    }

    const QStringList lines = shownLines();
    QCOMPARE(lines.size(), ZuROVUrazev::LogLines);
    const QRegularExpression numbered(QStringLiteral("^line (\\d+)$"));
    const QRegularExpression skipped(QStringLiteral("^") + Skipped.arg(QStringLiteral("(\\d+)")) + QLatin1Char('$'));
    int expected = -1;
    int marks = 0;
    for (const QString &line : lines) {
        const QRegularExpressionMatch count = skipped.match(line);
        if (count.hasMatch()) {
            QVERIFY2(expected >= 0 || line == lines.first(), qPrintable(line));
            if (expected >= 0)
                expected += count.captured(1).toInt();
            ++marks;
            continue;
        }
        const QRegularExpressionMatch number = numbered.match(line);
        QVERIFY2(number.hasMatch(), qPrintable(line));
        if (expected >= 0)
            QCOMPARE(number.captured(1).toInt(), expected);
        expected = number.captured(1).toInt() + 1;
    }
    QVERIFY(marks > 0);
    // The stream's end follows the last run.
    m_window->flushLog();
    QCOMPARE(shownLines().last(), QStringLiteral("line %1").arg(next - 1));
    QCOMPARE(numbered.match(shownLines().first()).captured(1).toInt(), next - ZuROVUrazev::LogLines);
}

void ZuROVUrazevLogTest::clearLogTakesWaitingLines_data()
{
    QTest::addColumn<int>("waiting");
    QTest::newRow("one line waiting") << 1;
    QTest::newRow("lines skipped while waiting") << ZuROVUrazev::LogLines + ZuROVUrazev::LogSlice;
}

void ZuROVUrazevLogTest::clearLogTakesWaitingLines()
{
    QFETCH(int, waiting);
    m_window->logInfo(QStringLiteral("shown"));
    m_window->flushLog();
    for (int i = 0; i < waiting; ++i)
        m_window->logInfo(QStringLiteral("waiting %1").arg(i));
    m_window->flushLog(ZuROVUrazev::LogSlice);
    m_window->ui->actionClearLog->trigger();
    QCOMPARE(m_window->ui->logBrowser->toPlainText(), QString());
    // Neither the frame that was due nor the next line brings them back.
    QTest::qWait(ZuROVUrazev::LogFrameMs * 3);
    QCOMPARE(m_window->ui->logBrowser->toPlainText(), QString());
    m_window->logInfo(QStringLiteral("after"));
    m_window->flushLog();
    QCOMPARE(shownLines(), QStringList{QStringLiteral("after")});
}

void ZuROVUrazevLogTest::longLineIsCut_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    const QString mark = lineCutMark();
    const QString fits(ShownLineChars, QLatin1Char('f'));
    QTest::newRow("as long as shown") << fits << fits;
    QTest::newRow("one character more") << fits + QLatin1Char('g')
                                        << QString(ShownLineChars - mark.size(), QLatin1Char('f')) + mark;
    QTest::newRow("2 MB") << QStringLiteral("undeclared identifier ") + QString(2 << 20, QLatin1Char('a'))
                          << QStringLiteral("undeclared identifier ")
                                 + QString(ShownLineChars - mark.size() - 22, QLatin1Char('a')) + mark;
    // Cut before the angle brackets become entities.
    QTest::newRow("angle brackets") << QString(2 * ShownLineChars, QLatin1Char('<'))
                                    << QString(ShownLineChars - mark.size(), QLatin1Char('<')) + mark;
    // An emoji is two UTF-16 units: one across the cut goes whole.
    const QString before(ShownLineChars - mark.size() - 1, QLatin1Char('f'));
    QTest::newRow("character across the cut") << before + QString::fromUtf8("\xF0\x9F\x98\x80") + fits
                                              << before + mark;
}

void ZuROVUrazevLogTest::longLineIsCut()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    m_window->logError(line);
    m_window->logInfo(QStringLiteral("next"));
    m_window->flushLog();
    QCOMPARE(shownLines(), (QStringList{shown, QStringLiteral("next")}));
    const QTextCharFormat format =
        m_window->ui->logBrowser->document()->begin().begin().fragment().charFormat();
    QCOMPARE(format.foreground().color(), QMaterialIcon::instance()->color(QMaterialIcon::Error));
}

// A line of 2 MB in the shown panel: the window goes on answering while it
// is laid out and painted.
void ZuROVUrazevLogTest::longLineKeepsWindowAnswering()
{
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    GuiGapMeter meter;
    m_window->logError(QString(2 << 20, QLatin1Char('a')));
    QTRY_VERIFY(!m_window->ui->logBrowser->document()->isEmpty());
    QTest::qWait(200);
    QVERIFY(m_window->ui->logBrowser->isVisible());
    QVERIFY2(meter.longestMs() < StallBoundMs, qPrintable(QString::number(meter.longestMs())));
}

// A slice of long lines costs the turn what a slice of short ones does:
// fewer of them come in one, the rest in order in the next.
void ZuROVUrazevLogTest::longLinesComeFewerATurn()
{
    const QString body(ShownLineChars - 10, QLatin1Char('x'));
    for (int i = 0; i < ZuROVUrazev::LogSlice; ++i)
        m_window->logInfo(QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + body);
    m_window->flushLog(ZuROVUrazev::LogSlice);
    const int first = shownLines().size();
    QVERIFY2(first * ShownLineChars <= 2 * ZuROVUrazev::LogSliceChars, qPrintable(QString::number(first)));
    m_window->flushLog(ZuROVUrazev::LogSlice);
    const QStringList lines = shownLines();
    QVERIFY(lines.size() > first);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + body);
}

QTEST_MAIN(ZuROVUrazevLogTest)
#include "zurovurazev_log_test.moc"
