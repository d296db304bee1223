// The window's action keys typed with the focus in the source editor, under
// the X11 key bindings, where several of them are editing keys of a text
// edit (Ctrl+D deletes the next character, Ctrl+U the line), also while the
// completion list is open and takes the keys: an action that is on runs
// once, one that is off does nothing, and the text stays as it was either
// way.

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

const QByteArray Script = "var main()\n{\n    return 7;\n}\n";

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

private:
    // The window with folder's project open, shown, the focus in the editor
    // and the cursor inside the text.
    QTextEdit *editorInWindow();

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
        QTest::keyClicks(editor, QStringLiteral("re"));
        text.insert(lineStart, QStringLiteral("re"));
        QCOMPARE(editor->toPlainText(), text);
        QTRY_VERIFY(QApplication::activePopupWidget());
        receiver = QApplication::activePopupWidget();
        QVERIFY(receiver->isVisible());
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
}

// Start Debugging is off while a session runs: Ctrl+D in the editor then
// leaves the source as it is, and Save writes it unchanged.
void ZuROVUrazevKeysTest::startDebuggingKeyDuringSession()
{
    QTextEdit *editor = editorInWindow();
    QVERIFY(editor);
    auto *fake = new FakeMessenger(QStringLiteral("usb"), m_window);
    fake->setOnOpen(FakeMessenger::OnOpen::Stall);
    fake->open(QStringLiteral("fake"));
    fake->connectNow();
    m_window->attachTransport(fake, 0x0042, 0x0042);
    m_window->device.state = ZuROVUrazev::DS_Debugging;
    m_window->device.kind = ZuROVUrazev::D_PLC;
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

QTEST_MAIN(ZuROVUrazevKeysTest)
#include "zurovurazev_keys_test.moc"
