#include "usbdevicefilterbox.h"

#include "app_settings.h"
#include "ui_usbdevicefilterbox.h"

#include <QSettings>
#include <QSpinBox>

namespace {

const int speeds[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800};

// Shows a speed in the list; one the list lacks joins it in order, so the
// speed in force is shown and stored again unchanged.
void showSpeed(QComboBox *combo, int speed)
{
    int at = 0;
    while (at < combo->count() && combo->itemData(at).toInt() < speed)
        ++at;
    if (at == combo->count() || combo->itemData(at).toInt() != speed)
        combo->insertItem(at, QString::number(speed), speed);
    combo->setCurrentIndex(at);
}

// A spin box sizes itself for the texts of its minimum and maximum, "0x0"
// and "0xffff"; "f" is among the narrowest hexadecimal digits, so a value
// such as 0xa26a would be clipped. Widen the box by what the widest
// four-digit value needs beyond the maximum's text.
void fitFourHexDigits(QSpinBox *spin)
{
    const QFontMetrics metrics = spin->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (QChar digit : QStringLiteral("0123456789abcdef"))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    const int extra = metrics.horizontalAdvance(QString(4, widest))
                      - metrics.horizontalAdvance(QString::number(spin->maximum(), 16));
    if (extra > 0)
        spin->setMinimumWidth(spin->sizeHint().width() + extra);
}

} // namespace

USBDeviceFilterBox::USBDeviceFilterBox(QWidget *parent)
    : QGroupBox(parent)
    , ui(new Ui::USBDeviceFilterBox)
{
    ui->setupUi(this);
    setTitle(tr("Device Filter"));
    ui->vidSpin->setRange(AppSettings::UsbVendorId.minimum, AppSettings::UsbVendorId.maximum);
    ui->pidSpin->setRange(AppSettings::UsbProductId.minimum, AppSettings::UsbProductId.maximum);
    fitFourHexDigits(ui->vidSpin);
    fitFourHexDigits(ui->pidSpin);
    for (int speed : speeds)
        ui->uartSpeedCombo->addItem(QString::number(speed), speed);
}

USBDeviceFilterBox::~USBDeviceFilterBox()
{
    delete ui;
}

QString USBDeviceFilterBox::vid_entry(const QString &group)
{
    return group + QStringLiteral("/VID");
}

QString USBDeviceFilterBox::pid_entry(const QString &group)
{
    return group + QStringLiteral("/PID");
}

QString USBDeviceFilterBox::vendor_entry(const QString &group)
{
    return group + QStringLiteral("/Vendor");
}

QString USBDeviceFilterBox::product_entry(const QString &group)
{
    return group + QStringLiteral("/Product");
}

void USBDeviceFilterBox::readSettings(QSettings &settings, const QString &defaultProduct, const QString &group)
{
    // The ids under any group follow the rule of the "USB" group's, which
    // the device link reads.
    ui->vidSpin->setValue(AppSettings::UsbVendorId.valueOf(settings.value(vid_entry(group))));
    ui->pidSpin->setValue(AppSettings::UsbProductId.valueOf(settings.value(pid_entry(group))));
    const QString vendor = settings.value(vendor_entry(group), QStringLiteral("Halvane Devices")).toString();
    ui->vendorEdit->setText(vendor);
    ui->vendorCheck->setChecked(!vendor.isEmpty());
    const QString product = settings.value(product_entry(group), defaultProduct).toString();
    ui->productEdit->setText(product);
    ui->productCheck->setChecked(!product.isEmpty());
    showSpeed(ui->uartSpeedCombo, AppSettings::SerialBaud.value(settings));
    ui->uartFlowCombo->setCurrentIndex(AppSettings::SerialFlowControl.value(settings));
    ui->uartBlackList->setText(AppSettings::SerialBlackList.value(settings));
}

void USBDeviceFilterBox::writeSettings(QSettings &settings, const QString &group)
{
    settings.setValue(vid_entry(group), ui->vidSpin->value());
    settings.setValue(pid_entry(group), ui->pidSpin->value());
    settings.setValue(vendor_entry(group), ui->vendorCheck->isChecked() ? ui->vendorEdit->text() : QString());
    settings.setValue(product_entry(group), ui->productCheck->isChecked() ? ui->productEdit->text() : QString());
    settings.setValue(AppSettings::SerialBaud.name(), ui->uartSpeedCombo->currentData().toInt());
    settings.setValue(AppSettings::SerialBlackList.name(), ui->uartBlackList->text());
    settings.setValue(AppSettings::SerialFlowControl.name(), ui->uartFlowCombo->currentIndex());
}
