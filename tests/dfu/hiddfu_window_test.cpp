/*
 * Exercises the HIDDfu updater window end to end against simulated devices: a SimulatedUsbBus with
 * SimulatedHidBootloader devices reached through BusHidProxy, or a SerialBootloaderPeer on a
 * pseudo-terminal for the rs485 transport. init() builds fresh settings, a ModalDriver that
 * answers message boxes, a temporary directory and a bus with one bootloader, and installs a proxy
 * factory over that bus. cleanup() tears these down, deleting the window first. Tests connect a
 * window, drop firmware packages, answer its questions, then check the device's commands and
 * memory, the log, labels, exit codes and the finished signal. Several tests close or delete the
 * window inside nested event loops and check that device traffic stops.
 */
#include "modal_driver.h"
#include "serial_bootloader.h"
#include "temp_settings.h"
#include "updater_window.h"

#include <QProgressDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace updater_window;

namespace {

// Upper bound in milliseconds for each QTRY wait, long enough for device searches and whole
// flashes.
constexpr int Wait = 20000;
// Address the serial peer answers on; serialWindow() may ask for it directly or scan with -1.
constexpr uint8_t SerialAddress = 0x05;

// What happens inside the question that a close during a flash asks.
enum InsideQuestion { AnswerYes, AnswerNo, CloseThenNo, CloseThenYes, DeleteWindow };

} // namespace

class HIDDfuWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void transports_data();
    void transports();
    void connectsOverUsb();
    void infoTexts_data();
    void infoTexts();
    void unreadableStatusIsSkipped();
    void flashes();
    void outcomeInViewAtSmallestSize();
    void refusedPackages_data();
    void refusedPackages();
    void notRegularFiles_data();
    void notRegularFiles();
    void imageAtTheLimit();
    void packageReplacedDuringQuestion_data();
    void packageReplacedDuringQuestion();
    void sizeKeptByFlash_data();
    void sizeKeptByFlash();
    void markupShownAsText();
    void presetFile();
    void workerFailures_data();
    void workerFailures();
    void storageErase_data();
    void storageErase();
    void reboot_data();
    void reboot();
    void searchGivesUp_data();
    void searchGivesUp();
    void closeDuringFlash_data();
    void closeDuringFlash();
    void deleteDuringFlash();
    void deleteInsideCloseWait();
    void deleteDuringQuestion();

    void serialSingleAddress();
    void serialScan();
    void serialFlash();
    void serialPortThatDoesNotOpen();
    void serialDeleteDuringScan();

private:
    // A window in the embedded run mode, searching over USB.
    HIDDfu *usbWindow();
    // The same over the pseudo-terminal, for `address`.
    HIDDfu *serialWindow(int address, uint baud = 115200);
    // Fails the calling test if init() fails or no connection arrives within Wait.
    void connectWindow(HIDDfu *window);
    // Drops a package holding `image` and answers the question with Yes.
    void startFlash(HIDDfu *window, ModalDriver &modal, const QByteArray &image);
    // A connected window whose flash waits for an erase that never ends.
    HIDDfu *flashingWindow();

    std::unique_ptr<TempSettings> m_settings;
    // Answers the boxes a test expects and rejects any other.
    std::unique_ptr<ModalDriver> m_modal;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Replaced by a fresh bus in each init(); the proxy factory reaches it through this, so every
    // proxy sees the current bus.
    SimulatedUsbBus m_bus;
    std::unique_ptr<SimulatedHidBootloader> m_bootloader;
    std::unique_ptr<ListedPty> m_pty;
    std::unique_ptr<SerialBootloaderPeer> m_peer;
    // QPointer, so a test that deletes the window itself leaves it null. cleanup()'s delete then
    // does nothing, and deletion tests check !m_window.
    QPointer<HIDDfu> m_window;
};

void HIDDfuWindowTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_modal = std::make_unique<ModalDriver>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The bus is reset before attachBootloader, so each test starts with exactly one device on it.
    m_bus = SimulatedUsbBus();
    m_bootloader = attachBootloader(m_bus);
    // The factory captures this; every proxy the window makes is built over m_bus.
    HIDDfu::setProxyFactory([this](QObject *parent) { return new BusHidProxy(m_bus, parent); });
}

void HIDDfuWindowTest::cleanup()
{
    // Deleted first, while the bus, bootloader and peer it talks to still exist.
    delete m_window;
    // Cleared because the factory captures this; no later window may build proxies over a finished
    // test's bus.
    HIDDfu::setProxyFactory({});
    // The peer was constructed from *m_pty, so it is released before the pty.
    m_peer.reset();
    m_pty.reset();
    m_bootloader.reset();
    m_dir.reset();
    m_modal.reset();
    m_settings.reset();
}

HIDDfu *HIDDfuWindowTest::usbWindow()
{
    m_window = new HIDDfu(nullptr, Qt::Widget);
    m_window->setTransport(QStringLiteral("usb"));
    m_window->setDeviceNames({Product});
    return m_window;
}

HIDDfu *HIDDfuWindowTest::serialWindow(int address, uint baud)
{
    m_pty = std::make_unique<ListedPty>();
    m_peer = std::make_unique<SerialBootloaderPeer>(*m_pty, SerialAddress);
    // The peer answers as Board with Limit bytes of space, so packages are checked against the
    // same values as over USB.
    m_peer->status.hardwareId = Board;
    m_peer->status.limit = Limit;
    m_window = new HIDDfu(nullptr, Qt::Widget);
    m_window->setTransport(QStringLiteral("rs485"));
    m_window->setMedium(m_pty->path());
    // The window's address may differ from the peer's; -1 is used for a scan.
    m_window->setAddress(address);
    m_window->setBaudrate(baud);
    return m_window;
}

void HIDDfuWindowTest::connectWindow(HIDDfu *window)
{
    // Connection arrives asynchronously from the device search, hence the QTRY after a synchronous
    // init().
    QVERIFY(window->init());
    window->resize(400, 300);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(connected(*window), Wait);
}

void HIDDfuWindowTest::startFlash(HIDDfu *window, ModalDriver &modal, const QByteArray &image)
{
    const QString path = writeFile(*m_dir, QStringLiteral("fw.dfu"), package(image));
    // Primed before the drop: the drop shows the update question modally and returns only once it
    // is answered.
    modal.press(QMessageBox::Yes);
    dropFile(*window, path);
    QCOMPARE(modal.unanswered(), 0);
    QVERIFY(!onDropPage(*window));
}

HIDDfu *HIDDfuWindowTest::flashingWindow()
{
    // An erase that never finishes keeps the flash waiting in its poll loop.
    m_bootloader->erasePolls = -1;
    HIDDfu *window = usbWindow();
    connectWindow(window);
    startFlash(window, *m_modal, testImage(100));
    // QVERIFY inside a helper only leaves the helper, so a failure is checked here and passed on
    // as nullptr for the caller's QVERIFY.
    if (QTest::currentTestFailed())
        return nullptr;
    // More than five status reads show the worker is polling the stuck erase.
    if (!QTest::qWaitFor([this] { return m_bootloader->statusReads() > 5; }, Wait))
        return nullptr;
    return window;
}

void HIDDfuWindowTest::transports_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<bool>("usable");
    // Transport names match without regard to case; rs485 also needs a medium, and unknown or
    // empty names make init() fail.
    QTest::newRow("usb") << "usb" << "" << true;
    QTest::newRow("USB in capitals") << "USB" << "" << true;
    QTest::newRow("network") << "network" << "" << false;
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("rs485 without a port") << "rs485" << "" << false;
    QTest::newRow("RS485 with a port") << "RS485" << "/dev/ttyS9" << true;
}

void HIDDfuWindowTest::transports()
{
    QFETCH(QString, transport);
    QFETCH(QString, medium);
    m_window = new HIDDfu(nullptr, Qt::Widget);
    m_window->setTransport(transport);
    m_window->setMedium(medium);
    QTEST(m_window->init(), "usable");
    // The run mode is Embedded in every row, whether or not init() succeeded.
    QCOMPARE(m_window->runMode(), int(HIDDfu::Embedded));
}

void HIDDfuWindowTest::connectsOverUsb()
{
    HIDDfu *window = usbWindow();
    QVERIFY(!connected(*window));
    QVERIFY(!child<QWidget>(*window, "controlWidget")->isEnabled());
    // Nothing found yet: nothing to show, least of all the form's placeholders.
    QCOMPARE(child<QLabel>(*window, "infoLabel")->text(), QString());
    QCOMPARE(child<QLabel>(*window, "statusBar")->text(), QString());
    QVERIFY(settledGrab(window).save(QStringLiteral("hiddfu-searching.png")));
    connectWindow(window);
    QCOMPARE(child<QLabel>(*window, "infoLabel")->text(), QStringLiteral("0483:df11:sim"));
    QCOMPARE(child<QLabel>(*window, "statusBar")->text(), QStringLiteral("Pellam DFU 1.0"));
    QVERIFY(child<QWidget>(*window, "controlWidget")->isEnabled());
    QVERIFY(onDropPage(*window));
    QVERIFY(child<QToolButton>(*window, "restartTool")->isVisible());
    QVERIFY(child<QToolButton>(*window, "launchTool")->isVisible());
    // These three tools stay hidden for the default device info.
    for (const char *hidden : {"sdfuTool", "eStorTool", "eepromTool"})
        QVERIFY(!child<QToolButton>(*window, hidden)->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Firmware Updater"));
    QVERIFY(!window->windowIcon().isNull());
    // The search is over: one device object, no dialog left.
    QTest::qWait(1200);
    // One proxy made in all: the search stopped after its first success.
    QCOMPARE(m_bus.proxiesMade, 1);
    QVERIFY(!window->findChild<QProgressDialog *>());
    QVERIFY(settledGrab(window).save(QStringLiteral("hiddfu-connected.png")));
}

void HIDDfuWindowTest::infoTexts_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("storageTool");
    QTest::newRow("plain") << QByteArray("Pellam DFU 1.0") << "Pellam DFU 1.0" << false;
    // A trailing E is dropped from the shown text; a trailing S is kept and reveals eepromTool.
    QTest::newRow("E stripped") << QByteArray("Pellam DFU 1.0 E") << "Pellam DFU 1.0" << false;
    QTest::newRow("S shows the storage tool") << QByteArray("Pellam DFU 1.0 S") << "Pellam DFU 1.0 S" << true;
    QTest::newRow("markup as text") << QByteArray("<b>bold</b>") << "<b>bold</b>" << false;
    // The text ends at the first NUL, so the S after it neither shows nor reveals the tool.
    QTest::newRow("ends at NUL") << QByteArray("abc\0 S", 6) << "abc" << false;
}

void HIDDfuWindowTest::infoTexts()
{
    QFETCH(QByteArray, info);
    m_bootloader->info = info;
    HIDDfu *window = usbWindow();
    connectWindow(window);
    auto *label = child<QLabel>(*window, "statusBar");
    QTEST(label->text(), "shown");
    // Plain-text format keeps device-supplied markup from being interpreted.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QTEST(child<QToolButton>(*window, "eepromTool")->isVisible(), "storageTool");
}

void HIDDfuWindowTest::unreadableStatusIsSkipped()
{
    // The first device answers with a status report one byte short.
    auto second = attachBootloader(m_bus, QStringLiteral("0483:df11:two"));
    // A 13-byte status reply makes the window pass over this device and take the second, whose
    // path and info are shown.
    m_bootloader->statusReply = QByteArray(13, '\0');
    second->info = "Second";
    HIDDfu *window = usbWindow();
    connectWindow(window);
    QCOMPARE(child<QLabel>(*window, "infoLabel")->text(), QStringLiteral("0483:df11:two"));
    QCOMPARE(child<QLabel>(*window, "statusBar")->text(), QStringLiteral("Second"));
}

void HIDDfuWindowTest::flashes()
{
    HIDDfu *window = usbWindow();
    connectWindow(window);
    QSignalSpy finished(window, &HIDDfu::finished);
    ModalDriver &modal = *m_modal;
    const QByteArray image = testImage(300);
    startFlash(window, modal, image);
    auto *progress = child<QProgressBar>(*window, "progressBar");
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    // Only the first image.size() bytes are compared, since the write may leave padding after the
    // image.
    QCOMPARE(m_bootloader->memory().left(image.size()), image);
    QCOMPARE(progress->value(), 100);
    QVERIFY(progress->isHidden());
    // The log opens with the package's description and ends with the outcome lines.
    QVERIFY(log(*window).startsWith(QStringLiteral("Opened firmware file Release 2.1\nErasing...")));
    QVERIFY(log(*window).endsWith(QStringLiteral("Flashed.\nPress 'Launch' to start using new firmware")));
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().at(0).text, QStringLiteral("Update firmware to Release 2.1?"));
    QVERIFY(child<QWidget>(*window, "controlWidget")->isEnabled());
    QVERIFY(!onDropPage(*window));
    // A finished flash does not end the window: finished is not emitted, and the controls are
    // usable again.
    QCOMPARE(finished.size(), 0);
    QVERIFY(settledGrab(window).save(QStringLiteral("hiddfu-flashed.png")));
}

// At the window's smallest size the log shows the newest line: the
// outcome of a flash is on screen once the progress bar has gone.
void HIDDfuWindowTest::outcomeInViewAtSmallestSize()
{
    HIDDfu *window = usbWindow();
    connectWindow(window);
    // Shrinks the window to the smallest size its layout hints allow.
    window->resize(window->minimumSizeHint());
    ModalDriver &modal = *m_modal;
    startFlash(window, modal, testImage(300));
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    QVERIFY(child<QProgressBar>(*window, "progressBar")->isHidden());
    auto *view = child<QTextBrowser>(*window, "dfuLog");
    // Lets the layout and scroll position settle before they are measured.
    QCoreApplication::processEvents();
    // The log is taller than its view: without following it the outcome
    // would be below the fold.
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    // The outcome's paragraph, its first and its last line.
    QTextCursor last(view->document());
    last.movePosition(QTextCursor::End);
    // The outcome's two lines share one block, joined by U+2028, the line separator QTextDocument
    // uses for a break inside a paragraph.
    QCOMPARE(last.block().text(), QStringLiteral("Flashed.\u2028Press 'Launch' to start using new firmware"));
    QTextCursor outcome(last.block());
    const QRect shown = view->viewport()->rect();
    QVERIFY2(shown.contains(view->cursorRect(last)), qPrintable(log(*window)));
    QVERIFY2(shown.contains(view->cursorRect(outcome)), qPrintable(log(*window)));
    const QPixmap picture = settledGrab(window);
    // The grab in device-independent pixels must equal the minimum size, so the window was not
    // enlarged to fit the log.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), window->minimumSizeHint());
    QVERIFY(picture.save(QStringLiteral("hiddfu-flashed-smallest.png")));
}

void HIDDfuWindowTest::refusedPackages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("answer");

    const QByteArray image = testImage(64);
    // The first 12 bytes of a valid package, from which the truncated files are built.
    const QByteArray header = package(image).left(12);
    QByteArray pastEnd = package(image, "abcd");
    pastEnd[9] = char(0x01); // 256 bytes of info in a file of 80
    QTest::newRow("bad magic") << firmwarePackage(Board, QByteArray(), image, 0xF0104242)
                               << "fw.dfu is not a firmware package" << 0;
    // Both 11 and 15 bytes are refused with the same invalid-package text.
    QTest::newRow("short header") << header.left(11) << "Firmware package is invalid" << 0;
    QTest::newRow("15 bytes") << (header + "abc") << "Firmware package is invalid" << 0;
    QTest::newRow("other board") << package(image, "x", Board + 1)
                                 << "Incompatible hardware detected.\nfw.dfu firmware package is designed for a "
                                    "different board"
                                 << 0;
    QTest::newRow("info past the end") << pastEnd << "Firmware package is invalid" << 0;
    // Limit + 1 bytes: the message reports the excess of 1 byte.
    QTest::newRow("one byte over the limit")
        << package(testImage(int(Limit) + 1))
        << "Cannot flash this firmware - it is 1 bytes bigger than maximum amount of space available." << 0;
    // The only row that reaches the update question; answered No, nothing is flashed.
    QTest::newRow("No to the question") << package(image) << "Update firmware to Release 2.1?"
                                        << int(QMessageBox::No);
}

void HIDDfuWindowTest::refusedPackages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, answer);
    HIDDfu *window = usbWindow();
    connectWindow(window);
    const QString path = writeFile(*m_dir, QStringLiteral("fw.dfu"), bytes);
    ModalDriver &modal = *m_modal;
    // A 0 in the answer column stands for a plain Ok on an error box.
    modal.press(answer ? QMessageBox::StandardButton(answer) : QMessageBox::Ok);
    dropFile(*window, path);
    QCOMPARE(boxTexts(modal.seen()), QStringList{message});
    QCOMPARE(modal.unanswered(), 0);
    QCOMPARE(modal.seen().at(0).title, QStringLiteral("Firmware Update"));
    // Nothing erased or written; the drop page takes the next package.
    QCOMPARE(m_bootloader->commands(), QStringList());
    // Checked again after a pause, so a late erase would still be caught.
    QTest::qWait(100);
    QCOMPARE(m_bootloader->commands(), QStringList());
    QVERIFY(onDropPage(*window));
    QVERIFY(child<QWidget>(*window, "controlWidget")->isEnabled());
    QVERIFY(child<QWidget>(*window, "dfuDropArea")->acceptDrops());
}

namespace {

// Opens the named pipe `path` for writing once `bound` has passed, unless
// stopped before: a window that waited in opening the pipe for reading goes
// on then, and the test fails on what it shows instead of hanging.
class PipeWriterAfter {
public:
    PipeWriterAfter(const QString &path, std::chrono::milliseconds bound)
        : m_thread([this, name = path.toLocal8Bit(), bound] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // wait_for with a predicate returns true only if m_stop was set, so stopping before
            // bound skips the open.
            if (m_stopped.wait_for(lock, bound, [this] { return m_stop; }))
                return;
            // O_NONBLOCK: with no reader, opening a FIFO for writing fails at once instead of
            // blocking. With a reader blocked in open, it succeeds and releases that reader.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        })
    {
    }
    ~PipeWriterAfter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex, so the waiting thread cannot miss it between checking the
            // predicate and going to sleep.
            m_stop = true;
        }
        m_stopped.notify_one();
        // Joined in the body, before the mutex, condition variable and flag the thread uses are
        // destroyed.
        m_thread.join();
    }
    PipeWriterAfter(const PipeWriterAfter &) = delete;
    PipeWriterAfter &operator=(const PipeWriterAfter &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    // Declared last: members are built in order, so the mutex, condition variable and flag exist
    // before the thread starts.
    std::thread m_thread;
};

} // namespace

void HIDDfuWindowTest::notRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe without a writer") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("device") << "device";
}

// A dropped path that is not a regular file is refused before it is
// opened: a named pipe without a writer does not stop the window.
void HIDDfuWindowTest::notRegularFiles()
{
    QFETCH(QString, kind);
    HIDDfu *window = usbWindow();
    connectWindow(window);
    QString path = m_dir->filePath(QStringLiteral("fw.dfu"));
    std::unique_ptr<PipeWriterAfter> writer;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        // A backstop only: a window that never opens the FIFO leaves the writer waiting until its
        // destructor stops it early.
        writer = std::make_unique<PipeWriterAfter>(path, std::chrono::seconds(10));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        // /dev/null stands for the device case.
        path = QStringLiteral("/dev/null");
    }
    ModalDriver &modal = *m_modal;
    modal.press(QMessageBox::Ok);
    dropFile(*window, path);
    // Every kind gives the same refusal, naming the dropped path.
    QCOMPARE(boxTexts(modal.seen()),
             QStringList{QStringLiteral("Cannot read firmware file %1: it is not a regular file").arg(path)});
    QCOMPARE(modal.unanswered(), 0);
    QCOMPARE(m_bootloader->commands(), QStringList());
    QVERIFY(onDropPage(*window));
    QVERIFY(child<QWidget>(*window, "controlWidget")->isEnabled());
}

void HIDDfuWindowTest::imageAtTheLimit()
{
    HIDDfu *window = usbWindow();
    connectWindow(window);
    ModalDriver &modal = *m_modal;
    // Exactly Limit bytes pass the size check that Limit + 1 fails in refusedPackages.
    const QByteArray image = testImage(int(Limit));
    startFlash(window, modal, image);
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    QCOMPARE(m_bootloader->memory().left(image.size()), image);
}

void HIDDfuWindowTest::packageReplacedDuringQuestion_data()
{
    QTest::addColumn<QByteArray>("replacement");

    QByteArray other = testImage(1000);
    // Same 1000-byte size as the original but different first 500 bytes, so only the content tells
    // them apart.
    other.replace(0, 500, QByteArray(500, 'Z'));
    QTest::newRow("same size") << package(other);
    // Differs in board, description and size, any of which would be refused or offered differently
    // if the file were read again.
    QTest::newRow("another board's, longer description, larger")
        << package(testImage(3000).replace(0, 1500, QByteArray(1500, 'Z')),
                   "Release 3.0 of another board, with a longer description", Board + 1);
}

void HIDDfuWindowTest::packageReplacedDuringQuestion()
{
    QFETCH(QByteArray, replacement);
    HIDDfu *window = usbWindow();
    connectWindow(window);
    const QByteArray image = testImage(1000);
    const QString path = writeFile(*m_dir, QStringLiteral("fw.dfu"), package(image));
    ModalDriver &modal = *m_modal;
    // A build writes its output again while the user reads the question.
    modal.then([&path, &replacement](QWidget *box) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(replacement);
        file.close();
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
    });
    dropFile(*window, path);
    QCOMPARE(modal.unanswered(), 0);
    QCOMPARE(modal.seen().at(0).text, QStringLiteral("Update firmware to Release 2.1?"));
    // Confirms the replacement really reached the disk during the question.
    QCOMPARE(QFileInfo(path).size(), qint64(replacement.size()));

    // What was checked and offered is what is written.
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    // Both the memory and the erase size match the original image: the flash uses what was read
    // before the question.
    QCOMPARE(m_bootloader->memory().left(image.size()), image);
    QCOMPARE(m_bootloader->commands().first(), QStringLiteral("erase %1").arg(image.size()));
}

void HIDDfuWindowTest::sizeKeptByFlash_data()
{
    QTest::addColumn<bool>("smallest");
    QTest::newRow("400x300") << false;
    QTest::newRow("smallest") << true;
}

// A long file name is elided in the drop area, whose hints depend neither
// on its size nor on the name: the window keeps its size and its minimum.
void HIDDfuWindowTest::sizeKeptByFlash()
{
    QFETCH(bool, smallest);
    HIDDfu *window = usbWindow();
    connectWindow(window);
    // Pending layout requests are processed before any size hint is read.
    settleLayouts();
    const QSize minimum = window->minimumSizeHint();
    if (smallest) {
        window->resize(minimum);
        settleLayouts();
        QCOMPARE(window->minimumSizeHint(), minimum);
    }
    const QSize size = window->size();
    const QString path =
        writeFile(*m_dir, QStringLiteral("kolm-controller-firmware-2.1.7-release.dfu"), package(testImage(100)));
    ModalDriver &modal = *m_modal;
    modal.press(QMessageBox::Yes);
    dropFile(*window, path);
    QCOMPARE(modal.unanswered(), 0);
    settleLayouts();
    QCOMPARE(window->size(), size);
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    settleLayouts();
    QCOMPARE(window->size(), size);
    QCOMPARE(window->minimumSizeHint(), minimum);
}

void HIDDfuWindowTest::markupShownAsText()
{
    HIDDfu *window = usbWindow();
    connectWindow(window);
    ModalDriver &modal = *m_modal;
    QString question;
    modal.then([&question](QWidget *box) {
        auto *message = qobject_cast<QMessageBox *>(box);
        // Left empty when the box is not rich text, so the comparison below also checks the
        // format.
        question = message->textFormat() == Qt::RichText ? message->text() : QString();
        message->button(QMessageBox::No)->click();
    });
    dropFile(*window, writeFile(*m_dir, QStringLiteral("fw.dfu"), package(testImage(8), "<b>x</b> & y")));
    // The description reaches the rich-text question escaped.
    QCOMPARE(question, QStringLiteral("Update firmware to &lt;b&gt;x&lt;/b&gt; &amp; y?"));

    // An empty description is offered as "<no info>", shown as text.
    modal.then([&question](QWidget *box) {
        question = qobject_cast<QMessageBox *>(box)->text();
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
    });
    // An empty description is the one answered Yes, so this package is flashed.
    dropFile(*window, writeFile(*m_dir, QStringLiteral("fw2.dfu"), package(testImage(8), "")));
    QCOMPARE(question, QStringLiteral("Update firmware to &lt;no info&gt;?"));
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);

    modal.then([](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click(); });
    dropFile(*window, writeFile(*m_dir, QStringLiteral("fw3.dfu"), package(testImage(8), "<i>v3</i>")));
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    // The log shows the description as literal text, with the markup characters unescaped.
    QVERIFY(log(*window).startsWith(QStringLiteral("Opened firmware file <i>v3</i>\n")));
}

void HIDDfuWindowTest::presetFile()
{
    const QByteArray image = testImage(100);
    const QString path = writeFile(*m_dir, QStringLiteral("preset.dfu"), package(image));
    HIDDfu *window = usbWindow();
    window->setFile(path);
    // file() gives the canonical path of what setFile() received.
    QCOMPARE(window->file(), QFileInfo(path).canonicalFilePath());
    ModalDriver &modal = *m_modal;
    // Yes is queued before connecting, because the preset package is offered once the device is
    // connected.
    modal.press(QMessageBox::Yes);
    connectWindow(window);
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    QCOMPARE(m_bootloader->memory().left(image.size()), image);
    // The preset is consumed by the flash, leaving file() empty.
    QVERIFY(window->file().isEmpty());
}

void HIDDfuWindowTest::workerFailures_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("erase error") << 0 << "Error erasing old firmware";
    QTest::newRow("stuck address") << 1 << "Communication error: set address";
    QTest::newRow("write error") << 2
                                 << "Error flasing new firmware. Internal error:\nflashing at 0. internal error crc error";
}

void HIDDfuWindowTest::workerFailures()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    // 0, 1 and 2 select an erase error, a stuck address and a write error on block 0.
    if (fault == 0)
        m_bootloader->eraseError = 1;
    else if (fault == 1)
        m_bootloader->stuckAddress = true;
    else
        m_bootloader->writeErrorAt = 0;
    HIDDfu *window = usbWindow();
    connectWindow(window);
    QSignalSpy finished(window, &HIDDfu::finished);
    ModalDriver &modal = *m_modal;
    startFlash(window, modal, testImage(200));
    // Two Oks are queued though one box is expected; the pause after finished gives a second box
    // time to appear.
    modal.press(QMessageBox::Ok).press(QMessageBox::Ok);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QTest::qWait(300);
    // One box for the one failure.
    QCOMPARE(boxTexts(modal.seen()).mid(1), QStringList{message});
    QCOMPARE(finished.size(), 1);
    // A failed flash still ends with exit code 0 and leaves the controls enabled.
    QCOMPARE(window->exitCode(), 0);
    QVERIFY(child<QWidget>(*window, "controlWidget")->isEnabled());
}

void HIDDfuWindowTest::storageErase_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("idle") << 0 << "";
    QTest::newRow("other bit") << 0x04 << "";
    QTest::newRow("erasing") << 0x01 << "The device is busy";
    QTest::newRow("writing") << 0x02 << "The device is busy";
    QTest::newRow("storage busy") << 0x10 << "The device is busy";
    QTest::newRow("status unreadable") << -1 << "Communication error: during get status";
}

void HIDDfuWindowTest::storageErase()
{
    QFETCH(int, flags);
    QFETCH(QString, refusal);
    // The S flag makes eepromTool visible.
    m_bootloader->info = "Pellam DFU 1.0 S";
    HIDDfu *window = usbWindow();
    connectWindow(window);
    // Set after connecting, so the connection sees a normal status. -1 means unreadable status;
    // otherwise the value is the flags byte, where rows expect 0x01, 0x02 and 0x10 to refuse and
    // 0x04 not to.
    if (flags < 0)
        m_bootloader->failFeatureReads = true;
    else
        m_bootloader->status.flags = uint8_t(flags);
    ModalDriver &modal = *m_modal;
    // Yes for the erase question, Ok for a refusal box should one appear.
    modal.press(QMessageBox::Yes).press(QMessageBox::Ok);
    auto *tool = child<QToolButton>(*window, "eepromTool");
    QVERIFY(tool->isVisible());
    tool->click();
    QCOMPARE(modal.seen().value(0).text, QStringLiteral("Erase EEPROM?"));
    QCOMPARE(modal.seen().value(0).title, QStringLiteral("EEPROM Tool"));
    if (refusal.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("SPI flash erased")), Wait);
        QCOMPARE(m_bootloader->commands(), QStringList{"storage erase"});
        QVERIFY(log(*window).endsWith(QStringLiteral("SPI flash erased.\nPress 'Launch' to start using new firmware")));
        QCOMPARE(modal.seen().size(), 1);
    } else {
        // A box that closes itself, and the same text in the log.
        QCOMPARE(modal.seen().size(), 2);
        QVERIFY(modal.seen().at(1).text.startsWith(refusal));
        // The log holds exactly the refusal text and nothing else.
        QCOMPARE(log(*window), refusal);
        QCOMPARE(m_bootloader->commands(), QStringList());
    }
    QVERIFY(child<QWidget>(*window, "controlWidget")->isEnabled());
}

void HIDDfuWindowTest::reboot_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("exitCode");
    // Restart sends command 4 and sets exit code 2; launch sends 5 and sets exit code 1.
    QTest::newRow("restart") << "restartTool" << 4 << 2;
    QTest::newRow("launch") << "launchTool" << 5 << 1;
}

void HIDDfuWindowTest::reboot()
{
    QFETCH(QString, tool);
    QFETCH(int, command);
    HIDDfu *window = usbWindow();
    connectWindow(window);
    QSignalSpy finished(window, &HIDDfu::finished);
    QElapsedTimer clock;
    clock.start();
    child<QToolButton>(*window, tool.toLatin1().constData())->click();
    // The click writes one report synchronously: 0x01, the command byte, then four zero bytes.
    QCOMPARE(m_bootloader->writtenReports.size(), 1);
    const QByteArray report = m_bootloader->writtenReports.first();
    QCOMPARE(report.left(6), QByteArray::fromHex("01") + char(command) + QByteArray(4, '\0'));
    QTEST(window->exitCode(), "exitCode");
    // Controls are disabled at once but finished comes later, at least 1900 ms after the click.
    QVERIFY(!child<QWidget>(*window, "controlWidget")->isEnabled());
    QVERIFY(finished.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QVERIFY(clock.elapsed() >= 1900);
}

void HIDDfuWindowTest::searchGivesUp_data()
{
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<int>("attempts");
    // Each attempt makes one proxy; with no devices, the search gives up after ten.
    QTest::newRow("ten attempts") << 0 << 10;
    // A cancel makes the next attempt the last.
    QTest::newRow("cancel after two") << 2 << 3;
}

void HIDDfuWindowTest::searchGivesUp()
{
    QFETCH(int, cancelAfter);
    m_bus.devices.clear();
    HIDDfu *window = usbWindow();
    QSignalSpy finished(window, &HIDDfu::finished);
    ModalDriver &modal = *m_modal;
    // Two answers queued, although only one box is expected.
    modal.then(boxOrSearch(QMessageBox::Ok)).then(boxOrSearch(QMessageBox::Ok));
    QVERIFY(window->init());
    window->show();
    if (cancelAfter) {
        QTRY_COMPARE_WITH_TIMEOUT(m_bus.proxiesMade, cancelAfter, Wait);
        // Cancelling the search's progress dialog after the second attempt still allows one more
        // attempt, three in all.
        window->findChild<QProgressDialog *>()->cancel();
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QTEST(m_bus.proxiesMade, "attempts");
    QCOMPARE(boxTexts(modal.seen()), QStringList{"No DFU capable USB device available"});
    QCOMPARE(window->exitCode(), 0);
    // No further proxies after finished: the search stopped for good.
    QTest::qWait(1200);
    QTEST(m_bus.proxiesMade, "attempts");
    QCOMPARE(finished.size(), 1);
}

void HIDDfuWindowTest::closeDuringFlash_data()
{
    QTest::addColumn<int>("inside");
    QTest::addColumn<bool>("stops");
    QTest::newRow("Yes stops the flash") << int(AnswerYes) << true;
    QTest::newRow("No keeps flashing") << int(AnswerNo) << false;
    QTest::newRow("closed again inside the question, then No") << int(CloseThenNo) << false;
    QTest::newRow("closed again inside the question, then Yes") << int(CloseThenYes) << true;
    QTest::newRow("deleted inside the question") << int(DeleteWindow) << true;
}

// A close while a flash runs asks first: stopping leaves the controller
// without firmware.
void HIDDfuWindowTest::closeDuringFlash()
{
    QFETCH(int, inside);
    QFETCH(bool, stops);
    HIDDfu *window = flashingWindow();
    QVERIFY(window);
    QString question;
    // Runs while the close question is open. The CloseThen rows close again from inside it;
    // DeleteWindow deletes the window there instead of answering.
    m_modal->then([&question, inside, window](QWidget *shown) {
        auto *box = qobject_cast<QMessageBox *>(shown);
        question = box->text();
        if (inside == CloseThenNo || inside == CloseThenYes)
            window->close();
        if (inside == DeleteWindow)
            delete window;
        else
            box->button(inside == AnswerNo || inside == CloseThenNo ? QMessageBox::No : QMessageBox::Yes)->click();
    });
    // The question is modal, so close() returns only after the handler has run.
    window->close();
    QCOMPARE(question, QStringLiteral("The controller is being flashed. Stop and leave it without firmware?"));
    // The update question, then this one, once.
    QCOMPARE(m_modal->seen().size(), 2);
    QCOMPARE(m_modal->unanswered(), 0);
    // When the flash goes on, status reads keep rising and the window stays visible.
    if (!stops) {
        QVERIFY(window->isVisible());
        const int reads = m_bootloader->statusReads();
        QTRY_VERIFY_WITH_TIMEOUT(m_bootloader->statusReads() > reads + 2, Wait);
        QVERIFY(window->isVisible());
        return;
    }
    // Skipped when the window was deleted inside the question, which leaves m_window null.
    if (m_window) {
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), Wait);
        QCOMPARE(window->exitCode(), 0);
    }
    // The worker stopped: the device is left alone.
    const int reads = m_bootloader->statusReads();
    QTest::qWait(300);
    QCOMPARE(m_bootloader->statusReads(), reads);
    // Only the erase reached the device; no block was written before the stop.
    QCOMPARE(m_bootloader->commands(), QStringList{"erase 100"});
}

void HIDDfuWindowTest::deleteDuringFlash()
{
    HIDDfu *window = flashingWindow();
    QVERIFY(window);
    // Plain deletion while the worker polls; the destructor must stop the worker, seen as no
    // further status reads.
    delete window;
    QVERIFY(!m_window);
    const int reads = m_bootloader->statusReads();
    QTest::qWait(300);
    QCOMPARE(m_bootloader->statusReads(), reads);
    QCOMPARE(m_bootloader->commands(), QStringList{"erase 100"});
}

void HIDDfuWindowTest::deleteInsideCloseWait()
{
    HIDDfu *window = flashingWindow();
    QVERIFY(window);
    // Once stopping is confirmed, the close waits for the worker in an event
    // loop; the window goes away inside it, two posted events after the
    // question's own loop has ended.
    m_modal->then([window](QWidget *box) {
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
        QMetaObject::invokeMethod(
            window, [window] { QMetaObject::invokeMethod(window, [window] { delete window; }, Qt::QueuedConnection); },
            Qt::QueuedConnection);
    });
    // close() returns after its wait loop has ended with the window gone.
    window->close();
    QVERIFY(!m_window);
    const int reads = m_bootloader->statusReads();
    QTest::qWait(300);
    QCOMPARE(m_bootloader->statusReads(), reads);
}

void HIDDfuWindowTest::deleteDuringQuestion()
{
    HIDDfu *window = usbWindow();
    connectWindow(window);
    ModalDriver &modal = *m_modal;
    // The window is deleted while its update question is open, without an answer; nothing may be
    // erased afterwards.
    modal.then([window](QWidget *) { delete window; });
    dropFile(*window, writeFile(*m_dir, QStringLiteral("fw.dfu"), package(testImage(8))));
    QVERIFY(!m_window);
    QTest::qWait(100);
    QCOMPARE(m_bootloader->commands(), QStringList());
}

void HIDDfuWindowTest::serialSingleAddress()
{
    HIDDfu *window = serialWindow(SerialAddress);
    // Another device on the line answers too; only the address asked counts.
    connectWindow(window);
    // The info label shows the address in hex before the device's name.
    QCOMPARE(child<QLabel>(*window, "infoLabel")->text(), QStringLiteral("0x05:Pellam DFU"));
    QCOMPARE(child<QLabel>(*window, "statusBar")->text(), QStringLiteral("Pellam DFU 1.0"));
    QVERIFY(!m_peer->received.isEmpty());
    // The first frame goes to the configured address and carries the single byte 0x06; every frame
    // checked below goes to SerialAddress.
    QCOMPARE(m_peer->received.first(), UARTMessage(SerialAddress, QByteArray(1, 0x06)));
    for (const UARTMessage &frame : qAsConst(m_peer->received))
        QCOMPARE(frame.first, SerialAddress);
}

void HIDDfuWindowTest::serialScan()
{
    // -1 asks for a scan, here at 921600 baud.
    HIDDfu *window = serialWindow(-1, 921600);
    // Before the device's answer: a short frame; after it, a second device.
    m_peer->pingPrelude = {{0x30, QByteArray("abc")}, {0x31, QByteArray(23, 'x')}};
    m_peer->pingOthers = {{0x40, QByteArray("Other").leftJustified(24, '\0')}};
    connectWindow(window);
    // Neither the short frames before the answer nor the device at 0x40 after it displaces the
    // device at 0x05.
    QCOMPARE(child<QLabel>(*window, "infoLabel")->text(), QStringLiteral("0x05:Pellam DFU"));
    // A scan opens with a frame to 0xFF rather than to one address.
    QCOMPARE(m_peer->received.first(), UARTMessage(0xFF, QByteArray(1, 0x06)));
    QVERIFY(settledGrab(window).save(QStringLiteral("hiddfu-serial.png")));
}

void HIDDfuWindowTest::serialFlash()
{
    HIDDfu *window = serialWindow(SerialAddress);
    connectWindow(window);
    ModalDriver &modal = *m_modal;
    const QByteArray image = testImage(600);
    startFlash(window, modal, image);
    QTRY_VERIFY_WITH_TIMEOUT(log(*window).contains(QStringLiteral("Flashed.")), Wait);
    // Over serial, the memory equals the image exactly, with no trailing bytes.
    QCOMPARE(m_peer->memory(), image);
    // The link works from the window again.
    QVERIFY(child<QWidget>(*window, "controlWidget")->isEnabled());
    child<QToolButton>(*window, "launchTool")->click();
    // Launch sends the bytes 0x01 0x05 to the device's address, the same leading bytes as the USB
    // launch report, and sets the same exit code 1.
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->received.last() == UARTMessage(SerialAddress, QByteArray::fromHex("0105")),
                             Wait);
    QCOMPARE(window->exitCode(), 1);
}

void HIDDfuWindowTest::serialPortThatDoesNotOpen()
{
    m_window = new HIDDfu(nullptr, Qt::Widget);
    m_window->setTransport(QStringLiteral("rs485"));
    // A path in the temporary directory that does not exist.
    m_window->setMedium(m_dir->filePath(QStringLiteral("no-such-port")));
    QSignalSpy finished(m_window, &HIDDfu::finished);
    ModalDriver &modal = *m_modal;
    modal.then(boxOrSearch(QMessageBox::Ok));
    // init() still succeeds; the failure shows up during the search as the same box the USB search
    // gives, followed by finished.
    QVERIFY(m_window->init());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QCOMPARE(boxTexts(modal.seen()), QStringList{"No DFU capable USB device available"});
}

void HIDDfuWindowTest::serialDeleteDuringScan()
{
    HIDDfu *window = serialWindow(-1);
    m_peer->description.clear(); // nobody answers: the scan waits its 11 s
    // The scan waits in an event loop under this test; the window goes away
    // inside it, after ticks that fell into the wait.
    int pingsAtDelete = -1;
    // Deletion at 4 s, from a timer whose context is the window itself.
    QTimer::singleShot(4000, window, [&pingsAtDelete, this, window] {
        pingsAtDelete = m_peer->received.size();
        delete window;
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(window->init());
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window, Wait);
    // Under 8 s: deleting the window ended the 11 s wait early.
    QVERIFY(clock.elapsed() < 8000);
    // One ping by the time of deletion: the scan sent its ping and then waited.
    QCOMPARE(pingsAtDelete, 1);
}

QTEST_MAIN(HIDDfuWindowTest)
#include "hiddfu_window_test.moc"
