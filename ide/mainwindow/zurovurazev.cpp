// The main window's frame: construction and wiring, page selection, the
// View actions, the Device page's editor slot, the progress bar, starting
// the local emulator, the key and preferences actions and closing.

#include "zurovurazev.h"

#include "action_keys.h"
#include "app_settings.h"
#include "emulator_probe.h"
#include "hidproxy.h"
#include "kolmdisassembler.h"
#include "kolmlocaldebugger.h"
#include "qmaterialfont.h"
#include "qstatuslabel.h"
#include "reference_text.h"
#include "ui_zurovurazev.h"
#include "zuasmgetkey.h"
#include "zuhal_messenger.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTextCursor>

#include <cstring>

namespace {

// The packet key until the user enters another: two 32-bit words, bytes 0
// to 3 and 4 to 7, least significant byte first.
constexpr quint32 DefaultKeyLow = 0x4D4C4F4B;
constexpr quint32 DefaultKeyHigh = 0x31454449;

// Spreads the two words over the key's eight bytes: key[i] takes bits 8*i to 8*i+7 of
// DefaultKeyLow and key[4+i] the same bits of DefaultKeyHigh, so i = 0 fills bytes 0 and 4 with
// each word's lowest byte.
void setDefaultKey(unsigned char (&key)[8])
{
    for (int i = 0; i < 4; ++i) {
        key[i] = static_cast<unsigned char>(DefaultKeyLow >> (8 * i));
        key[4 + i] = static_cast<unsigned char>(DefaultKeyHigh >> (8 * i));
    }
}

} // namespace

ZuROVUrazev::ZuROVUrazev(QWidget *parent)
    : QMainWindow(parent)
    , ui(nullptr)
    , disassembler(new KolmDisassembler(this))
    , localDebugger(new KolmLocalDebugger(this))
{
    updateTimer.setSingleShot(true);
    updateTimer.setInterval(3000);
    msgTimer.setSingleShot(true);
    msgTimer.setInterval(5000);
    pingTimer.setSingleShot(true);
    m_logFlush.setSingleShot(true);
    connect(&m_logFlush, &QTimer::timeout, this, [this] { flushLog(LogSlice); });
    device = Device();

    // setupUi must run before any of the window's widgets below is touched, since every one of
    // them is reached through what it fills in.
    ui = new Ui_ZuROVUrazev;
    ui->setupUi(this);
    // The log document keeps at most LogLines blocks; adding past that drops blocks from its
    // beginning.
    ui->logBrowser->document()->setMaximumBlockCount(LogLines);
    // The Device page's Information box keeps five lines however tall the
    // configuration editor below it and the log panel are.
    QTextBrowser *info = ui->deviceInfoBrowser;
    // Five line spacings plus the document margin and the frame at top and bottom: with a spacing
    // of 16, a margin of 4 and a frame of 1 that is 80 + 8 + 2 = 90 pixels.
    info->setMinimumHeight(5 * info->fontMetrics().lineSpacing()
                           + 2 * int(info->document()->documentMargin()) + 2 * info->frameWidth());
    // Accepts only hex digits and whitespace, in either case; it is made without a parent, so the
    // destructor deletes it.
    hexValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-F0-9\\s]+"), QRegularExpression::CaseInsensitiveOption));

    const struct {
        QAction *action;
        const char *glyph;
    } glyphs[] = {
        {ui->actionEditor, "text_snippet"},     {ui->actionDevice_Setup, "settings"},
        {ui->actionDebugger, "bug_report"},      {ui->actionTerminal, "api"},
        {ui->actionChat, "textsms"},             {ui->actionKolm_Help, "help"},
        {ui->actionLog, "list"},                 {ui->actionClearLog, "delete"},
        {ui->actionRemote, "settings_remote"},   {ui->actionDownload, "cloud_download"},
        {ui->actionUpload, "get_app"},           {ui->actionLaunch, "cancel"},
        {ui->actionExit, "exit_to_app"},         {ui->actionPreferences, "settings"},
        {ui->actionKey, "vpn_key"},              {ui->actionTime_Sync, "access_time"},
        {ui->actionReset_Device, "restore"},     {ui->actionFirmware_Update, "system_update"},
        {ui->actionCheck_for_updates, "update"}, {ui->actionAbout, "info"},
        {ui->actionNew_Script, "create"},        {ui->actionOpen_Script, "folder_open"},
        {ui->actionSave_Script, "save"},         {ui->actionSave_Script_As, "save_alt"},
        {ui->actionClose_Script, "close"},       {ui->actionCopy, "content_copy"},
        {ui->actionCut, "content_cut"},          {ui->actionPaste, "content_paste"},
        {ui->actionFind_Replace, "find_in_page"}, {ui->actionGPIO_Helper, "memory"},
        {ui->actionBuild, "build"},              {ui->actionStart_Debugging, "not_started"},
        {ui->actionRestart_Debugging, "loop"},   {ui->actionDebug_Step, "skip_next"},
        {ui->actionDebug_Next, "low_priority"},  {ui->actionContinue, "play_arrow"},
        {ui->actionInterrupt, "pause"},
    };
    // Each listed action takes the Material glyph named beside it; actionConnect and
    // actionAutoStart, set after the loop, get an Error-coloured glyph and a two-glyph icon.
    for (const auto &g : glyphs)
        QMaterialIcon::setIcon(QLatin1String(g.glyph), g.action);
    QMaterialIcon::setIcon(QStringLiteral("power_settings_new"), ui->actionConnect,
                           QMaterialIcon::instance()->color(QMaterialIcon::Error));
    ui->actionAutoStart->setIcon(QMaterialIcon::multiIcon(QStringLiteral("track_changes"),
                                                          QStringLiteral("sync_disabled")));
    // Hidden actions stay wired: actionRemote still triggers the connect slot below. A hidden
    // action counts as off for keepActionKeys, so if its key is kept, it runs nothing.
    ui->actionRemote->setVisible(false);
    ui->actionDownload->setVisible(false);
    QMaterialIcon::setIcon(QStringLiteral("reply"), ui->chatAddressTool);
    QMaterialIcon::setIcon(QStringLiteral("send"), ui->chatSendTool);
    QMaterialIcon::setIcon(QStringLiteral("save_alt"), ui->chatSaveTool);
    QMaterialIcon::setIcon(QStringLiteral("clear_all"), ui->chatClearTool);
    QMaterialIcon::setIcon(QStringLiteral("lock_open"), ui->chatCryptTool);

    connect(ui->actionClearLog, &QAction::triggered, this, &ZuROVUrazev::clearLog);
    // The lock glyph follows the button's checked state; lock_open, set above, matches an
    // unchecked button.
    connect(ui->chatCryptTool, &QToolButton::toggled, this, [this](bool checked) {
        QMaterialIcon::setIcon(checked ? QStringLiteral("lock") : QStringLiteral("lock_open"), ui->chatCryptTool);
    });

    ui->actionChat->setVisible(false);
    ui->actionSave_Script_As->setVisible(false);
    setupMsgWidget();
    ui->progressBar->hide();

    // An action's position in this list is the page index it selects, so the order must match the
    // stacked widget's pages: actionDebugger, third, selects page 2.
    const QList<QAction *> views{ui->actionEditor,   ui->actionDevice_Setup, ui->actionDebugger,
                                 ui->actionTerminal, ui->actionChat,         ui->actionKolm_Help};
    for (int i = 0; i < views.size(); ++i)
        setupViewAction(views.at(i), i);

    const int iconSize = style() ? style()->pixelMetric(QStyle::PM_ButtonIconSize) : 16;
    statusText = new QLabel(this);
    chatStatus = new QStatusLabel(this);
    messageStatus = new QStatusLabel(this);
    connectionStatus = new QStatusLabel(this);
    for (QStatusLabel *indicator : {chatStatus, messageStatus, connectionStatus})
        indicator->setIconSize(iconSize);
    ui->statusbar->addPermanentWidget(statusText);
    ui->statusbar->addPermanentWidget(chatStatus);
    ui->statusbar->addPermanentWidget(messageStatus);
    ui->statusbar->addPermanentWidget(connectionStatus);
    connectionStatus->status(QStringLiteral("phonelink_off"), QMaterialIcon::Warning, tr("Not connected"));

    setDefaultKey(key);

    connect(ui->actionRemote, &QAction::triggered, this, &ZuROVUrazev::on_actionConnect_triggered);
    connect(ui->zudbgPage, &ZuASMDebugger::debugsyms, this, &ZuROVUrazev::updateDebugActions);
    ui->chatAdvancedGroup->setCheckable(true);
    ui->chatAdvancedGroup->setTitle(tr("Advanced"));
    setupChatWidget();
    ui->chatAdvancedGroup->fold();
    connect(ui->chatMsgEdit, &QLineEdit::returnPressed, this, &ZuROVUrazev::on_chatSendTool_clicked);
    KolmProjectWindow *page = ui->projectPage;
    connect(ui->actionCopy, &QAction::triggered, page, &KolmProjectWindow::copy);
    connect(ui->actionCut, &QAction::triggered, page, &KolmProjectWindow::cut);
    connect(ui->actionPaste, &QAction::triggered, page, &KolmProjectWindow::paste);
    connect(page, &KolmProjectWindow::projectModified, this, &ZuROVUrazev::project_modified);
    connect(page, &KolmProjectWindow::compiledChanged, this, &ZuROVUrazev::project_compiled);
    connect(page, &KolmProjectWindow::compilationFinished, this, &ZuROVUrazev::project_compilationFinished);
    connect(page, &KolmProjectWindow::information, this, &ZuROVUrazev::logInfo);
    connect(page, &KolmProjectWindow::error, this, &ZuROVUrazev::logError);
    // Copy and cut follow the same signal, so both are enabled together whenever the page reports
    // copyAvailable true.
    connect(page, &KolmProjectWindow::copyAvailable, ui->actionCopy, &QAction::setEnabled);
    connect(page, &KolmProjectWindow::copyAvailable, ui->actionCut, &QAction::setEnabled);
    // Paste is enabled at each clipboard change only when the clipboard holds text.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { ui->actionPaste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty()); });
    connect(ui->actionFind_Replace, &QAction::triggered, page, &KolmProjectWindow::showFindReplace);
    // The combo's current index picks the value page of the same index, so combo entries and stack
    // pages share one order.
    connect(ui->msgHalRegTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->msgHalRegValueStack,
            &QStackedWidget::setCurrentIndex);
    connect(disassembler, &KolmDisassembler::finished, this, &ZuROVUrazev::disasm_finished);
    connect(disassembler, &KolmDisassembler::error, this, &ZuROVUrazev::logError);
    connect(localDebugger, &KolmLocalDebugger::output, this, &ZuROVUrazev::logInfo);
    connect(localDebugger, &KolmLocalDebugger::error, this, &ZuROVUrazev::logError);
    connect(localDebugger, &KolmLocalDebugger::finished, this, &ZuROVUrazev::emulator_finished);
    connect(localDebugger, &KolmLocalDebugger::connectionEnded, this, &ZuROVUrazev::emulator_connectionEnded);
    connect(&msgTimer, &QTimer::timeout, this, &ZuROVUrazev::msg_timeout);
    connect(&pingTimer, &QTimer::timeout, this, &ZuROVUrazev::ping_timeout);
    // Quit is the platform's standard quit key; closing goes through closeEvent, which may refuse.
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    ui->actionExit->setShortcut(QKeySequence::Quit);
    // keepActionKeys reads the window's direct-child actions once, here: an action made after this
    // line is not kept, while shortcuts such as the one just set are read at each key.
    keepActionKeys(this);
    ui->logBrowser->hide();
    loadReference();
    buildRecentMenu();
    createUpdater();

    usb_disconnected();
}

ZuROVUrazev::~ZuROVUrazev()
{
    stopProgressBar();
    usb_disconnected();
    // Children that still report while they go (a running update check,
    // the pages) must meet a whole window: they go first.
    destroyUpdater();
    delete centralWidget();
    if (localDebugger) {
        // Disconnected first so that anything the debugger emits while it is destroyed does not
        // reach a half-destroyed window; deleting it also takes it out of the window's children,
        // so it is not deleted twice.
        disconnect(localDebugger, nullptr, this, nullptr);
        delete localDebugger;
        localDebugger = nullptr;
    }
    delete hexValidator;
    delete ui;
}

void ZuROVUrazev::loadReference()
{
    QFile reference(QStringLiteral(":/data/kolm.md"));
    if (!reference.open(QIODevice::ReadOnly))
        return;
    setReferenceMarkdown(ui->kolmReferenceBrowser->document(), QString::fromUtf8(reference.readAll()));
    // Filling the document leaves the browser's cursor further down, and a
    // shown browser scrolls to its cursor: the page opens at its beginning.
    ui->kolmReferenceBrowser->moveCursor(QTextCursor::Start);
}

void ZuROVUrazev::externalMessage(QString data)
{
    if (data == QLatin1String("show"))
        raise();
}

// Each tool bar shows only on its own page; visiting the message or chat page turns its indicator
// off; the configuration page shows device.info only while a messenger exists. The page switches
// last.
void ZuROVUrazev::pagesel_clicked(int ind)
{
    ui->debugToolbar->setVisible(ind == T_Debug);
    ui->codeToolbar->setVisible(ind == T_Script);
    if (ind == T_Messages)
        messageStatus->off();
    if (ind == T_Chat)
        chatStatus->off();
    if (ind == T_Config) {
        if (messenger)
            ui->deviceInfoBrowser->setHtml(device.info);
        else
            ui->deviceInfoBrowser->clear();
    }
    ui->stackedWidget->setCurrentIndex(ind);
}

// The index is stored in the action's data and captured by value, so each action keeps selecting
// its own page.
void ZuROVUrazev::setupViewAction(QAction *action, int index)
{
    action->setData(index);
    connect(action, &QAction::triggered, this, [this, index] { pagesel_clicked(index); });
}

// Only indices 0 to 4 reach an action; any other, 5 for actionKolm_Help included, is ignored, so
// viewActionEnable(5, false) leaves help enabled.
void ZuROVUrazev::viewActionEnable(int index, bool enable)
{
    QAction *const actions[] = {ui->actionEditor, ui->actionDevice_Setup, ui->actionDebugger, ui->actionTerminal,
                                ui->actionChat};
    if (index >= 0 && index < int(sizeof actions / sizeof *actions))
        actions[index]->setEnabled(enable);
}

// Each index from T_Script to T_Chat goes through viewActionEnable, which skips any outside 0 to
// 4.
void ZuROVUrazev::viewActionsReset()
{
    for (int i = T_Script; i <= T_Chat; ++i)
        viewActionEnable(i, true);
}

void ZuROVUrazev::pushConfigWidget(QWidget *w)
{
    configWidget = w;
    if (w) {
        ui->deviceConfigNoneLabel->hide();
        ui->verticalLayout_5->insertWidget(0, w);
    } else {
        ui->deviceConfigNoneLabel->show();
    }
}

// The widget is hidden and taken out of the layout at once but deleted only once control is back
// in the event loop, so a caller inside one of its own signals is not left on a deleted object.
void ZuROVUrazev::freeConfigWidget()
{
    if (configWidget) {
        configWidget->hide();
        ui->verticalLayout_5->removeWidget(configWidget);
        configWidget->deleteLater();
        configWidget = nullptr;
    }
    ui->deviceConfigNoneLabel->show();
}

// A 0 to 0 range turns the bar into a busy indicator; deviceBar stays disabled until
// stopProgressBar.
void ZuROVUrazev::startProgressBar(const QString &text)
{
    ui->deviceBar->setEnabled(false);
    ui->progressBar->setFormat(text);
    ui->progressBar->setRange(0, 0);
    ui->progressBar->show();
}

// Zero for both value and maximum means busy, as in startProgressBar; otherwise value 3 with
// maximum 12, for example, fills a quarter of the bar.
void ZuROVUrazev::setProgress(const QString &text, int value, int maximum)
{
    ui->progressBar->setFormat(text);
    if (value == 0 && maximum == 0) {
        ui->progressBar->setRange(0, 0);
    } else {
        ui->progressBar->setRange(0, maximum);
        ui->progressBar->setValue(value);
    }
}

void ZuROVUrazev::stopProgressBar()
{
    ui->progressBar->hide();
    ui->deviceBar->setEnabled(messenger != nullptr);
}

// Asks the emulator to end and polls up to 100 times, 20 ms apart, about 2 s in all, moving the
// dialog one step per poll. False means only that the window went away during a sleep; true does
// not mean the process ended.
bool ZuROVUrazev::stopEmulator(QProgressDialog *progress)
{
    QPointer<ZuROVUrazev> self(this);
    QPointer<QProgressDialog> dialog(progress);
    localDebugger->stop(false);
    for (int i = 0; i < 100 && localDebugger->process()->state() != QProcess::NotRunning; ++i) {
        HIDProxy::qSleep(20);
        if (!self)
            return false;
        if (dialog)
            dialog->setValue(dialog->value() + 1);
    }
    return true;
}

// A process still running after about 2 s of waiting is killed; a false from stopEmulator means
// the window is gone, and nothing more is done.
void ZuROVUrazev::endFailedEmulator()
{
    // One that does not end when asked is not left behind.
    if (stopEmulator(nullptr) && localDebugger->process()->state() != QProcess::NotRunning)
        localDebugger->process()->kill();
}

// True when an emulator runs on the port set now. Without progress it only starts the process and
// reports true at once. With progress it waits up to 100 rounds of 100 ms, about 10 s, for the
// port to answer; only a failure after that wait writes a reason to failure.
bool ZuROVUrazev::startEmulator(bool withProgress, QString *failure)
{
    const int port = AppSettings::EmulatorPort.value(settings);
    QPointer<ZuROVUrazev> self(this);
    if (localDebugger->process()->state() == QProcess::Running) {
        if (localDebugger->port() == port)
            return true;
        // It listens on the port of an earlier setting, while the
        // connection goes to the port set now: it moves there.
        if (!stopEmulator(nullptr) || m_closed)
            return false;
        if (localDebugger->process()->state() != QProcess::NotRunning)
            return false;
    }
    if (!withProgress) {
        localDebugger->start();
        return true;
    }
    // Something else on the port answers for the emulator, which cannot
    // listen there and ends, saying why: only its end is awaited then.
    const bool taken = emulatorPortAnswers(quint16(port));
    if (!self || m_closed)
        return false;

    QPointer<QProgressDialog> progress = new QProgressDialog(this);
    progress->setRange(0, 100);
    progress->setValue(1);
    progress->setLabelText(tr("Emulator initialization"));
    progress->setWindowModality(Qt::WindowModal);
    progress->open();
    localDebugger->start();
    bool ready = false;
    // Each round sleeps 100 ms, then probes the port; it ends early when the process stops or the
    // window is closed.
    for (int i = 0; i < 100 && !ready; ++i) {
        HIDProxy::qSleep(100);
        if (!self)
            return false;
        if (m_closed || localDebugger->process()->state() == QProcess::NotRunning)
            break;
        // When the port answered before the start, ready stays false, so the loop runs until the
        // emulator ends or the 100 rounds pass.
        ready = !taken && emulatorPortAnswers(quint16(port));
        if (!self)
            return false;
        // The probe's connection ends at once, by the window's hand.
        if (ready)
            localDebugger->ownConnectionClosed();
        if (progress)
            progress->setValue(progress->value() + 1);
    }
    if (progress) {
        progress->setValue(100);
        progress->deleteLater();
    }
    // The window was closed meanwhile: no emulator outlives it.
    if (m_closed) {
        localDebugger->stop(false);
        return false;
    }
    if (ready && localDebugger->process()->state() == QProcess::Running)
        return true;
    // A start that failed leaves no emulator behind; the failure names the
    // port and the emulator's own reason where it gave one.
    QString reason;
    // An ended process gives its own last failure; only without one does the reason fall back to
    // its exit code and the port.
    if (localDebugger->process()->state() == QProcess::NotRunning) {
        reason = localDebugger->lastFailure();
        if (reason.isEmpty())
            reason = tr("The emulator for port %1 ended with code %2 before it accepted connections.")
                         .arg(port)
                         .arg(localDebugger->process()->exitCode());
    } else {
        // Still running but never answering: it is stopped, and killed if it outlasts about 2 s.
        reason = tr("The emulator did not accept connections on port %1 in time.").arg(port);
        endFailedEmulator();
        if (!self)
            return false;
    }
    if (failure)
        *failure = reason;
    return false;
}

// The dialog runs its own event loop; the QPointer tells whether it was deleted meanwhile. The key
// changes only on Accepted, and the dialog is deleted here rather than left to the window.
void ZuROVUrazev::on_actionKey_triggered()
{
    QPointer<ZuASMGetKey> dialog = new ZuASMGetKey(this);
    dialog->setKey(key);
    const int result = dialog->exec();
    if (!dialog)
        return;
    if (result == QDialog::Accepted)
        dialog->getKey(key);
    delete dialog;
}

void ZuROVUrazev::on_projectPage_hideRequested()
{
    if (ui->actionLog->isChecked())
        ui->actionLog->setChecked(false);
}

// A close stops for unsaved changes that are not saved. Otherwise state and geometry are stored, a
// device link is dropped, and a running emulator is stopped behind a modal dialog before m_closed
// is set, which a startEmulator still waiting sees.
void ZuROVUrazev::closeEvent(QCloseEvent *event)
{
    QPointer<ZuROVUrazev> self(this);
    // trySaveChanges may run dialogs during which the window can be deleted; the event is touched
    // only while it still exists.
    if (ui->projectPage->modified() && !ui->projectPage->trySaveChanges()) {
        if (self)
            event->ignore();
        return;
    }
    if (!self)
        return;
    settings.setValue(QStringLiteral("Window"), saveState());
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    if (messenger)
        usb_disconnected();
    if (localDebugger->process()->state() != QProcess::NotRunning) {
        QPointer<QProgressDialog> progress = new QProgressDialog(this);
        progress->setRange(0, 100);
        progress->setValue(0);
        progress->setWindowModality(Qt::WindowModal);
        progress->setLabelText(tr("Emulator process shutdown"));
        // Shown at once, not after the dialog's own delay, which outlasts
        // the wait: the window takes no input while it closes.
        progress->open();
        // Disconnected so that the end asked for here is not passed to emulator_finished.
        disconnect(localDebugger, &KolmLocalDebugger::finished, this, &ZuROVUrazev::emulator_finished);
        // False means the window went away during the wait: nothing more is touched.
        if (!stopEmulator(progress))
            return;
        delete progress;
    }
    // Set only once the close goes through, after the emulator was asked to stop.
    m_closed = true;
    QMainWindow::closeEvent(event);
}
