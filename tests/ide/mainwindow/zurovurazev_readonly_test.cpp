// A source file shown read-only in the main window (one that is no UTF-8
// text): every way of editing it leaves it as it is, refused where the user
// asked for it, and neither Save nor closing the window writes it; the same
// ways edit the next editable file. Closing the window asks about an edited
// file and reads nothing back, whatever the answer.

#include "zurovurazev.h"

#include "form_child.h"
#include "ide_resources.h"
#include "kolmprojectwindow.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "qmaterialfont.h"
#include "qsourceeditor.h"
#include "ui_zurovurazev.h"
#include "window_session.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// The same script twice: main.kos with a Latin-1 byte, other.kos as UTF-8.
const QByteArray Latin1Script = "var total = 1;\nvar main() {\n    return total; // caf\xe9\n}\n";
const QByteArray Utf8Script = "var total = 1;\nvar main() {\n    return total; // cafe\n}\n";
// Where "retu" of "return" ends in both.
constexpr int AfterRetu = 36;

const QString ReadOnlyBox = QStringLiteral("main.kos is shown read-only and cannot be changed");

QSourceEditor *editor(ZuROVUrazev *w)
{
    return formChild<QSourceEditor>(*w->findChild<KolmProjectWindow *>(), QStringLiteral("codeEditor"));
}

void place(ZuROVUrazev *w, int anchor, int position)
{
    QTextCursor cursor = editor(w)->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor(w)->setTextCursor(cursor);
}

// The register RING.ALLOC of the board package browser made current.
void pickRegister(QWidget *browser)
{
    auto *tree = formChild<QTreeView>(*browser, QStringLiteral("bspTable"));
    const QAbstractItemModel *model = tree->model();
    const QModelIndex ring =
        model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("RING"), 1, Qt::MatchExactly).value(0);
    for (int row = 0; row < model->rowCount(ring); ++row) {
        if (model->index(row, 0, ring).data().toString() == QLatin1String("ALLOC"))
            tree->selectionModel()->setCurrentIndex(model->index(row, 0, ring),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Answers whatever window an edit opens: the GPIO helper is accepted with
// a pin, the board package browser inserts a register's assignment and
// closes, a box is confirmed.
void answerWindow(QWidget *window)
{
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        box->close();
    } else if (window->windowTitle() == QLatin1String("GPIO Setup")) {
        formChild<QComboBox>(*window, QStringLiteral("pinEdit"))->setEditText(QStringLiteral("PA1"));
        static_cast<QDialog *>(window)->accept();
    } else if (window->objectName() == QLatin1String("KolmProjectBSPView")) {
        pickRegister(window);
        formChild<QLineEdit>(*window, QStringLiteral("regSetEdit"))->setText(QStringLiteral("5"));
        formChild<QToolButton>(*window, QStringLiteral("regSetTool"))->click();
        static_cast<QDialog *>(window)->accept();
    } else {
        window->close();
    }
}

QStringList titles(const ModalDriver &modal)
{
    QStringList seen;
    for (const ModalDriver::Seen &window : modal.seen())
        seen << window.title;
    return seen;
}

} // namespace

class ZuROVUrazevReadOnlyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editPaths_data();
    void editPaths();
    void closeAnswers_data();
    void closeAnswers();
    void windowGoesInsideRefusal_data();
    void windowGoesInsideRefusal();

private:
    // A window with the project of folder open: main.kos shown read-only,
    // other.kos beside it, the emulator's board package.
    ZuROVUrazev *windowWithProject(ProjectFolder &folder, const QByteArray &main = Latin1Script)
    {
        folder.write("main.kos", main);
        folder.write("other.kos", Utf8Script);
        folder.addFile("other.kos");
        folder.write("Emulator.kbsp", readBytes(QStringLiteral(":/data/bsp/Emulator.kbsp")));
        folder.json().insert("bsp", "Emulator.kbsp");
        delete folder.load();
        ZuROVUrazev *w = m_session->make();
        w->show();
        ModalDriver opening;
        opening.press(QMessageBox::Ok);
        w->code_open(folder.path("demo.kcpro"));
        if (main == Latin1Script && opening.seen().size() != 1)
            qFatal("main.kos was not announced as read-only");
        return w;
    }

    void edit(ZuROVUrazev *w, const QString &path);

    std::unique_ptr<WindowSession> m_session;
};

void ZuROVUrazevReadOnlyTest::initTestCase()
{
    initIdeResources();
    QMaterialIcon::instance()->setDefaultColors(false);
}

void ZuROVUrazevReadOnlyTest::init()
{
    m_session = std::make_unique<WindowSession>();
}

void ZuROVUrazevReadOnlyTest::cleanup()
{
    m_session.reset();
}

// One way of editing the file in the window's editor, as a user takes it.
void ZuROVUrazevReadOnlyTest::edit(ZuROVUrazev *w, const QString &path)
{
    Ui_ZuROVUrazev *ui = w->ui;
    KolmProjectWindow *page = ui->projectPage;
    if (path == "typing") {
        place(w, 14, 14);
        QTest::keyClicks(editor(w), "x");
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(editor(w), key);
    } else if (path == "completion") {
        place(w, AfterRetu, AfterRetu);
        QTest::keyClick(editor(w), Qt::Key_Space, Qt::ControlModifier);
        QCompleter *completer = editor(w)->completer();
        if (completer && completer->popup()->isVisible())
            QTest::keyClick(completer->popup(), Qt::Key_Return);
    } else if (path == "paste") {
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        place(w, 0, 0);
        QVERIFY(ui->actionPaste->isEnabled());
        ui->actionPaste->trigger();
    } else if (path == "cut") {
        place(w, 4, 9);
        QVERIFY(ui->actionCut->isEnabled());
        ui->actionCut->trigger();
    } else if (path.startsWith("replace")) {
        place(w, 0, 0);
        ui->actionFind_Replace->trigger();
        auto *find = formChild<QLineEdit>(*page, QStringLiteral("codeFindEdit"));
        auto *replace = formChild<QLineEdit>(*page, QStringLiteral("codeReplaceEdit"));
        QTest::keyClicks(find, "total");
        QCOMPARE(editor(w)->textCursor().selectedText(), QStringLiteral("total"));
        replace->setText(QStringLiteral("sum"));
        if (path == "replace")
            QTest::mouseClick(formChild<QPushButton>(*page, QStringLiteral("codeReplaceButton")), Qt::LeftButton);
        else if (path == "replace with Return")
            QTest::keyClick(replace, Qt::Key_Return);
        else
            QTest::mouseClick(formChild<QPushButton>(*page, QStringLiteral("codeReplaceAllButton")), Qt::LeftButton);
    } else if (path == "GPIO helper") {
        place(w, 0, 0);
        ui->actionGPIO_Helper->trigger();
    } else if (path == "board package") {
        place(w, 0, 0);
        formChild<QToolButton>(*page, QStringLiteral("projectBspButton"))->click();
    } else if (path == "drop") {
        QWidget *viewport = editor(w)->viewport();
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    } else {
        QFAIL(qPrintable("unknown path " + path));
    }
}

void ZuROVUrazevReadOnlyTest::editPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("editableAfter");

    const QStringList none;
    const QStringList box{QStringLiteral("Edit")};
    const struct {
        const char *path;
        QStringList refused; // windows met on the read-only file
        QStringList opened;  // windows met on the editable file
    } paths[] = {
        {"typing", none, none},
        {"completion", none, none},
        {"paste", box, none},
        {"cut", box, none},
        {"replace", none, none},
        {"replace with Return", none, none},
        {"replace all", none, none},
        {"GPIO helper", box, {QStringLiteral("GPIO Setup")}},
        {"board package", {QStringLiteral("Board Support Package"), QStringLiteral("Edit")},
         {QStringLiteral("Board Support Package")}},
        {"drop", none, none},
    };
    for (const auto &row : paths) {
        QTest::addRow("%s, then Save and close", row.path) << row.path << row.refused << row.opened << false;
        QTest::addRow("%s, then an editable file", row.path) << row.path << row.refused << row.opened << true;
    }
}

// Each way of editing, on the read-only file: the document stays as it was
// and unmodified, and the file keeps its bytes through Save and the
// window's close, which asks nothing. The same way on the editable file
// that the user opens next edits it; closing then asks about it, and
// Discard closes the window without reading a file.
void ZuROVUrazevReadOnlyTest::editPaths()
{
    QFETCH(QString, path);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, opened);
    QFETCH(bool, editableAfter);
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    KolmProjectWindow *page = w->ui->projectPage;
    QVERIFY(editor(w)->isReadOnly());
    const QString shown = editor(w)->document()->toRawText();

    // The windows that the edit opens: their titles, and the text of a
    // refusal.
    auto editMeeting = [this, w, &path] {
        ModalDriver modal;
        for (int i = 0; i < 4; ++i)
            modal.then(answerWindow);
        edit(w, path);
        QCoreApplication::processEvents();
        QStringList met = titles(modal);
        for (const ModalDriver::Seen &window : modal.seen())
            if (window.title == QLatin1String("Edit") && window.text != ReadOnlyBox)
                met << window.text;
        return met;
    };
    QCOMPARE(editMeeting(), refused);
    QCOMPARE(editor(w)->document()->toRawText(), shown);
    QVERIFY(!editor(w)->document()->isModified());
    QVERIFY(!page->modified());

    QTest::keyClick(editor(w), Qt::Key_S, Qt::ControlModifier);
    w->ui->actionSave_Script->trigger();
    QCOMPARE(folder.read("main.kos"), Latin1Script);

    if (editableAfter) {
        auto *selector = formChild<QComboBox>(*page, QStringLiteral("codeSelectorCombo"));
        selector->setCurrentIndex(1);
        emit selector->activated(1);
        QVERIFY(!editor(w)->isReadOnly());
        const QString before = editor(w)->document()->toRawText();
        QCOMPARE(editMeeting(), opened);
        QVERIFY(editor(w)->document()->toRawText() != before);
        QVERIFY(editor(w)->document()->isModified());
    }
    ModalDriver closing;
    closing.press(QMessageBox::Discard);
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QCOMPARE(titles(closing), editableAfter ? QStringList{QStringLiteral("Save Changes")} : QStringList());
    if (editableAfter)
        QCOMPARE(closing.seen()[0].text, QStringLiteral("File other.kos has been modified. Save changes?"));
    QCOMPARE(folder.read("main.kos"), Latin1Script);
    QCOMPARE(folder.read("other.kos"), Utf8Script);
}

void ZuROVUrazevReadOnlyTest::closeAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Save") << int(QMessageBox::Save) << true << true;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
}

// An edited file whose bytes changed on disk meanwhile (into no UTF-8
// text): closing the window asks once; Save writes the edits, Discard
// closes reading nothing back and Cancel keeps the edits, the file as it is
// on disk.
void ZuROVUrazevReadOnlyTest::closeAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder, Utf8Script);
    QVERIFY(!editor(w)->isReadOnly());
    place(w, 0, 0);
    QTest::keyClicks(editor(w), "x");
    folder.write("main.kos", Latin1Script);

    ModalDriver modal;
    modal.press(QMessageBox::StandardButton(answer));
    QCOMPARE(w->close(), closed);
    QCOMPARE(titles(modal), QStringList{QStringLiteral("Save Changes")});
    QCOMPARE(modal.seen()[0].text, QStringLiteral("File main.kos has been modified. Save changes?"));
    QCOMPARE(w->isVisible(), !closed);
    QCOMPARE(folder.read("main.kos"), saved ? "x" + Utf8Script : Latin1Script);
    QCOMPARE(editor(w)->toPlainText().toUtf8(), "x" + Utf8Script);
}

void ZuROVUrazevReadOnlyTest::windowGoesInsideRefusal_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("closed") << false;
    QTest::newRow("deleted") << true;
}

// The GPIO Helper on a read-only file says so and opens no helper, also
// when the window is closed or deleted while the box is open.
void ZuROVUrazevReadOnlyTest::windowGoesInsideRefusal()
{
    QFETCH(bool, deleted);
    ProjectFolder folder;
    ZuROVUrazev *w = windowWithProject(folder);
    ModalDriver modal;
    modal.then([w, deleted](QWidget *box) {
        if (deleted)
            w->deleteLater();
        else
            w->close();
        box->close();
    });
    modal.then(answerWindow);
    w->ui->actionGPIO_Helper->trigger();
    QCOMPARE(titles(modal), QStringList{QStringLiteral("Edit")});
    QCOMPARE(modal.seen()[0].text, ReadOnlyBox);
    if (deleted)
        QTRY_VERIFY(!m_session->window);
    else
        QVERIFY(!w->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(folder.read("main.kos"), Latin1Script);
}

QTEST_MAIN(ZuROVUrazevReadOnlyTest)
#include "zurovurazev_readonly_test.moc"
