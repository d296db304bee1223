/*
 * Keeps a project as one JSON object together with the project file's name and the main script's
 * path, and reads and edits its keys. Every change goes through store, which writes a key only
 * when its value differs and then marks the project modified. File entries hold a name and a
 * directory that is either relative to the project file's folder or absolute. add and remove need
 * the file name to be set first and report refusals through error. Defines are kept as strings and
 * compared after they are parsed into name and value pairs.
 */
#include "kolmproject.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {

// The JSON keys of the project object; "files" holds entries of name, path and flags, and "misc"
// holds entries of type and name.
const QString kFiles = QStringLiteral("files");
const QString kPath = QStringLiteral("path");
const QString kName = QStringLiteral("name");
const QString kFlags = QStringLiteral("flags");
const QString kDefines = QStringLiteral("defines");
const QString kMisc = QStringLiteral("misc");
const QString kType = QStringLiteral("type");
const QString kSchematic = QStringLiteral("schematic");

QString joinPath(const QString& directory, const QString& name)
{
    // An empty directory means the project's own folder: ("", "a.kos") gives "a.kos", while
    // ("src", "a.kos") gives "src", the native separator and "a.kos".
    return directory.isEmpty() ? name : directory + QDir::separator() + name;
}

// Whether a stored directory lies outside the project directory.
bool isExternal(const QString& directory)
{
    // An absolute directory, or one that climbs out, is external: "../lib" and "src/../../lib" are
    // external, while "..lib" cleans to itself and stays local.
    if (QDir::isAbsolutePath(directory))
        return true;
    const QString clean = QDir::cleanPath(directory);
    return clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
}

int indexOfSchematic(const QJsonArray& misc)
{
    // The first misc entry of type "schematic", or -1 when there is none.
    for (int i = 0; i < misc.size(); ++i)
        if (misc.at(i).toObject().value(kType).toString() == kSchematic)
            return i;
    return -1;
}

} // namespace

KolmProject::KolmProject(QObject* parent) : QObject(parent) {}

// File-dialog filters: translated text with the extension filled in, as in "Kolm Script (*.kos)".
QString KolmProject::scriptFileSelector()
{
    return tr("Kolm Script (*.%1)").arg(QStringLiteral("kos"));
}

QString KolmProject::binaryFileSelector()
{
    return tr("Kolm Binary (*.%1)").arg(QStringLiteral("kcs"));
}

QString KolmProject::projectSelector()
{
    return tr("Kolm IDE Project (*.%1)").arg(QStringLiteral("kcpro"));
}

KolmProject::Define KolmProject::parseDefine(const QString& text)
{
    // An "=" after the first character splits the text into name and value, both trimmed: " A = 5"
    // gives ("A", "5"). Without an "=", or with "=" first as in "=5", the whole untrimmed text is
    // the name and the value is "1".
    const int sign = text.indexOf(QLatin1Char('='));
    if (sign >= 1)
        return {text.left(sign).trimmed(), text.mid(sign + 1).trimmed()};
    return {text, QStringLiteral("1")};
}

QString KolmProject::stringValue(const QString& key) const
{
    return m_project.value(key).toString();
}

void KolmProject::store(const QString& key, const QJsonValue& value)
{
    // Only a value that changes makes the project modified.
    if (m_project.contains(key) && m_project.value(key) == value)
        return;
    m_project.insert(key, value);
    setModified(true);
}

void KolmProject::setModified(bool on)
{
    // Emits modified only when the state flips, so several changes in a row signal once.
    if (m_modified == on)
        return;
    m_modified = on;
    emit modified(on);
}

bool KolmProject::hasLocation(const QString& refusal)
{
    // Without a project file there is no folder to make entry paths relative to; the refusal text
    // is emitted through error.
    if (!m_fileName.isEmpty())
        return true;
    emit error(refusal);
    return false;
}

QString KolmProject::name() const { return stringValue(kName); }
QString KolmProject::version() const { return stringValue(QStringLiteral("version")); }
QString KolmProject::creator() const { return stringValue(QStringLiteral("creator")); }
QString KolmProject::author() const { return stringValue(QStringLiteral("author")); }
QString KolmProject::output() const { return stringValue(QStringLiteral("output")); }
QString KolmProject::bsp() const { return stringValue(QStringLiteral("bsp")); }
bool KolmProject::debug() const { return flagSet(QLatin1String("debug")); }

void KolmProject::setName(const QString& value) { setValue(kName, value); }
void KolmProject::setVersion(const QString& value) { setValue(QStringLiteral("version"), value); }
void KolmProject::setCreator(const QString& value) { setValue(QStringLiteral("creator"), value); }
void KolmProject::setAuthor(const QString& value) { setValue(QStringLiteral("author"), value); }
void KolmProject::setOutput(const QString& value) { setValue(QStringLiteral("output"), value); }
void KolmProject::setDebug(bool on) { setFlag(QLatin1String("debug"), on); }

bool KolmProject::optimize() const
{
    // Compared as text, so a stored string "1" and a stored number 1 both read as on.
    return m_project.value(QStringLiteral("optimize")).toVariant().toString() == QLatin1String("1");
}

void KolmProject::setOptimize(bool on)
{
    // A stored value that already means the same is kept as it is.
    if (optimize() == on)
        return;
    // Stored as the string "1" or "0", never as a JSON bool.
    setValue(QStringLiteral("optimize"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

QJsonValue KolmProject::value(const QString& key) const
{
    return m_project.value(key);
}

void KolmProject::setValue(const QString& key, const QVariant& value)
{
    store(key, QJsonValue::fromVariant(value));
}

QString KolmProject::projectDirectory() const
{
    return QFileInfo(m_fileName).absolutePath();
}

QString KolmProject::mainFile() const
{
    // Empty until both the project file name and a main entry are known; otherwise the stored
    // relative path is resolved against the project folder.
    if (m_fileName.isEmpty() || m_mainFile.isEmpty())
        return QString();
    return absolutePath(m_mainFile);
}

QString KolmProject::projectPath(const QJsonObject& entry)
{
    return joinPath(entry.value(kPath).toString(), entry.value(kName).toString());
}

QString KolmProject::absolutePath(const QString& path) const
{
    // Relative paths are joined to the project folder and cleaned: with the project file in /p,
    // "src/../a.kos" gives "/p/a.kos".
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir::cleanPath(QDir(projectDirectory()).absoluteFilePath(path));
}

QString KolmProject::relativePath(const QString& path) const
{
    // With the project in /p, "/p/src/a.kos" becomes "src/a.kos" and "/q/b.kos" becomes
    // "../q/b.kos"; a relative path is only cleaned.
    if (QDir::isAbsolutePath(path))
        return QDir(projectDirectory()).relativeFilePath(path);
    return QDir::cleanPath(path);
}

QPair<QString, QString> KolmProject::split(const QString& path) const
{
    // Splits the project-relative form: "src/a.kos" gives ("src", "a.kos") once the trailing
    // separator is chopped, and "a.kos" gives ("", "a.kos").
    const QString relative = relativePath(path);
    const QString name = QFileInfo(relative).fileName();
    QString directory = relative.left(relative.size() - name.size());
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QLatin1Char('\\')))
        directory.chop(1);
    return {directory, name};
}

bool KolmProject::holds(const QString& path) const
{
    if (path.isEmpty())
        return false;
    // The same file however it is spelt: through links where it exists.
    const auto identity = [](const QString& file) {
        const QFileInfo info(file);
        const QString canonical = info.canonicalFilePath();
        // canonicalFilePath is empty for a file that does not exist, so such a file is compared by
        // its cleaned absolute path.
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    const QString wanted = identity(absolutePath(path));
    if (!m_fileName.isEmpty() && identity(m_fileName) == wanted)
        return true;
    // fileList and miscList both carry the board package, so it counts as one of the project's own
    // files too.
    for (const QString& own : fileList() + miscList())
        if (!own.isEmpty() && identity(absolutePath(own)) == wanted)
            return true;
    return false;
}

QString KolmProject::outputRefusal(const QString& output) const
{
    // An empty result means the output is acceptable.
    if (!holds(output))
        return QString();
    return tr("The output %1 is one of the project's own files; choose another output file")
        .arg(absolutePath(output));
}

bool KolmProject::add(const QString& path, bool main)
{
    if (!hasLocation(QStringLiteral("Cannot add files - project location is not specified")))
        return false;
    // Duplicates are found by file identity, so "src/a.kos" and its absolute spelling count as the
    // same file.
    if (holds(path)) {
        emit error(tr("Cannot add file %1 - already exists").arg(path));
        return false;
    }
    const auto [directory, name] = split(path);
    QJsonArray files = m_project.value(kFiles).toArray();
    QJsonArray flags;
    // Only the first main request takes the flag; a later one adds a plain entry, and m_mainFile
    // keeps its earlier path.
    if (main && m_mainFile.isEmpty()) {
        flags.append(QStringLiteral("main"));
        // m_mainFile keeps the same project-relative form that projectPath rebuilds from the
        // entry, and fileList compares the two by exact text.
        m_mainFile = joinPath(directory, name);
    }
    files.append(QJsonObject{{kName, name}, {kPath, directory}, {kFlags, flags}});
    store(kFiles, files);
    return true;
}

bool KolmProject::remove(const QString& path)
{
    if (!hasLocation(QStringLiteral("Cannot remove files - project location is not specified")))
        return false;
    // Entries and the path are compared as absolute paths: an entry may name
    // its directory relative to the project or absolutely.
    const auto absolute = [this](const QString& file) { return QDir::cleanPath(absolutePath(file)); };
    const QString wanted = absolute(path);
    // Without its main entry the project could be saved but never loaded again.
    if (!m_mainFile.isEmpty() && absolute(m_mainFile) == wanted) {
        emit error(tr("Cannot remove the main file %1").arg(path));
        return false;
    }
    QJsonArray files = m_project.value(kFiles).toArray();
    for (int i = 0; i < files.size(); ++i) {
        // Only the first matching entry is removed.
        if (absolute(projectPath(files.at(i).toObject())) == wanted) {
            files.removeAt(i);
            store(kFiles, files);
            return true;
        }
    }
    // A removal that would remove nothing says so and changes nothing; the
    // board package is exchanged for another one, never left without.
    if (!bsp().isEmpty() && absolutePath(path) == absolutePath(bsp()))
        emit error(tr("Cannot remove the board package %1 - choose another board package in Configure").arg(path));
    else
        emit error(tr("Cannot remove file %1 - it is not a file of the project").arg(path));
    return false;
}

int KolmProject::fileCount() const
{
    return m_project.value(kFiles).toArray().size();
}

QStringList KolmProject::fileList() const
{
    // The main file, matched by exact text against m_mainFile, moves to the front. The rest keep
    // their stored order, and the board package, made relative, comes last.
    QStringList list;
    bool mainPlaced = false;
    for (const QJsonValue& file : m_project.value(kFiles).toArray()) {
        const QString path = projectPath(file.toObject());
        if (!mainPlaced && !m_mainFile.isEmpty() && path == m_mainFile) {
            list.prepend(path);
            mainPlaced = true;
        } else {
            list.append(path);
        }
    }
    const QString package = bsp();
    if (!package.isEmpty())
        list.append(relativePath(package));
    return list;
}

QStringList KolmProject::localFileList() const
{
    QStringList list;
    // Entries whose directory is absolute or climbs out of the project folder are left out, and so
    // is the board package.
    for (const QJsonValue& file : m_project.value(kFiles).toArray()) {
        const QJsonObject entry = file.toObject();
        if (!isExternal(entry.value(kPath).toString()))
            list.append(projectPath(entry));
    }
    return list;
}

QStringList KolmProject::miscList() const
{
    QStringList list;
    // Misc names as stored, then the board package unchanged, where fileList makes it relative.
    for (const QJsonValue& item : m_project.value(kMisc).toArray())
        list.append(item.toObject().value(kName).toString());
    const QString package = bsp();
    if (!package.isEmpty())
        list.append(package);
    return list;
}

QStringList KolmProject::includes() const
{
    // The project folder comes first, then each entry's directory made absolute; a directory
    // shared by several entries appears once per entry.
    QStringList list{projectDirectory()};
    for (const QJsonValue& file : m_project.value(kFiles).toArray()) {
        const QString directory = file.toObject().value(kPath).toString();
        if (!directory.isEmpty())
            list.append(absolutePath(directory));
    }
    return list;
}

KolmProject::DefineList KolmProject::defines() const
{
    DefineList list;
    for (const QString& text : definesList())
        list.append(parseDefine(text));
    return list;
}

QStringList KolmProject::definesList() const
{
    QStringList list;
    for (const QJsonValue& define : m_project.value(kDefines).toArray())
        list.append(define.toString());
    return list;
}

void KolmProject::setDefines(const DefineList& defines)
{
    QStringList texts;
    // Written back as "name=value", so a stored "A" becomes "A=1" once any define goes through
    // this path.
    for (const Define& define : defines)
        texts.append(define.first + QLatin1Char('=') + define.second);
    setDefines(texts);
}

void KolmProject::setDefines(const QStringList& defines)
{
    QStringList texts = defines;
    // Empty strings are dropped before comparing and storing.
    texts.removeAll(QString());
    // The same definitions, however they are spelt ("A" or "A=1"), keep
    // the stored list; an absent list and an empty one are the same.
    DefineList wanted;
    for (const QString& text : texts)
        wanted.append(parseDefine(text));
    if (wanted == this->defines())
        return;
    // Stores the texts as given, not as parsed, so " A = 5 " keeps its spaces.
    store(kDefines, QJsonArray::fromStringList(texts));
}

void KolmProject::addDefine(const QString& text)
{
    // Matched by name: with "A" stored, addDefine("A=1") changes nothing, addDefine("A=2")
    // replaces it in place and stores ["A=2"], and a new name is appended.
    const Define define = parseDefine(text);
    DefineList list = defines();
    for (Define& existing : list) {
        if (existing.first != define.first)
            continue;
        if (existing.second != define.second) {
            existing.second = define.second;
            setDefines(list);
        }
        return;
    }
    list.append(define);
    setDefines(list);
}

void KolmProject::removeDefine(const QString& text)
{
    const int sign = text.indexOf(QLatin1Char('='));
    // Only the name counts: "B=3" removes B whatever its value, and only the first B.
    const QString name = sign >= 1 ? text.left(sign).trimmed() : text;
    DefineList list = defines();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).first == name) {
            list.removeAt(i);
            setDefines(list);
            return;
        }
    }
}

bool KolmProject::flagSet(const QLatin1String& flag) const
{
    // Flags are strings in the "flags" array; "debug" is on when it is present.
    return m_project.value(kFlags).toArray().contains(QString(flag));
}

void KolmProject::setFlag(const QLatin1String& flag, bool on)
{
    QJsonArray flags = m_project.value(kFlags).toArray();
    const QJsonValue value{QString(flag)};
    if (on) {
        if (flags.contains(value))
            return;
        flags.append(value);
    } else {
        // Clearing removes the first occurrence only.
        const auto found = std::find(flags.begin(), flags.end(), value);
        if (found == flags.end())
            return;
        flags.erase(found);
    }
    store(kFlags, flags);
}

QString KolmProject::schematics() const
{
    const QJsonArray misc = m_project.value(kMisc).toArray();
    const int index = indexOfSchematic(misc);
    return index < 0 ? QString() : misc.at(index).toObject().value(kName).toString();
}

void KolmProject::setSchematics(const QString& name)
{
    // The schematic entry is removed and appended again. A schematic that was already last with
    // the same name leaves the array equal, so the project stays unmodified; one that was
    // elsewhere moves to the end and marks the project modified.
    QJsonArray misc = m_project.value(kMisc).toArray();
    const int index = indexOfSchematic(misc);
    if (index >= 0)
        misc.removeAt(index);
    misc.append(QJsonObject{{kType, kSchematic}, {kName, name}});
    store(kMisc, misc);
}
