// The window's action keys typed with the focus in the source editor, under
// the X11 key bindings, where several of them are editing keys of a text
// edit (Ctrl+D deletes the next character, Ctrl+U the line), also while the
// completion list is open and takes the keys: an action that is on runs
// once, one that is off does nothing, and the text stays as it was either
// way. A key that runs its action from the list closes the list first, the
// list never stays open over another page, and the project page's own keys
// work from the list as from the editor.

#include "zurovurazev.h"

#include "fake_messenger.h"
#include "ide_resources.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "ui_zurovurazev.h"
#include "window_session.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// Its first line is a comment, so that text typed at its end still builds.
const QByteArray Script = "// demo\nvar main()\n{\n    return 7;\n}\n";

} // namespace

class ZuROVUrazevKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionKeysInEditor_data();
    void actionKeysInEditor();
    void startDebuggingKeyDuringSession();
    void laterActionKeyNotKept();
    void listLeavesWithItsPage_data();
    void listLeavesWithItsPage();

private:
    // The window with folder's project open, shown, the focus in the editor
    // and the cursor inside the text.
    QTextEdit *editorInWindow();
    // Types text in the editor so that the completion list opens; the list,
    // or null when it did not open.
    QWidget *openList(QTextEdit *editor, const QString &typed);
    // A controller that runs scripts, connected through a fake transport
    // that answers nothing, its script in the given state.
    void attachDevice(ZuROVUrazev::DevState state);

    std::unique_ptr<WindowSession> m_session;
    std::unique_ptr<ProjectFolder> m_folder;
    QPointer<ZuROVUrazev> m_window;
};

void ZuROVUrazevKeysTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
    // The test means the X11 key bindings, in which Ctrl+D deletes.
    QVERIFY(QKeySequence::keyBindings(QKeySequence::Delete).contains(QKeySequence(Qt::CTRL | Qt::Key_D)));
}

void ZuROVUrazevKeysTest::init()
{
    m_session = std::make_unique<WindowSession>();
    m_folder = std::make_unique<ProjectFolder>();
    m_window = m_session->make();
}

void ZuROVUrazevKeysTest::cleanup()
{
    delete m_window.data();
    m_folder.reset();
    m_session.reset();
}

QWidget *ZuROVUrazevKeysTest::openList(QTextEdit *editor, const QString &typed)
{
    QTest::keyClicks(editor, typed);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget(); }))
        return nullptr;
    QWidget *list = QApplication::activePopupWidget();
    // The X server gives the list the keyboard a moment after it shows,
    // long before a user types the next key.
    if (!QTest::qWaitFor([list] { return QGuiApplication::focusWindow() == list->windowHandle(); }))
        return nullptr;
    return list->isVisible() ? list : nullptr;
}

void ZuROVUrazevKeysTest::attachDevice(ZuROVUrazev::DevState state)
{
    auto *fake = new FakeMessenger(QStringLiteral("usb"), m_window);
    fake->setOnOpen(FakeMessenger::OnOpen::Stall);
    fake->open(QStringLiteral("fake"));
    fake->connectNow();
    m_window->attachTransport(fake, 0x0042, 0x0042);
    m_window->device.kind = ZuROVUrazev::D_PLC;
    m_window->device.capabilities = 0x0704;
    m_window->device.state = state;
}

QTextEdit *ZuROVUrazevKeysTest::editorInWindow()
{
    m_folder->write("main.kos", Script);
    delete m_folder->load();
    m_window->code_open(m_folder->path("demo.kcpro"));
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    m_window->activateWindow();
    auto *editor = m_window->ui->projectPage->findChild<QTextEdit *>(QStringLiteral("codeEditor"));
    if (!editor || editor->isReadOnly() || editor->toPlainText() != QString::fromUtf8(Script))
        return nullptr;
    editor->setFocus();
    if (!QTest::qWaitFor([editor] { return editor->hasFocus(); }))
        return nullptr;
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(Script.indexOf("return"));
    editor->setTextCursor(cursor);
    return editor;
}

void ZuROVUrazevKeysTest::actionKeysInEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("on");
    // The key is typed with the completion list open.
    QTest::addColumn<bool>("listOpen");
    const struct {
        const char *name;
        int key;
        int modifiers;
        const char *action;
    } keys[] = {
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, "actionExit"},
        {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, "actionUpload"},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, "actionNew_Script"},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "actionOpen_Script"},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "actionSave_Script"},
        {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, "actionGPIO_Helper"},
        {"Ctrl+B", Qt::Key_B, Qt::ControlModifier, "actionBuild"},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, "actionStart_Debugging"},
        {"Ctrl+L", Qt::Key_L, Qt::ControlModifier, "actionLog"},
        {"F5", Qt::Key_F5, Qt::NoModifier, "actionContinue"},
        {"F10", Qt::Key_F10, Qt::NoModifier, "actionDebug_Next"},
        {"F11", Qt::Key_F11, Qt::NoModifier, "actionDebug_Step"},
    };
    for (const auto &k : keys) {
        for (const bool listOpen : {false, true}) {
            for (const bool on : {true, false})
                QTest::addRow("%s, action %s%s", k.name, on ? "on" : "off", listOpen ? ", list open" : "")
                    << k.key << k.modifiers << k.action << on << listOpen;
        }
    }
}

// Each key of the window's shortcut table, typed in the editor, or in the
// completion list that "re" typed at the start of a line opens, which hands
// its keys to the editor.
void ZuROVUrazevKeysTest::actionKeysInEditor()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, action);
    QFETCH(bool, on);
    QFETCH(bool, listOpen);
    QTextEdit *editor = editorInWindow();
    QVERIFY(editor);
    QString text = QString::fromUtf8(Script);
    QWidget *receiver = editor;
    if (listOpen) {
        const int lineStart = Script.lastIndexOf('}');
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(lineStart);
        editor->setTextCursor(cursor);
        receiver = openList(editor, QStringLiteral("re"));
        QVERIFY(receiver);
        text.insert(lineStart, QStringLiteral("re"));
        QCOMPARE(editor->toPlainText(), text);
    }
    auto *target = m_window->findChild<QAction *>(action);
    QVERIFY(target);
    QCOMPARE(target->shortcut(), QKeySequence(key | modifiers));
    target->setEnabled(on);
    QSignalSpy triggered(target, &QAction::triggered);
    // The actions that open a box or a dialog find it cancelled.
    ModalDriver modal;
    modal.cancel();
    QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.count(), on ? 1 : 0);
    QCOMPARE(editor->toPlainText(), text);
    // Typing "re" has changed the text; some actions save it.
    if (!listOpen)
        QVERIFY(!editor->document()->isModified());
    // The list closes when its key runs an action, and only then.
    if (listOpen)
        QCOMPARE(receiver->isVisible(), !on);
}

// Start Debugging is off while a session runs: Ctrl+D in the editor then
// leaves the source as it is, and Save writes it unchanged.
void ZuROVUrazevKeysTest::startDebuggingKeyDuringSession()
{
    QTextEdit *editor = editorInWindow();
    QVERIFY(editor);
    attachDevice(ZuROVUrazev::DS_Debugging);
    ModalDriver modal;
    m_window->setupControls();
    QVERIFY(!m_window->ui->actionStart_Debugging->isEnabled());
    QVERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(editor->toPlainText(), QString::fromUtf8(Script));
    QVERIFY(!editor->document()->isModified());
    m_window->ui->actionSave_Script->trigger();
    QCOMPARE(m_folder->read("main.kos"), Script);
    QVERIFY(modal.seen().isEmpty());
}

namespace {

// Counts the key presses of one key that reach a widget.
class KeyPressCount : public QObject
{
public:
    KeyPressCount(QWidget *widget, int key) : m_key(key) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            if ((press->key() | int(press->modifiers())) == m_key)
                ++count;
        }
        return false;
    }

private:
    const int m_key;
};

} // namespace

// An action made after the window is none of the window's keys: its key is
// not kept from the editor (where it would never run the action), but goes
// to it as any other key does.
void ZuROVUrazevKeysTest::laterActionKeyNotKept()
{
    QTextEdit *editor = editorInWindow();
    QVERIFY(editor);
    const int key = Qt::CTRL | Qt::Key_J;
    auto *later = new QAction(m_window);
    later->setShortcut(QKeySequence(key));
    QVERIFY(!m_window->actions().contains(later));
    const KeyPressCount reached(editor, key);
    QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(reached.count, 1);
}

void ZuROVUrazevKeysTest::listLeavesWithItsPage_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("findBar");
    QTest::newRow("Ctrl+D starts debugging") << "Ctrl+D" << int(ZuROVUrazev::T_Debug) << false;
    QTest::newRow("the window shows another page") << "page" << int(ZuROVUrazev::T_Debug) << false;
    QTest::newRow("Ctrl+F opens the Find bar") << "Ctrl+F" << int(ZuROVUrazev::T_Script) << true;
}

// The completion list open over the editor of a connected device's
// project, then a key that leaves the editor, or the window turning to
// another page: the list is gone, so the next Return is no choice from it
// and edits no hidden source; the page's own Ctrl+F opens its Find bar.
void ZuROVUrazevKeysTest::listLeavesWithItsPage()
{
    QFETCH(QString, how);
    QFETCH(int, page);
    QFETCH(bool, findBar);
    QTextEdit *editor = editorInWindow();
    QVERIFY(editor);
    attachDevice(ZuROVUrazev::DS_Messaging);
    m_window->setupControls();
    QVERIFY(m_window->ui->actionStart_Debugging->isEnabled());

    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(Script.indexOf('\n'));
    editor->setTextCursor(cursor);
    QWidget *list = openList(editor, QStringLiteral(" re"));
    QVERIFY(list);
    const QString text = editor->toPlainText();
    QCOMPARE(text, QString::fromUtf8(Script).insert(Script.indexOf('\n'), QStringLiteral(" re")));

    ModalDriver modal;
    if (how == QLatin1String("page"))
        m_window->ui->actionDebugger->trigger();
    else
        QTest::keyClick(list, how == QLatin1String("Ctrl+D") ? Qt::Key_D : Qt::Key_F, Qt::ControlModifier);
    const auto *findWidget = m_window->ui->projectPage->findChild<QWidget *>(QStringLiteral("codeFindReplaceWidget"));
    QVERIFY(findWidget);
    QTRY_COMPARE(findWidget->isVisible(), findBar);
    QCOMPARE(m_window->ui->stackedWidget->currentIndex(), page);
    QCOMPARE(editor->toPlainText(), text);

    // Return goes where the keys go now: to an open popup, else to the
    // focus.
    QWidget *receiver = QApplication::activePopupWidget();
    if (!receiver)
        receiver = QApplication::focusWidget();
    QTest::keyClick(receiver ? receiver : m_window.data(), Qt::Key_Return);
    QCOMPARE(editor->toPlainText(), text);
    QVERIFY(!list->isVisible());
    QVERIFY(modal.seen().isEmpty());
}

QTEST_MAIN(ZuROVUrazevKeysTest)
#include "zurovurazev_keys_test.moc"
