// The ready-made highlighters for C++, GLSL, Python, Lua and JSON text, and
// the sizes of their word lists.

#include "caught_warnings.h"
#include "highlight_probe.h"
#include "qcxxhighlighter.h"
#include "qglslhighlighter.h"
#include "qjsonhighlighter.h"
#include "qlanguage.h"
#include "qluahighlighter.h"
#include "qpythonhighlighter.h"
#include "sourceeditorresources.h"

#include <QFile>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<QStyleSyntaxHighlighter>()>;

template <class Highlighter>
Factory factory()
{
    return [] { return std::make_unique<Highlighter>(); };
}

// QMap keeps its keys sorted, so rows built from keys() come out as cpp, glsl, json, lua, python.
const QMap<QString, Factory>& highlighters()
{
    static const QMap<QString, Factory> all = {
        {"cpp", factory<QCXXHighlighter>()},       {"glsl", factory<QGLSLHighlighter>()},
        {"python", factory<QPythonHighlighter>()}, {"lua", factory<QLuaHighlighter>()},
        {"json", factory<QJSONHighlighter>()},
    };
    return all;
}

} // namespace

class OtherHighlightersTest : public QObject
{
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
    void everyExpressionCompiles_data();
    void everyExpressionCompiles();
    void wordListSizes_data();
    void wordListSizes();
};

// Each row gives the lines of one document and, for each line, its expected spans as offset+length
// and a style name. The last column gives one block-state character per line, while the json rows
// give "-" there.
void OtherHighlightersTest::colours_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("states");

    // The span offsets follow the text: "x = " takes four characters, so "1'000" starts at 4 and
    // is 5 long, giving 4+5; the separator stays inside the number.
    QTest::newRow("cpp numbers with separators, exponents and suffixes")
        << "cpp" << QStringList{"x = 1'000 + 0x1p-3 + 1.5e10f + 0b1010u + 0X1F;"}
        << QStringList{"4+5 Number, 12+6 Number, 21+7 Number, 31+7 Number, 41+4 Number"} << "0";
    QTest::newRow("cpp declaration of a function")
        << "cpp" << QStringList{"int main() {"}
        << QStringList{"0+3 PrimitiveType, 3+1 Type, 4+4 Function"} << "0";
    QTest::newRow("cpp include, string and comments")
        << "cpp" << QStringList{"#include <vector>", "auto s = \"a\"; /* open", "still */ return;"}
        << QStringList{"0+9 Preprocessor, 9+8 String", "0+4 Keyword, 9+3 String, 14+7 Comment",
                       "0+8 Comment, 9+6 Keyword"}
        << "010";

    // The quoted text gets no span at all, so the expected line is empty.
    QTest::newRow("glsl has no string rule")
        << "glsl" << QStringList{"s = \"text\";"} << QStringList{""} << "0";
    QTest::newRow("glsl version line")
        << "glsl" << QStringList{"#version 450"} << QStringList{"0+8 Preprocessor, 9+3 Number"} << "0";
    QTest::newRow("glsl types and built-in calls")
        << "glsl" << QStringList{"vec4 c = texture(tex, uv); // sample"}
        << QStringList{"0+4 PrimitiveType, 9+7 Function, 27+9 Comment"} << "0";
    QTest::newRow("glsl block comment")
        << "glsl" << QStringList{"/* x", "*/ float y;"}
        << QStringList{"0+4 Comment", "0+2 Comment, 3+5 PrimitiveType"} << "10";

    QTest::newRow("python keywords and calls")
        << "python" << QStringList{"def f(x): return len(x)"}
        << QStringList{"0+3 Keyword, 4+1 Function, 10+6 Keyword, 17+3 Function"} << "0";
    QTest::newRow("python strings, numbers and comments")
        << "python" << QStringList{"x = 'a' + \"b\" + 0x10  # note"}
        << QStringList{"4+3 String, 10+3 String, 16+4 Number, 22+6 Comment"} << "0";
    // The states read 1 while the ''' string stays open after the first two lines, 0 once
    // "done'''" closes it, and 0 for the plain "x".
    QTest::newRow("python long string over lines")
        << "python" << QStringList{"s = '''abc", "''' still", "done'''", "x"}
        << QStringList{"4+6 String", "0+9 String", "0+7 String", ""} << "1100";
    // The ''' string is taken whole, while the "#" inside the """ string starts a comment span at
    // 18.
    QTest::newRow("python first block rule in list order wins")
        << "python" << QStringList{"a = '''x''' + \"\"\" # y\"\"\""}
        << QStringList{"4+7 String, 14+4 String, 18+6 Comment"} << "0";
    // A string opened with double quotes leaves state 2, where the single-quoted one leaves 1.
    QTest::newRow("python long string in double quotes")
        << "python" << QStringList{"\"\"\"doc", "end\"\"\" 1"}
        << QStringList{"0+6 String", "0+6 String, 7+1 Number"} << "20";

    // The Keyword span "local " and the Operator span " + " each take the blank beside the word.
    QTest::newRow("lua words take one blank on each side")
        << "lua" << QStringList{"local n = a + 10 -- note"}
        << QStringList{"0+6 Keyword, 11+3 Operator, 14+2 Number, 17+7 Comment"} << "0";
    QTest::newRow("lua long comment")
        << "lua" << QStringList{"--[[ a", "b --]] c"} << QStringList{"0+6 Comment", "0+8 Comment"}
        << "10";
    QTest::newRow("lua long string")
        << "lua" << QStringList{"s = [[x", "y]]"} << QStringList{"4+3 String", "0+3 String"} << "20";
    // Only the comment is coloured and the state is 1, so the [[x]] before it gets no span.
    QTest::newRow("lua comment rule found before an earlier long string")
        << "lua" << QStringList{"a = [[x]] --[[ c"} << QStringList{"10+6 Comment"} << "1";
    QTest::newRow("lua require line")
        << "lua" << QStringList{"require \"mod\""} << QStringList{"0+8 Preprocessor, 8+5 String"}
        << "0";

    // A key's span covers its quotes, as in 1+3 for "a", and takes Keyword in place of String.
    QTest::newRow("json keys override strings")
        << "json" << QStringList{"{\"a\": true, \"b\": 12}"}
        << QStringList{"1+3 Keyword, 6+4 Keyword, 12+3 Keyword, 17+2 Number"} << "-";
    QTest::newRow("json values")
        << "json" << QStringList{"[\"x\", null, 1.5]"}
        << QStringList{"1+3 String, 6+4 Keyword, 12+3 Number"} << "-";
}

void OtherHighlightersTest::colours()
{
    QFETCH(QString, language);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QFETCH(QString, states);

    // Each row's language must be a key of highlighters(); an empty std::function would throw when
    // called.
    const auto highlighter = highlighters().value(language)();
    compareHighlighting(*highlighter, true, lines, expected, states);
}

// The word lists' words go into the expressions unescaped: every rule must
// still compile, which a match on each of them in turn shows.
void OtherHighlightersTest::everyExpressionCompiles_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : highlighters().keys())
        QTest::newRow(qPrintable(language)) << language;
}

// The test fails when Qt warns while the two lines are highlighted.
void OtherHighlightersTest::everyExpressionCompiles()
{
    QFETCH(QString, language);

    const auto highlighter = highlighters().value(language)();
    StyleProbe probe;
    highlighter->setSyntaxStyle(probe.scheme());
    QTextDocument document;
    // Such as a match on an expression that does not compile.
    const CaughtWarnings warnings;
    // The lines hold the openers of every language's rules, the multi-line ones included, so each
    // expression is run on text at least once.
    highlightLines(*highlighter, document,
                   {"#include <a> require 'b' x = f(1) + \"s\" -- c // d # e", "/* ''' [[ --[["});
    QCOMPARE(warnings.texts(), QStringList());
}

// Each row names a language resource, its sections in the order the file gives them, and the
// number of distinct words per section.
void OtherHighlightersTest::wordListSizes_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("cpp") << ":/languages/cpp.xml" << QStringList{"Keyword", "PrimitiveType"}
                         << QList<int>{83, 13};
    QTest::newRow("glsl") << ":/languages/glsl.xml"
                          << QStringList{"Function", "Keyword", "PrimitiveType"}
                          << QList<int>{183, 41, 121};
    QTest::newRow("lua") << ":/languages/lua.xml" << QStringList{"Keyword", "Operator", "Type"}
                         << QList<int>{15, 17, 9};
    QTest::newRow("python") << ":/languages/python.xml"
                            << QStringList{"Function", "Keyword", "PrimitiveType"}
                            << QList<int>{3, 17, 10};
}

void OtherHighlightersTest::wordListSizes()
{
    QFETCH(QString, resource);
    QFETCH(QStringList, sections);
    QFETCH(QList<int>, sizes);

    // Registers the resources so that the ":/languages/..." paths can be opened.
    registerSourceEditorResources();
    QFile file(resource);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QLanguage language(&file);
    QVERIFY(language.isLoaded());
    // Checks that the sections are exactly those listed, in that order.
    QCOMPARE(language.keys(), sections);
    for (int i = 0; i < sections.size(); ++i) {
        const QStringList words = language.names(sections[i]);
        QCOMPARE(words.size(), sizes[i]);
        // A set of the words having the same size as the list shows that no word is listed twice.
        QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), sizes[i]);
    }
}

QTEST_MAIN(OtherHighlightersTest)
#include "other_highlighters_test.moc"
