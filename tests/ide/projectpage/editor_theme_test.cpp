// Pictures of the project page's editor and of the debugger page's source
// view in each editor scheme, under the application theme of the process:
// light, or dark with "--dark" on the command line (the dark theme cannot
// be taken back while the process runs). Each picture is checked by its
// pixels: the text area has the scheme's background and its text colour.

#include "form_child.h"
#include "page_fixture.h"
#include "pixel_count.h"
#include "qsourceeditor.h"
#include "qsyntaxstyle.h"
#include "temp_settings.h"
#include "themedetector.h"
#include "zuasmdebugger.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QStackedWidget>
#include <QTextBlock>
#include <QtTest>

namespace {

const QByteArray kScript = "var count = 0;\n"
                           "\n"
                           "var main()\n"
                           "{\n"
                           "    var i = 0;    // four spaces\n"
                           "\tcount = count + 1;\t// a tab\n"
                           "    return count;\n"
                           "}\n";

// The listing of the debugger: one instruction whose location is the
// statement on line 7 of main.kos.
QByteArray listing()
{
    const QJsonObject location{{"start", 0},
                               {"end", 4},
                               {"idx", 0},
                               {"from", QJsonObject{{"line", 7}, {"column", 5}}},
                               {"to", QJsonObject{{"line", 7}, {"column", 18}}}};
    const QJsonObject symbols{{"type", "DS"},
                              {"data", QJsonObject{{"files", QJsonArray{"main.kos"}},
                                                   {"debug_loc", QJsonArray{location}}}}};
    const QJsonArray text{QJsonObject{{"EIP", 0}, {"opcode", 1}, {"opname", "NOP"}, {"args", QJsonArray()}}};
    return QJsonDocument(QJsonObject{{"table", QJsonObject{{"main", 0}}}, {"text", text},
                                     {"extensions", QJsonArray{symbols}}})
        .toJson();
}

} // namespace

class EditorThemeTest : public QObject
{
    Q_OBJECT

public:
    explicit EditorThemeTest(bool dark)
        : m_dark(dark)
    {
    }

private:
    const bool m_dark;
    TempSettings m_settings;

    QString theme() const { return m_dark ? "dark" : "light"; }
    // The scheme whose background differs from that of style: the pages are
    // shown in it first and then switched, as by the preferences.
    static int otherScheme(QSyntaxStyle* style) { return style == QSyntaxStyle::defaultStyle() ? 2 : 1; }
    // Saves the picture of the editor and checks its text area.
    void check(QSourceEditor* editor, const QString& name, QSyntaxStyle* style);

private slots:
    void initTestCase();
    void projectEditor_data();
    void projectEditor();
    void debuggerSourceView_data() { projectEditor_data(); }
    void debuggerSourceView();
    void schemeSwitchKeepsTheFont();
};

void EditorThemeTest::initTestCase()
{
    QCOMPARE(ThemeDetector::isDarkThemeEnabled(), m_dark);
}

void EditorThemeTest::projectEditor_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QSyntaxStyle*>("style");
    QSyntaxStyle* inherited = m_dark ? QSyntaxStyle::defaultDarkStyle() : QSyntaxStyle::defaultStyle();
    QTest::newRow("Lite") << 1 << QSyntaxStyle::defaultStyle();
    QTest::newRow("Dark") << 2 << QSyntaxStyle::defaultDarkStyle();
    QTest::newRow("Inherit") << 0 << inherited;
}

void EditorThemeTest::check(QSourceEditor* editor, const QString& name, QSyntaxStyle* style)
{
    const QColor background = style->getFormat("Text").background().color();
    const QColor text = style->getFormat("Text").foreground().color();
    const QImage image = editor->grab().toImage();
    QVERIFY(image.save(QString("%1/%2_%3_%4.png").arg(KOLM_ARTIFACT_DIR, name, theme(), QTest::currentDataTag())));

    const QRect viewport = editor->viewport()->geometry();
    // Below the last line nothing but the background.
    const QRect below(viewport.left(), viewport.bottom() - 40, viewport.width(), 40);
    QCOMPARE(pixelsOfColour(image, below, background), below.width() * below.height());
    // The lines themselves: on the background, in the text colour.
    QVERIFY(pixelsOfColour(image, viewport, background) > viewport.width() * viewport.height() / 2);
    QVERIFY(pixelsOfColour(image, viewport, text) > 0);
}

void EditorThemeTest::projectEditor()
{
    QFETCH(int, scheme);
    QFETCH(QSyntaxStyle*, style);
    QSettings().setValue("Editor/Theme", otherScheme(style));
    QSettings().setValue("Editor/VisualizeSpaces", true);
    Session session(kScript);
    session.page.readSettings();
    QVERIFY(session.open());
    session.page.resize(640, 300);
    session.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.page));
    QSettings().setValue("Editor/Theme", scheme);
    session.page.readSettings();
    auto* editor = formChild<QSourceEditor>(session.page, "codeEditor");
    check(editor, "project_editor", style);

    // The dots of the four spaces that open line 5 stand in the middle of
    // their spaces.
    const QImage image = editor->grab().toImage();
    const QColor background = style->getFormat("Text").background().color();
    const QPoint viewport = editor->viewport()->pos();
    const QTextBlock line = editor->document()->findBlockByNumber(4);
    for (int i = 0; i < 4; ++i) {
        QTextCursor cursor(line);
        cursor.setPosition(line.position() + i);
        const QRect left = editor->cursorRect(cursor).translated(viewport);
        cursor.setPosition(line.position() + i + 1);
        const QRect right = editor->cursorRect(cursor).translated(viewport);
        double sum = 0;
        int ink = 0;
        for (int y = left.top(); y <= left.bottom(); ++y)
            for (int x = left.left(); x < right.left(); ++x)
                if (image.pixelColor(x, y) != background) {
                    sum += x;
                    ++ink;
                }
        QVERIFY(ink > 0);
        QVERIFY2(qAbs(sum / ink - (left.left() + right.left() - 1) / 2.0) <= 1.0,
                 qPrintable(QString("space %1: ink at %2 between %3 and %4")
                                .arg(i).arg(sum / ink).arg(left.left()).arg(right.left())));
    }
}

void EditorThemeTest::debuggerSourceView()
{
    QFETCH(int, scheme);
    QFETCH(QSyntaxStyle*, style);
    QSettings().setValue("Editor/Theme", otherScheme(style));
    ProjectFolder folder;
    folder.write("main.kos", kScript);
    std::unique_ptr<KolmProject> project(folder.load());
    QVERIFY(project);
    ZuASMDebugger page;
    page.readSettings();
    page.setProject(project.get());
    page.resize(800, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSettings().setValue("Editor/Theme", scheme);
    page.readSettings();
    QVERIFY(page.setAsm(listing()));
    page.setEip(0);
    QCOMPARE(formChild<QStackedWidget>(page, "stackedWidget")->currentIndex(), 1);
    check(formChild<QSourceEditor>(page, "codeEditor"), "debugger_source", style);
}

void EditorThemeTest::schemeSwitchKeepsTheFont()
{
    // A font set on a shown editor, then its first scheme and a switch to
    // another one, as the pages' settings do.
    QSourceEditor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QFont font = editor.font();
    font.setFamily(font.family() == "DejaVu Serif" ? "DejaVu Sans" : "DejaVu Serif");
    font.setPointSize(font.pointSize() + 7);
    editor.setFont(font);
    for (QSyntaxStyle* style : {QSyntaxStyle::defaultStyle(), QSyntaxStyle::defaultDarkStyle()}) {
        editor.setSyntaxStyle(style);
        QCOMPARE(editor.font().family(), font.family());
        QCOMPARE(editor.font().pointSize(), font.pointSize());
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const bool dark = arguments.removeAll(QStringLiteral("--dark")) > 0;
    QCommandLineParser parser;
    ThemeDetector::addOptions(parser);
    parser.process(QStringList{arguments.first()} + (dark ? QStringList{"--force-dark"} : QStringList()));
    ThemeDetector::init(&parser, nullptr);
    EditorThemeTest test(dark);
    return QTest::qExec(&test, arguments);
}

#include "editor_theme_test.moc"
