// One IDE pass and the first pass's command line, settings and theme.

#include "app_runner.h"

#include "builtin_board_packages.h"
#include "ide_resources.h"
#include "language_catalogues.h"
#include "qlang.h"
#include "qmaterialfont.h"
#include "quit_signals.h"
#include "restart_loop.h"
#include "singleapp.h"
#include "themedetector.h"
#include "titleroomstyle.h"
#include "zurovurazev.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

const char KolmOrganization[] = "kolm.dev";

namespace {

// Live across passes: the command line is read by the first pass only.
QCommandLineParser parser;
bool first_start = true;

const char LanguageKey[] = "UI/Language";

const QCommandLineOption resetOption(QStringLiteral("reset"), QStringLiteral("Reset all settings to their default value."));
const QCommandLineOption langOption({QStringLiteral("l"), QStringLiteral("lang")},
                                    QStringLiteral("Set UI language to <lang>."), QStringLiteral("lang"));
const QCommandLineOption dfuOption({QStringLiteral("d"), QStringLiteral("dfu")}, QStringLiteral("Run in DFU mode."));

void setIdentity()
{
    QCoreApplication::setOrganizationName(QLatin1String(KolmOrganization));
    QCoreApplication::setApplicationName(QStringLiteral("KolmIDE"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.2.1"));
}

void addOptions()
{
    parser.addVersionOption();
    parser.addHelpOption();
    parser.setApplicationDescription(QStringLiteral("Halvane Kolm Integrated Development Environment."));
    ThemeDetector::addOptions(parser);
    parser.addOption(resetOption);
    parser.addOption(langOption);
    parser.addOption(dfuOption);
}

// --help and --version print and end the process before the GUI
// application exists, so they answer without a display (over ssh, say).
// Anything else, errors included, waits for the GUI application, which
// takes its own options (-platform) out of the command line first.
void answerWithoutDisplay(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments) || (!parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version"))))
        return;
    QCoreApplication app(argc, argv);
    setIdentity();
    parser.process(app);
}

void firstPass(QApplication &app)
{
    parser.process(app);

    QSettings settings;
    bool cleared = false;
    if (parser.isSet(resetOption)
        && QMessageBox::question(nullptr, QStringLiteral("Reset settings"),
                                 QStringLiteral("Are you sure you want to reset <b>all</b> settings?<br>"
                                                "This operation cannot be undone!"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes) {
        settings.clear();
        settings.setValue(QLatin1String(LanguageKey), QLocale::system().name());
        QMessageBox::information(nullptr, QStringLiteral("Reset settings"), QStringLiteral("Settings have been cleared"),
                                 QMessageBox::Ok);
        cleared = true;
    }
    if (!cleared) {
        if (parser.isSet(langOption))
            settings.setValue(QLatin1String(LanguageKey), parser.value(langOption));
        else if (!settings.contains(QLatin1String(LanguageKey)))
            settings.setValue(QLatin1String(LanguageKey), QLocale::system().name());
    }
    ThemeDetector::init(&parser, QStringLiteral("DarkMode"));
    QMaterialIcon::instance()->setDefaultColors(ThemeDetector::isDarkThemeEnabled());
}

} // namespace

int app_runner(int argc, char **argv, QString &transport, QString &product)
{
    // The options are added once; the first pass reads them.
    const bool readsCommandLine = first_start;
    if (readsCommandLine) {
        first_start = false;
        addOptions();
        answerWithoutDisplay(argc, argv);
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    auto *app = new QApplication(argc, argv);
    initIdeResources();
    initBuiltinBoardPackages();
    initLanguageCatalogues();
    setIdentity();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kolmide.ico")));

    auto *guard = new SingleAppHandler(app);
    if (!guard->isSingle()) {
        guard->sendMessage(QStringLiteral("show"));
        delete guard;
        delete app;
        return 0;
    }

    // The icon font belongs to the application object it was registered
    // with: a later pass registers it again.
    if (!QMaterialIcon::instance()->takeFresh()) {
        QMaterialIcon::instance()->deinit();
        QMaterialIcon::instance()->init();
        ThemeDetector::reinit();
    }
    if (readsCommandLine)
        firstPass(*app);
    installTitleRoomStyle();

    const QList<QTranslator *> translators = QLANG::installLanguage(app, nullptr, QStringLiteral("lang"));

    auto *window = new ZuROVUrazev;
    QObject::connect(guard, &SingleAppHandler::incomingMessage, window, &ZuROVUrazev::externalMessage);
    window->readSettings();
    // SIGTERM, SIGINT and SIGHUP close the window as Quit does, which stops
    // the emulator child; the pass then ends even with a dialog of the
    // window still open.
    auto *quitSignals = new QuitSignals(window);
    QObject::connect(quitSignals, &QuitSignals::received, window, [window] {
        if (window->close())
            QCoreApplication::exit(0);
    });
    window->show();
    const int code = QApplication::exec();
    transport = window->dfuTransport();
    product = window->dfuProduct();
    window->writeSettings();
    delete window;

    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    delete guard;
    delete app;
    return idePassResult(code);
}
