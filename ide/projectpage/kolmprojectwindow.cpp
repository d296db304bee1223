// The project page itself: construction, editor settings, keys, opening and
// saving files, setting and closing a project, the modified and compiled
// marks and the project menu's launchers.

#include "kolmprojectwindow.h"

#include "app_settings.h"
#include "fixedwidthfont.h"
#include "ui_kolmprojectwindow.h"

#include "kolm_board_package.h"
#include "kolmproject.h"
#include "kolmprojectbspview.h"
#include "kolmprojecteditor.h"
#include "kolmprojecthexview.h"
#include "page_dialogs.h"
#include "qkolmextendedcompleter.h"
#include "qkoshighlighter.h"
#include "qmaterialfont.h"
#include "qsyntaxstyle.h"
#include "qxmlhighlighter.h"
#include "svgviewer.h"
#include "themedetector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <functional>

KolmProjectWindow::KolmProjectWindow(QWidget* parent)
    : QWidget(parent),
      ui(new Ui::KolmProjectWindow),
      m_schematicViewer(new SvgViewer(this, Qt::Window)),
      m_completer(new QKolmExtendedCompleter(this)),
      m_scriptHighlighter(new QKOSHighlighter(nullptr)),
      m_xmlHighlighter(new QXMLHighlighter(nullptr))
{
    ui->setupUi(this);
    ui->controlWidget->setEnabled(false);
    ui->codeSaveTool->setEnabled(false);
    ui->codeFindEdit->setAction(QToolLineEdit::NoAction);
    ui->codeReplaceEdit->setAction(QToolLineEdit::NoAction);

    QMaterialIcon::setIcon(QStringLiteral("save"), ui->codeSaveTool);
    QMaterialIcon::setIcon(QStringLiteral("create"), ui->codeNewTool);
    QMaterialIcon::setIcon(QStringLiteral("add_circle"), ui->codeAddTool);
    QMaterialIcon::setIcon(QStringLiteral("remove_circle"), ui->codeRemoveTool);
    QMaterialIcon::setIcon(QStringLiteral("more_vert"), ui->projectButton);
    QMaterialIcon::setIcon(QStringLiteral("developer_board"), ui->projectBspButton);

    auto* menu = new QMenu(ui->projectButton);
    menu->addAction(tr("Schematic"), this, &KolmProjectWindow::showProjectSchematic, QKeySequence());
    menu->addAction(tr("Hexview"), this, &KolmProjectWindow::showProjectHexview, QKeySequence());
    menu->addAction(tr("Reveal"), this, &KolmProjectWindow::showProjectLocation, QKeySequence());
    menu->addAction(tr("Configure"), this, &KolmProjectWindow::showProjectOptions, QKeySequence());
    ui->projectButton->setMenu(menu);
    ui->projectButton->hide();

    ui->codeEditor->setHighlighter(m_scriptHighlighter);
    fillCompleter(nullptr);
    setEditable(false);
    ui->codeEditor->installEventFilter(this);
    ui->codeFindReplaceWidget->installEventFilter(this);
    ui->codeFindReplaceWidget->hide();
    connect(ui->codeFindEdit, &QLineEdit::returnPressed, this, &KolmProjectWindow::on_codeFindNextButton_clicked);
    connect(ui->codeReplaceEdit, &QLineEdit::returnPressed, this, &KolmProjectWindow::on_codeReplaceButton_clicked);

    connect(ui->codeEditor, &QTextEdit::copyAvailable, this, &KolmProjectWindow::copyAvailable);
    connect(ui->codeEditor->document(), &QTextDocument::modificationChanged, this,
            &KolmProjectWindow::code_modificationChanged);
}

KolmProjectWindow::~KolmProjectWindow()
{
    ui->codeEditor->removeEventFilter(this);
    m_completer->popup()->removeEventFilter(this);
    ui->codeFindReplaceWidget->removeEventFilter(this);
    ui->codeEditor->document()->disconnect(this);
    ui->codeEditor->disconnect(this);
    disconnect();
    delete m_project;
    ui->codeEditor->setCompleter(nullptr);
    delete m_completer;
    ui->codeEditor->setHighlighter(nullptr);
    delete m_scriptHighlighter;
    delete m_xmlHighlighter;
    delete m_boardPackage;
    delete ui;
}

void KolmProjectWindow::readSettings()
{
    const QSettings settings;
    const int theme = AppSettings::EditorTheme.value(settings);
    const bool dark = theme == 2 || (theme != 1 && ThemeDetector::isDarkThemeEnabled());
    ui->codeEditor->setSyntaxStyle(dark ? QSyntaxStyle::defaultDarkStyle() : QSyntaxStyle::defaultStyle());
    ui->codeEditor->setAutoParentheses(AppSettings::EditorAutoParentheses.value(settings));
    ui->codeEditor->setTabReplace(AppSettings::EditorUseSpaces.value(settings));
    ui->codeEditor->setTabReplaceSize(AppSettings::EditorTabWidth.value(settings));
    ui->codeEditor->setAutoIndentation(AppSettings::EditorAutoIndent.value(settings));
    const bool wrap = AppSettings::EditorWordWrap.value(settings);
    ui->codeEditor->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    ui->codeEditor->setWordWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    ui->codeEditor->setVisualizeWhitespace(AppSettings::EditorVisualizeSpaces.value(settings));

    QFont font = fixedWidthFont();
    const QString family = settings.value(QStringLiteral("Editor/Font")).toString();
    if (!family.isEmpty())
        font.setFamily(family);
    const int size = AppSettings::EditorFontSize.value(settings);
    if (size > 0)
        font.setPointSize(size);
    ui->codeEditor->setFont(font);

    m_findToggle = AppSettings::EditorFindToggle.value(settings);
}

bool KolmProjectWindow::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* list = m_completer->popup();
    if (watched != ui->codeEditor && watched != ui->codeFindReplaceWidget && watched != list)
        return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape typed in the list is the list's: it closes the list.
    if (key->key() == Qt::Key_Escape && watched != list) {
        if (!m_findToggle && !ui->codeFindReplaceWidget->isHidden()) {
            ui->codeFindReplaceWidget->hide();
            ui->codeEditor->setFocus(Qt::OtherFocusReason);
        } else {
            emit hideRequested();
        }
        return true;
    }
    if (watched == ui->codeFindReplaceWidget || !(key->modifiers() & Qt::ControlModifier))
        return false;
    std::function<void()> run;
    switch (key->key()) {
    case Qt::Key_B:
        run = [this] { compile(); };
        break;
    case Qt::Key_F:
        run = [this] { QMetaObject::invokeMethod(this, &KolmProjectWindow::showFindReplace, Qt::QueuedConnection); };
        break;
    case Qt::Key_N:
        run = [this] { on_codeNewTool_clicked(); };
        break;
    case Qt::Key_O:
        run = [this] { on_codeAddTool_clicked(); };
        break;
    case Qt::Key_S:
        run = [this] { codeSave_core(true); };
        break;
    default:
        return false;
    }
    // Each of these leaves the word being completed for other work: the
    // list closes first.
    list->hide();
    run();
    return true;
}

void KolmProjectWindow::fillCompleter(const KolmBoardPackageParser* package)
{
    m_completer->parse(package);
    // The completion list hands the keys typed in it to the editor past the
    // editor's filters, so the page watches the list for its keys as well,
    // ahead of the completer, which puts itself first on the list again
    // with every new model.
    m_completer->popup()->installEventFilter(this);
}

QString KolmProjectWindow::projectDirectory() const
{
    return m_project ? QFileInfo(m_project->fileName()).absolutePath() : QString();
}

QString KolmProjectWindow::name() const
{
    if (!m_project)
        return QString();
    const QString name = m_project->name();
    return name.isEmpty() ? QFileInfo(m_project->fileName()).completeBaseName() : name;
}

bool KolmProjectWindow::modified() const
{
    return m_project && (m_project->isModified() || ui->codeEditor->document()->isModified());
}

bool KolmProjectWindow::editable() const
{
    return !ui->codeEditor->isReadOnly();
}

void KolmProjectWindow::setEditable(bool on)
{
    ui->codeEditor->setReadOnly(!on);
    // The completer only writes: a text that may not change has none.
    if (!on)
        ui->codeEditor->setCompleter(nullptr);
    const QList<QWidget*> replacing{ui->codeReplaceEdit, ui->codeReplaceButton, ui->codeReplaceAllButton};
    for (QWidget* widget : replacing)
        widget->setEnabled(on);
}

bool KolmProjectWindow::checkEditable()
{
    if (editable())
        return true;
    pageWarning(this, tr("Edit"),
                m_currentFile.isEmpty() ? tr("No file is open for editing")
                                        : tr("%1 is shown read-only and cannot be changed").arg(m_currentFile));
    return false;
}

void KolmProjectWindow::open(QString file)
{
    openFile(file);
}

bool KolmProjectWindow::openFile(const QString& file)
{
    const QString path = m_project && QDir::isRelativePath(file) ? m_project->absolutePath(file) : file;
    QFile in(path);
    const QPointer<KolmProjectWindow> self(this);
    if (!in.open(QIODevice::ReadOnly)) {
        pageWarning(this, tr("Open File"), tr("Cannot read %1: %2").arg(path, in.errorString()));
        return false;
    }
    const QByteArray bytes = in.readAll();

    // Loading is no edit: the modified state only goes from modified to
    // unmodified, with one notice, and the compiled mark stays.
    QTextDocument* document = ui->codeEditor->document();
    const bool wasModified = document->isModified();
    m_loading = true;
    // Text that does not come back byte for byte would be cut or rewritten
    // by a save, so such a file is only shown.
    const bool editable = m_sourceText.load(bytes, ui->codeEditor);
    m_loading = false;
    if (wasModified)
        code_modificationChanged(false);
    const QString lower = file.toLower();
    if (lower.endsWith(QLatin1String("kbsp"))) {
        ui->codeEditor->setCompleter(nullptr);
        ui->codeEditor->setHighlighter(m_xmlHighlighter);
    } else if (lower.endsWith(QLatin1String("kos"))) {
        ui->codeEditor->setCompleter(m_completer);
        ui->codeEditor->setHighlighter(m_scriptHighlighter);
    } else {
        ui->codeEditor->setCompleter(nullptr);
        ui->codeEditor->setHighlighter(nullptr);
    }
    setEditable(editable && m_project);
    if (!editable)
        pageWarning(this, tr("Open File"), tr("%1 is not a UTF-8 text file and is shown read-only").arg(path));
    return self;
}

// Removes the trailing white space of every line, any kind of Unicode space
// included, in place: the line ends and everything else stay as they are.
// A line separator inside a block ends a line too.
static void removeTrailingSpaces(QTextDocument* document)
{
    auto trailing = [](QChar c) { return c.isSpace() && c != QChar::LineSeparator; };
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // From the back, so that the positions before stay valid.
        for (int end = text.size(); end >= 0;) {
            int start = end;
            while (start > 0 && trailing(text.at(start - 1)))
                --start;
            if (start < end) {
                cursor.setPosition(block.position() + start);
                cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            end = start > 0 ? text.lastIndexOf(QChar::LineSeparator, start - 1) : -1;
        }
    }
    cursor.endEditBlock();
}

bool KolmProjectWindow::fileEdited() const
{
    // A file shown read-only holds nothing of the user's: it is never written.
    return m_project && !m_currentFile.isEmpty() && editable() && ui->codeEditor->document()->isModified();
}

QMessageBox::StandardButton KolmProjectWindow::askSaveFile()
{
    return pageSaveQuestion(this, tr("Save Changes"),
                            tr("File %1 has been modified. Save changes?").arg(m_currentFile));
}

bool KolmProjectWindow::codeSave_core(bool force)
{
    QTextDocument* document = ui->codeEditor->document();
    if (!fileEdited())
        return true;
    if (!force) {
        const QPointer<KolmProjectWindow> self(this);
        const QMessageBox::StandardButton answer = askSaveFile();
        if (!self || !m_project || m_currentFile.isEmpty())
            return false;
        if (answer == QMessageBox::Discard) {
            openFile(m_project->absolutePath(m_currentFile));
            return self;
        }
        if (answer != QMessageBox::Save)
            return false;
    }
    if (AppSettings::EditorCleanSpaces.value(QSettings()))
        removeTrailingSpaces(document);
    if (!m_project->saveFile(m_currentFile, m_sourceText.text(document)))
        return false;
    document->setModified(false);
    if (!m_project->bsp().isEmpty()
        && m_project->absolutePath(m_project->bsp()) == m_project->absolutePath(m_currentFile)) {
        const QPointer<KolmProjectWindow> self(this);
        reloadBSP();
        return self;
    }
    return true;
}

QMessageBox::StandardButton KolmProjectWindow::askSaveProject()
{
    return pageSaveQuestion(this, tr("Save Changes"), tr("Project %1 is modified. Save?").arg(m_project->name()));
}

void KolmProjectWindow::warnProjectNotSaved()
{
    pageWarning(this, tr("Save Changes"), tr("Cannot save project %1").arg(m_project->name()));
}

bool KolmProjectWindow::saveChanges()
{
    const QPointer<KolmProjectWindow> self(this);
    if (!codeSave_core(true) || !self)
        return false;
    return saveProjectFile();
}

bool KolmProjectWindow::trySaveChanges()
{
    const QPointer<KolmProjectWindow> self(this);
    if (fileEdited()) {
        const QMessageBox::StandardButton answer = askSaveFile();
        if (!self || (answer != QMessageBox::Save && answer != QMessageBox::Discard))
            return false;
        // Discarded edits go with the window; the file is not read again.
        if (answer == QMessageBox::Save && (!codeSave_core(true) || !self))
            return false;
    }
    // A project file that cannot be written is no reason to keep the window
    // for ever, nor to drop the project's changes unasked: after the warning
    // the user decides, as for a source file. Save tries again, Discard
    // leaves the changes unsaved, Cancel keeps the window open.
    while (!saveProjectFile()) {
        // The warning's event loop may have taken the page or its project.
        if (!self)
            return false;
        if (!m_project)
            break;
        const QMessageBox::StandardButton answer = askSaveProject();
        if (!self || (answer != QMessageBox::Save && answer != QMessageBox::Discard))
            return false;
        if (answer == QMessageBox::Discard)
            break;
    }
    return self;
}

bool KolmProjectWindow::saveProjectFile()
{
    // The file already holds an unmodified project: it is not written, so a
    // project file that cannot be written does not stop the sources' save.
    if (!m_project || !m_project->isModified())
        return true;
    if (!m_project->save(QString(), false)) {
        warnProjectNotSaved();
        return false;
    }
    return true;
}

void KolmProjectWindow::saveProject()
{
    saveChanges();
}

void KolmProjectWindow::closeProject()
{
    if (!m_project)
        return;
    const QPointer<KolmProjectWindow> self(this);
    if (fileEdited()) {
        const QMessageBox::StandardButton answer = askSaveFile();
        if (!self || !m_project)
            return;
        if (answer == QMessageBox::Save) {
            if (!codeSave_core(true) || !self || !m_project)
                return;
        } else if (answer != QMessageBox::Discard) {
            return;
        }
    }
    if (m_project->isModified()) {
        const QMessageBox::StandardButton answer = askSaveProject();
        if (!self || !m_project)
            return;
        if (answer == QMessageBox::Save) {
            if (!m_project->save(QString(), false)) {
                warnProjectNotSaved();
                return;
            }
        } else if (answer != QMessageBox::Discard) {
            return;
        }
    }
    releaseProject();
}

void KolmProjectWindow::releaseProject()
{
    m_project->disconnect(this);
    m_project->deleteLater();
    m_project = nullptr;
    m_currentFile.clear();
    setCompiled(false);
    delete m_boardPackage;
    m_boardPackage = nullptr;
    ui->projectBspButton->setEnabled(false);
    ui->projectButton->hide();
    ui->projectNameLabel->setText(QStringLiteral("---"));
    emptyEditor();
    ui->codeSelectorCombo->clear();
    m_schematicViewer->hide();
    ui->controlWidget->setEnabled(false);
}

void KolmProjectWindow::emptyEditor()
{
    ui->codeEditor->clear();
    ui->codeEditor->document()->setModified(false);
    setEditable(false);
}

bool KolmProjectWindow::setProject(KolmProject* project)
{
    const QPointer<KolmProjectWindow> self(this);
    closeProject();
    if (!self || m_project)
        return false;
    m_project = project;
    project->setParent(this);
    reloadBSP();
    // A page deleted inside the package warning took the project with it;
    // one closed there released it.
    if (!self || m_project != project)
        return true;
    ui->controlWidget->setEnabled(true);
    ui->projectButton->show();
    ui->projectNameLabel->setText(project->name());

    {
        const QSignalBlocker blocker(ui->codeSelectorCombo);
        ui->codeSelectorCombo->clear();
        ui->codeSelectorCombo->addItems(project->fileList());
        ui->codeSelectorCombo->setCurrentIndex(0);
    }
    // Opening the file decides whether the editor is writable.
    on_codeSelectorCombo_activated(0);
    if (!self || m_project != project)
        return true;

    connect(project, &KolmProject::modified, this, &KolmProjectWindow::projectModified);
    connect(project, &KolmProject::error, this, &KolmProjectWindow::error);
    setCompiled(false);
    return true;
}

void KolmProjectWindow::setCompiled(bool on)
{
    if (m_compiled == on)
        return;
    m_compiled = on;
    emit compiledChanged(on);
}

void KolmProjectWindow::code_modificationChanged(bool changed)
{
    if (m_loading)
        return;
    setCompiled(false);
    if (m_project && !m_project->isModified())
        emit projectModified(changed);
    ui->codeSaveTool->setEnabled(changed);
}

void KolmProjectWindow::on_codeSaveTool_clicked()
{
    codeSave_core(true);
}

void KolmProjectWindow::copy()
{
    ui->codeEditor->copy();
}

void KolmProjectWindow::cut()
{
    if (checkEditable())
        ui->codeEditor->cut();
}

void KolmProjectWindow::paste()
{
    if (checkEditable())
        ui->codeEditor->paste();
}

void KolmProjectWindow::insert(QString text)
{
    if (checkEditable())
        ui->codeEditor->insertPlainText(text);
}

void KolmProjectWindow::showProjectSchematic()
{
    if (!m_project)
        return;
    const QString schematic = m_project->schematics();
    if (schematic.isEmpty()) {
        emit error(tr("Project %1 does not have an attached schematic").arg(m_project->name()));
        return;
    }
    m_schematicViewer->load(m_project->absolutePath(schematic));
    m_schematicViewer->show();
}

void KolmProjectWindow::showProjectHexview()
{
    if (!m_project)
        return;
    if (!m_compiled) {
        warnCompiler(tr("Project has not been built"));
        return;
    }
    QPointer<KolmProjectHexview> view = new KolmProjectHexview(this);
    view->setData(outputBin(), m_project->name());
    view->exec();
    delete view;
}

void KolmProjectWindow::showProjectLocation()
{
    if (m_project)
        QDesktopServices::openUrl(QUrl::fromLocalFile(projectDirectory()));
}

void KolmProjectWindow::showProjectOptions()
{
    if (!m_project)
        return;
    const QPointer<KolmProject> project(m_project);
    const QString package = m_project->bsp();
    QPointer<KolmProjectEditor> editor = new KolmProjectEditor(this);
    editor->readSettings(m_project);
    const bool accepted = editor->exec() == QDialog::Accepted;
    // The page went while the dialog was open, and the dialog with it.
    if (!editor)
        return;
    // A project closed meanwhile is no longer the one to change.
    if (accepted && project && project == m_project) {
        editor->writeSettings();
        // An image built with the old settings is out of date.
        setCompiled(false);
        reloadBSP();
        if (editor && project == m_project)
            followBoardPackage(package);
    }
    delete editor;
}

void KolmProjectWindow::on_projectBspButton_clicked()
{
    if (!m_project || !m_boardPackage)
        return;
    QPointer<KolmProjectBSPView> view = new KolmProjectBSPView(this);
    connect(view, &KolmProjectBSPView::insert, this, &KolmProjectWindow::insert);
    view->setBSP(m_boardPackage);
    view->exec();
    delete view;
}
