// One IDE pass and the first pass's command line, settings and theme.

#include "app_runner.h"

#include "app_settings.h"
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
#include "toolkit_options.h"
#include "zurovurazev.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include <memory>
#include <vector>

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

// Help, version and the parser's errors are answered before the GUI
// application exists and end the process, so they need no display (over
// ssh, say). The parser sees the arguments the GUI application would leave
// it. --help-all also lists the toolkit's options, which only a GUI
// application knows: it gets one on the offscreen platform.
void answerWithoutDisplay(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments = withoutToolkitOptions(arguments);
    const bool parsed = parser.parse(arguments);
    const bool helpAll = parsed && parser.isSet(QStringLiteral("help-all"));
    if (parsed && !helpAll && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version")))
        return;
    std::vector<char *> offscreen(argv, argv + argc);
    char platformOption[] = "-platform";
    char platformName[] = "offscreen";
    offscreen.insert(offscreen.end(), {platformOption, platformName, nullptr});
    int offscreenCount = argc + 2;
    std::unique_ptr<QCoreApplication> app;
    if (helpAll)
        app = std::make_unique<QApplication>(offscreenCount, offscreen.data());
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    setIdentity();
    // Prints the answer and ends the process: status 0, or 1 for an error.
    parser.process(arguments);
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
    ThemeDetector::init(&parser, &AppSettings::DarkMode);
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
