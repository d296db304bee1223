#include "zuasmpreferences.h"

#include "app_settings.h"
#include "fixedwidthfont.h"
#include "page_dialogs.h"
#include "qlang_list.h"
#include "themedetector.h"
#include "ui_zuasmpreferences.h"

#include <QMessageBox>
#include <QPixmapCache>
#include <QSettings>
#include <QSpinBox>

namespace {

const QString usbGroup = QStringLiteral("USB");
const QString languageKey = QStringLiteral("UI/Language");

// The spin box offers the setting's range and shows the value its readers
// use.
void showSetting(QSpinBox *spin, const QSettings &settings, const IntSetting &setting)
{
    spin->setRange(setting.minimum, setting.maximum);
    spin->setValue(setting.value(settings));
}

// The dark-mode setting as the window reads it at a start: the stored
// choice, else the desktop's verdict.
bool darkModeSetting(const QSettings &settings)
{
    return AppSettings::DarkMode.value(settings, ThemeDetector::desktopIsDark());
}

} // namespace

ZuASMPreferences::ZuASMPreferences(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ZuASMPreferences)
{
    ui->setupUi(this);
    ui->editorFontCombo->setFontFilters(QFontComboBox::MonospacedFonts);
    connect(this, &QDialog::accepted, this, &ZuASMPreferences::writeSettings);
    readSettings();
}

ZuASMPreferences::~ZuASMPreferences()
{
    delete ui;
}

void ZuASMPreferences::readSettings()
{
    QSettings settings;
    ui->usbFilter->readSettings(settings, QString(), usbGroup);

    ui->dbgRunToMainCheck->setChecked(AppSettings::RunToMain.value(settings));
    ui->emuGroup->setChecked(AppSettings::EmulatorEnabled.value(settings));
    showSetting(ui->emuPortSpin, settings, AppSettings::EmulatorPort);
    ui->autoTimeSyncCheck->setChecked(AppSettings::TimeSync.value(settings));
    ui->themeCombo->setCurrentIndex(darkModeSetting(settings) ? 1 : 0);
    ui->defaultDirEdit->setText(settings.value(QStringLiteral("Directory"), defaultProjectsDirectory()).toString());

    QLANG::setupLangCombo(settings, ui->langCombo);

    ui->scanTcpCheck->setChecked(AppSettings::TcpScan.value(settings));
    ui->connUdpGroup->setChecked(AppSettings::UdpScan.value(settings));
    showSetting(ui->udpMeshPortSpin, settings, AppSettings::MeshPort);
    showSetting(ui->pollSpin, settings, AppSettings::Poll);
    ui->autoShowLogCheck->setChecked(AppSettings::LogShow.value(settings));

    const QString fixedFamily = fixedWidthFont().family();
    ui->editorFontCombo->setCurrentFont(QFont(settings.value(QStringLiteral("Editor/Font"), fixedFamily).toString()));
    showSetting(ui->editorFontSizeSpin, settings, AppSettings::EditorFontSize);
    ui->editorAutoParCheck->setChecked(AppSettings::EditorAutoParentheses.value(settings));
    ui->editorAutoIndentCheck->setChecked(AppSettings::EditorAutoIndent.value(settings));
    showSetting(ui->editorTabWidth, settings, AppSettings::EditorTabWidth);
    ui->editorSpacesCheck->setChecked(AppSettings::EditorUseSpaces.value(settings));
    ui->editorWordWrapCheck->setChecked(AppSettings::EditorWordWrap.value(settings));
    ui->editorShowSpaceCheck->setChecked(AppSettings::EditorVisualizeSpaces.value(settings));
    ui->editorCleanWhitespaceCheck->setChecked(AppSettings::EditorCleanSpaces.value(settings));
    ui->editorFindToggle->setChecked(AppSettings::EditorFindToggle.value(settings));
    ui->editorThemeCombo->setCurrentIndex(AppSettings::EditorTheme.value(settings));
}

QString ZuASMPreferences::selectedLanguage() const
{
    if (ui->langCombo->currentIndex() <= 0)
        return QString();
    return ui->langCombo->currentData(Qt::UserRole).toLocale().name();
}

void ZuASMPreferences::writeSettings()
{
    QSettings settings;
    ui->usbFilter->writeSettings(settings, usbGroup);
    settings.setValue(AppSettings::RunToMain.name(), ui->dbgRunToMainCheck->isChecked());
    settings.setValue(AppSettings::EmulatorEnabled.name(), ui->emuGroup->isChecked());
    settings.setValue(AppSettings::EmulatorPort.name(), ui->emuPortSpin->value());
    settings.setValue(AppSettings::TimeSync.name(), ui->autoTimeSyncCheck->isChecked());
    settings.setValue(QStringLiteral("Directory"), ui->defaultDirEdit->text());
    // The theme shown unchanged leaves its entry alone: where none is stored
    // the desktop decides at every start, and goes on deciding.
    const bool dark = ui->themeCombo->currentIndex() == 1;
    if (dark != darkModeSetting(settings))
        settings.setValue(AppSettings::DarkMode.name(), dark);
    settings.setValue(AppSettings::TcpScan.name(), ui->scanTcpCheck->isChecked());
    settings.setValue(AppSettings::UdpScan.name(), ui->connUdpGroup->isChecked());
    settings.setValue(AppSettings::MeshPort.name(), ui->udpMeshPortSpin->value());
    settings.setValue(AppSettings::Poll.name(), ui->pollSpin->value());
    settings.setValue(AppSettings::LogShow.name(), ui->autoShowLogCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/Font"), ui->editorFontCombo->currentFont().family());
    settings.setValue(AppSettings::EditorFontSize.name(), ui->editorFontSizeSpin->value());
    settings.setValue(AppSettings::EditorTabWidth.name(), ui->editorTabWidth->value());
    settings.setValue(AppSettings::EditorUseSpaces.name(), ui->editorSpacesCheck->isChecked());
    settings.setValue(AppSettings::EditorVisualizeSpaces.name(), ui->editorShowSpaceCheck->isChecked());
    settings.setValue(AppSettings::EditorCleanSpaces.name(), ui->editorCleanWhitespaceCheck->isChecked());
    settings.setValue(AppSettings::EditorAutoParentheses.name(), ui->editorAutoParCheck->isChecked());
    settings.setValue(AppSettings::EditorAutoIndent.name(), ui->editorAutoIndentCheck->isChecked());
    settings.setValue(AppSettings::EditorWordWrap.name(), ui->editorWordWrapCheck->isChecked());
    settings.setValue(AppSettings::EditorFindToggle.name(), ui->editorFindToggle->isChecked());

    // Pictures drawn in the old editor scheme must not be reused.
    const int theme = ui->editorThemeCombo->currentIndex();
    if (settings.value(AppSettings::EditorTheme.name(), 0).toInt() != theme)
        QPixmapCache::clear();
    settings.setValue(AppSettings::EditorTheme.name(), theme);

    // Only a choice whose language differs from the one in force (installed
    // at start-up, whatever was stored since) is announced: "System" and the
    // system locale's name stored at the first start are the same language.
    const QString language = selectedLanguage();
    const QString inForce = QLANG::settingInForce(settings.value(languageKey, QString()).toString());
    settings.setValue(languageKey, language);
    if (QLANG::languageInForce(inForce) != QLANG::languageInForce(language))
        showLanguageWarning();
}

void ZuASMPreferences::showLanguageWarning()
{
    // This runs inside done(), so the box is opened, never exec()'d: an event
    // loop here would let the dialog be deleted under done(), which goes on
    // using it. The box belongs to the dialog's window, not to the dialog,
    // which the caller deletes once exec() has returned.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Change Language"),
                                tr("Language will be changed after an application restart."), QMessageBox::Ok,
                                parentWidget());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
