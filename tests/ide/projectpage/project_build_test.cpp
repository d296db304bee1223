// The project page's build: warnings before anything is compiled, the order
// in which same-named defines win, diagnostics as information or errors, the
// output file on success and failure, the memory limits and the size
// report, the uploadable part of an image, and a build that meets its own
// warning box.

#include "console_printer.h"
#include "failing_writes.h"
#include "file_size_signal.h"
#include "modal_driver.h"
#include "page_fixture.h"
#include "temp_settings.h"

#include <QRegularExpression>
#include <QTextEdit>
#include <limits>
#include <QtTest>

namespace {

// A script that compiles without warnings: main adds 1 to 10 and returns 55.
const QByteArray kSum = "var main()\n{\n    var sum = 0, i;\n    for (i = 1; i <= 10; i++)\n        sum += i;\n"
                        "    return sum;\n}\n";
// Two warning lines: the unused variable and where its block is.
const QByteArray kUnused = "var main()\n{\n    {\n        var unused;\n    }\n    return 1;\n}\n";
// One global and no initialised data; memoryLimits relies on this giving 4 bytes of BSS and 0 of
// data.
const QByteArray kGlobal = "var g;\nvar main()\n{\n    g = 4;\n    return g;\n}\n";

// Marks a row of memoryLimits_data as having no limit. memoryLimits turns it into a limit of 0
// instead of adding it to a size.
const int kNoLimit = std::numeric_limits<int>::min();

// Wraps an expression in a main that returns it: returning("42") gives "var main()\n{\n    return
// 42;\n}\n".
QByteArray returning(const QByteArray& expression)
{
    return "var main()\n{\n    return " + expression + ";\n}\n";
}

// The sizes of a size report: text, data, bss, total.
QList<uint> reportedSizes(const QString& report)
{
    // Static, so it is compiled once. It is anchored at both ends, so a report with the "(of N)"
    // limits, or any error line, does not match.
    static const QRegularExpression pattern(
        "^information: Compilation finished\\. Text (\\d+) / Data (\\d+) / BSS (\\d+) bytes\\. Total (\\d+) bytes$");
    // A report that does not match gives an empty list. Callers then read value(0) as 0, which
    // their size checks reject.
    const QRegularExpressionMatch match = pattern.match(report);
    QList<uint> sizes;
    // hasMatch is part of the condition so that a failed match appends nothing rather than four
    // empty captures.
    for (int i = 1; match.hasMatch() && i <= 4; ++i)
        sizes.append(match.captured(i).toUInt());
    return sizes;
}

// The end of the last section of an image, walking its section headers.
int imageEnd(const QByteArray& image)
{
    // Reads a little-endian 16-bit value at a byte offset of the image.
    const auto u16 = [&](int at) { return int(quint8(image.at(at))) | int(quint8(image.at(at + 1))) << 8; };
    // The first section's length sits at byte 10 and its body starts at byte 12. For image(30, "")
    // the first end is 12 + 30 = 42.
    int end = 12 + u16(10);
    // Each further section has a 4-byte header whose length is at bytes 2 and 3. For
    // "DT"+le16(3)+"xyz" after the code, end goes from 42 to 49. The loop stops once fewer than 4
    // bytes remain.
    while (end + 4 <= image.size())
        end += 4 + u16(end + 2);
    return end;
}

// Encodes value as two bytes, low byte first.
QByteArray le16(int value)
{
    // Only the low 16 bits make sense here, since value >> 8 is cast to a single char.
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// An image of `code` bytes of code section body, followed by `rest`.
QByteArray image(int code, const QByteArray& rest)
{
    // 8 filler bytes, the tag "BC", the code length and `code` bytes of 0x22. The header is 12
    // bytes, so the code ends at 12 + code.
    return QByteArray(8, '\x11') + "BC" + le16(code) + QByteArray(code, '\x22') + rest;
}

// Copies the tests' fixture package in as "fixture.kbsp", the project's package.
bool addFixturePackage(ProjectFolder& folder)
{
    // The path is the configured package directory joined at compile time with the file name. If
    // the file cannot be opened, false makes the caller's QVERIFY fail.
    QFile fixture(KOLM_TEST_PACKAGE_DIR "/fixture.kbsp");
    if (!fixture.open(QIODevice::ReadOnly))
        return false;
    folder.write("fixture.kbsp", fixture.readAll());
    // The project's "bsp" entry names the package relative to the folder.
    folder.json().insert("bsp", "fixture.kbsp");
    return true;
}

} // namespace

// Every slot builds a project through a Session, which gives the page, its project folder, the
// build's event log and the output path. The TempSettings member keeps settings the test writes
// apart from the user's own.
class ProjectBuildTest : public QObject
{
    Q_OBJECT

    TempSettings settings;

private slots:
    // Runs once before any test slot.
    void initTestCase();
    // Each _data slot fills the rows that its namesake fetches with QFETCH.
    void warningsBeforeCompiling_data();
    void warningsBeforeCompiling();
    void missingOutputDirectoriesAreCreated();
    void optimizeEntry_data();
    void optimizeEntry();
    void firstDefinitionWins_data();
    void firstDefinitionWins();
    void byteOrderMarks();
    void missingMainFile();
    void noMainDeletesOutputAndClearsMark();
    void warningsArriveAsInformationThenReport();
    void memoryLimits_data();
    void memoryLimits();
    void overflowClearsMark_data();
    void overflowClearsMark();
    void outputNamingOwnFileRefused_data();
    void outputNamingOwnFileRefused();
    void secondBuildKeepsMark();
    void buildSavesTheEditorFirst();
    void uploadablePart_data();
    void uploadablePart();
    void nameFallsBackToFileName();
    void outputNamingDirectory();
    void outputOnAFullDisk_data();
    void outputOnAFullDisk();
    void levelOneCodeEndingInFold();
    void pageDeletedInsideBuildBox();
};

void ProjectBuildTest::initTestCase()
{
    // As the programs do: a write past a lowered file size limit fails.
    ignoreFileSizeSignal();
}

// Each row gives a situation and the text of the one warning box it must raise. In the blocked
// row, %1 is filled in with the directory that cannot be created.
void ProjectBuildTest::warningsBeforeCompiling_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("text");
    QTest::newRow("no project") << "none" << "No active project";
    QTest::newRow("output empty") << "empty" << "Project output location is not set";
    QTest::newRow("output directory blocked by a file") << "blocked" << "Cannot create output directory %1";
}

// In every situation the build stops before compiling. It shows one box, emits only a failed
// compilationFinished and writes no output file.
void ProjectBuildTest::warningsBeforeCompiling()
{
    QFETCH(QString, situation);
    QFETCH(QString, text);
    Session session(kSum);
    if (situation == "empty")
        session.folder.json()["output"] = "";
    if (situation == "blocked") {
        // A regular file where a directory of the output path should be, so creating
        // blocker/deeper fails. The expected text names that directory, not the output file.
        session.folder.write("blocker", "not a directory");
        session.folder.json()["output"] = "blocker/deeper/demo.kcs";
        text = text.arg(session.folder.path("blocker/deeper"));
    }
    // In the "none" situation the page is never opened and so has no project.
    if (situation != "none")
        QVERIFY(session.open());
    // The answer is set before the build because the box is modal and would otherwise block the
    // build call.
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    QCOMPARE(session.build(), QStringList{"compilationFinished: false"});
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(modal.seen()[0].title, QString("Compiler"));
    QCOMPARE(modal.seen()[0].text, text);
    QVERIFY(!QFileInfo::exists(session.output()));
}

void ProjectBuildTest::missingOutputDirectoriesAreCreated()
{
    Session session(kSum);
    // Three missing directory levels. The build must create them all, and page.output() then
    // reports the full path.
    session.folder.json()["output"] = "a/b/c/demo.kcs";
    QVERIFY(session.open());
    QCOMPARE(session.build().last(), QString("compilationFinished: true"));
    QVERIFY(QFileInfo(session.folder.path("a/b/c/demo.kcs")).isFile());
    QCOMPARE(session.page.output(), session.folder.path("a/b/c/demo.kcs"));
}

void ProjectBuildTest::optimizeEntry_data()
{
    // Only the string "1" and the number 1 switch optimisation on. An absent entry, boolean true
    // and the string "0" all leave it off.
    QTest::addColumn<QJsonValue>("optimize");
    QTest::addColumn<bool>("on");
    QTest::newRow("absent") << QJsonValue() << false;
    QTest::newRow("string 1") << QJsonValue("1") << true;
    QTest::newRow("number 1") << QJsonValue(1) << true;
    QTest::newRow("boolean true") << QJsonValue(true) << false;
    QTest::newRow("string 0") << QJsonValue("0") << false;
}

void ProjectBuildTest::optimizeEntry()
{
    QFETCH(QJsonValue, optimize);
    QFETCH(bool, on);
    // Constant folding at level 1 shortens the code of this script.
    const QByteArray script = returning("2 * 3 + 4 * 5 - 1");
    // The text size of an unoptimised build of the same script, made in its own scope so that its
    // session is gone before the second one starts.
    uint plain = 0;
    {
        Session reference(script);
        QVERIFY(reference.open());
        // The first event of a successful build is the size report, and its first size is the
        // text.
        plain = reportedSizes(reference.build().value(0)).value(0);
        QVERIFY(plain > 0);
    }
    Session session(script);
    if (!optimize.isUndefined())
        session.folder.json()["optimize"] = optimize;
    QVERIFY(session.open());
    const uint text = reportedSizes(session.build().value(0)).value(0);
    QVERIFY(text > 0);
    // The text is smaller than the reference exactly when the row expects optimisation.
    QCOMPARE(text < plain, on);
    QCOMPARE(runImage(session.output()), std::string("Return value: 25\n"));
}

void ProjectBuildTest::firstDefinitionWins_data()
{
    // Each row lists the project's defines, whether the fixture package is added, the expression
    // main returns, and the value the image must print.
    QTest::addColumn<QStringList>("defines");
    QTest::addColumn<bool>("package");
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<int>("value");
    // The predefined __KOLM__ keeps its value 1 although the project defines 7.
    QTest::newRow("predefined over project") << QStringList{"__KOLM__=7"} << false << QByteArray("__KOLM__") << 1;
    QTest::newRow("first of two project defines") << QStringList{"X=3", "X=4"} << false << QByteArray("X") << 3;
    QTest::newRow("project over package") << QStringList{"LED=9"} << true << QByteArray("LED") << 9;
    // With no project define, the package's LED gives 5. The next two rows check the same for
    // __ABI__, which the package sets to 4.
    QTest::newRow("package alone") << QStringList{} << true << QByteArray("LED") << 5;
    QTest::newRow("project over __ABI__") << QStringList{"__ABI__=9"} << true << QByteArray("__ABI__") << 9;
    QTest::newRow("__ABI__ of the package") << QStringList{} << true << QByteArray("__ABI__") << 4;
}

void ProjectBuildTest::firstDefinitionWins()
{
    QFETCH(QStringList, defines);
    QFETCH(bool, package);
    QFETCH(QByteArray, expression);
    QFETCH(int, value);
    Session session(returning(expression));
    // Replaces the project's defines. Rows with an empty list leave only predefined and package
    // values.
    session.folder.json()["defines"] = QJsonArray::fromStringList(defines);
    if (package)
        QVERIFY(addFixturePackage(session.folder));
    QVERIFY(session.open());
    QCOMPARE(session.build().last(), QString("compilationFinished: true"));
    QCOMPARE(runImage(session.output()), "Return value: " + std::to_string(value) + "\n");
}

void ProjectBuildTest::byteOrderMarks()
{
    // Files as many editors write them: a byte-order mark first, CRLF ends.
    Session session("\xef\xbb\xbf#include \"lib.kos\"\r\nvar main()\r\n{\r\n    return LIB + 1;\r\n}\r\n");
    session.folder.write("lib.kos", "\xef\xbb\xbf#define LIB 41\r\n");
    QVERIFY(session.open());
    QCOMPARE(session.build().last(), QString("compilationFinished: true"));
    QCOMPARE(runImage(session.output()), "Return value: 42\n");
}

void ProjectBuildTest::missingMainFile()
{
    Session session(kSum);
    QVERIFY(session.open());
    // A stale image, written after opening, which the failed build must leave untouched.
    session.folder.write("out/demo.kcs", "old image");
    // Removed after opening, so only the compiler finds the file missing.
    QVERIFY(QFile::remove(session.folder.path("main.kos")));
    const QStringList events = session.build();
    QCOMPARE(events.size(), 2);
    // The compiler's message is forwarded as an error; its middle part, the path, is not checked.
    QVERIFY2(events[0].startsWith("error: kcc: error: ") && events[0].endsWith("main.kos: No such file or directory"),
             qPrintable(events[0]));
    QCOMPARE(events[1], QString("compilationFinished: false"));
    QCOMPARE(session.folder.read("out/demo.kcs"), QByteArray("old image"));
}

void ProjectBuildTest::noMainDeletesOutputAndClearsMark()
{
    Session session(kSum);
    QVERIFY(session.open());
    // A first good build, so there is a compiled mark to clear.
    session.build();
    QVERIFY(session.page.compiled());
    // A copy of kUnused is taken because replace changes the array in place. Renaming "var main()"
    // to "var helper()" keeps the unused-variable warning but leaves no main for the generator.
    session.folder.write("main.kos", QByteArray(kUnused).replace("main", "helper"));
    const QStringList events = session.build();
    // The unused variable's warning, as errors of a failed build, then the
    // generator's message.
    QCOMPARE(events.size(), 5);
    QVERIFY2(events[0].startsWith("error: kcc: warning: ") && events[0].contains("unused variable"),
             qPrintable(events[0]));
    QVERIFY2(events[1].startsWith("error: kcc: warning: ") && events[1].endsWith("here"), qPrintable(events[1]));
    // The mark is cleared before the build reports its end.
    QCOMPARE(events.mid(2), (QStringList{"error: undefined reference to 'main'", "compiledChanged: false",
                                         "compilationFinished: false"}));
    // A failed build removes the earlier output instead of leaving the old image.
    QVERIFY(!QFileInfo::exists(session.output()));
    QVERIFY(!session.page.compiled());
}

void ProjectBuildTest::warningsArriveAsInformationThenReport()
{
    Session session(kUnused);
    QVERIFY(session.open());
    // A successful build reports the same two warnings as information, then the size report, then
    // the mark, then the end.
    const QStringList events = session.build();
    QCOMPARE(events.size(), 5);
    QVERIFY2(events[0].startsWith("information: kcc: warning: ") && events[0].contains("unused variable"),
             qPrintable(events[0]));
    QVERIFY2(events[1].startsWith("information: kcc: warning: ") && events[1].endsWith("here"),
             qPrintable(events[1]));
    // The escape character would start a terminal colour sequence; none may reach the event.
    QVERIFY(!events[0].contains('\033'));
    QVERIFY(events[2].startsWith("information: Compilation finished. "));
    QCOMPARE(events.mid(3), (QStringList{"compiledChanged: true", "compilationFinished: true"}));
}

void ProjectBuildTest::memoryLimits_data()
{
    // Limits relative to the script's own sizes: the size plus the delta,
    // or no limit.
    QTest::addColumn<int>("ramDelta");
    QTest::addColumn<int>("flashDelta");
    QTest::addColumn<QStringList>("expected"); // %1 ram, %2 flash, %3 bss, %4 total, %5 text, %6 data
    // Without limits the report gives bare sizes. With limits each size is followed by "(of
    // limit)".
    QTest::newRow("no limits") << kNoLimit << kNoLimit
                               << QStringList{"information: Compilation finished. Text %5 / Data %6 / BSS %3 bytes. "
                                              "Total %4 bytes",
                                              "compiledChanged: true", "compilationFinished: true"};
    // Limits equal to the sizes still fit.
    QTest::newRow("exact fit") << 0 << 0
                               << QStringList{"information: Compilation finished. Text %5 / Data %6 / BSS %3 (of %1) "
                                              "bytes. Total %4 (of %2) bytes",
                                              "compiledChanged: true", "compilationFinished: true"};
    // A FLASH limit of total - 1 overflows by exactly 1 byte. The RAM row does the same with BSS.
    QTest::newRow("flash one byte short")
        << kNoLimit << -1
        << QStringList{"error: Binary file will not fit in region `FLASH' (overflowed %2 by 1 bytes)",
                       "compilationFinished: false"};
    QTest::newRow("ram one byte short")
        << -1 << kNoLimit
        << QStringList{"error: Section `.bss' will not fit in region `RAM' (overflowed %1 by 1 bytes)",
                       "compilationFinished: false"};
    // With both limits short, the RAM error comes before the FLASH one, and no report or mark
    // follows.
    QTest::newRow("both short, RAM first")
        << -3 << -2
        << QStringList{"error: Section `.bss' will not fit in region `RAM' (overflowed %1 by 3 bytes)",
                       "error: Binary file will not fit in region `FLASH' (overflowed %2 by 2 bytes)",
                       "compilationFinished: false"};
}

void ProjectBuildTest::memoryLimits()
{
    QFETCH(int, ramDelta);
    QFETCH(int, flashDelta);
    QFETCH(QStringList, expected);
    Session session(kGlobal);
    QVERIFY(session.open());
    // The first build has no limits, so its first event is the plain report and gives all four
    // sizes.
    const QList<uint> sizes = reportedSizes(session.build().value(0));
    QCOMPARE(sizes.size(), 4);
    const uint text = sizes[0], data = sizes[1], bss = sizes[2], total = sizes[3];
    QCOMPARE(bss, 4u);
    QCOMPARE(data, 0u);
    // For this script the image is its text plus 36 more bytes, and the binary output is exactly
    // that total.
    QCOMPARE(total, 36 + text);
    QCOMPARE(uint(session.page.outputBin().size()), total);

    // A second build from a fresh page, so the compiled mark starts clear.
    Session limited(kGlobal);
    QVERIFY(limited.open());
    // With bss 4 and ramDelta -1 the limit is 3, so the expected text reads "overflowed 3 by 1
    // bytes". No limit maps to 0.
    limited.page.ramLimit = ramDelta == kNoLimit ? 0 : uint(int(bss) + ramDelta);
    limited.page.flashLimit = flashDelta == kNoLimit ? 0 : uint(int(total) + flashDelta);
    QStringList want;
    // Fills each expected line: %1 and %2 with the limits themselves, and %3 to %6 with the sizes
    // measured above.
    for (const QString& line : expected)
        want.append(QString(line)
                        .replace("%1", QString::number(limited.page.ramLimit))
                        .replace("%2", QString::number(limited.page.flashLimit))
                        .replace("%3", QString::number(bss))
                        .replace("%4", QString::number(total))
                        .replace("%5", QString::number(text))
                        .replace("%6", QString::number(data)));
    QCOMPARE(limited.build(), want);
    // An overflow keeps the image on disk; the mark stays clear.
    QVERIFY(QFileInfo(limited.output()).isFile());
    // Only a build whose last event is a success sets the mark.
    QCOMPARE(limited.page.compiled(), want.last() == "compilationFinished: true");
}

void ProjectBuildTest::overflowClearsMark_data()
{
    // The limits of a connected device after a good build without any.
    QTest::addColumn<uint>("ramLimit");
    QTest::addColumn<uint>("flashLimit");
    QTest::addColumn<bool>("fits");
    // A RAM limit of 1 is below the 4 bytes of BSS, and a FLASH limit of 10 is below the image. A
    // limit of 0 leaves that region unchecked.
    QTest::newRow("RAM overflow") << 1u << 0u << false;
    QTest::newRow("FLASH overflow") << 0u << 10u << false;
    QTest::newRow("limits that the image fits") << 4096u << 30720u << true;
}

void ProjectBuildTest::overflowClearsMark()
{
    QFETCH(uint, ramLimit);
    QFETCH(uint, flashLimit);
    QFETCH(bool, fits);
    Session session(kGlobal);
    QVERIFY(session.open());
    QVERIFY(session.build().contains("compiledChanged: true"));
    QVERIFY(session.page.compiled());

    // The image was checked against no device: new limits make it unbuilt.
    session.page.ramLimit = ramLimit;
    session.page.flashLimit = flashLimit;
    // Setting the limits alone clears the mark, before any new build.
    QVERIFY(!session.page.compiled());
    const QStringList events = session.build();
    QCOMPARE(events.last(), QString(fits ? "compilationFinished: true" : "compilationFinished: false"));
    QCOMPARE(session.page.compiled(), fits);
    // compiledChanged false comes only from a build that overflows; a fitting build keeps the mark
    // without an event.
    QCOMPARE(events.contains("compiledChanged: false"), !fits);
    // The overflowing image stays on disk but counts as built nowhere, also
    // once the device has gone.
    QVERIFY(QFileInfo(session.output()).isFile());
    // Removing the limits again does not bring the mark back, since the image was never checked
    // against a device it fits.
    session.page.ramLimit = 0;
    session.page.flashLimit = 0;
    QVERIFY(!session.page.compiled());
}

void ProjectBuildTest::outputNamingOwnFileRefused_data()
{
    // The second column is the file the entry resolves to, which the error message names.
    // "out/../main.kos" must resolve to main.kos.
    QTest::addColumn<QString>("output"); // the "output" entry
    QTest::addColumn<QString>("file");   // the project's file it names
    QTest::newRow("project file") << "demo.kcpro" << "demo.kcpro";
    QTest::newRow("main script") << "main.kos" << "main.kos";
    QTest::newRow("another project file") << "other.kos" << "other.kos";
    QTest::newRow("main script by a detour") << "out/../main.kos" << "main.kos";
    QTest::newRow("board package") << "fixture.kbsp" << "fixture.kbsp";
}

void ProjectBuildTest::outputNamingOwnFileRefused()
{
    QFETCH(QString, output);
    QFETCH(QString, file);
    Session session(kSum);
    // other.kos becomes one of the project's files, and then gets contents.
    session.folder.addFile("other.kos");
    session.folder.write("other.kos", kGlobal);
    QVERIFY(addFixturePackage(session.folder));
    session.folder.json().insert("output", output);
    QVERIFY(session.open());
    const QStringList names{"demo.kcpro", "main.kos", "other.kos", "fixture.kbsp"};
    // The bytes of all four project files, to prove that the refused build wrote none of them.
    QList<QByteArray> before;
    for (const QString& name : names)
        before.append(session.folder.read(name));

    // No answer is set: the refusal must be an error event only, and the driver counts that no box
    // was shown.
    ModalDriver modal;
    QCOMPARE(session.build(), (QStringList{"error: The output " + session.folder.path(file)
                                               + " is one of the project's own files; choose another output file",
                                           "compilationFinished: false"}));
    QCOMPARE(modal.seen().size(), 0);
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(session.folder.read(names[i]) == before[i], qPrintable(names[i]));
    QVERIFY(!session.page.compiled());
}

void ProjectBuildTest::secondBuildKeepsMark()
{
    Session session(kSum);
    QVERIFY(session.open());
    QVERIFY(session.build().contains("compiledChanged: true"));
    // An unchanged mark emits no compiledChanged, leaving only the report and the end.
    QCOMPARE(session.build().size(), 2); // report and finished, no compiledChanged
    QVERIFY(session.page.compiled());
}

void ProjectBuildTest::buildSavesTheEditorFirst()
{
    Session session(returning("1"));
    QVERIFY(session.open());
    auto* editor = session.page.findChild<QTextEdit*>("codeEditor");
    editor->selectAll();
    // Replaces the saved script, which returns 1, with one returning 42, but only in the editor.
    editor->insertPlainText(QString::fromUtf8(returning("42")));
    QVERIFY(session.page.modified());
    QCOMPARE(session.build().last(), QString("compilationFinished: true"));
    // The build wrote the editor's text to disk before compiling, so the image returns 42 and the
    // document counts as unmodified.
    QCOMPARE(session.folder.read("main.kos"), returning("42"));
    QVERIFY(!editor->document()->isModified());
    QCOMPARE(runImage(session.output()), std::string("Return value: 42\n"));

    // The first edit after the build clears the mark.
    QTest::keyClick(editor, Qt::Key_Space);
    QVERIFY(!session.page.compiled());
    // The log's last compiledChanged event reports the mark going false.
    QCOMPARE(session.log.of("compiledChanged").last(), QString("false"));
}

void ProjectBuildTest::uploadablePart_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("size");
    // An 8-byte section tagged "TS" with a 4-byte body.
    const QByteArray tail = "TS" + le16(4) + "abcd";
    // From the rows: a file of 36 zeros is kept whole, and an image ending at the code gives 12 +
    // 30 = 42. A trailing "TS" section is dropped, while a "DT" section adds its 4-byte header and
    // body, 42 + 4 + 3 = 49. A "DT" length past the file's end still keeps only the 3 bytes there.
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("36 bytes") << QByteArray(36, '\0') << 36;
    QTest::newRow("ends right after the code") << image(30, "") << 42;
    QTest::newRow("one byte after the code") << image(30, "D") << 43;
    QTest::newRow("no data section") << image(30, tail) << 42;
    QTest::newRow("data section") << image(30, "DT" + le16(3) + "xyz" + tail) << 42 + 4 + 3;
    QTest::newRow("data section longer than the file") << image(30, "DT" + le16(300) + "xyz") << 42 + 4 + 3;
    QTest::newRow("data length cut after one byte") << image(30, "DT" + QByteArray(1, '\x01')) << 42 + 3;
}

void ProjectBuildTest::uploadablePart()
{
    QFETCH(QByteArray, image);
    QFETCH(int, size);
    // The part must be a prefix of the image, of exactly the row's length.
    QCOMPARE(KolmProjectWindow::uploadablePart(image), image.left(size));
}

void ProjectBuildTest::nameFallsBackToFileName()
{
    Session session(kSum);
    // Before a project is opened the page has no name.
    QCOMPARE(session.page.name(), QString());
    session.folder.json().remove("name");
    QVERIFY(session.open());
    // With no "name" entry, the name is the project file's base name, demo of demo.kcpro, and this
    // fallback does not count as an edit.
    QCOMPARE(session.page.name(), QString("demo"));
    QVERIFY(!session.page.modified());
    session.page.project()->setName("Blink");
    QCOMPARE(session.page.name(), QString("Blink"));
    // The project's own edit counts as modified too.
    QVERIFY(session.page.modified());
}

void ProjectBuildTest::outputNamingDirectory()
{
    Session session(kUnused);
    // A directory where the output file belongs, so writing the image fails after compiling.
    QVERIFY(QDir().mkpath(session.output()));
    QVERIFY(session.open());
    ModalDriver modal;
    QStringList insideBox;
    // Runs while the error box is open. A build started there must end at once with a single
    // failed compilationFinished before the box is dismissed.
    modal.then([&](QWidget* box) {
        session.page.compile();
        insideBox = session.log.events;
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    // The outer build's events follow the nested one's: the warnings as errors, then its own
    // failed end.
    const QStringList events = session.build();
    QCOMPARE(modal.seen().size(), 1);
    const QString prefix = "Cannot write to " + session.output() + ": ";
    QVERIFY2(modal.seen()[0].text.startsWith(prefix) && modal.seen()[0].text.size() > prefix.size(),
             qPrintable(modal.seen()[0].text));
    QCOMPARE(insideBox, QStringList{"compilationFinished: false"});
    QCOMPARE(events.size(), 4);
    QCOMPARE(events[0], QString("compilationFinished: false"));
    QVERIFY2(events[1].startsWith("error: kcc: warning: "), qPrintable(events[1]));
    QVERIFY2(events[2].startsWith("error: kcc: warning: "), qPrintable(events[2]));
    QCOMPARE(events[3], QString("compilationFinished: false"));
    QVERIFY(QFileInfo(session.output()).isDir());
    QVERIFY(!session.page.compiled());
}

void ProjectBuildTest::outputOnAFullDisk_data()
{
    QTest::addColumn<int>("error");
    // errno values that a write to a full disk or past the file size limit fails with.
    QTest::newRow("no space left") << ENOSPC;
    QTest::newRow("file size limit") << EFBIG;
}

// An image that the disk takes only in part: the box names the system's
// reason, and the image of the build before is kept whole.
void ProjectBuildTest::outputOnAFullDisk()
{
    QFETCH(int, error);
    Session session(kUnused);
    QVERIFY(session.open());
    session.build();
    QVERIFY(session.page.compiled());
    const QByteArray before = session.folder.read("out/demo.kcs");
    ModalDriver modal;
    modal.press(QMessageBox::Ok);
    {
        // The failing writes last only for this block, so the reads after it see the real files.
        const FailingWrites failing(error, session.folder.path("out"), 8);
        QVERIFY(failing.active());
        session.build();
    }
    QCOMPARE(modal.seen().size(), 1);
    // The box ends with the system's text for the errno.
    QCOMPARE(modal.seen()[0].text, "Cannot write to " + session.output() + ": " + qt_error_string(error));
    // The good image of the first build is still there, byte for byte.
    QCOMPARE(session.folder.read("out/demo.kcs"), before);
}

void ProjectBuildTest::levelOneCodeEndingInFold()
{
    // The last statement pushes a constant argument, which the generator
    // folds into the push it has just written.
    Session session("var f(var a)\n{\n    return a;\n}\nvar main()\n{\n    return f(5);\n}\n");
    // Optimisation level one, which does the folding.
    session.folder.json()["optimize"] = "1";
    QVERIFY(session.open());
    QCOMPARE(session.build().last(), QString("compilationFinished: true"));
    const QByteArray image = session.folder.read("out/demo.kcs");
    // Walking the section headers must land exactly on the end of the file, with no stray or
    // missing bytes after the folded push.
    QCOMPARE(imageEnd(image), image.size());
    // The page's record of the output matches the file on disk.
    QCOMPARE(session.page.outputElf(), image);
    QCOMPARE(runImage(session.output()), std::string("Return value: 5\n"));
}

void ProjectBuildTest::pageDeletedInsideBuildBox()
{
    ProjectFolder folder;
    folder.write("main.kos", kUnused);
    // A directory at the output path makes the build fail to write and open its box.
    QVERIFY(QDir().mkpath(folder.path("out/demo.kcs")));
    // QPointer turns null when the page is deleted, which lets the test see the deletion.
    QPointer<KolmProjectWindow> page = new KolmProjectWindow;
    QVERIFY(page->setProject(folder.load()));
    int finished = 0;
    connect(page, &KolmProjectWindow::compilationFinished, [&] { ++finished; });
    ModalDriver modal;
    // Deletes the page from inside its own box, while compile is still running.
    modal.then([&](QWidget*) { delete page; });
    page->compile();
    QVERIFY(!page);
    // After the deletion compile must return without emitting compilationFinished from the dead
    // page.
    QCOMPARE(finished, 0);
    // The diagnostics went back to standard error with the build's end: a
    // stale routing into the build's stream would be a use after scope.
    console_output("kcc", "note", "", "diagnostics after the build\n");
}

// Creates the application and runs the slots in their declared order.
QTEST_MAIN(ProjectBuildTest)
#include "project_build_test.moc"
