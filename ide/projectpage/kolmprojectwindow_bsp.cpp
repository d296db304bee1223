// The project's board package, kept parsed for the build, the completer and
// the package table, and the two build-option slots.

#include "kolmprojectwindow.h"
#include "ui_kolmprojectwindow.h"

#include "kolm_board_package.h"
#include "kolmproject.h"
#include "page_dialogs.h"

#include <QPointer>

void KolmProjectWindow::reloadBSP()
{
    ui->projectBspButton->setEnabled(false);
    delete m_boardPackage;
    m_boardPackage = nullptr;

    const QString entry = m_project->bsp();
    if (!entry.isEmpty()) {
        auto* package = new KolmBoardPackageParser;
        const QString path = m_project->absolutePath(entry);
        // A missing file is named as such, not by the parser's error code.
        QString reason = KolmProject::notAFile(path, path);
        std::string parserReason;
        if (reason.isEmpty() && package->parse(path.toUtf8().toStdString(), &parserReason)) {
            m_boardPackage = package;
        } else {
            delete package;
            if (reason.isEmpty())
                reason = QString::fromUtf8(parserReason.c_str());
            const QPointer<KolmProjectWindow> self(this);
            pageWarning(this, tr("Board Support Package"),
                        tr("The board support package for this project is invalid!\nPackage: %1\nError: %2")
                            .arg(entry, reason));
            if (!self)
                return;
        }
    }
    // The completer offers what the page holds: the package's words, or the
    // language's alone.
    fillCompleter(m_boardPackage);
    ui->projectBspButton->setEnabled(m_boardPackage != nullptr);
}

void KolmProjectWindow::setProjectDebug(bool on)
{
    if (m_project)
        m_project->setFlag(QLatin1String("debug"), on);
}

void KolmProjectWindow::setProjectOptimize(bool on)
{
    if (m_project)
        m_project->setOptimize(on);
}
