// The main window on the X11 platform while a script on its own local
// emulator sends a steady stream of messages, about a thousand a second or
// as fast as the window takes them: the window keeps its link, shows the
// messages, turns its pages at a click that comes through the X server,
// its event loop never stands still for long and its log panel is repainted
// at a display's rate, not once per turn of the event loop; a Disconnect
// in the middle of it leaves no word of the connection's end.

#include "zurovurazev.h"

#include "emulator_entry.h"
#include "free_port.h"
#include "gui_gap_meter.h"
#include "ide_resources.h"
#include "kolmlocaldebugger.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "paint_count.h"
#include "qmaterialfont.h"
#include "ui_zurovurazev.h"
#include "window_session.h"
#include "zuhal_messenger.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>

#include <xcb/xcb.h>

namespace {

// A script that sends the same message for ever, after a pause of the
// given milliseconds each time ("" for none).
QByteArray streamScript(const QByteArray &pause)
{
    return "var main()\n"
           "{\n"
           "    while (1) {\n"
           "        memcpy(&MSG.TX, \"flood-message-0123456789\", 24);\n"
           + (pause.isEmpty() ? QByteArray() : "        delay(" + pause + ");\n")
           + "    }\n"
             "}\n";
}

const QString StreamLine = QStringLiteral("PLC: flood-message-0123456789");

// Generous bounds for a loaded machine under sanitizers; the benchmark
// holds the strict ones.
constexpr int StartMs = 30000;
constexpr int StreamMs = 4000;
constexpr double StallBoundMs = 3000;
constexpr int ClickBoundMs = 5000;
constexpr int ClickEveryMs = 300;
// Pictures of the log panel a second that a display takes in its stride.
constexpr int LogFramesPerSecond = 30;

// A click of the left button as the X server delivers one: a press and a
// release sent to the widget's window over a connection of its own, which
// reach the window through the server and its event queue.
class XClicker {
public:
    XClicker() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XClicker() { xcb_disconnect(m_connection); }
    bool click(QWidget *widget)
    {
        if (xcb_connection_has_error(m_connection))
            return false;
        QWidget *top = widget->window();
        const QPoint at = widget->mapTo(top, widget->rect().center());
        for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
            xcb_button_press_event_t event{};
            event.response_type = type;
            event.detail = 1;
            event.root = 0;
            event.event = xcb_window_t(top->winId());
            event.child = XCB_NONE;
            event.event_x = int16_t(at.x());
            event.event_y = int16_t(at.y());
            event.same_screen = 1;
            event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            const uint32_t mask = type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
            xcb_send_event(m_connection, 0, event.event, mask, reinterpret_cast<const char *>(&event));
        }
        return xcb_flush(m_connection) > 0;
    }

private:
    xcb_connection_t *m_connection;
};

} // namespace

class ZuROVUrazevStreamTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAnswersDuringStream_data();
    void windowAnswersDuringStream();

private:
    QString logText();
    // Connect, the emulator entry chosen, until the device is known.
    void connectToEmulator();

    std::unique_ptr<WindowSession> m_session;
    std::unique_ptr<ProjectFolder> m_folder;
    QPointer<ZuROVUrazev> m_window;
};

void ZuROVUrazevStreamTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevStreamTest::init()
{
    m_session = std::make_unique<WindowSession>();
    m_session->settings.set(QLatin1String(KolmLocalDebugger::PortKey), freePort());
    m_window = m_session->make();
}

void ZuROVUrazevStreamTest::cleanup()
{
    if (m_window)
        m_window->close();
    m_session.reset();
    m_folder.reset();
}

QString ZuROVUrazevStreamTest::logText()
{
    m_window->flushLog();
    return m_window->ui->logBrowser->toPlainText();
}

void ZuROVUrazevStreamTest::connectToEmulator()
{
    QString picked;
    ModalDriver modal;
    modal.passOver(isProgressDialog);
    modal.then(pickEmulatorEntry(&picked));
    m_window->ui->actionConnect->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->state == ZuROVUrazev::CS_IDLE && m_window->device.kind == ZuROVUrazev::D_PLC
                                 && m_window->ui->progressBar->isHidden(),
                             StartMs);
}

// About a thousand messages a second, and a script that sends as fast as
// the window takes its messages.
void ZuROVUrazevStreamTest::windowAnswersDuringStream_data()
{
    QTest::addColumn<QByteArray>("pause");
    QTest::newRow("1 ms apart") << QByteArray("1");
    QTest::newRow("back to back") << QByteArray();
}

void ZuROVUrazevStreamTest::windowAnswersDuringStream()
{
    QFETCH(QByteArray, pause);
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    connectToEmulator();
    if (QTest::currentTestFailed())
        return;
    m_folder = std::make_unique<ProjectFolder>();
    m_folder->write("main.kos", streamScript(pause));
    m_folder->write("Emulator.kbsp", readBytes(QStringLiteral(KOLM_EMULATOR_BSP)));
    m_folder->json().insert("bsp", "Emulator.kbsp");
    delete m_folder->load();
    m_window->code_open(m_folder->path("demo.kcpro"));
    QVERIFY(m_window->project_waitCompiled());

    m_window->ui->actionAutoStart->setChecked(true);
    {
        ModalDriver modal;
        m_window->on_actionUpload_triggered();
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(StreamLine), StartMs);
        QVERIFY(modal.seen().isEmpty());
    }

    // The stream runs: the window turns a page at each click and never
    // stands still for long.
    QToolBar *pages = m_window->ui->viewToolbar;
    const QList<QAction *> turns{m_window->ui->actionTerminal, m_window->ui->actionKolm_Help,
                                 m_window->ui->actionEditor};
    XClicker clicker;
    GuiGapMeter meter;
    PaintCount logPaints(m_window->ui->logBrowser->viewport());
    QElapsedTimer stream;
    stream.start();
    int longestClickMs = 0;
    int turned = 0;
    int wanted = -1;
    QElapsedTimer click;
    QEventLoop loop;
    // One click at a time, the next once the page it turns to is current;
    // the window's own event loop runs meanwhile, as under exec().
    QTimer clicking;
    clicking.setInterval(ClickEveryMs);
    QObject::connect(&clicking, &QTimer::timeout, [&] {
        if (wanted >= 0 && click.elapsed() > ClickBoundMs)
            return loop.quit();
        if (wanted >= 0)
            return;
        if (stream.elapsed() > StreamMs)
            return loop.quit();
        QAction *action = turns.at(turned++ % turns.size());
        wanted = action->data().toInt();
        click.start();
        QVERIFY(clicker.click(pages->widgetForAction(action)));
    });
    QObject::connect(m_window->ui->stackedWidget, &QStackedWidget::currentChanged, [&](int index) {
        if (index != wanted)
            return;
        wanted = -1;
        longestClickMs = std::max(longestClickMs, int(click.elapsed()));
    });
    clicking.start();
    loop.exec();
    const double streamedMs = stream.elapsed();
    const double longestStallMs = meter.longestMs();

    QVERIFY2(wanted < 0, "a click was not answered");
    QVERIFY2(longestClickMs < ClickBoundMs, qPrintable(QString::number(longestClickMs)));
    QVERIFY2(longestStallMs < StallBoundMs, qPrintable(QString::number(longestStallMs)));
    // The link holds and the stream goes on.
    QVERIFY(m_window->messenger && m_window->messenger->isOpen());
    QCOMPARE(m_window->device.state, ZuROVUrazev::DS_Messaging);
    const QString log = logText();
    QCOMPARE(log.section(QLatin1Char('\n'), -1), StreamLine);
    // The log panel shows the stream a frame at a time, however many turns
    // of the event loop the messages take: the display server gets a
    // picture of it that often, and once or twice for a turned page.
    const int frames = int(streamedMs * LogFramesPerSecond / 1000) + 2 * turned;
    QVERIFY2(logPaints.count() <= frames,
             qPrintable(QStringLiteral("%1 repaints of the log panel in %2 ms").arg(logPaints.count()).arg(streamedMs)));

    // Disconnect in the middle of the stream: neither the emulator's word
    // on the end of that connection nor the window's on a link that ended
    // shows. The emulator has told of it once it serves the next one.
    const QString mark = QStringLiteral("Disconnect by the test");
    m_window->logInfo(mark);
    m_window->ui->actionConnect->trigger();
    QVERIFY(!m_window->messenger);
    connectToEmulator();
    if (QTest::currentTestFailed())
        return;
    const QString afterDisconnect = logText().section(mark, -1);
    QVERIFY2(!afterDisconnect.contains(QStringLiteral("net error"))
                 && !afterDisconnect.contains(QStringLiteral("net warning"))
                 && !afterDisconnect.contains(QStringLiteral("The connection to the device has ended")),
             qPrintable(afterDisconnect));
}

QTEST_MAIN(ZuROVUrazevStreamTest)
#include "zurovurazev_stream_test.moc"
