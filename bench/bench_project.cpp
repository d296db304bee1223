/*
 * Writes a one-file project to disk and opens it on a project window, shows that window, and
 * generates benchmark scripts of a chosen line count. openBenchProject must succeed before
 * showBenchPage, which only waits for the platform to expose the page.
 */
#include "bench_project.h"

#include "kolmproject.h"
#include "kolmprojectwindow.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdio>

#include <memory>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, not only a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

bool openBenchProject(const QString& directory, const QByteArray& script, KolmProjectWindow& page)
{
    const QDir dir(directory);
    const QJsonObject project{
        {"name", "bench"},
        {"output", "bench.kcs"},
        {"files", QJsonArray{QJsonObject{{"name", "main.kos"}, {"path", ""}, {"flags", QJsonArray{"main"}}}}}};
    if (!writeFile(dir.filePath("main.kos"), script)
        || !writeFile(dir.filePath("bench.kcpro"), QJsonDocument(project).toJson()))
        return false;
    auto model = std::make_unique<KolmProject>();
    // If either step fails, the unique_ptr still deletes the model on return.
    if (!model->load(dir.filePath("bench.kcpro")) || !page.setProject(model.get()))
        return false;
    model.release(); // the page owns it now
    return true;
}

bool showBenchPage(KolmProjectWindow& page)
{
    page.readSettings();
    page.resize(1000, 800);
    page.show();
    if (QTest::qWaitForWindowExposed(&page))
        return true;
    std::printf("the page was never shown\n");
    return false;
}

QByteArray benchProjectScript(int lines)
{
    // Each function takes ten lines and main's frame five, so 10,000 lines gives 999 functions
    // (9,995 lines) plus five padding lines. Below 15 there are no functions, and the output never
    // has fewer than five lines.
    const int functions = (lines - 5) / 10;
    QByteArray out;
    for (int i = functions * 10 + 5; i < lines; ++i)
        out += "// padding\n";
    for (int i = 0; i < functions; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "// f" + n + ": its argument plus " + n + ".\n// main calls it once.\nvar f" + n
               + "(var a)\n{\n    // the sum\n    var b = a + " + n + ";\n    return b;\n}\n\n";
    }
    out += "var main()\n{\n    var total = 0;\n";
    for (int i = 0; i < functions; ++i)
        out += "    total += f" + QByteArray::number(i) + "(" + QByteArray::number(i) + ");\n";
    out += "    return total;\n}\n";
    return out;
}
