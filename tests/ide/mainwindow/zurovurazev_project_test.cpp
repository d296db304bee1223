// The main window's project actions: open, close, save, build and the wait
// for a build, the recent projects menu, and export and import of project
// packages through the window's dialogs.

#include "zurovurazev.h"

#include "fake_messenger.h"
#include "ide_resources.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "settled_grab.h"
#include "ui_zurovurazev.h"
#include "window_session.h"
#include "zuasmdebugger.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QByteArray GoodScript = "var main() { return 7; }\n";

} // namespace

// Each test function, and each row of a data-driven one, gets a new WindowSession from init() and
// loses it in cleanup(). Settings are put into that session before makeWindow(), because the
// window reads them when it is made.
class ZuROVUrazevProjectTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. It loads the IDE resources and sets the icon colours that the
    // colour checks compare against.
    void initTestCase();
    // QtTest calls this before every test function and every data row, so no test sees a session
    // left by another.
    void init();
    void cleanup();

    void newCancelledCreatesNothing();
    void openValidProject();
    void openMissingPathDoesNothing();
    void openCorruptProjectNamesFileOnly();
    void openThroughDialog_data();
    void openThroughDialog();
    void openKeepsProjectWhenSaveFails();
    void longProjectNameKeepsWindowWidth();
    void closeProject();
    void cancelledCloseKeepsDebuggerProject();
    void closeWindowWhenProjectFileCannotBeSaved_data();
    void closeWindowWhenProjectFileCannotBeSaved();
    void saveShowsStatus();
    void buildShowsLog();
    void uploadFollowsBuildDeviceAndMode_data();
    void uploadFollowsBuildDeviceAndMode();
    void waitCompiled_data();
    void waitCompiled();
    void waitCompiledWithoutOutputEnds();
    void deleteWindowDuringWait();

    void recentProjects_data();
    void recentProjects();
    void recentClearWritesAtOnce();
    void recentEntryOpensProject();

    void exportWithoutProject();
    void exportImportRoundTrip();
    void importNotAPackage();
    void deleteWindowInPackageDialog_data();
    void deleteWindowInPackageDialog();

private:
    // Every window comes from the session. The deletion tests wait for m_session->window to become
    // null, so the session keeps track of the window it made.
    ZuROVUrazev *makeWindow();
    // A window that opened folder's project with a good main script.
    ZuROVUrazev *windowWithProject(ProjectFolder &folder, const QByteArray &script = GoodScript)
    {
        // The script is written before load(). This way the project file that code_open reads
        // already sits next to a main.kos with the wanted text, for example a failing one in
        // waitCompiled.
        folder.write("main.kos", script);
        // Only the files on disk matter here. The KolmProject that load() returns is deleted at
        // once, and the window opens its own copy from demo.kcpro.
        delete folder.load();
        ZuROVUrazev *w = makeWindow();
        w->code_open(folder.path("demo.kcpro"));
        return w;
    }
    Ui_ZuROVUrazev *ui(ZuROVUrazev *w) { return w->ui; }
    QString logText(ZuROVUrazev *w)
    {
        // The log is flushed before it is read, so the text includes lines the window has logged
        // but not yet shown.
        w->flushLog();
        return w->ui->logBrowser->toPlainText();
    }
    QStringList recent(ZuROVUrazev *w)
    {
        // The menu's last action holds the window's whole recent list as its data. The shown
        // entries may differ from it, so entries() reads them separately. For example, with p0,
        // p1, p2 stored, opening p2 gives p2, p0, p1 here.
        return w->ui->actionOpen_Script->menu()->actions().constLast()->data().toStringList();
    }
    QStringList entries(ZuROVUrazev *w)
    {
        // Gathers the recent entries shown above the first separator. With an empty list the menu
        // starts with its separator, so this returns nothing.
        QStringList shown;
        for (const QAction *a : w->ui->actionOpen_Script->menu()->actions()) {
            if (a->isSeparator())
                break;
            shown << a->data().toString();
        }
        return shown;
    }

    std::unique_ptr<WindowSession> m_session;
};

void ZuROVUrazevProjectTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevProjectTest::init()
{
    // Settings written through m_session->settings are read back with QSettings() in
    // recentProjects and exportImportRoundTrip. So the session works through the application's
    // QSettings store.
    m_session = std::make_unique<WindowSession>();
}

void ZuROVUrazevProjectTest::cleanup()
{
    // Dropping the session after each test is the only teardown. Tests do not delete the windows
    // they make themselves, except through deleteLater in the deletion tests.
    m_session.reset();
}

ZuROVUrazev *ZuROVUrazevProjectTest::makeWindow()
{
    return m_session->make();
}

void ZuROVUrazevProjectTest::newCancelledCreatesNothing()
{
    ProjectFolder folder;
    // A project is already open, so a cancelled New must leave the same object in place, not close
    // it or swap it.
    ZuROVUrazev *w = windowWithProject(folder);
    KolmProject *project = w->ui->projectPage->project();
    ModalDriver modal;
    modal.cancel();
    ui(w)->actionNew_Script->trigger();
    QCOMPARE(modal.seen().size(), 1);
    // The New action shows a dialog of kind "dialog", not a message box. That is the one modal the
    // driver cancels.
    QCOMPARE(modal.seen().at(0).kind, QStringLiteral("dialog"));
    QCOMPARE(ui(w)->projectPage->project(), project);
    // The recent list holds only the project that windowWithProject opened. A cancelled New adds
    // no entry.
    QCOMPARE(recent(w), QStringList{folder.path("demo.kcpro")});
}

void ZuROVUrazevProjectTest::openValidProject()
{
    ZuROVUrazev *w = makeWindow();
    ProjectFolder folder;
    folder.write("main.kos", GoodScript);
    delete folder.load();
    // Build starts off and Upload starts on, so the checks below show that opening a project turns
    // each one the other way.
    ui(w)->actionBuild->setEnabled(false);
    ui(w)->actionUpload->setEnabled(true);
    ModalDriver modal;
    w->code_open(folder.path("demo.kcpro"));
    QVERIFY(modal.seen().isEmpty());
    QVERIFY(ui(w)->projectPage->project());
    QCOMPARE(ui(w)->projectPage->project()->fileName(), folder.path("demo.kcpro"));
    QVERIFY(ui(w)->actionBuild->isEnabled());
    // A freshly opened project has no build yet, so Upload is off even though it was on before.
    QVERIFY(!ui(w)->actionUpload->isEnabled());
    QCOMPARE(entries(w).value(0), folder.path("demo.kcpro"));
}

void ZuROVUrazevProjectTest::openMissingPathDoesNothing()
{
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    w->code_open(QStringLiteral("/nonexistent/kolm/none.kcpro"));
    // Events are processed so that any queued box or log line shows up before the checks that
    // there were none.
    QCoreApplication::processEvents();
    QVERIFY(modal.seen().isEmpty());
    QVERIFY(!ui(w)->projectPage->project());
    QVERIFY(recent(w).isEmpty());
}

void ZuROVUrazevProjectTest::openCorruptProjectNamesFileOnly()
{
    ZuROVUrazev *w = makeWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.kcpro");
    writeBytes(path, "{ not json");
    ModalDriver modal;
    // The corrupt file brings up exactly one box. Ok is queued to close it. Its text names the
    // file without its folder, and the details go to the log.
    modal.press(QMessageBox::Ok);
    w->code_open(path);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().at(0).title, QStringLiteral("Open Project"));
    QCOMPARE(modal.seen().at(0).text, QStringLiteral("Project broken.kcpro could not be opened"));
    QVERIFY(!logText(w).isEmpty());
    QVERIFY(!ui(w)->projectPage->project());
    QVERIFY(recent(w).isEmpty());
}

void ZuROVUrazevProjectTest::openThroughDialog_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void ZuROVUrazevProjectTest::openThroughDialog()
{
    QFETCH(bool, choose);
    ProjectFolder folder;
    folder.write("main.kos", GoodScript);
    delete folder.load();
    // The projects Directory setting is set before the window is made. Both rows then start the
    // Open dialog with the same settings.
    m_session->settings.set(QStringLiteral("Directory"), QFileInfo(folder.path("demo.kcpro")).absolutePath());
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    if (choose)
        modal.chooseFile(folder.path("demo.kcpro"));
    else
        modal.cancel();
    ui(w)->actionOpen_Script->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen().at(0).title, QStringLiteral("Open Project"));
    // Every queued answer was used. A chosen file opens the project and adds one recent entry, and
    // a cancel adds none.
    QCOMPARE(modal.unanswered(), 0);
    QCOMPARE(bool(ui(w)->projectPage->project()), choose);
    QCOMPARE(recent(w).size(), choose ? 1 : 0);
}

void ZuROVUrazevProjectTest::openKeepsProjectWhenSaveFails()
{
    ZuROVUrazev *w = makeWindow();
    ProjectFolder folder;
    folder.write("main.kos", GoodScript);
    KolmProject *project = folder.load();
    QVERIFY(ui(w)->projectPage->setProject(project));
    // The project is marked modified. Opening another project first tries to save this one.
    project->setDefines({QStringLiteral("A=1")});
    const QString projectDir = QFileInfo(project->fileName()).absolutePath();
    // The project's folder is replaced by an empty plain file of the same path. This makes the
    // save fail, because nothing can be written below a file.
    QVERIFY(QDir(projectDir).removeRecursively());
    writeBytes(projectDir, "");
    ProjectFolder other;
    other.write("main.kos", GoodScript);
    delete other.load();
    ModalDriver modal;
    // Up to three boxes are answered Ok. The test does not check how many actually appear.
    for (int i = 0; i < 3; ++i)
        modal.press(QMessageBox::Ok);
    w->code_open(other.path("demo.kcpro"));
    // A failed save keeps the old project open, and the project that was asked for does not reach
    // the recent list.
    QCOMPARE(ui(w)->projectPage->project(), project);
    QVERIFY(recent(w).isEmpty());
    // Removes the plain file that stood in for the project folder.
    QFile::remove(projectDir);
}

// A project with a 200-character name leaves the window as wide as it was:
// the name label shows the name cut short, inside the window, and the
// window needs no more room than with a short name, then or once a
// short-named project opens after it. Keeps the picture
// artefacts/long_project_name.png.
void ZuROVUrazevProjectTest::longProjectNameKeepsWindowWidth()
{
    ProjectFolder shortName;
    ZuROVUrazev *w = windowWithProject(shortName);
    w->resize(1100, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The window takes a new minimum size through the window system.
    const auto settled = [] { QTest::qWait(200); };
    settled();
    const int width = w->width();
    const int needed = w->centralWidget()->minimumSizeHint().width();
    // A precondition: the window starts wider than its central widget needs. Otherwise a wider
    // need could not be told apart from the current width.
    QVERIFY(needed < width);
    auto *label = w->findChild<QLabel *>(QStringLiteral("projectNameLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("demo"));

    // 199 'n's followed by 'X': any shortened text loses the final X, so a truncated label can't
    // pass the check for the full name.
    const QString name = QString(199, QLatin1Char('n')) + QLatin1Char('X');
    ProjectFolder longName;
    longName.json().insert("name", name);
    longName.write("main.kos", GoodScript);
    delete longName.load();
    w->code_open(longName.path("demo.kcpro"));
    QCOMPARE(ui(w)->projectPage->project()->name(), name);
    // The central widget's minimum width stays the same as with "demo". So the long name does not
    // enlarge what the layout asks for.
    QCOMPARE(w->centralWidget()->minimumSizeHint().width(), needed);
    settled();
    QCOMPARE(w->width(), width);
    const QString shown = label->text();
    // The label shows a shorter text ending in an ellipsis (U+2026). The part before the ellipsis
    // is the start of the name.
    QVERIFY2(shown.size() < name.size() && shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1)),
             qPrintable(shown));
    // The label's right edge, mapped into the window, lies at or inside the window's width.
    QVERIFY(label->mapTo(w, QPoint(label->width(), 0)).x() <= w->width());
    QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR));
    QVERIFY(settledGrab(w).save(QStringLiteral(KOLM_SCREENSHOT_DIR "/long_project_name.png")));
    // Less room shows less of the name.
    w->resize(width - 60, w->height());
    // QTRY_ is used because the label may shorten its text only after the resize is handled.
    QTRY_VERIFY(label->text().size() < shown.size());

    w->code_open(shortName.path("demo.kcpro"));
    settled();
    // The narrower width chosen by the user stays when a short-named project replaces the long
    // one.
    QCOMPARE(w->width(), width - 60);
    QCOMPARE(label->text(), QStringLiteral("demo"));
}

void ZuROVUrazevProjectTest::closeProject()
{
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    QVERIFY(ui(w)->projectPage->project());
    // The group is turned on first, so the check after closing shows that Close turns it off.
    ui(w)->msgHalGroup->setEnabled(true);
    ui(w)->actionClose_Script->trigger();
    QVERIFY(!ui(w)->projectPage->project());
    QVERIFY(!ui(w)->msgHalGroup->isEnabled());
    // Build stays enabled with no project open.
    QVERIFY(ui(w)->actionBuild->isEnabled());
}

void ZuROVUrazevProjectTest::cancelledCloseKeepsDebuggerProject()
{
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    KolmProject *project = ui(w)->projectPage->project();
    QVERIFY(project);
    // Marking the project modified makes Close ask about saving. The driver cancels that one box.
    project->setDefines({QStringLiteral("A=1")});
    ui(w)->msgHalGroup->setEnabled(true);
    ModalDriver modal;
    modal.cancel();
    ui(w)->actionClose_Script->trigger();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(ui(w)->projectPage->project(), project);
    // A cancelled close keeps the project, and the group stays enabled as it was.
    QVERIFY(ui(w)->msgHalGroup->isEnabled());
}

namespace {

// What happens while the question of closeWindowWhenProjectFileCannotBeSaved
// is open.
enum Inside {
    Answer,          // it is answered
    AnswerWithRoom,  // the project file can be written again, then it is answered
    AnswerAfterNo,   // it is answered Save, the save fails again, then it is answered
    WindowDeleted,   // the window is deleted
    WindowClosed,    // the window is closed again, then the question is answered
};

} // namespace

void ZuROVUrazevProjectTest::closeWindowWhenProjectFileCannotBeSaved_data()
{
    // inside picks an Inside case. answer is the button pressed at the end. closed is whether
    // close() is accepted and the window hidden. saved is whether the project file gets written.
    QTest::addColumn<int>("inside");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Discard") << int(Answer) << int(QMessageBox::Discard) << true << false;
    QTest::newRow("Cancel") << int(Answer) << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("Save with room again") << int(AnswerWithRoom) << int(QMessageBox::Save) << true << true;
    QTest::newRow("Save still without room, then Discard")
        << int(AnswerAfterNo) << int(QMessageBox::Discard) << true << false;
    QTest::newRow("Save still without room, then Cancel")
        << int(AnswerAfterNo) << int(QMessageBox::Cancel) << false << false;
    // The deletion row never presses a button, so its answer column of 0 is unused.
    QTest::newRow("window deleted inside the question") << int(WindowDeleted) << 0 << true << false;
    QTest::newRow("window closed again inside the question, then Discard")
        << int(WindowClosed) << int(QMessageBox::Discard) << true << false;
}

// The project's changes cannot be written (a folder in the project file's
// place): closing the window warns and then asks, as for a source file.
// Save tries again, Discard closes without the changes, Cancel keeps the
// window and the changes; a window deleted or closed again while the
// question is open goes without harm.
void ZuROVUrazevProjectTest::closeWindowWhenProjectFileCannotBeSaved()
{
    QFETCH(int, inside);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    KolmProject *project = ui(w)->projectPage->project();
    QVERIFY(project);
    project->setDefines({QStringLiteral("A=1")});
    const QString projectFile = folder.path("demo.kcpro");
    // The project file is swapped for a folder at the same path, so every save of the modified
    // project fails.
    QVERIFY(QFile::remove(projectFile));
    QVERIFY(QDir().mkpath(projectFile));
    w->show();

    ModalDriver modal;
    // The first box in each round is the "Cannot save project demo" warning, and Ok closes it. The
    // question follows it.
    modal.press(QMessageBox::Ok);
    const auto press = [](int button) {
        // The box is assumed to be a QMessageBox that has the given standard button.
        return [button](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::StandardButton(button))->click(); };
    };
    switch (Inside(inside)) {
    case Answer:
        modal.press(QMessageBox::StandardButton(answer));
        break;
    case AnswerWithRoom:
        modal.then([&](QWidget *box) {
            // The folder goes away while the question is open. The Save that follows then finds
            // room and writes the file.
            QVERIFY(QDir(projectFile).removeRecursively());
            press(answer)(box);
        });
        break;
    case AnswerAfterNo:
        // Save, then Ok on the second failure warning, then the final answer to the second
        // question. That gives four boxes in total.
        modal.press(QMessageBox::Save).press(QMessageBox::Ok).press(QMessageBox::StandardButton(answer));
        break;
    case WindowDeleted:
        modal.then([w](QWidget *box) {
            // The window is deleted later, not at once, because the box is still running inside
            // the window's close.
            w->deleteLater();
            box->close();
        });
        break;
    case WindowClosed:
        modal.then([w, answer, press](QWidget *box) {
            w->close();
            press(answer)(box);
        });
        break;
    }
    // In the deletion row w may be gone once events run, so only the session's window pointer is
    // checked there.
    const bool accepted = w->close();
    if (Inside(inside) == WindowDeleted) {
        QTRY_VERIFY(!m_session->window);
    } else {
        QCOMPARE(accepted, closed);
        QCOMPARE(w->isVisible(), !closed);
        // Whatever the answer, the open project stays the same object. Discard closes the window
        // but does not revert the project in memory.
        QCOMPARE(ui(w)->projectPage->project(), project);
        QCOMPARE(project->isModified(), !saved);
    }
    QCOMPARE(modal.unanswered(), 0);
    QCOMPARE(modal.pending(), 0);
    // The boxes come in pairs, a warning and then a question. For example, AnswerAfterNo gives 2 ×
    // 2 = 4, with even indices as warnings and odd ones as questions.
    const int asked = Inside(inside) == AnswerAfterNo ? 2 : 1;
    QCOMPARE(modal.seen().size(), 2 * asked);
    for (int i = 0; i < modal.seen().size(); ++i) {
        QCOMPARE(modal.seen()[i].title, QStringLiteral("Save Changes"));
        QCOMPARE(modal.seen()[i].text,
                 i % 2 ? QStringLiteral("Project demo is modified. Save?") : QStringLiteral("Cannot save project demo"));
    }
    // Only a successful save turns the path back into a file. In every other row it is still the
    // folder made above.
    QCOMPARE(QFileInfo(projectFile).isFile(), saved);
    if (saved)
        QVERIFY(folder.read("demo.kcpro").contains("A=1"));
}

void ZuROVUrazevProjectTest::saveShowsStatus()
{
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    ui(w)->projectPage->project()->setDefines({QStringLiteral("A=1")});
    // Save is enabled only while the project is modified. After saving it turns off and the status
    // bar names the project.
    QVERIFY(ui(w)->actionSave_Script->isEnabled());
    ui(w)->actionSave_Script->trigger();
    QCOMPARE(ui(w)->statusbar->currentMessage(), QStringLiteral("demo saved"));
    QVERIFY(!ui(w)->actionSave_Script->isEnabled());
    QVERIFY(folder.read("demo.kcpro").contains("A=1"));
}

void ZuROVUrazevProjectTest::buildShowsLog()
{
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    QVERIFY(!ui(w)->actionLog->isChecked());
    ui(w)->actionBuild->trigger();
    // A build opens the log panel, which was closed before.
    QVERIFY(ui(w)->actionLog->isChecked());
    QVERIFY(ui(w)->projectPage->compiled());
    QVERIFY(logText(w).contains(QStringLiteral("Compilation finished")));
    // No device is connected: Upload stays off after a good build.
    QVERIFY(!ui(w)->actionUpload->isEnabled());
    // The image is written under the project folder at out/demo.kcs.
    QVERIFY(QFileInfo::exists(folder.path("out/demo.kcs")));
}

void ZuROVUrazevProjectTest::uploadFollowsBuildDeviceAndMode_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("vmFlags");
    QTest::addColumn<bool>("enabled");
    // vmFlags is the word passed to the debugger page's setFlagWord. The 0x100 row is the only
    // debugging case that expects Upload on.
    const uint sound = 0, faulted = 0x100;
    QTest::newRow("no device") << false << int(ZuROVUrazev::DS_Messaging) << sound << false;
    QTest::newRow("messaging") << true << int(ZuROVUrazev::DS_Messaging) << sound << true;
    QTest::newRow("configuration") << true << int(ZuROVUrazev::DS_Config) << sound << true;
    QTest::newRow("debugging") << true << int(ZuROVUrazev::DS_Debugging) << sound << false;
    QTest::newRow("debugging, faulted") << true << int(ZuROVUrazev::DS_Debugging) << faulted << true;
    QTest::newRow("invalid") << true << int(ZuROVUrazev::DS_Invalid) << sound << false;
}

// A good build enables Upload only with a device attached that is in the
// messaging or configuration mode, or whose debugging session has ended:
// its machine takes no more steps.
void ZuROVUrazevProjectTest::uploadFollowsBuildDeviceAndMode()
{
    QFETCH(bool, connected);
    QFETCH(int, mode);
    QFETCH(uint, vmFlags);
    QFETCH(bool, enabled);
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    if (connected) {
        auto *fake = new FakeMessenger;
        // The fake transport stalls on open but is connected at once, so the window gets a device
        // without any traffic.
        fake->setOnOpen(FakeMessenger::OnOpen::Stall);
        fake->open(QStringLiteral("fake"));
        fake->connectNow();
        w->attachTransport(fake, 0x0001, 0x0001);
    }
    // The mode is set after attaching, so the build sees the state this row names and not one set
    // by attachTransport.
    w->device.state = ZuROVUrazev::DevState(mode);
    ui(w)->zudbgPage->setFlagWord(vmFlags);
    // Upload is off before the build in every row. What follows shows the build alone deciding it.
    QVERIFY(!ui(w)->actionUpload->isEnabled());
    ui(w)->actionBuild->trigger();
    QVERIFY(ui(w)->projectPage->compiled());
    QCOMPARE(ui(w)->actionUpload->isEnabled(), enabled);
}

void ZuROVUrazevProjectTest::waitCompiled_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("result");
    // With no project the wait fails and the log stays closed. A failing script also fails, but
    // opens the log.
    QTest::newRow("no project") << false << QByteArray() << false;
    QTest::newRow("builds") << true << GoodScript << true;
    QTest::newRow("fails") << true << QByteArray("var main() { return x; }\n") << false;
}

void ZuROVUrazevProjectTest::waitCompiled()
{
    QFETCH(bool, open);
    QFETCH(QByteArray, script);
    QFETCH(bool, result);
    ProjectFolder folder;
    ZuROVUrazev *w = open ? windowWithProject(folder, script) : makeWindow();
    ModalDriver modal;
    // The ModalDriver catches any box the build might raise, so the wait cannot block.
    QCOMPARE(w->project_waitCompiled(), result);
    QCOMPARE(ui(w)->actionLog->isChecked(), open);
    if (result) {
        // Up to date: no second build.
        const QDateTime built = QFileInfo(folder.path("out/demo.kcs")).lastModified();
        // A second wait after a good build leaves the image's modification time unchanged, so no
        // rebuild happened.
        QVERIFY(w->project_waitCompiled());
        QCOMPARE(QFileInfo(folder.path("out/demo.kcs")).lastModified(), built);
    }
}

void ZuROVUrazevProjectTest::waitCompiledWithoutOutputEnds()
{
    ProjectFolder folder;
    // Without "output" the build cannot produce an image. Up to three boxes are answered Ok, and
    // the wait must return false instead of waiting forever.
    folder.json().remove("output");
    ZuROVUrazev *w = windowWithProject(folder);
    QVERIFY(ui(w)->projectPage->project());
    ModalDriver modal;
    for (int i = 0; i < 3; ++i)
        modal.press(QMessageBox::Ok);
    QVERIFY(!w->project_waitCompiled());
}

void ZuROVUrazevProjectTest::deleteWindowDuringWait()
{
    ProjectFolder folder;
    folder.json().remove("output");
    ZuROVUrazev *w = windowWithProject(folder);
    ModalDriver modal;
    // The build's first box deletes the window that waits.
    modal.then([w](QWidget *box) {
        // The box is closed before the window is deleted. The wait that is running still returns
        // false, and the window goes afterwards.
        box->close();
        w->deleteLater();
    });
    for (int i = 0; i < 3; ++i)
        modal.press(QMessageBox::Ok);
    QVERIFY(!w->project_waitCompiled());
    QTRY_VERIFY(!m_session->window);
}

void ZuROVUrazevProjectTest::recentProjects_data()
{
    QTest::addColumn<int>("opened");
    // order lists indices into paths. The stored list is p0, p1, p2: the opened path moves to the
    // front, and p3 is new, so it is put first, making four entries.
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("top again") << 0 << QList<int>{0, 1, 2};
    QTest::newRow("third moves up") << 2 << QList<int>{2, 0, 1};
    QTest::newRow("second moves up") << 1 << QList<int>{1, 0, 2};
    QTest::newRow("new one") << 3 << QList<int>{3, 0, 1, 2};
}

void ZuROVUrazevProjectTest::recentProjects()
{
    QFETCH(int, opened);
    QFETCH(QList<int>, order);
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << dir.filePath(QStringLiteral("p%1.kcpro").arg(i));
        // Each recent project exists as a minimal "{}" file.
        writeBytes(paths.last(), "{}");
    }
    m_session->settings.set(QStringLiteral("Editor/RecentFiles"), QStringList(paths.mid(0, 3)));
    ZuROVUrazev *w = makeWindow();
    w->checkRecentFile(paths.at(opened));
    QStringList expected;
    for (int i : order)
        expected << paths.at(i);
    QCOMPARE(recent(w), expected);
    QCOMPARE(entries(w), expected);
    // Each shown entry's text is the full path it opens.
    for (QAction *a : ui(w)->actionOpen_Script->menu()->actions().mid(0, expected.size()))
        QCOMPARE(a->text(), a->data().toString());
    // Nothing is stored until the window writes its settings.
    QCOMPARE(QSettings().value(QStringLiteral("Editor/RecentFiles")).toStringList(), QStringList(paths.mid(0, 3)));
}

void ZuROVUrazevProjectTest::recentClearWritesAtOnce()
{
    QTemporaryDir dir;
    const QStringList paths{dir.filePath("a.kcpro"), dir.filePath("b.kcpro")};
    for (const QString &p : paths)
        writeBytes(p, "{}");
    m_session->settings.set(QStringLiteral("Editor/RecentFiles"), paths);
    ZuROVUrazev *w = makeWindow();
    QMenu *menu = ui(w)->actionOpen_Script->menu();
    // The last action clears the list.
    menu->actions().constLast()->trigger();
    QVERIFY(recent(w).isEmpty());
    // An emptied menu keeps three actions, with the separator first, and clearing again does not
    // change that count.
    QCOMPARE(menu->actions().size(), 3);
    QVERIFY(menu->actions().constFirst()->isSeparator());
    // The key is written right away, as an empty list. This differs from recentProjects, where
    // nothing is stored until the settings are written.
    QVERIFY(QSettings().contains(QStringLiteral("Editor/RecentFiles")));
    QVERIFY(QSettings().value(QStringLiteral("Editor/RecentFiles")).toStringList().isEmpty());
    // Clearing an empty list keeps the menu.
    menu->actions().constLast()->trigger();
    QCOMPARE(menu->actions().size(), 3);
}

void ZuROVUrazevProjectTest::recentEntryOpensProject()
{
    ProjectFolder folder;
    folder.write("main.kos", GoodScript);
    delete folder.load();
    m_session->settings.set(QStringLiteral("Editor/RecentFiles"), QStringList{folder.path("demo.kcpro")});
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    // The first action is the only recent entry. Triggering it opens the project with no dialog
    // and leaves the list as it was.
    ui(w)->actionOpen_Script->menu()->actions().constFirst()->trigger();
    QVERIFY(modal.seen().isEmpty());
    QVERIFY(ui(w)->projectPage->project());
    QCOMPARE(recent(w), QStringList{folder.path("demo.kcpro")});
}

void ZuROVUrazevProjectTest::exportWithoutProject()
{
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    ui(w)->actionExport_Script->trigger();
    QVERIFY(modal.seen().isEmpty());
    // With no project open, Export shows no dialog and logs this single line.
    QCOMPARE(logText(w), QStringLiteral("No active project to export"));
}

void ZuROVUrazevProjectTest::exportImportRoundTrip()
{
    ProjectFolder folder;
    folder.write("main.kos", GoodScript);
    delete folder.load();
    QTemporaryDir packages;
    QTemporaryDir projects;
    m_session->settings.set(QStringLiteral("Directory"), projects.path());
    ZuROVUrazev *w = makeWindow();
    w->resize(900, 640);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->code_open(folder.path("demo.kcpro"));
    const QString package = packages.filePath("demo.zip");
    {
        ModalDriver modal;
        modal.chooseFile(package);
        ui(w)->actionExport_Script->trigger();
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.seen().at(0).title, QStringLiteral("Export as"));
    }
    QVERIFY(QFileInfo::exists(package));
    QVERIFY(logText(w).contains(QStringLiteral("Project demo exported")));
    // A successful export stores the package's folder under "ImportExport".
    QCOMPARE(QSettings().value(QStringLiteral("ImportExport")).toString(), packages.path());
    ui(w)->actionClose_Script->trigger();
    QVERIFY(!ui(w)->projectPage->project());
    {
        ModalDriver modal;
        modal.chooseFile(package);
        ui(w)->actionImport_Script->trigger();
        QCOMPARE(modal.seen().size(), 1);
        QCOMPARE(modal.seen().at(0).title, QStringLiteral("Import Project"));
    }
    // The projects Directory holds no "demo", so the import extracts into projects/demo and opens
    // the project there without asking.
    const QString imported = QDir(projects.path()).filePath("demo/demo.kcpro");
    QVERIFY2(logText(w).contains(QStringLiteral("Successfully imported project demo")), qPrintable(logText(w)));
    QVERIFY(ui(w)->projectPage->project());
    QCOMPARE(ui(w)->projectPage->project()->fileName(), imported);
    QCOMPARE(readBytes(QDir(projects.path()).filePath("demo/main.kos")), GoodScript);
    ui(w)->actionBuild->trigger();
    QVERIFY(ui(w)->projectPage->compiled());
    QVERIFY(logText(w).contains(QStringLiteral("Compilation finished")));
    w->pagesel_clicked(ZuROVUrazev::T_Script);
    QDir().mkpath(QStringLiteral(KOLM_SCREENSHOT_DIR));
    QVERIFY(w->grab().save(QStringLiteral(KOLM_SCREENSHOT_DIR "/imported_project.png")));

    // A second import finds the project open: it is extracted, not opened.
    {
        ModalDriver modal;
        // The second import finds projects/demo already there. It asks "Import to", and the
        // package folder is chosen. The files land there while the open project stays the same.
        modal.chooseFile(package).chooseFile(packages.path());
        ui(w)->actionImport_Script->trigger();
        QCOMPARE(modal.seen().size(), 2);
        QCOMPARE(modal.seen().at(1).title, QStringLiteral("Import to"));
    }
    QVERIFY(QFileInfo::exists(packages.filePath("demo.kcpro")));
    QCOMPARE(ui(w)->projectPage->project()->fileName(), imported);
}

void ZuROVUrazevProjectTest::importNotAPackage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.zip");
    writeBytes(path, "not a zip at all");
    ZuROVUrazev *w = makeWindow();
    ModalDriver modal;
    modal.chooseFile(path);
    ui(w)->actionImport_Script->trigger();
    QCOMPARE(modal.seen().size(), 1);
    // Bytes that are not a zip end after the file dialog, with a log line that names the full
    // path.
    QVERIFY(logText(w).contains(QStringLiteral("%1 is not a Kolm package").arg(path)));
    QVERIFY(!ui(w)->projectPage->project());
}

void ZuROVUrazevProjectTest::deleteWindowInPackageDialog_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::newRow("export") << true;
    QTest::newRow("import") << false;
}

void ZuROVUrazevProjectTest::deleteWindowInPackageDialog()
{
    QFETCH(bool, exporting);
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    ModalDriver modal;
    // The single dialog deletes the window later and is rejected. For both Export and Import, no
    // second modal follows.
    modal.then([w](QWidget *dialog) {
        w->deleteLater();
        static_cast<QDialog *>(dialog)->reject();
    });
    (exporting ? ui(w)->actionExport_Script : ui(w)->actionImport_Script)->trigger();
    // Waits until the deferred delete has run and the session no longer holds a window.
    QTRY_VERIFY(!m_session->window);
    QCOMPARE(modal.seen().size(), 1);
}

QTEST_MAIN(ZuROVUrazevProjectTest)
#include "zurovurazev_project_test.moc"
