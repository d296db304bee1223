/*
 * Packs an open project into a zip archive. The constructor collects the entry names: the
 * project's local files, its further items and, last, the project file. It marks the export as
 * incomplete when some files are not local or a name is no valid package entry. writeTo() writes a
 * ".manifest" entry holding the package name and the project file name, then each entry in order,
 * through a QSaveFile that replaces the target only when the archive is complete. Every outcome is
 * appended to m_log as an (error, text) pair.
 */
#include "kolmpackageexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include "kolmpackagecopy.h"
#include "kolmpackagenames.h"
#include "kolmpackageprogress.h"
#include "kolmproject.h"
#include "whole_writes.h"

namespace {

// Every entry, ".manifest" included, is deflated at zlib's default level
// into a raw stream; the archive computes the checksum.
bool openEntry(QuaZipFile& entry, const QString& name)
{
    // The null password writes the entry unencrypted. Because raw is false, QuaZip computes the
    // checksum itself and the zero CRC argument is not used.
    return entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, DEF_MEM_LEVEL,
                      Z_DEFAULT_STRATEGY);
}

bool closeEntry(QuaZipFile& entry)
{
    // close() reports nothing, so the zip error read afterwards tells whether the entry was
    // finished.
    entry.close();
    return entry.getZipError() == ZIP_OK;
}

} // namespace

KolmPackageExport::KolmPackageExport(const KolmProject* project, const QString& name)
    : m_hasProject(project != nullptr), m_name(name)
{
    // Without a project only this log line is kept, and writeTo() returns false.
    if (!project) {
        m_log.append({true, tr("No active project to export")});
        return;
    }
    const QFileInfo projectFile(project->fileName());
    m_directory = projectFile.absolutePath();
    m_projectFileName = projectFile.fileName();

    const QStringList local = project->localFileList();
    // True when localFileList() has fewer files than fileCount(); those other files are left out
    // and reported after the export.
    m_external = local.size() != project->fileCount();
    for (const QString& file : local)
        addEntry(file);
    // Other items may be named by an absolute path; one inside the project
    // directory is packed under its relative name.
    const QDir directory(m_directory);
    for (const QString& item : project->miscList())
        addEntry(QDir::isAbsolutePath(item) ? directory.relativeFilePath(item) : item);
    addEntry(m_projectFileName);
}

void KolmPackageExport::addEntry(const QString& name)
{
    // A name that fails the package rules, or one ending in '/', is left out, and the export is
    // reported as incomplete.
    if (isPackageEntryName(name) && !name.endsWith(QLatin1Char('/')))
        m_entries.append(name);
    else
        m_external = true;
}

QString KolmPackageExport::proposedPath(const QString& directory) const
{
    // A directory "/home/u" and name "blink" give "/home/u/blink.zip" on Unix.
    return directory + QDir::separator() + m_name + QStringLiteral(".zip");
}

bool KolmPackageExport::fail(const QString& text)
{
    m_log.append({true, text});
    return false;
}

void KolmPackageExport::inform(const QString& text)
{
    m_log.append({false, text});
}

bool KolmPackageExport::writeTo(const QString& packagePath, KolmPackageProgress* progress)
{
    if (!m_hasProject)
        return false;
    if (progress) {
        // The total is one unit per entry, added after each copy, plus each file's size: files of
        // 100 and 50 bytes give 152. The manifest is not counted.
        qint64 total = m_entries.size();
        for (const QString& name : qAsConst(m_entries))
            total += QFileInfo(m_directory + QDir::separator() + name).size();
        progress->setTotal(total);
    }
    const auto unreadable = [](const QString& name) {
        return tr("Export failed - cannot read source file %1").arg(name);
    };

    // The archive object is declared after the file, so it is closed first.
    WholeWrites<QSaveFile> file(packagePath);
    // A failed write of the archive file itself is named with the system's
    // reason; a failure inside the archive library has none.
    const auto archiveFailure = [this, &file] {
        if (file.error() == QFileDevice::NoError)
            return fail(tr("Export failed - cannot write to archive"));
        return fail(tr("Export failed - cannot write to archive: %1").arg(file.errorString()));
    };
    QuaZip zip(&file);
    // A QSaveFile must be finished by commit() and not by close(), so the archive leaves its
    // device open when it closes.
    zip.setAutoClose(false);
    zip.setFileNameCodec("UTF-8");
    zip.setUtf8Enabled(true);
    if (!file.open(QIODevice::WriteOnly))
        return fail(tr("Export failed - cannot write to %1: %2").arg(packagePath, file.errorString()));
    if (!zip.open(QuaZip::mdCreate))
        return fail(tr("Export failed - cannot write to %1").arg(packagePath));

    const QByteArray manifest =
        QJsonDocument(QJsonObject{{QStringLiteral("name"), m_name},
                                  {QStringLiteral("project"), m_projectFileName}})
            .toJson(QJsonDocument::Compact);
    QuaZipFile manifestEntry(&zip);
    if (!openEntry(manifestEntry, QStringLiteral(".manifest"))
        || manifestEntry.write(manifest) != manifest.size() || !closeEntry(manifestEntry))
        return archiveFailure();

    for (const QString& name : qAsConst(m_entries)) {
        QFile source(m_directory + QDir::separator() + name);
        // An unreadable file ends the whole export; nothing at packagePath is replaced.
        if (!source.open(QIODevice::ReadOnly))
            return fail(unreadable(name));
        QuaZipFile entry(&zip);
        if (!openEntry(entry, name))
            return archiveFailure();
        switch (copyInPieces(source, entry, progress)) {
        case KolmPackageCopy::ReadFailed:
            return fail(unreadable(name));
        case KolmPackageCopy::WriteFailed:
            return archiveFailure();
        case KolmPackageCopy::Cancelled:
            // The save file is dropped unwritten when it goes.
            inform(tr("Export cancelled"));
            return false;
        case KolmPackageCopy::Done:
            break;
        }
        if (progress)
            progress->add(1);
        if (!closeEntry(entry))
            return archiveFailure();
        inform(tr("Exported %1").arg(name));
    }

    zip.close();
    // zip.close() writes the archive's central directory, and only after that does commit() put
    // the file at packagePath.
    if (zip.getZipError() != ZIP_OK || !file.commit())
        return archiveFailure();
    // The incomplete-export notice is logged after a successful export, ahead of the final success
    // line.
    if (m_external)
        inform(tr("Project %1 contains external files which have not been exported").arg(m_name));
    inform(tr("Project %1 exported").arg(m_name));
    return true;
}
