// The main window's frame: its state after construction, page selection
// and the View actions, the Device page's editor slot, the progress bar,
// the key action, the log panel, the window settings, the update notice
// and starting the local emulator.

#include "zurovurazev.h"

#include "first_window_size.h"
#include "free_port.h"
#include "http_stub.h"
#include "ide_resources.h"
#include "kolmlocaldebugger.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "qstatuslabel.h"
#include "temp_settings.h"
#include "ui_zurovurazev.h"
#include "qsourceeditor.h"
#include "zuasmgetkey.h"
#include "zuasmpreferences.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSpinBox>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTableView>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextTable>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

class ZuROVUrazevTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initialState();
    void pageSelection_data();
    void pageSelection();
    void viewActions();
    void configWidgetHosting();
    void informationKeepsFiveLines();
    void referenceTablesShowPlainPipes();
    void referenceOpensAtTheTop();
    void progressBar();
    void keyDialog();
    void escapeHidesLog();

    void logLineIsTextAndColoured_data();
    void logLineIsTextAndColoured();
    void logErrorShowsLog_data();
    void logErrorShowsLog();
    void logKeepsNewestLines();

    void pingInterval_data();
    void pingInterval();
    void recentProjects();
    void geometryRoundTrip();
    void autoStartStored_data();
    void autoStartStored();
    void firstWindowSize_data();
    void firstWindowSize();
    void firstSizeWithoutSavedGeometry();
    void debuggerPageAtFirstSize_data();
    void debuggerPageAtFirstSize();
    void lastProjectOpensAfterTheWindowIsShown();
    void unsavableProjectKeepsWindowOpen();

    void manualCheckExpires_data();
    void manualCheckExpires();
    void automaticAnswersGoToStatusBar_data();
    void automaticAnswersGoToStatusBar();
    void latestVersionBox();
    void failedCheckSaysSo_data();
    void failedCheckSaysSo();
    void updateOfferNoKeepsRunning();
    void about();
    void preferencesReapplyEditor_data();
    void preferencesReapplyEditor();
    void windowGoesWhilePreferencesOpen_data();
    void windowGoesWhilePreferencesOpen();

    void startEmulator();
    void startEmulatorPortTaken();
    void deleteWindowWhileEmulatorStarts();
    void closeWindowWhileEmulatorStarts_data();
    void closeWindowWhileEmulatorStarts();
    void windowGoesWhileEmulatorMoves_data();
    void windowGoesWhileEmulatorMoves();

    // Last: QCoreApplication::exit() ends every event loop started after it.
    void updateOfferYesEndsLoop();

private:
    ZuROVUrazev *makeWindow();
    // Gives the tests the window's generated form, which holds every widget and action they drive.
    Ui_ZuROVUrazev *ui(ZuROVUrazev *w) { return w->ui; }

    // A fresh settings store for each test, created in init and reset in cleanup, so values one
    // test writes never reach the next.
    std::unique_ptr<TempSettings> m_settings;
    // The window under test. makeWindow replaces it and cleanup deletes it, so a test that deletes
    // the window itself must set this to null to avoid a second delete.
    ZuROVUrazev *m_window = nullptr;
};

// Runs once before all tests. It selects the light icon colours and sets version 0.2.1, which the
// About box and the update checks compare against.
void ZuROVUrazevTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
    QCoreApplication::setApplicationVersion(QStringLiteral("0.2.1"));
}

void ZuROVUrazevTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    // No check for updates runs by itself.
    m_settings->set(QStringLiteral("Updates/Auto"), false);
    // Any check a test starts without its own URL goes to a file that does not exist, so it fails
    // locally and never reaches the network.
    m_settings->set(QStringLiteral("Updates/Url"), QStringLiteral("file:///nonexistent/kolm/releases.json"));
    m_window = nullptr;
}

void ZuROVUrazevTest::cleanup()
{
    // The window goes first, while its settings store still exists; the store is reset last.
    delete m_window;
    m_window = nullptr;
    // A data row may switch to the dark colours; restoring the light ones keeps the expected
    // colours right for later tests.
    QMaterialIcon::instance()->setDefaultColors(false);
    m_settings.reset();
}

// Deleting the previous window first keeps at most one window alive, so referenceOpensAtTheTop and
// geometryRoundTrip can build a second window within one test.
ZuROVUrazev *ZuROVUrazevTest::makeWindow()
{
    delete m_window;
    m_window = new ZuROVUrazev;
    return m_window;
}

void ZuROVUrazevTest::initialState()
{
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    QVERIFY(u->logBrowser->isHidden());
    QVERIFY(u->progressBar->isHidden());
    for (QAction *hidden : {u->actionRemote, u->actionDownload, u->actionChat, u->actionSave_Script_As})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    QVERIFY(u->actionConnect->isVisible());
    QVERIFY(!u->actionDebug_Next->isEnabled());
    // Without a connection the indicator shows a picture and the "Not connected" tip.
    QCOMPARE(w->connectionStatus->toolTip(), QStringLiteral("Not connected"));
    QVERIFY(!w->connectionStatus->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(w->state, ZuROVUrazev::CS_IDLE);
    // With no device seen, both addresses hold 0xFFFF and the kind is D_Unknown.
    QCOMPARE(w->device.address, quint16(0xFFFF));
    QCOMPARE(w->device.localAddress, quint16(0xFFFF));
    QCOMPARE(w->device.kind, ZuROVUrazev::D_Unknown);
    // The message timer fires once, 5 s after it starts. The update timer's 3 s is the wait that
    // manualCheckExpires outlasts on purpose.
    QCOMPARE(w->msgTimer.interval(), 5000);
    QVERIFY(w->msgTimer.isSingleShot());
    QCOMPARE(w->updateTimer.interval(), 3000);
    QVERIFY(!u->actionLog->icon().isNull());
    QVERIFY(!u->actionAutoStart->icon().isNull());
    QCOMPARE(u->actionExit->shortcut(), QKeySequence(QKeySequence::Quit));
    // The status bar: text label, chat, message and connection indicators.
    const QList<QStatusLabel *> indicators = u->statusbar->findChildren<QStatusLabel *>();
    QCOMPARE(indicators.size(), 3);
    // The language reference.
    QVERIFY(u->kolmReferenceBrowser->toPlainText().contains(QStringLiteral("Kolm quick reference")));
}

void ZuROVUrazevTest::pageSelection_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::newRow("0 project") << 0 << "projectPage";
    QTest::newRow("1 device") << 1 << "devicePage";
    QTest::newRow("2 debugger") << 2 << "zudbgPage";
    QTest::newRow("3 messages") << 3 << "zumsgPage";
    QTest::newRow("4 chat") << 4 << "zuchatPage";
    QTest::newRow("5 reference") << 5 << "kolmReferencePage";
}

void ZuROVUrazevTest::pageSelection()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    // Both indicators and the device text are set first, so the test can see which page clears
    // which.
    w->chatStatus->status(QStringLiteral("mark_chat_unread"), QMaterialIcon::Success, QStringLiteral("New"));
    w->messageStatus->status(QStringLiteral("mark_email_unread"), QMaterialIcon::Success, QStringLiteral("New"));
    u->deviceInfoBrowser->setPlainText(QStringLiteral("stale"));
    // Through the View action of the page, as the user selects it.
    QAction *const views[] = {u->actionEditor,   u->actionDevice_Setup, u->actionDebugger,
                              u->actionTerminal, u->actionChat,         u->actionKolm_Help};
    // The action's data holds the page index, which ties each entry of views to its row in the
    // table.
    QCOMPARE(views[page]->data().toInt(), page);
    views[page]->trigger();
    QCOMPARE(u->stackedWidget->currentWidget()->objectName(), name);
    // Only the project page shows the code tool bar, and only the debugger page shows the debug
    // tool bar.
    QCOMPARE(u->codeToolbar->isHidden(), page != 0);
    QCOMPARE(u->debugToolbar->isHidden(), page != 2);
    // Visiting the messages page clears the message indicator's picture, and the chat page clears
    // the chat one; other pages leave both as set.
    QCOMPARE(w->messageStatus->pixmap(Qt::ReturnByValue).isNull(), page == 3);
    QCOMPARE(w->chatStatus->pixmap(Qt::ReturnByValue).isNull(), page == 4);
    // Without a connection the device information is cleared.
    QCOMPARE(u->deviceInfoBrowser->toPlainText().isEmpty(), page == 1);
}

void ZuROVUrazevTest::viewActions()
{
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    // Page 5, the reference, stays enabled even when asked to be disabled.
    w->viewActionEnable(5, false);
    QVERIFY(u->actionKolm_Help->isEnabled());
    // An index of -1 is passed to show that an index outside the pages is tolerated.
    w->viewActionEnable(-1, false);
    w->viewActionEnable(1, false);
    w->viewActionEnable(3, false);
    QVERIFY(!u->actionDevice_Setup->isEnabled());
    QVERIFY(!u->actionTerminal->isEnabled());
    QVERIFY(u->actionEditor->isEnabled());
    // viewActionsReset enables every page disabled above.
    w->viewActionsReset();
    QVERIFY(u->actionDevice_Setup->isEnabled());
    QVERIFY(u->actionTerminal->isEnabled());
}

void ZuROVUrazevTest::configWidgetHosting()
{
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    // A null widget hosts nothing: the placeholder label stays visible and configWidget stays
    // null.
    w->pushConfigWidget(nullptr);
    QVERIFY(!u->deviceConfigNoneLabel->isHidden());
    QCOMPARE(w->configWidget, nullptr);
    // A QPointer tracks the editor, so the test can see it destroyed after it is freed.
    QPointer<QLabel> editor = new QLabel(QStringLiteral("editor"));
    w->pushConfigWidget(editor);
    QVERIFY(u->deviceConfigNoneLabel->isHidden());
    // The hosted editor sits at the top of the group's layout and is reparented to the group box.
    QCOMPARE(u->verticalLayout_5->itemAt(0)->widget(), editor.data());
    QCOMPARE(editor->parentWidget(), u->deviceConfigGroup);
    w->freeConfigWidget();
    QVERIFY(!u->deviceConfigNoneLabel->isHidden());
    QCOMPARE(w->configWidget, nullptr);
    QCOMPARE(u->verticalLayout_5->indexOf(editor), -1);
    // The deletion is awaited across event loop turns, so it may be deferred rather than
    // immediate.
    QTRY_VERIFY(editor.isNull());
    // Freeing with nothing hosted only shows the label.
    w->freeConfigWidget();
    QVERIFY(!u->deviceConfigNoneLabel->isHidden());
}

// With the log panel open and a tall editor on the Device page, the
// Information box still shows five lines.
void ZuROVUrazevTest::informationKeepsFiveLines()
{
    ZuROVUrazev *w = makeWindow();
    auto *editor = new QWidget;
    // A 420-pixel minimum height presses on the Information box from below.
    editor->setMinimumHeight(420);
    w->pushConfigWidget(editor);
    w->pagesel_clicked(ZuROVUrazev::T_Config);
    // The log panel takes more height from the same window.
    ui(w)->actionLog->setChecked(true);
    w->resize(900, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTextBrowser *info = ui(w)->deviceInfoBrowser;
    // Counts the whole lines that fit: the viewport height divided by the line spacing, so 100 px
    // at 18 px per line gives 5.
    const int lines = info->viewport()->height() / info->fontMetrics().lineSpacing();
    QVERIFY2(lines >= 5, qPrintable(QString::number(lines)));
    QVERIFY(ui(w)->logBrowser->isVisible());
}

// The reference's tables show "|" where the text escapes it inside a cell;
// a picture of every table is kept for a person to look at.
void ZuROVUrazevTest::referenceTablesShowPlainPipes()
{
    ZuROVUrazev *w = makeWindow();
    QTextBrowser *reference = ui(w)->kolmReferenceBrowser;
    const QString text = reference->toPlainText();
    // Each string holds operator pipes that the reference's source writes escaped inside table
    // cells.
    for (const char *operators : {"& | ^ ~ << >>", "&& || !", "&= |= ^="})
        QVERIFY2(text.contains(QLatin1String(operators)), operators);
    // No backslash-pipe escape is left anywhere in the shown text.
    QVERIFY(!text.contains(QStringLiteral("\\|")));

    w->pagesel_clicked(ZuROVUrazev::T_Help);
    w->resize(900, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // mkpath creates the picture folder if it is missing and does nothing if it exists.
    QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR));
    int tables = 0;
    // Only top-level frames are visited, and of these only tables.
    for (QTextFrame *frame : reference->document()->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        // Scrolling to the end first makes ensureCursorVisible scroll back up to the table, which
        // leaves the table's start near the top of the view.
        reference->verticalScrollBar()->setValue(reference->verticalScrollBar()->maximum());
        reference->setTextCursor(table->firstCursorPosition());
        reference->ensureCursorVisible();
        // Lets the scroll and repaint happen before grab takes the picture.
        QApplication::processEvents();
        QVERIFY(reference->grab().save(
            QStringLiteral(KOLM_SCREENSHOT_DIR "/reference_table_%1.png").arg(++tables)));
    }
    // At least one table must exist, or the loop would have checked nothing.
    QVERIFY(tables > 0);
}

// The reference page shows its beginning once the window is shown, and
// again when the page is chosen later.
void ZuROVUrazevTest::referenceOpensAtTheTop()
{
    ZuROVUrazev *w = makeWindow();
    QTextBrowser *reference = ui(w)->kolmReferenceBrowser;
    w->resize(900, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
    // First case: the page is chosen after the window is already shown.
    w->pagesel_clicked(ZuROVUrazev::T_Help);
    QApplication::processEvents();
    QVERIFY(reference->isVisible());
    // A maximum above zero proves the text is longer than the view, so a value of 0 really means
    // the top.
    QVERIFY(reference->verticalScrollBar()->maximum() > 0);
    QCOMPARE(reference->verticalScrollBar()->value(), 0);

    // Second case: makeWindow deletes the first window, and this one is put on the reference page
    // before it is shown.
    w = makeWindow();
    reference = ui(w)->kolmReferenceBrowser;
    w->pagesel_clicked(ZuROVUrazev::T_Help);
    w->resize(900, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
    QVERIFY(reference->isVisible());
    QCOMPARE(reference->verticalScrollBar()->value(), 0);
}

void ZuROVUrazevTest::progressBar()
{
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    // Starting shows the bar and disables the device tool bar. A maximum of 0 makes the bar busy,
    // with no value.
    w->startProgressBar(QStringLiteral("Writing"));
    QVERIFY(!u->progressBar->isHidden());
    QVERIFY(!u->deviceBar->isEnabled());
    QCOMPARE(u->progressBar->format(), QStringLiteral("Writing"));
    QCOMPARE(u->progressBar->maximum(), 0);
    // The %v and %m in the format are QProgressBar's value and maximum, so the value 0 with
    // maximum 10 reads "0 of 10".
    w->setProgress(QStringLiteral("%v of %m"), 0, 10);
    QCOMPARE(u->progressBar->minimum(), 0);
    QCOMPARE(u->progressBar->maximum(), 10);
    QCOMPARE(u->progressBar->value(), 0);
    QCOMPARE(u->progressBar->text(), QStringLiteral("0 of 10"));
    // A range of 0 to 0 puts the bar back into its busy state.
    w->setProgress(QStringLiteral("busy"), 0, 0);
    QCOMPARE(u->progressBar->maximum(), 0);
    w->stopProgressBar();
    QVERIFY(u->progressBar->isHidden());
    // Not connected: the device tool bar stays disabled.
    QVERIFY(!u->deviceBar->isEnabled());
}

void ZuROVUrazevTest::keyDialog()
{
    ZuROVUrazev *w = makeWindow();
    unsigned char before[8];
    // The key is eight bytes. Its starting value is kept to compare against after the cancelled
    // dialog.
    std::memcpy(before, w->key, 8);
    const unsigned char entered[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char shown[8] = {};
    ModalDriver modal;
    // The first dialog reads the key it shows, changes it and cancels. The second dialog enters
    // the new key and accepts.
    modal
        .then([&](QWidget *d) {
            auto *dialog = qobject_cast<ZuASMGetKey *>(d);
            QVERIFY(dialog);
            // getKey copies the dialog's key into shown, which proves the dialog opens with the
            // window's current key.
            dialog->getKey(shown);
            dialog->setKey(entered);
            dialog->reject();
        })
        .then([&](QWidget *d) {
            auto *dialog = qobject_cast<ZuASMGetKey *>(d);
            QVERIFY(dialog);
            dialog->setKey(entered);
            dialog->accept();
        });
    // The checks below rely on trigger returning only after the dialog has been answered.
    ui(w)->actionKey->trigger();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(shown), 8),
             QByteArray(reinterpret_cast<const char *>(before), 8));
    // Cancelled: the key stays.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(w->key), 8),
             QByteArray(reinterpret_cast<const char *>(before), 8));
    ui(w)->actionKey->trigger();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(w->key), 8),
             QByteArray(reinterpret_cast<const char *>(entered), 8));
    // Both queued answers were used, so the action opened exactly two dialogs.
    QCOMPARE(modal.unanswered(), 0);
    // The key is never stored.
    QVERIFY(QSettings().allKeys().filter(QStringLiteral("ey"), Qt::CaseInsensitive).isEmpty());
}

void ZuROVUrazevTest::escapeHidesLog()
{
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    u->actionLog->setChecked(true);
    // hideRequested from the project page unchecks the log action and hides the panel.
    emit u->projectPage->hideRequested();
    QVERIFY(!u->actionLog->isChecked());
    QVERIFY(u->logBrowser->isHidden());
    // A second request, with the panel already hidden, leaves the action unchecked.
    emit u->projectPage->hideRequested();
    QVERIFY(!u->actionLog->isChecked());
}

void ZuROVUrazevTest::logLineIsTextAndColoured_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("colour");
    // Information lines use one fixed colour for the light scheme and another for the dark.
    QTest::newRow("info light") << false << false << "#4caf50";
    QTest::newRow("info dark") << true << false << "#a5d6a7";
    // This value is read when the data function runs, under whatever scheme is set then; the test
    // reads it again after setting the row's scheme.
    QTest::newRow("error") << false << true
                           << QMaterialIcon::instance()->color(QMaterialIcon::Error).name();
}

void ZuROVUrazevTest::logLineIsTextAndColoured()
{
    QFETCH(bool, dark);
    QFETCH(bool, error);
    QFETCH(QString, colour);
    // The scheme is set before makeWindow, so the window is built with it.
    QMaterialIcon::instance()->setDefaultColors(dark);
    if (error)
        colour = QMaterialIcon::instance()->color(QMaterialIcon::Error).name();
    ZuROVUrazev *w = makeWindow();
    QTextBrowser *log = ui(w)->logBrowser;
    if (error)
        w->logError(QStringLiteral("<b>x</b> &amp; y"));
    else
        w->logInfo(QStringLiteral("<b>x</b> &amp; y"));
    // The line reaches the panel on the next turn of the event loop.
    QTRY_VERIFY(!log->document()->isEmpty());
    // Markup and entities show as text, as written.
    QCOMPARE(log->toPlainText(), QStringLiteral("<b>x</b> &amp; y"));
    // The first fragment of the first block carries the line's character format.
    const QTextCharFormat format = log->document()->begin().begin().fragment().charFormat();
    QCOMPARE(format.foreground().color().name(), colour);
    // Not bold, which shows the <b> tag was taken as text and not as markup.
    QVERIFY(!format.font().bold());
}

void ZuROVUrazevTest::logErrorShowsLog_data()
{
    QTest::addColumn<QVariant>("logShow");
    QTest::addColumn<bool>("shown");
    QTest::newRow("default") << QVariant() << true;
    QTest::newRow("LogShow true") << QVariant(true) << true;
    QTest::newRow("LogShow false") << QVariant(false) << false;
}

void ZuROVUrazevTest::logErrorShowsLog()
{
    QFETCH(QVariant, logShow);
    QFETCH(bool, shown);
    // Without a LogShow entry, the row expects the default, which shows the panel.
    if (logShow.isValid())
        m_settings->set(QStringLiteral("LogShow"), logShow);
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    // An information line alone never opens the panel.
    w->logInfo(QStringLiteral("information"));
    QVERIFY(!u->actionLog->isChecked());
    w->logError(QStringLiteral("failure"));
    // The panel opens as the error is logged, before the line is drawn.
    QCOMPARE(u->actionLog->isChecked(), shown);
    QCOMPARE(u->logBrowser->isHidden(), !shown);
    // Both lines reach the document whether or not the panel is shown.
    QTRY_COMPARE(u->logBrowser->document()->blockCount(), 2);
}

void ZuROVUrazevTest::logKeepsNewestLines()
{
    ZuROVUrazev *w = makeWindow();
    QTextBrowser *log = ui(w)->logBrowser;
    const int lines = ZuROVUrazev::LogLines + 50;
    for (int i = 0; i < lines / 2; ++i)
        w->logInfo(QStringLiteral("line %1").arg(i));
    // The first half is drawn before the second is written, so trimming is tested across two
    // batches.
    QTRY_COMPARE(log->document()->blockCount(), lines / 2);
    for (int i = lines / 2; i < lines; ++i)
        w->logInfo(QStringLiteral("line %1").arg(i));
    QTRY_COMPARE(log->document()->lastBlock().text(), QStringLiteral("line %1").arg(lines - 1));
    QCOMPARE(log->document()->blockCount(), ZuROVUrazev::LogLines);
    QCOMPARE(log->document()->firstBlock().text(), QStringLiteral("line 50"));
    // After trimming, the view stays scrolled to the newest line.
    QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
}

void ZuROVUrazevTest::pingInterval_data()
{
    QTest::addColumn<QVariant>("ping");
    QTest::addColumn<int>("interval");
    // Without an entry the interval is 3000 ms. Values under 1000, text that is not a number among
    // them, come out as 1000, while 1500 is kept.
    QTest::newRow("missing") << QVariant() << 3000;
    QTest::newRow("500") << QVariant(500) << 1000;
    QTest::newRow("1500") << QVariant(1500) << 1500;
    QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << 1000;
}

void ZuROVUrazevTest::pingInterval()
{
    QFETCH(QVariant, ping);
    QFETCH(int, interval);
    if (ping.isValid())
        m_settings->set(QStringLiteral("Ping"), ping);
    ZuROVUrazev *w = makeWindow();
    // readSettings sets the ping timer, which must be single-shot.
    w->readSettings();
    QCOMPARE(w->pingTimer.interval(), interval);
    QVERIFY(w->pingTimer.isSingleShot());
    // readSettings also leaves the stacked widget on the script page.
    QCOMPARE(ui(w)->stackedWidget->currentIndex(), int(ZuROVUrazev::T_Script));
}

void ZuROVUrazevTest::recentProjects()
{
    QTemporaryDir dir;
    QStringList paths;
    // Twelve project paths are listed, but p3.kcpro is never created on disk.
    for (int i = 0; i < 12; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.kcpro").arg(i));
        if (i != 3) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        paths << path;
    }
    m_settings->set(QStringLiteral("Editor/RecentFiles"), paths);
    ZuROVUrazev *w = makeWindow();
    QMenu *menu = ui(w)->actionOpen_Script->menu();
    QVERIFY(menu);
    QStringList shown;
    // Project entries run up to the first separator. Each holds its path as both text and data,
    // and has no shortcut.
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator())
            break;
        QCOMPARE(a->data().toString(), a->text());
        QVERIFY(a->shortcut().isEmpty());
        shown << a->text();
    }
    QStringList existing = paths;
    existing.removeAt(3);
    // The missing p3 is left out, leaving eleven entries.
    QCOMPARE(shown, existing);
    const QList<QAction *> actions = menu->actions();
    // The last two actions are Open Project and Clear Menu; Clear Menu's data holds the list it
    // would clear.
    QCOMPARE(actions.at(actions.size() - 2)->text(), QStringLiteral("Open Project"));
    QCOMPARE(actions.last()->text(), QStringLiteral("Clear Menu"));
    QCOMPARE(actions.last()->data().toStringList(), existing);
    // The shortened list is stored with the next writeSettings, ten at most.
    QCOMPARE(QSettings().value(QStringLiteral("Editor/RecentFiles")).toStringList(), paths);
    w->writeSettings();
    // writeSettings stores the first ten of the eleven existing paths, and an empty LastFile
    // because no project is open.
    QCOMPARE(QSettings().value(QStringLiteral("Editor/RecentFiles")).toStringList(), existing.mid(0, 10));
    QCOMPARE(QSettings().value(QStringLiteral("Editor/LastFile")).toString(), QString());
}

void ZuROVUrazevTest::geometryRoundTrip()
{
    ZuROVUrazev *w = makeWindow();
    w->readSettings();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Inside the offscreen screen's 800 x 600: a saved geometry that does
    // not fit is not restored.
    w->setGeometry(40, 50, 700, 500);
    // AutoStart is checked so that its round trip is tested too.
    ui(w)->actionAutoStart->setChecked(true);
    const QRect geometry = w->geometry();
    // close must be accepted, since no project holds unsaved changes.
    QVERIFY(w->close());
    w->writeSettings();
    QSettings settings;
    QVERIFY(!settings.value(QStringLiteral("Geometry")).toByteArray().isEmpty());
    QVERIFY(!settings.value(QStringLiteral("Window")).toByteArray().isEmpty());
    QCOMPARE(settings.value(QStringLiteral("AutoStart")).toBool(), true);

    ZuROVUrazev *again = makeWindow();
    // A new window leaves AutoStart off until readSettings runs.
    QVERIFY(!ui(again)->actionAutoStart->isChecked());
    again->readSettings();
    QVERIFY(ui(again)->actionAutoStart->isChecked());
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again));
    // Only the size is compared; the position may be placed differently when the window is shown.
    QCOMPARE(again->geometry().size(), geometry.size());
}

// AutoStart as the settings table reads it: true, false, 1 or 0; other
// text is its default, off.
void ZuROVUrazevTest::autoStartStored_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("true") << QVariant("true") << true;
    QTest::newRow("1") << QVariant("1") << true;
    QTest::newRow("junk") << QVariant("junk") << false;
    QTest::newRow("yes") << QVariant("yes") << false;
}

void ZuROVUrazevTest::autoStartStored()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, on);
    if (stored.isValid())
        m_settings->set(QStringLiteral("AutoStart"), stored);
    ZuROVUrazev *w = makeWindow();
    w->readSettings();
    QCOMPARE(ui(w)->actionAutoStart->isChecked(), on);
}

void ZuROVUrazevTest::firstWindowSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");
    // Most screens get 85% of each side: 1600 x 1000 gives 1360 x 850, and 3840 x 2160 gives 3264
    // x 1836.
    QTest::newRow("1600x1000") << QSize(1600, 1000) << QSize(1360, 850);
    QTest::newRow("3840x2160") << QSize(3840, 2160) << QSize(3264, 1836);
    // On 1280 x 800, 85% of the height is 680, below the designed 711, so the height is raised to
    // 711 while the width stays at 1088.
    QTest::newRow("1280x800: the designed height") << QSize(1280, 800) << QSize(1088, 711);
    // The designed 1051 x 711 does not fit in 800 x 600, so the whole available area is used.
    QTest::newRow("800x600: the whole screen") << QSize(800, 600) << QSize(800, 600);
}

void ZuROVUrazevTest::firstWindowSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    // Every row passes the same designed size, 1051 x 711, as the second argument.
    QCOMPARE(::firstWindowSize(available, QSize(1051, 711)), expected);
}

void ZuROVUrazevTest::firstSizeWithoutSavedGeometry()
{
    // The fresh settings hold no Geometry, so readSettings picks the first size for the screen's
    // available area and keeps the window inside it.
    ZuROVUrazev *w = makeWindow();
    w->readSettings();
    const QRect room = w->screen()->availableGeometry();
    QCOMPARE(w->size(), ::firstWindowSize(room.size(), QSize(1051, 711)));
    QVERIFY(room.contains(w->geometry()));
}

void ZuROVUrazevTest::debuggerPageAtFirstSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("picture");
    QTest::newRow("first size on 1600x1000") << ::firstWindowSize(QSize(1600, 1000), QSize(1051, 711))
                                             << "debugger_first_size.png";
    QTest::newRow("designed size") << QSize(1051, 711) << "debugger_designed_size.png";
    QTest::newRow("910x620") << QSize(910, 620) << "debugger_910x620.png";
}

void ZuROVUrazevTest::debuggerPageAtFirstSize()
{
    QFETCH(QSize, size);
    QFETCH(QString, picture);
    ZuROVUrazev *w = makeWindow();
    Ui_ZuROVUrazev *u = ui(w);
    w->readSettings();
    w->resize(size);
    u->actionDebugger->trigger();
    // setupRegs(7) fills the register table with seven rows before the window is shown.
    u->zudbgPage->setupRegs(7);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // All seven machine registers are in view, %EIP and %ESP among them.
    auto *registers = u->zudbgPage->findChild<QTableView *>(QStringLiteral("registersView"));
    QVERIFY(registers);
    QCOMPARE(registers->model()->rowCount(), 7);
    // This is the bottom edge of the seventh row: its top in the viewport plus its height. It must
    // not pass the viewport's height.
    const int last = registers->rowViewportPosition(6) + registers->rowHeight(6);
    QVERIFY2(last <= registers->viewport()->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(last).arg(registers->viewport()->height())));
    // The picture is saved for a person to look at.
    QVERIFY(w->grab().save(QStringLiteral(PICTURE_DIR "/") + picture));
}

namespace {

// Notes whether the window's project was open when it first painted.
class PaintWatch : public QObject
{
public:
    // Installs itself on the window; the callback tells whether a project is open at that moment.
    explicit PaintWatch(ZuROVUrazev *window, std::function<bool()> open) : m_open(std::move(open))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the first paint event is recorded; later ones are ignored.
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            openAtFirstPaint = m_open();
        }
        // Returning false lets the window paint as usual.
        return false;
    }
    bool painted = false;
    bool openAtFirstPaint = false;

private:
    std::function<bool()> m_open;
};

} // namespace

// The project of the last session opens once the window has painted, not
// before it is shown; a window deleted before it shows opens nothing.
void ZuROVUrazevTest::lastProjectOpensAfterTheWindowIsShown()
{
    ProjectFolder folder;
    folder.write("main.kos", "var main() { return 1; }\n");
    // The project object loaded here is deleted at once; only the folder and the demo.kcpro path
    // go on to the window.
    delete folder.load();
    m_settings->set(QStringLiteral("Editor/LastFile"), folder.path("demo.kcpro"));

    // This window reads the setting but is never shown. The next makeWindow deletes it, and it
    // must not have opened the project.
    ZuROVUrazev *early = makeWindow();
    early->readSettings();
    QVERIFY(!ui(early)->projectPage->project());

    ZuROVUrazev *w = makeWindow();
    // The callback reads m_window, which is w from here on.
    PaintWatch watch(w, [this] { return ui(m_window)->projectPage->project() != nullptr; });
    w->readSettings();
    QVERIFY(!ui(w)->projectPage->project());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The project opens in a later event loop turn, after the window is shown.
    QTRY_VERIFY(ui(w)->projectPage->project());
    QVERIFY(watch.painted);
    // At the first paint the project was not yet open, so the window appears before the project
    // loads.
    QVERIFY(!watch.openAtFirstPaint);
    QCOMPARE(ui(w)->projectPage->project()->fileName(), folder.path("demo.kcpro"));
}

void ZuROVUrazevTest::unsavableProjectKeepsWindowOpen()
{
    ZuROVUrazev *w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ProjectFolder folder;
    folder.write(QStringLiteral("main.kos"), "var main() { return 0; }\n");
    KolmProject *project = folder.load();
    QVERIFY(project);
    QVERIFY(ui(w)->projectPage->setProject(project));
    // Changing the defines marks the project modified, so closing the window asks to save.
    project->setDefines({QStringLiteral("A=1")});
    QVERIFY(ui(w)->projectPage->modified());
    // The project's folder becomes a plain file: nothing can be saved.
    const QString projectDir = QFileInfo(project->fileName()).absolutePath();
    // Replacing the folder with a plain file of the same name makes every write into it fail.
    QVERIFY(QDir(projectDir).removeRecursively());
    QFile plain(projectDir);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    ModalDriver modal;
    // Up to three message boxes are answered with OK.
    for (int i = 0; i < 3; ++i)
        modal.press(QMessageBox::Ok);
    // The close is refused, so the window stays visible and no Window or Geometry entry is
    // written.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QSettings settings;
    QVERIFY(!settings.contains(QStringLiteral("Window")));
    QVERIFY(!settings.contains(QStringLiteral("Geometry")));
    // The plain file is removed again so the temporary folder can be cleaned up.
    QFile::remove(projectDir);
}

// A manual check shows one box, with the real outcome: the answer when it
// comes, however late, or the checker's time-out; while it waits past the
// update timer the status bar says that the check goes on, and never that
// there are no updates.
void ZuROVUrazevTest::manualCheckExpires_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("outcome");
    // The time-out text that the silent rows expect.
    const QString timedOut = QStringLiteral("Cannot check for updates: no answer within 10 seconds");
    QTest::newRow("silent server") << "silent" << 1 << int(QMessageBox::Ok) << timedOut;
    // The timer restarts with the second check; the one answer gives one box.
    QTest::newRow("silent server, two checks in a row") << "silent" << 2 << int(QMessageBox::Ok) << timedOut;
    QTest::newRow("slow valid server") << "slow" << 1 << int(QMessageBox::No)
                                       << "An update to version <b>0.3.0</b> is available";
    QTest::newRow("trickling answer") << "trickle" << 1 << int(QMessageBox::Ok) << "You have the latest version.";
}

void ZuROVUrazevTest::manualCheckExpires()
{
    QFETCH(QString, server);
    QFETCH(int, checks);
    QFETCH(int, button);
    QFETCH(QString, outcome);
    // Each answer comes well after the update timer has run out: late, a
    // byte every tenth of a second, or never.
    const QByteArray newer = R"([{"version": "0.3.0", "changelog": ["new"], "url86": "https://kolm.dev/x"}])";
    // The current answer is an empty JSON array padded to 40 bytes. Trickled at one byte every 100
    // ms, it takes about 4 s, past the 3 s update timer.
    const QByteArray current = "[" + QByteArray(38, ' ') + "]";
    // Only the slow row serves the newer release.
    HttpStub http(server == QLatin1String("slow") ? newer : current);
    QVERIFY(http.isListening());
    if (server == QLatin1String("silent"))
        http.hold();
    else if (server == QLatin1String("slow"))
        http.answerAfter(4000);
    else
        http.trickle(100);
    m_settings->set(QStringLiteral("Updates/Url"), http.url());
    ZuROVUrazev *w = makeWindow();
    // Every status message is recorded, so the full sequence can be compared at the end.
    QSignalSpy status(w->statusBar(), &QStatusBar::messageChanged);
    ModalDriver modal;
    // One box is answered. In the slow row, No declines the update offer.
    modal.press(QMessageBox::StandardButton(button));
    for (int i = 0; i < checks; ++i) {
        // The second check comes 300 ms after the first, while the first is still waiting.
        if (i)
            QTest::qWait(300);
        ui(w)->actionCheck_for_updates->trigger();
        QVERIFY(w->updateTimer.isActive());
    }
    // Up to 20 s is allowed for the box, enough for the checker's own time-out.
    QVERIFY(modal.waitSeen(1, 20000));
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().at(0).title, QStringLiteral("Check for Updates"));
    QVERIFY2(modal.seen().at(0).text.startsWith(outcome), qPrintable(modal.seen().at(0).text));
    QCOMPARE(modal.unanswered(), 0);
    QStringList shown;
    for (const QList<QVariant> &message : qAsConst(status))
        shown << message.at(0).toString();
    // Exactly two messages: the still-checking note when the timer runs out, then an empty message
    // that clears it.
    QCOMPARE(shown, (QStringList{QStringLiteral("Still checking for updates..."), QString()}));
    // The check is over: nothing is left to show another box.
    QVERIFY(!w->manualCheck);
    QVERIFY(!w->updateTimer.isActive());
}

void ZuROVUrazevTest::automaticAnswersGoToStatusBar_data()
{
    QTest::addColumn<bool>("expiry");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing new") << false << "The latest app version is installed.";
    // The update timer runs only for a manual check; should it end without
    // one, it claims nothing.
    QTest::newRow("no answer") << true << "";
}

void ZuROVUrazevTest::automaticAnswersGoToStatusBar()
{
    QFETCH(bool, expiry);
    QFETCH(QString, message);
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    // The updater's slots are called directly, as if the automatic check had answered.
    if (expiry)
        w->updater_noAnswer();
    else
        w->updater_updatesAvailable(false, QStringLiteral("0.2.1"), QString(), QString());
    QCOMPARE(w->statusBar()->currentMessage(), message);
    // A short wait lets any box that was queued appear before the count is checked.
    QTest::qWait(50);
    QCOMPARE(modal.seen().size(), 0);
}

void ZuROVUrazevTest::latestVersionBox()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("releases.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The release list names only 0.2.1, the version set in initTestCase, so nothing is newer.
    file.write("[{\"version\": \"0.2.1\", \"changelog\": [\"first\"], \"url86\": \"https://kolm.dev/x\"}]");
    file.close();
    m_settings->set(QStringLiteral("Updates/Url"), QUrl::fromLocalFile(path).toString());
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    // The file URL answers quickly, so the box appears before the update timer runs out.
    ui(w)->actionCheck_for_updates->trigger();
    QVERIFY(modal.waitSeen(1, 10000));
    QCOMPARE(modal.seen().at(0).text, QStringLiteral("You have the latest version."));
    QVERIFY(!w->updateTimer.isActive());
    QVERIFY(!w->manualCheck);
}

// The download fails (no such file): the manual check says so in a box,
// the automatic one in the log only; neither claims the latest version.
void ZuROVUrazevTest::failedCheckSaysSo_data()
{
    QTest::addColumn<bool>("manual");
    QTest::newRow("manual") << true;
    QTest::newRow("automatic") << false;
}

void ZuROVUrazevTest::failedCheckSaysSo()
{
    QFETCH(bool, manual);
    const QString url = QStringLiteral("file:///nonexistent/kolm/releases.json");
    m_settings->set(QStringLiteral("Updates/Url"), url);
    // Never checked before: the automatic check starts a second after the window.
    m_settings->set(QStringLiteral("Updates/Auto"), !manual);
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    if (manual) {
        modal.press(QMessageBox::Ok);
        ui(w)->actionCheck_for_updates->trigger();
        QVERIFY(modal.waitSeen(1, 10000));
        QCOMPARE(modal.seen().at(0).title, QStringLiteral("Check for Updates"));
        QVERIFY2(modal.seen().at(0).text.startsWith(QStringLiteral("Cannot check for updates: ")),
                 qPrintable(modal.seen().at(0).text));
        // Some reason must follow the "Cannot check for updates: " prefix.
        QVERIFY(modal.seen().at(0).text.size() > QStringLiteral("Cannot check for updates: ").size());
        QVERIFY(!w->manualCheck);
    } else {
        // flushLog inside the condition pushes pending log lines into the panel on each try.
        QTRY_VERIFY_WITH_TIMEOUT(
            (w->flushLog(), ui(w)->logBrowser->toPlainText().contains(QStringLiteral("Cannot check for updates: "))),
            10000);
        // A warning, in the warning colour, not an information line.
        const QTextCharFormat format = ui(w)->logBrowser->document()->lastBlock().begin().fragment().charFormat();
        QCOMPARE(format.foreground().color().name(), QMaterialIcon::instance()->color(QMaterialIcon::Warning).name());
        QCOMPARE(modal.seen().size(), 0);
        // A warning leaves the panel closed, unlike an error.
        QVERIFY(ui(w)->logBrowser->isHidden());
    }
    QVERIFY(!w->updateTimer.isActive());
    // In both rows the status bar ends up empty.
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void ZuROVUrazevTest::updateOfferNoKeepsRunning()
{
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    modal.press(QMessageBox::No);
    QEventLoop loop;
    // The offer is made from a timer, so its box opens inside loop, where a request to quit would
    // end the loop.
    QTimer::singleShot(0, w, [w] {
        w->updater_updatesAvailable(true, QStringLiteral("0.3.0"), QStringLiteral("faster"),
                                    QStringLiteral("https://kolm.dev/x"));
    });
    // If the loop ends with 7, only this 1.5 s timer ended it, so declining did not quit.
    QTimer::singleShot(1500, &loop, [&loop] { loop.exit(7); });
    QCOMPARE(loop.exec(), 7);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().at(0).title, QStringLiteral("Check for Updates"));
    QVERIFY(modal.seen().at(0).text.contains(QStringLiteral("<b>0.3.0</b> is available")));
    QVERIFY(modal.seen().at(0).text.contains(QStringLiteral("<a href=\"https://kolm.dev/x\">here</a>")));
}

void ZuROVUrazevTest::updateOfferYesEndsLoop()
{
    // The update tools as stand-ins that succeed, on a package of our own.
    QTemporaryDir tools;
    // Writes an executable shell script with the given name into the temporary folder.
    auto tool = [&](const char *name, const QByteArray &script) {
        QFile f(tools.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // This which succeeds only when a file of the asked name sits next to it, so the tools written
    // below count as installed.
    tool("which", "#!/bin/sh\n[ -e \"$(dirname \"$0\")/$1\" ]\n");
    tool("zsync_curl", "#!/bin/sh\nexit 0\n");
    tool("appimageupdate", "#!/bin/sh\nexit 0\n");
    // An empty file, which APPIMAGE names below.
    tool("package.AppImage", "");
    const QByteArray path = qgetenv("PATH");
    // The folder goes first in PATH, so its scripts are found before any installed tools.
    qputenv("PATH", tools.path().toLocal8Bit() + ':' + path);
    qputenv("APPIMAGE", tools.filePath(QStringLiteral("package.AppImage")).toLocal8Bit());

    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    // Yes accepts the offer; up to four later boxes are answered with OK.
    modal.press(QMessageBox::Yes);
    for (int i = 0; i < 4; ++i)
        modal.press(QMessageBox::Ok);
    QEventLoop loop;
    QTimer::singleShot(0, w, [w] {
        w->updater_updatesAvailable(true, QStringLiteral("0.3.0"), QStringLiteral("faster"),
                                    QStringLiteral("https://kolm.dev/x"));
    });
    // A result of 7 would mean only this 15 s timer ended the loop.
    QTimer::singleShot(15000, &loop, [&loop] { loop.exit(7); });
    const int result = loop.exec();
    // PATH and APPIMAGE are restored before QCOMPARE, which returns from the test on failure.
    qputenv("PATH", path);
    qunsetenv("APPIMAGE");
    // 0 means the loop was ended with code 0 by the update path, not by the timer.
    QCOMPARE(result, 0);
}

void ZuROVUrazevTest::about()
{
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    ui(w)->actionAbout->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().at(0).title, QStringLiteral("KolmIDE"));
    const QString text = modal.seen().at(0).text;
    // The version shown is the one set in initTestCase.
    QVERIFY(text.startsWith(QStringLiteral("Kolm IDE v0.2.1<br>")));
    // Each third-party credit must appear in the box text.
    for (const char *entry : {"QuaZip</a> (GNU LGPL with static linking exception)", "hidapi</a> (BSD-style license)",
                              "QSourceEditor</a> (MIT License)", "(Apache License 2.0)",
                              "TinyXML-2</a> (zLib License)", "3rd party software:"})
        QVERIFY2(text.contains(QLatin1String(entry)), entry);
}

// The project page's editor takes the dialog's editor settings when OK
// stores them, and keeps its own when the dialog is cancelled.
void ZuROVUrazevTest::preferencesReapplyEditor_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<bool>("spaces");
    QTest::newRow("ok") << true << 8 << false;
    QTest::newRow("cancel") << false << 4 << true;
}

void ZuROVUrazevTest::preferencesReapplyEditor()
{
    QFETCH(bool, accept);
    QFETCH(int, tabWidth);
    QFETCH(bool, spaces);
    ZuROVUrazev *w = makeWindow();
    auto *editor = ui(w)->projectPage->findChild<QSourceEditor *>(QStringLiteral("codeEditor"));
    QVERIFY(editor);
    // The editor starts with tabs replaced by four spaces.
    QCOMPARE(editor->tabReplaceSize(), 4);
    QVERIFY(editor->tabReplace());

    ModalDriver modal;
    modal.then([accept](QWidget *window) {
        auto *dialog = qobject_cast<ZuASMPreferences *>(window);
        QVERIFY(dialog);
        // The dialog is set to tabs eight wide without spaces, then closed with OK or Cancel as
        // the row says.
        dialog->findChild<QSpinBox *>(QStringLiteral("editorTabWidth"))->setValue(8);
        dialog->findChild<QCheckBox *>(QStringLiteral("editorSpacesCheck"))->setChecked(false);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    ui(w)->actionPreferences->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.unanswered(), 0);
    // OK applies 8 and tabs kept as tabs; Cancel keeps 4 and spaces.
    QCOMPARE(editor->tabReplaceSize(), tabWidth);
    QCOMPARE(editor->tabReplace(), spaces);
    // The dialog is gone once the action returns.
    QVERIFY(w->findChildren<ZuASMPreferences *>().isEmpty());
}

// The window closed or deleted while the dialog is open: the action ends
// without touching what went away.
void ZuROVUrazevTest::windowGoesWhilePreferencesOpen_data()
{
    QTest::addColumn<bool>("deleteWindow");
    QTest::newRow("close") << false;
    QTest::newRow("delete") << true;
}

void ZuROVUrazevTest::windowGoesWhilePreferencesOpen()
{
    QFETCH(bool, deleteWindow);
    ZuROVUrazev *w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // guard becomes null if the window is deleted.
    QPointer<ZuROVUrazev> guard = w;
    // seenDialog turns null once the dialog is destroyed.
    QPointer<QDialog> seenDialog;
    ModalDriver modal;
    modal.then([this, w, deleteWindow, &seenDialog](QWidget *window) {
        seenDialog = qobject_cast<QDialog *>(window);
        if (deleteWindow) {
            delete w;
            // Cleared so that cleanup does not delete the window a second time.
            m_window = nullptr;
            return;
        }
        w->close();
        // OK after the close: the settings are re-applied to a hidden window.
        if (seenDialog)
            seenDialog->accept();
    });
    ui(w)->actionPreferences->trigger();
    QCOMPARE(modal.seen().size(), 1);
    // The dialog is gone in both rows once the action returns.
    QVERIFY(!seenDialog);
    QCOMPARE(guard.isNull(), deleteWindow);
    if (!deleteWindow)
        QVERIFY(!w->isVisible());
}

void ZuROVUrazevTest::startEmulator()
{
    // freePort gives a port with nothing listening on it, stored under the debugger's port key.
    const int port = freePort();
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), port);
    ZuROVUrazev *w = makeWindow();
    QVERIFY(w->startEmulator(true));
    QCOMPARE(w->localDebugger->process()->state(), QProcess::Running);
    // Listening now: a second start finds it running.
    QVERIFY(w->startEmulator(true));
    QVERIFY(w->close());
    // Closing the window stops the emulator process.
    QCOMPARE(w->localDebugger->process()->state(), QProcess::NotRunning);
}

void ZuROVUrazevTest::startEmulatorPortTaken()
{
    QTcpServer taken;
    // A listening server holds the port, so the emulator cannot take it.
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), taken.serverPort());
    ZuROVUrazev *w = makeWindow();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!w->startEmulator(true));
    // The failure must come within 5 s, not after a long wait.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(w->localDebugger->process()->state(), QProcess::NotRunning);
}

void ZuROVUrazevTest::deleteWindowWhileEmulatorStarts()
{
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), freePort());
    QPointer<ZuROVUrazev> w = makeWindow();
    // The timer fires inside startEmulator's wait and deletes the window under it.
    QTimer::singleShot(50, [this] {
        delete m_window;
        m_window = nullptr;
    });
    // w is still valid at the call; startEmulator must return false, and the pointer then reads
    // null.
    QVERIFY(!w->startEmulator(true));
    QVERIFY(w.isNull());
}

void ZuROVUrazevTest::closeWindowWhileEmulatorStarts_data()
{
    QTest::addColumn<bool>("onStart");
    QTest::newRow("during the port probe") << false;
    QTest::newRow("as the emulator starts") << true;
}

void ZuROVUrazevTest::closeWindowWhileEmulatorStarts()
{
    QFETCH(bool, onStart);
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), freePort());
    ZuROVUrazev *w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (onStart)
        connect(w->localDebugger->process(), &QProcess::started, w, [w] { w->close(); });
    else
        QTimer::singleShot(0, w, [w] { w->close(); });
    QVERIFY(!w->startEmulator(true));
    QVERIFY(!w->isVisible());
    // The process is given up to 15 s to end.
    QTRY_COMPARE_WITH_TIMEOUT(w->localDebugger->process()->state(), QProcess::NotRunning, 15000);
}

// The emulator runs on one port and the setting names another: the start
// waits for the running one to end before it starts on the new port. The
// window closed or deleted inside that wait ends the start, and the
// emulator is gone.
void ZuROVUrazevTest::windowGoesWhileEmulatorMoves_data()
{
    QTest::addColumn<bool>("deleteWindow");
    QTest::newRow("closed") << false;
    QTest::newRow("deleted") << true;
}

void ZuROVUrazevTest::windowGoesWhileEmulatorMoves()
{
    QFETCH(bool, deleteWindow);
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), freePort());
    QPointer<ZuROVUrazev> w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->startEmulator(true));
    QProcess *process = w->localDebugger->process();
    QCOMPARE(process->state(), QProcess::Running);
    // The pid is kept so the process can be probed after the window may be gone.
    const qint64 pid = process->processId();

    // A second free port makes the next start move the emulator to it.
    m_settings->set(QLatin1String(KolmLocalDebugger::PortKey), freePort());
    // The window is closed or deleted on the first event loop turn inside the next startEmulator.
    QTimer::singleShot(0, [this, deleteWindow] {
        if (deleteWindow) {
            delete m_window;
            m_window = nullptr;
        } else {
            m_window->close();
        }
    });
    QVERIFY(!w->startEmulator(true));
    QCOMPARE(w.isNull(), deleteWindow);
    if (!deleteWindow) {
        QVERIFY(!w->isVisible());
        QCOMPARE(w->localDebugger->process()->state(), QProcess::NotRunning);
    }
    // The emulator on the old port has ended; a closed window started none
    // on the new port (checked above), a deleted one took its child along.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, 15000);
}

// QTEST_MAIN builds the application object and runs the private slots in declaration order, which
// puts updateOfferYesEndsLoop last.
QTEST_MAIN(ZuROVUrazevTest)
#include "zurovurazev_test.moc"
