// Pictures of the widget kit, rendered with QWidget::grab and saved as PNG
// files in the build tree, each widget as a user first sees it (a settings
// box after reading the settings). Each picture must be saved, read back
// at its size and show more than one colour.

#include "qdiredit.h"
#include "qfoldwidget.h"
#include "qhexlineedit.h"
#include "qledlabel.h"
#include "qmodewidget.h"
#include "qnumberinput.h"
#include "qpushswitch.h"
#include "qramtablemodel.h"
#include "qramviewconfig.h"
#include "qregistertablemodel.h"
#include "qregisterviewconfig.h"
#include "qstatuslabel.h"
#include "qtoollineedit.h"
#include "kept_picture.h"
#include "temp_settings.h"
#include "usbdevicefilterbox.h"
#include "zu16addressedit.h"

#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

// Each data row names one page. screenshot builds it on a local widget, and keepPicture's result
// decides the row. KOLM_SCREENSHOT_DIR is a string macro that names the output folder.
class WidgetScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void screenshot_data()
    {
        // The name column is both the page to build and the picture's file name. The row tags are
        // only labels and may hold spaces.
        QTest::addColumn<QString>("name");
        QTest::newRow("inputs") << "inputs";
        QTest::newRow("indicators") << "indicators";
        QTest::newRow("ram view") << "ram_view";
        QTest::newRow("register view") << "register_view";
        QTest::newRow("device filter") << "device_filter";
    }

    void screenshot()
    {
        QFETCH(QString, name);
        // Every widget a builder makes is parented to this page or to its layout, so all of it is
        // freed when the row ends.
        QWidget page;
        build(name, page);
        QVERIFY(keepPicture(page, QStringLiteral(KOLM_SCREENSHOT_DIR), name));
    }

private:
    // Any name not matched above falls through to the device filter. A row with a mistyped name
    // would picture the filter instead of failing.
    void build(const QString &name, QWidget &page)
    {
        if (name == QLatin1String("inputs"))
            buildInputs(page);
        else if (name == QLatin1String("indicators"))
            buildIndicators(page);
        else if (name == QLatin1String("ram_view"))
            buildRamView(page);
        else if (name == QLatin1String("register_view"))
            buildRegisterView(page);
        else
            buildDeviceFilter(page);
    }

    void buildInputs(QWidget &page)
    {
        auto *form = new QFormLayout(&page);
        auto *decimal = new QNumberInput(&page);
        decimal->setText(QStringLiteral("42"));
        auto *hex = new QNumberInput(&page);
        // The range is set before the value, so 255 lies inside it when it is shown in hex.
        hex->setRange(0, 4096);
        hex->setValue(255, QNumberInput::Hex);
        auto *address = new Zu16AddressEdit(&page);
        address->setAddress(0x1234);
        // One folder that exists, the system temporary folder, and one path that does not, so both
        // cases appear in the picture.
        auto *dir = new QDirEdit(&page);
        dir->setText(QDir::tempPath());
        auto *badDir = new QDirEdit(&page);
        badDir->setText(QStringLiteral("/no/such/directory"));
        auto *tool = new QToolLineEdit(&page, QToolLineEdit::Open);
        tool->setText(QStringLiteral("script.kos"));
        auto *bytes = new QHexLineEdit(&page);
        bytes->setDefaultValue(0xA5);
        form->addRow(QStringLiteral("Decimal:"), decimal);
        form->addRow(QStringLiteral("Hexadecimal:"), hex);
        form->addRow(QStringLiteral("Address:"), address);
        form->addRow(QStringLiteral("Directory:"), dir);
        form->addRow(QStringLiteral("Missing directory:"), badDir);
        form->addRow(QStringLiteral("File:"), tool);
        form->addRow(QStringLiteral("Bytes:"), bytes);
        page.resize(420, 300);
    }

    void buildIndicators(QWidget &page)
    {
        auto *layout = new QVBoxLayout(&page);
        auto *fold = new QFoldWidget(&page);
        fold->setCheckable(true);
        fold->setTitle(QStringLiteral("Advanced"));
        fold->addCentralWidget(new QLabel(QStringLiteral("Folded content"), fold));
        layout->addWidget(fold);
        auto *mode = new QModeWidget(&page);
        mode->setItems({QStringLiteral("Off"), QStringLiteral("Auto"), QStringLiteral("On")});
        mode->setColors(QColor(QStringLiteral("#37474F")), Qt::white);
        mode->setSlider(0);
        // Item 2, "On", is disabled while the slider rests on item 0, so the picture shows a
        // selected item, an enabled one and a disabled one.
        mode->disable(2);
        layout->addWidget(mode);
        auto *sw = new QPushSwitch(&page);
        sw->setChecked(true);
        layout->addWidget(sw);
        // Made without a parent; addLayout below hands it to the page's layout, which then owns
        // it.
        auto *row = new QHBoxLayout;
        auto *status = new QStatusLabel(&page);
        status->status(QStringLiteral("phonelink"), QMaterialIcon::Success, QStringLiteral("Connected"));
        auto *warning = new QStatusLabel(&page);
        warning->status(QStringLiteral("phonelink_off"), QMaterialIcon::Warning, QStringLiteral("Not connected"));
        auto *led = new QLedLabel(&page);
        led->setFixedSize(22, 22);
        led->on(QStringLiteral("#4CAF50"), QStringLiteral("Running"));
        row->addWidget(status);
        row->addWidget(warning);
        row->addWidget(led);
        row->addStretch();
        layout->addLayout(row);
        page.resize(360, 240);
    }

    void buildRamView(QWidget &page)
    {
        auto *layout = new QVBoxLayout(&page);
        auto *config = new QRamViewConfig(&page);
        auto *model = new QRamTableModel(&page);
        model->connectController(config);
        // 72 bytes of i*7 wrap in char. For example i=40 gives 280, stored as 24 (0x18), so
        // neighbouring hex cells differ.
        QByteArray image;
        for (int i = 0; i < 72; ++i)
            image.append(char(i * 7));
        model->init(image);
        model->setFormat(QRamTableModel::Hex);
        auto *view = new QTableView(&page);
        view->setModel(model);
        // Narrow 28-pixel columns keep more hex columns visible in the 560-pixel-wide page.
        view->horizontalHeader()->setDefaultSectionSize(28);
        layout->addWidget(config);
        layout->addWidget(view);
        page.resize(560, 260);
    }

    // The preferences dialog reads the settings before it shows the box:
    // on empty settings, the defaults.
    void buildDeviceFilter(QWidget &page)
    {
        auto *box = new USBDeviceFilterBox(&page);
        // Must be made before the QSettings below, which picks up the temporary path and names it
        // set. The box keeps the values it read after both go out of scope at the end of the
        // function.
        TempSettings empty;
        QSettings settings;
        box->readSettings(settings, QString(), QStringLiteral("USB"));
        (new QVBoxLayout(&page))->addWidget(box);
    }

    void buildRegisterView(QWidget &page)
    {
        auto *layout = new QVBoxLayout(&page);
        auto *config = new QRegisterViewConfig(&page);
        auto *model = new QRegisterTableModel(&page);
        model->connectController(config);
        // Names and values are paired by position. 0xFFFFFFFF gives the widest hex value next to
        // small ones such as 0 and 1.
        model->init(QStringList{"%EAX", "%EBX", "%ECX", "%EDX", "%EIP", "%EBP", "%ESP"},
                    {0, 1, 255, 0xFFFFFFFFu, 36, 0x300, 0x2FC});
        model->setFormat(QRegisterTableModel::Hex);
        auto *view = new QTableView(&page);
        view->setModel(model);
        layout->addWidget(config);
        layout->addWidget(view);
        page.resize(300, 300);
    }
};

QTEST_MAIN(WidgetScreenshotTest)
#include "widget_screenshot_test.moc"
