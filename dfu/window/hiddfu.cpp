/*
 * Drives the firmware update window. init() picks a USB HID or RS-485 serial link and arms a
 * repeating search timer, and connectDfu() makes one attempt per tick until a device answers a
 * status read or the attempts run out. A file is then checked with checkFirmwarePackage(),
 * confirmed by the user and handed to an hiddfu_runner. The runner reports back through
 * thread_error() and thread_progress(). Boxes, dialogs and serial waits run the event loop, so
 * every step after them checks a QPointer to this first. m_searching, m_flashing and m_operating
 * keep searches from nesting, flashes from overlapping and stale results from being handled.
 */
#include "hiddfu.h"

#include "dfu_images.h"
#include "dfu_package.h"
#include "dfu_status.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"
#include "hidproxy_desktop.h"
#include "qautoclosemessagebox.h"
#include "qmaterialfont.h"
#include "qpathparser.h"
#include "themedetector.h"
#include "uartcommunicator.h"
#include "ui_hiddfu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTextCursor>

#include <algorithm>
#include <climits>

namespace {

// Serial bootloader commands of the window.
constexpr char ControlCommand = 0x01;
// Asks for the info text; getInfo() skips the answer's first byte.
constexpr char InfoCommand = 0x04;
constexpr char PingCommand = 0x06;
// The USB command report and its size: command code and a 32-bit argument.
constexpr int CommandReport = 1;
constexpr int CommandSize = 5;
// The feature report that holds the info text, read as InfoSize bytes.
constexpr int InfoReport = 4;
constexpr int InfoSize = 32;
// A serial scan's answers carry a 24-byte device description.
constexpr int ScanAnswerSize = 24;
// A ping to this address is the broadcast scan. pingSerial()'s drain loop also stops at a frame
// from this address with no data.
constexpr uint8_t ScanAddress = 0xFF;
// The highest single address. An m_address outside 0..254 makes pingSerial() scan instead.
constexpr uint8_t LastAddress = 254;
// Status flags that make the storage erase wait: erase, write, and a
// storage operation of the bootloader's own.
constexpr uint8_t BusyFlags = 0x01 | 0x02 | 0x10;

// Latin-1 text up to the first NUL byte.
QString latin1Text(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

HIDDfu::ProxyFactory &proxyFactory()
{
    // A function-local static shared by every window and set by setProxyFactory(). While it is
    // empty, searchUsb() creates an HIDProxyDesktop.
    static HIDDfu::ProxyFactory factory;
    return factory;
}

} // namespace

void HIDDfu::setProxyFactory(ProxyFactory factory)
{
    proxyFactory() = std::move(factory);
}

HIDDfu::HIDDfu(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , ui(new Ui::HIDDfu)
{
    initDfuImages();
    // Qt::Dialog includes the Window bit, so it is tested first: a dialog also passes the Window
    // test below.
    if ((flags & Qt::Dialog) == Qt::Dialog) {
        m_runMode = ModalDialog;
        // Closing a modal dialog deletes it, which is why the queued close() calls further down
        // end its life.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::WindowModal);
    } else if (flags & Qt::Window) {
        m_runMode = ApplicationWindow;
    } else {
        m_runMode = Embedded;
    }

    ui->setupUi(this);
    ui->eStorTool->hide();
    ui->eepromTool->hide();
    ui->progressBar->setRange(0, 100);
    // The bar comes and goes with a flash; its room stays, so that the
    // window keeps its size at its smallest too.
    QSizePolicy barPolicy = ui->progressBar->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    ui->progressBar->setSizePolicy(barPolicy);
    ui->progressBar->hide();
    ui->stackedWidget->setCurrentWidget(ui->dropPage);
    // Bootloader and device names are shown as they come; nothing is shown
    // before a device is found.
    ui->statusBar->setTextFormat(Qt::PlainText);
    ui->infoLabel->setTextFormat(Qt::PlainText);
    ui->statusBar->clear();
    ui->infoLabel->clear();
    QMaterialIcon::setIcon(QStringLiteral("autorenew"), ui->restartTool);
    QMaterialIcon::setIcon(QStringLiteral("system_update_alt"), ui->sdfuTool);
    QMaterialIcon::setIcon(QStringLiteral("sd_storage"), ui->eStorTool);
    QMaterialIcon::setIcon(QStringLiteral("memory"), ui->eepromTool);
    QMaterialIcon::setIcon(QStringLiteral("launch"), ui->launchTool);
    setStyleSheet(ThemeDetector::isDarkThemeEnabled() ? QStringLiteral("HIDDfu{background:black;}")
                                                      : QStringLiteral("HIDDfu{background:white;}"));
    // Both stay disabled until postConnected() finds a device.
    ui->controlWidget->setEnabled(false);
    ui->stackedWidget->setEnabled(false);

    // Each timeout is one search attempt. init() starts the timer only after FirstSearchMs.
    m_searchTimer.setInterval(SearchTickMs);
    m_searchTimer.setSingleShot(false);
    connect(&m_searchTimer, &QTimer::timeout, this, &HIDDfu::connectDfu);
    setDevMode(false);
}

HIDDfu::~HIDDfu()
{
    m_searchTimer.stop();
    // The worker must be done with the device before it goes.
    if (m_runner) {
        // Disconnected before abort(), so nothing the runner still reports reaches a window that
        // is being destroyed.
        disconnect(m_runner, nullptr, this, nullptr);
        m_runner->abort();
        delete m_runner;
    }
    // The link is closed only after the runner has stopped using it.
    releaseLink();
    delete ui;
}

void HIDDfu::setFile(const QString &file)
{
    m_file = QPathParser::canonicalFilePath(file);
}

void HIDDfu::setDevMode(bool dev)
{
    Q_UNUSED(dev)
    ui->sdfuTool->hide();
}

void HIDDfu::releaseLink()
{
    if (m_hid) {
        m_hid->close();
        delete m_hid;
        m_hid = nullptr;
    }
    if (m_link) {
        m_link->close();
        m_link->drop();
        delete m_link;
        m_link = nullptr;
    }
}

bool HIDDfu::init()
{
    // init() may run again: it first drops any earlier link and runner.
    releaseLink();
    if (m_runner) {
        disconnect(m_runner, nullptr, this, nullptr);
        delete m_runner;
        m_runner = nullptr;
    }

    // The name is compared lower-cased, so "USB" selects HID as well.
    m_transport = m_transport.toLower();
    if (m_transport == QLatin1String("usb")) {
        m_linkMode = LinkUsb;
    } else if (m_transport == QLatin1String("rs485")) {
        m_linkMode = LinkSerial;
        // A serial link needs a port name; without one, init() fails before the timer is armed.
        if (m_medium.isEmpty())
            return false;
        // Without a parent: the runner moves it into its thread.
        m_link = new UARTCommunicator;
        // A baud rate of 0 means unset.
        if (m_baudrate == 0)
            m_baudrate = UARTCommunicator::DefaultBaud;
    } else {
        return false;
    }

    // The cast needs hiddfu_runner::Mode and the link modes to keep the same values.
    m_runner = new hiddfu_runner(hiddfu_runner::Mode(m_linkMode), this);
    connect(m_runner, &hiddfu_runner::error, this, &HIDDfu::thread_error);
    connect(m_runner, &hiddfu_runner::progress, this, &HIDDfu::thread_progress);

    m_searchTimer.stop();
    // Replaces the dialog left from an earlier init().
    delete m_searchDialog;
    m_searchDialog = new QProgressDialog(tr("Search DFU Devices"), tr("Cancel"), 0, SearchAttempts, this);
    m_searchDialog->setWindowModality(Qt::WindowModal);
    m_attempts = 0;
    // The single shot is bound to the member timer, so it is dropped if the window goes first.
    QTimer::singleShot(FirstSearchMs, &m_searchTimer, qOverload<>(&QTimer::start));
    return true;
}

bool HIDDfu::linkOpen() const
{
    if (m_linkMode == LinkUsb)
        return m_hid && m_hid->isOpen();
    return m_link && m_link->isOpen();
}

bool HIDDfu::readStatus(DFUStatus *status)
{
    if (m_linkMode == LinkUsb)
        return getStatus(m_hid, status);
    return getUStatus(m_link, status);
}

void *HIDDfu::handle() const
{
    if (m_linkMode == LinkUsb)
        return m_hid;
    return m_link;
}

// ---------------------------------------------------------------------------
// Device search

void HIDDfu::connectDfu()
{
    // The serial waits run the event loop, and with it this timer: an
    // attempt never starts inside another.
    if (m_searching)
        return;
    m_searching = true;
    const QPointer<HIDDfu> self(this);
    Attempt attempt = NotFound;
    if (m_linkMode == LinkUsb)
        attempt = searchUsb();
    else if (m_linkMode == LinkSerial)
        attempt = searchSerial();
    if (!self)
        return;
    m_searching = false;
    if (attempt != Found)
        attemptFailed(attempt == GiveUp);
}

HIDDfu::Attempt HIDDfu::searchUsb()
{
    // A new proxy is made for each attempt and deleted when the attempt fails, so a failed tick
    // leaves no device open.
    m_hid = proxyFactory() ? proxyFactory()(nullptr) : new HIDProxyDesktop;
    QStringList found;
    // Every matching device under every known name is gathered first; the first one that opens and
    // passes postConnected() wins.
    for (const QString &name : qAsConst(m_deviceNames))
        found += m_hid->availableHidDevices(QLatin1String(Manufacturer), name);
    for (const QString &name : qAsConst(found)) {
        if (m_hid->setDevice(name) && postConnected(name))
            return Found;
    }
    m_hid->close();
    delete m_hid;
    m_hid = nullptr;
    return NotFound;
}

HIDDfu::Attempt HIDDfu::searchSerial()
{
    const QPointer<HIDDfu> self(this);
    // m_baudrate is unsigned and is clamped so the conversion to int cannot wrap.
    m_link->setBaud(int(std::min<uint>(m_baudrate, INT_MAX)));
    // A port that will not open gives up the whole search: the dialog is cancelled and
    // attemptFailed() ends it at once.
    if (!m_link->open(m_medium, QVariantHash())) {
        if (m_searchDialog)
            m_searchDialog->cancel();
        return GiveUp;
    }
    const QList<UARTMessage> found = pingSerial();
    if (!self)
        return NotFound;
    if (!found.isEmpty()) {
        // Only the first answer is used; other devices found by a scan are ignored.
        m_link->setTarget(found.first().first);
        if (postConnected(latin1Text(found.first().second)))
            return Found;
        if (!self)
            return NotFound;
    }
    // The port is closed between attempts, and the next tick opens it again.
    m_link->close();
    m_link->drop();
    return NotFound;
}

QList<UARTMessage> HIDDfu::pingSerial()
{
    const QPointer<HIDDfu> self(this);
    const int baud = m_link->baud();
    // 5000000 / baud ms rounded half up (43 ms at 115200 baud); a wait of 0
    // would not wait at all.
    const int replyMs = std::max(1, (5000000 + baud / 2) / baud);
    QList<UARTMessage> found;
    // Frames left from an earlier exchange answer nothing of this one.
    m_link->drop();

    // A fixed address gets one ping, and only an answer from that address counts.
    if (m_address >= 0 && m_address <= LastAddress) {
        const uint8_t address = uint8_t(m_address);
        m_link->sendto(address, QByteArray(1, PingCommand));
        // An answer that is already queued is taken without waiting.
        if (!m_link->waitMessageReady(0))
            m_link->waitMessageReady(replyMs);
        if (!self)
            return found;
        const UARTMessage answer = m_link->get();
        if (answer.first == address)
            found.append(answer);
        return found;
    }

    // A scan: every device answers the broadcast ping with its description.
    const qint64 scanMs = qint64(replyMs) * 256;
    QElapsedTimer clock;
    clock.start();
    m_link->sendto(ScanAddress, QByteArray(1, PingCommand));
    bool arrived = m_link->waitMessageReady(int(std::min<qint64>(scanMs, INT_MAX)));
    // A line that never falls silent must not hold the scan: it ends when
    // its time is up, whatever still arrives.
    for (;;) {
        if (!self)
            return found;
        if (!arrived)
            break;
        // Drains every queued frame and keeps only answers of exactly ScanAnswerSize bytes.
        for (UARTMessage frame = m_link->get(); frame.first != ScanAddress || !frame.second.isEmpty();
             frame = m_link->get()) {
            if (frame.second.size() == ScanAnswerSize)
                found.append(frame);
        }
        // Each later wait gets only the time that is left, measured from the broadcast.
        const qint64 remaining = scanMs - clock.elapsed();
        if (remaining <= 0)
            break;
        arrived = m_link->waitMessageReady(int(std::min<qint64>(remaining, INT_MAX)));
    }
    return found;
}

void HIDDfu::attemptFailed(bool giveUp)
{
    const QPointer<HIDDfu> self(this);
    // Counted on every failed tick. The dialog value is capped at its maximum.
    ++m_attempts;
    // A shown modal progress dialog runs the event loop as its value changes.
    if (m_searchDialog)
        m_searchDialog->setValue(std::min(m_attempts, SearchAttempts));
    if (!self)
        return;
    const bool cancelled = m_searchDialog && m_searchDialog->wasCanceled();
    // The search continues unless the link gave up, the user cancelled or SearchAttempts ticks
    // have failed.
    if (!giveUp && !cancelled && m_attempts < SearchAttempts)
        return;
    m_searchTimer.stop();
    showBox(QMessageBox::Warning, tr("Firmware Update"), tr("No DFU capable USB device available"));
    if (!self)
        return;
    if (m_searchDialog) {
        m_searchDialog->deleteLater();
        m_searchDialog = nullptr;
    }
    // A search that finds nothing ends with ExitDone, not a restart.
    m_exitCode = ExitDone;
    emit finished();
    if (!self)
        return;
    // Queued so the current call chain unwinds before the application quits or the dialog closes.
    if (m_runMode == ApplicationWindow)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    else if (m_runMode == ModalDialog)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool HIDDfu::postConnected(const QString &name)
{
    const QPointer<HIDDfu> self(this);
    if (m_linkMode == LinkSerial)
        ui->infoLabel->setText(QStringLiteral("0x%1:%2").arg(m_link->target(), 2, 16, QLatin1Char('0')).arg(name));
    else
        ui->infoLabel->setText(name);
    DFUStatus status;
    // A device that does not answer a status read does not count; the search goes on.
    if (!readStatus(&status))
        return false;
    // Serial waits inside getInfo() run the event loop, so self is checked after it.
    const QString info = getInfo();
    if (!self)
        return false;
    ui->statusBar->setText(info);
    m_searchTimer.stop();
    if (m_searchDialog) {
        // The member is cleared before setValue(), which may run the event loop, so nothing
        // reaches this dialog again.
        QProgressDialog *dialog = m_searchDialog;
        m_searchDialog = nullptr;
        // Reaching the maximum lets the progress dialog close itself.
        dialog->setValue(SearchAttempts);
        dialog->deleteLater();
        if (!self)
            return false;
    }
    ui->controlWidget->setEnabled(true);
    ui->stackedWidget->setEnabled(true);
    if (!m_file.isEmpty()) {
        // Queued, so a file given before the search is flashed only after this call chain has
        // returned. It is cleared so it is offered only once.
        QMetaObject::invokeMethod(this, "on_dfuDropArea_changed", Qt::QueuedConnection, Q_ARG(QString, m_file));
        m_file.clear();
    }
    return true;
}

QString HIDDfu::getInfo()
{
    if (!linkOpen())
        return QString();
    QString text;
    if (m_linkMode == LinkUsb) {
        QByteArray data;
        // On USB the text is the feature report up to its first NUL.
        if (m_hid->getFeature(InfoSize, data, InfoReport))
            text = latin1Text(data.left(InfoSize));
    } else {
        const QPointer<HIDDfu> self(this);
        m_link->drop();
        if (!m_link->sendto(m_link->target(), QByteArray(1, InfoCommand)))
            return QString();
        // Waits 4000000 / baud ms, at least 1; for example 34 ms at 115200 baud.
        const bool arrived = m_link->waitMessageReady(std::max(1, 4000000 / m_link->baud()));
        if (!self || !arrived || !m_link->pending())
            return QString();
        // The answer's first byte is skipped before reading the text.
        text = latin1Text(m_link->get().second.mid(1));
    }
    // A trailing " E" is cut off. A trailing " S" stays in the text and also shows the EEPROM
    // tool.
    if (text.endsWith(QLatin1String(" E")))
        text.chop(2);
    else if (text.endsWith(QLatin1String(" S")))
        ui->eepromTool->show();
    return text;
}

// ---------------------------------------------------------------------------
// Flashing

void HIDDfu::on_dfuDropArea_changed(QString file)
{
    // The tools stay disabled until the flash ends or the file is refused.
    ui->stackedWidget->setCurrentWidget(ui->dfuPage);
    ui->controlWidget->setEnabled(false);
    flash(file);
}

bool HIDDfu::checkFile(QFile &file, FirmwarePackage *package)
{
    const QPointer<HIDDfu> self(this);
    // Both callbacks hold a QPointer, so a window deleted while the check runs is never used.
    return checkFirmwarePackage(
        file, package, [self](DFUStatus *status) { return self && self->readStatus(status); },
        [self](const QString &message) {
            if (self)
                self->warn(message);
        });
}

bool HIDDfu::flash(const QString &path)
{
    const QPointer<HIDDfu> self(this);
    ui->dfuLog->clear();
    ui->progressBar->setValue(0);
    if (!linkOpen()) {
        warn(tr("The device is not connected"));
        return false;
    }
    // A second file during a flash is refused, not queued.
    if (m_flashing) {
        warn(tr("Busy flashing. Please wait"));
        return false;
    }
    m_flashing = true;
    ui->progressBar->show();
    // The package is read once, by the check: what is offered and written
    // is what was checked, whatever happens to the file afterwards.
    // Only a regular file is opened: opening a named pipe waits for a
    // writer, and a device may never end.
    const QFileInfo kind(path);
    // A path that does not exist passes this test and fails at open() with that error instead.
    if (kind.exists() && !kind.isFile()) {
        warn(tr("Cannot read firmware file %1: it is not a regular file").arg(path));
        if (self)
            file_restart();
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("Cannot read firmware file %1: %2").arg(path, file.errorString()));
        if (self)
            file_restart();
        return false;
    }
    FirmwarePackage package;
    const bool valid = checkFile(file, &package);
    if (!self)
        return false;
    if (!valid) {
        file_restart();
        return false;
    }
    const QString &info = package.info;
    // The info is escaped because the log takes HTML.
    appendLog(tr("Opened firmware file %1").arg(info.toHtmlEscaped()));
    const qint64 imageSize = package.image.size();

    DFUStatus status;
    // Read again after the package check, so the space limit comes from the latest answer.
    const bool statusRead = readStatus(&status);
    if (!self)
        return false;
    if (!statusRead) {
        warn(tr("Communication error: during %1").arg(QStringLiteral("get status")));
        if (self)
            file_restart();
        return false;
    }
    // Example: a limit of 1000 and an image of 1200 bytes warns of 200 bytes too many.
    if (qint64(status.limit) < imageSize) {
        // The package check bounds the image far below int's range.
        warn(tr("Cannot flash this firmware - it is %n bytes bigger than maximum amount of space available.", nullptr,
                int(imageSize - qint64(status.limit))));
        if (self)
            file_restart();
        return false;
    }
    const QString shown = info.isEmpty() ? QStringLiteral("<no info>") : info;
    // No is the default button, so pressing Enter does not start a flash. The info is escaped
    // because the box shows rich text.
    const QMessageBox::StandardButton answer =
        showBox(QMessageBox::Question, tr("Firmware Update"), tr("Update firmware to %1?").arg(shown.toHtmlEscaped()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Qt::RichText);
    if (!self)
        return false;
    if (answer != QMessageBox::Yes) {
        file_restart();
        return false;
    }
    ui->stackedWidget->setCurrentWidget(ui->dfuPage);
    ui->controlWidget->setEnabled(false);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    // From here on the runner drives the operation, and its outcome arrives through
    // thread_error().
    startRunner(QStringLiteral("flash"), package.image);
    return true;
}

void HIDDfu::startRunner(const QString &op, const QByteArray &image)
{
    // This flag gates thread_error() and makes closeEvent() stop the worker before closing.
    m_operating = true;
    m_runner->start(op, handle(), image);
}

void HIDDfu::thread_error(int code, QVariant param)
{
    // Results of an operation that is no longer running (a second result,
    // one after a close) change nothing.
    if (!m_operating)
        return;
    QString message;
    switch (code) {
    case hiddfu_worker::LogLine:
        // Worker log lines are escaped because the log takes HTML.
        appendLog(param.toString().toHtmlEscaped());
        return;
    case hiddfu_worker::Done: {
        // A Done without text logs "Flashed".
        const QString text = param.canConvert<QString>() ? param.toString() : QString();
        appendLog(QStringLiteral("%1.<br>Press 'Launch' to start using new firmware")
                      .arg((text.isEmpty() ? QStringLiteral("Flashed") : text).toHtmlEscaped()));
        ui->progressBar->hide();
        m_operating = false;
        // Success keeps the window open so the user can press Launch.
        flash_finished(true);
        return;
    }
    case hiddfu_worker::EraseFailed:
        message = tr("Error erasing old firmware");
        break;
    case hiddfu_worker::CommunicationError:
        message = tr("Communication error: %1").arg(param.toString());
        break;
    case hiddfu_worker::FileReadError:
        message = tr("Error reading from file (%1)").arg(param.toString());
        break;
    case hiddfu_worker::FlashingError:
        message = tr("Error flasing new firmware. Internal error:") + QLatin1Char('\n') + param.toString();
        break;
    default:
        message = tr("Unknown error");
        break;
    }
    // Cleared before the warning box, so a second result that arrives while the box is open is
    // ignored.
    m_operating = false;
    const QPointer<HIDDfu> self(this);
    warn(message);
    if (self)
        flash_finished(false);
}

void HIDDfu::thread_progress(int prog)
{
    // A busy tick adds a dot to the log instead of moving the bar.
    if (prog == hiddfu_worker::BusyTick) {
        ui->dfuLog->moveCursor(QTextCursor::End);
        ui->dfuLog->insertPlainText(QStringLiteral("."));
        showNewestLog();
        return;
    }
    ui->progressBar->setValue(prog);
}

void HIDDfu::flash_finished(bool ok)
{
    m_flashing = false;
    ui->controlWidget->setEnabled(true);
    // The drop area accepts files again and shows its invitation.
    ui->dfuDropArea->clear();
    if (ok)
        return;
    const QPointer<HIDDfu> self(this);
    emit finished();
    if (!self)
        return;
    if (m_runMode == ApplicationWindow) {
        m_exitCode = ExitRestartUpdater;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    } else if (m_runMode == ModalDialog) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void HIDDfu::file_restart()
{
    // Returns to the drop page without touching the link, so a refused file leaves the device
    // connected.
    m_flashing = false;
    ui->controlWidget->setEnabled(true);
    ui->dfuDropArea->clear();
    ui->stackedWidget->setCurrentWidget(ui->dropPage);
}

// ---------------------------------------------------------------------------
// Tools

void HIDDfu::on_sdfuTool_clicked()
{
}

void HIDDfu::on_launchTool_clicked()
{
    reboot(LaunchFirmware);
}

void HIDDfu::on_restartTool_clicked()
{
    reboot(RestartBootloader);
}

void HIDDfu::reboot(unsigned char mode)
{
    if (!linkOpen())
        return;
    bool sent;
    if (m_linkMode == LinkUsb) {
        // On USB the mode goes in the first byte, followed by a zero 32-bit argument.
        const unsigned char command[CommandSize] = {mode, 0, 0, 0, 0};
        sent = m_hid->sendPacket(command, CommandSize, CommandReport);
    } else {
        // On serial the mode byte follows the control command.
        sent = m_link->sendto(m_link->target(), QByteArray(1, ControlCommand) + char(mode));
    }
    // A failed send leaves the window exactly as it was.
    if (!sent)
        return;
    // A bootloader restart asks for the updater again; a launch exits with ExitToIde.
    m_exitCode = mode == RestartBootloader ? ExitRestartUpdater : ExitToIde;
    ui->controlWidget->setEnabled(false);
    // The timer is bound to this, so it is dropped if the window goes before RebootDelayMs passes.
    QTimer::singleShot(RebootDelayMs, Qt::CoarseTimer, this, [this] {
        if (m_runMode == ApplicationWindow) {
            // An application window quits without emitting finished().
            QCoreApplication::quit();
            return;
        }
        const QPointer<HIDDfu> self(this);
        emit finished();
        if (self && m_runMode == ModalDialog)
            close();
    });
}

void HIDDfu::on_eepromTool_clicked()
{
    const QPointer<HIDDfu> self(this);
    const QMessageBox::StandardButton answer =
        showBox(QMessageBox::Question, tr("EEPROM Tool"), tr("Erase EEPROM?"), QMessageBox::Yes | QMessageBox::No);
    if (self && answer == QMessageBox::Yes)
        eeprom_erase();
}

void HIDDfu::eeprom_erase()
{
    if (!linkOpen()) {
        refuseErase(tr("The device is not connected"));
        return;
    }
    const QPointer<HIDDfu> self(this);
    DFUStatus status;
    const bool statusRead = readStatus(&status);
    if (!self)
        return;
    if (!statusRead) {
        refuseErase(tr("Communication error: during %1").arg(QStringLiteral("get status")));
        return;
    }
    // Refused while the flags show an erase, a write or the bootloader's own storage work.
    if (status.flags & BusyFlags) {
        refuseErase(tr("The device is busy"));
        return;
    }
    ui->stackedWidget->setCurrentWidget(ui->dfuPage);
    ui->controlWidget->setEnabled(false);
    // An erase runs without an image.
    startRunner(QStringLiteral("eerase"));
}

void HIDDfu::refuseErase(const QString &text)
{
    appendLog(text.toHtmlEscaped());
    // On the heap: the window may go away while the box runs.
    QPointer<QAutoCloseMessageBox> box =
        new QAutoCloseMessageBox(QMessageBox::Warning, tr("Firmware Update"), text, QMessageBox::Ok, this);
    box->setDefaultButton(QMessageBox::Ok);
    // The box closes itself after BoxTimeoutSeconds.
    box->setTimeout(BoxTimeoutSeconds);
    box->exec();
    // Deleting a null QPointer does nothing, which covers a box that went with the window.
    delete box;
}

// ---------------------------------------------------------------------------
// Window

void HIDDfu::closeEvent(QCloseEvent *event)
{
    // Stopping a flash leaves the controller without firmware: the user
    // says so first. The flash may end while the question is open.
    if (m_operating && m_flashing && !confirmStopFlash()) {
        // A refused stop keeps both the window and the flash running.
        event->ignore();
        return;
    }
    if (m_operating) {
        // The worker still uses the device: stop it first, then close
        // again once this close has been refused.
        event->ignore();
        // Disconnected first, so a result from the stopping worker is not handled.
        disconnect(m_runner, nullptr, this, nullptr);
        const QPointer<HIDDfu> self(this);
        m_runner->abort();
        // self is checked after abort(), since the window may be gone by then.
        if (!self)
            return;
        m_operating = false;
        m_flashing = false;
        // With the worker stopped, the link is closed before the second close.
        releaseLink();
        // The queued close finds m_operating false and closes normally.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Stopped so no search attempt starts after the window has closed.
    m_searchTimer.stop();
    QWidget::closeEvent(event);
}

bool HIDDfu::confirmStopFlash()
{
    const QPointer<HIDDfu> self(this);
    const QMessageBox::StandardButton answer =
        showBox(QMessageBox::Question, tr("Firmware Update"),
                tr("The controller is being flashed. Stop and leave it without firmware?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return self && answer == QMessageBox::Yes;
}

void HIDDfu::appendLog(const QString &html)
{
    QTextCursor cursor(ui->dfuLog->document());
    cursor.movePosition(QTextCursor::End);
    // Every entry except the first in an empty log starts a new block.
    if (!ui->dfuLog->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertHtml(html);
    showNewestLog();
}

void HIDDfu::showNewestLog()
{
    // The newest line, the outcome at the end, is what the user waits for:
    // it stays in view however small the window is.
    ui->dfuLog->moveCursor(QTextCursor::End);
    ui->dfuLog->ensureCursorVisible();
}

QMessageBox::StandardButton HIDDfu::showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton, Qt::TextFormat format)
{
    // On the heap: a box on the stack would be deleted a second time if the
    // window went away while it runs.
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, this);
    box->setTextFormat(format);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    const int result = box->exec();
    // A box deleted along with the window returns NoButton, which no caller treats as Yes.
    if (!box)
        return QMessageBox::NoButton;
    // A result of -1 counts as Cancel; otherwise the clicked button's standard value is returned.
    const QMessageBox::StandardButton clicked = result == -1 ? QMessageBox::Cancel : box->standardButton(box->clickedButton());
    delete box;
    return clicked;
}

void HIDDfu::warn(const QString &text)
{
    showBox(QMessageBox::Warning, tr("Firmware Update"), text);
}
