#include "droparea.h"
#include "language_catalogues.h"
#include "modal_driver.h"
#include "temp_settings.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<QMimeData> urls(const QList<QUrl> &list)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

// Drags `data` onto the area: whether the drag was accepted, and whether
// the drop was.
QPair<bool, bool> dragAndDrop(DropArea &area, const QMimeData *data)
{
    const QPoint centre = area.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&area, &enter);
    QDropEvent drop(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&area, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

// The interface language of a test: "en" is the texts of the sources,
// "ru" the Russian catalogue, installed while this lives.
class Language
{
public:
    explicit Language(const QString &name)
    {
        if (name == QLatin1String("en"))
            return;
        initLanguageCatalogues();
        m_loaded = m_translator.load(QStringLiteral(":/lang/kolmide_%1.qm").arg(name));
        if (m_loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    ~Language() { QCoreApplication::removeTranslator(&m_translator); }
    bool isValid(const QString &name) const { return m_loaded || name == QLatin1String("en"); }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

// The text's pixels: those that differ from an area of the same size
// painted without text.
QRect textPixels(DropArea &area)
{
    const QImage withText = area.grab().toImage();
    DropArea blank;
    blank.setText(QString());
    blank.resize(area.size());
    const QImage without = blank.grab().toImage();
    QRect pixels;
    for (int y = 0; y < withText.height(); ++y)
        for (int x = 0; x < withText.width(); ++x)
            if (withText.pixel(x, y) != without.pixel(x, y))
                pixels |= QRect(x, y, 1, 1);
    return pixels;
}

// The room inside the dashed frame (drawn at 6 px with a 3 px pen), right
// of the picture.
QRect roomInsideFrame(const QSize &size)
{
    const int left = DropArea::PictureLeft + DropArea::pictureSize(size.width(), size.height());
    return QRect(QPoint(left, 8), QPoint(size.width() - 9, size.height() - 9));
}

} // namespace

class DropAreaTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void drags_data();
    void drags();
    void doubleClickChoiceWaitsForClear();
    void cancelledChoiceChangesNothing();
    void deletedDuringChoice();
    void picture_data();
    void picture();
    void textBesidePicture_data();
    void textBesidePicture();
    void longFileNameElided();

private:
    std::unique_ptr<TempSettings> m_settings;
    QTemporaryDir m_dir;
};

void DropAreaTest::init()
{
    m_settings = std::make_unique<TempSettings>();
}

void DropAreaTest::drags_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one local file of any name") << 0 << true;
    QTest::newRow("two local files") << 1 << false;
    QTest::newRow("a remote url") << 2 << false;
    QTest::newRow("plain text") << 3 << false;
}

void DropAreaTest::drags()
{
    QFETCH(int, kind);
    QFETCH(bool, accepted);
    const QString path = m_dir.filePath(QStringLiteral("image.bin"));
    std::unique_ptr<QMimeData> data;
    switch (kind) {
    case 0:
        data = urls({QUrl::fromLocalFile(path)});
        break;
    case 1:
        data = urls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("b.dfu")))});
        break;
    case 2:
        data = urls({QUrl(QStringLiteral("https://example.org/fw/a.dfu"))});
        break;
    default:
        data = std::make_unique<QMimeData>();
        data->setText(path);
        break;
    }
    DropArea area;
    QSignalSpy changed(&area, &DropArea::changed);
    const auto result = dragAndDrop(area, data.get());
    QCOMPARE(result.first, accepted);
    QCOMPARE(result.second, accepted);
    QCOMPARE(changed.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(changed.at(0).at(0).toString(), path);
        QCOMPARE(area.text(), QStringLiteral("image.bin"));
        QCOMPARE(QSettings().value(DropArea::SettingsKey).toString(), path);
        // Drops stay open after a drop.
        QVERIFY(area.acceptDrops());
        QCOMPARE(dragAndDrop(area, data.get()).second, true);
        QCOMPARE(changed.size(), 2);
    } else {
        QCOMPARE(area.text(), QStringLiteral("Drop firmware file<br>here"));
        QVERIFY(!QSettings().contains(DropArea::SettingsKey));
    }
}

void DropAreaTest::doubleClickChoiceWaitsForClear()
{
    const QString chosen = m_dir.filePath(QStringLiteral("chosen.dfu"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    DropArea area;
    area.resize(300, 200);
    area.show();
    QSignalSpy changed(&area, &DropArea::changed);
    ModalDriver modal;
    QString caption;
    modal.then([&](QWidget *window) {
        caption = window->windowTitle();
        auto *dialog = qobject_cast<QFileDialog *>(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList{"DFU Files (*.dfu)"});
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseDClick(&area, Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Select DFU File"));
    QCOMPARE(modal.unanswered(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), chosen);
    QCOMPARE(QSettings().value(DropArea::SettingsKey).toString(), chosen);
    // The label keeps its text; drops wait for clear().
    QCOMPARE(area.text(), QStringLiteral("Drop firmware file<br>here"));
    QVERIFY(!area.acceptDrops());
    area.clear();
    QVERIFY(area.acceptDrops());

    // The dialog opens where the last file was.
    QString directory;
    modal.then([&](QWidget *window) {
        directory = qobject_cast<QFileDialog *>(window)->directory().absolutePath();
        static_cast<QDialog *>(window)->reject();
    });
    QTest::mouseDClick(&area, Qt::LeftButton);
    QCOMPARE(directory, QFileInfo(chosen).absolutePath());
}

void DropAreaTest::cancelledChoiceChangesNothing()
{
    DropArea area;
    area.show();
    QSignalSpy changed(&area, &DropArea::changed);
    ModalDriver modal;
    modal.cancel();
    QTest::mouseDClick(&area, Qt::LeftButton);
    QCOMPARE(modal.seen().size(), 1);
    QCOMPARE(changed.size(), 0);
    QVERIFY(area.acceptDrops());
    QVERIFY(!QSettings().contains(DropArea::SettingsKey));
}

void DropAreaTest::deletedDuringChoice()
{
    auto *area = new DropArea;
    area->show();
    QPointer<DropArea> alive(area);
    ModalDriver modal;
    modal.then([area](QWidget *) { delete area; });
    QTest::mouseDClick(area, Qt::LeftButton);
    QVERIFY(!alive);
    QVERIFY(!QSettings().contains(DropArea::SettingsKey));
}

void DropAreaTest::picture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("600x300, capped") << QSize(600, 300) << 128 << QPoint(8, 163);
    QTest::newRow("600x400, capped") << QSize(600, 400) << 128 << QPoint(8, 263);
    QTest::newRow("300x240, by width") << QSize(300, 240) << 100 << QPoint(8, 131);
}

// The picture's bounds in a grab: the pixels that differ from an area
// painted without it are all inside the square the size asks for.
void DropAreaTest::picture()
{
    QFETCH(QSize, size);
    QFETCH(int, side);
    QFETCH(QPoint, corner);
    QCOMPARE(DropArea::pictureSize(size.width(), size.height()), side);

    DropArea area;
    area.setText(QString());
    area.resize(size);
    const QImage image = area.grab().toImage();
    QVERIFY(image.save(QStringLiteral("droparea-%1x%2.png").arg(size.width()).arg(size.height())));
    // The chip's dark body sits in the middle of the square; outside the
    // square the dashed frame and the fill are all there is.
    QRect dark;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                dark |= QRect(x, y, 1, 1);
    QVERIFY(!dark.isEmpty());
    const QRect square(corner, QSize(side, side));
    QVERIFY2(square.contains(dark), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dark.x()).arg(dark.y())
                                                   .arg(dark.width()).arg(dark.height())));
    // The body spans most of the square's width.
    QVERIFY(dark.width() > side / 2);
}

void DropAreaTest::textBesidePicture_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size"); // empty: the area's smallest size
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ru")}) {
        const QByteArray name = language.toLatin1();
        // The area in the updater window at its default 400x300.
        QTest::addRow("%s, 376x228, in the window", name.constData()) << language << QSize(376, 228);
        QTest::addRow("%s, smallest", name.constData()) << language << QSize();
        QTest::addRow("%s, 600x300", name.constData()) << language << QSize(600, 300);
    }
    QTest::newRow("en, 300x240") << "en" << QSize(300, 240);
}

// The text's pixels all lie right of the picture and inside the frame.
void DropAreaTest::textBesidePicture()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    const Language shown(language);
    QVERIFY(shown.isValid(language));
    DropArea area;
    if (size.isEmpty())
        size = area.minimumSizeHint();
    area.resize(size);
    QVERIFY(area.grab().save(QStringLiteral("droparea-%1-%2x%3.png").arg(language).arg(size.width()).arg(size.height())));
    // The text shows whole, in its room inside the frame.
    QTextDocument whole;
    whole.setDocumentMargin(0);
    whole.setDefaultFont(area.font());
    whole.setHtml(area.text());
    QVERIFY2(whole.size().width() <= area.contentsRect().width(),
             qPrintable(QStringLiteral("%1 px of text in %2").arg(whole.size().width()).arg(area.contentsRect().width())));
    const QRect room = roomInsideFrame(size);
    QVERIFY(room.contains(area.contentsRect()));
    const QRect text = textPixels(area);
    QVERIFY(!text.isEmpty());
    QVERIFY2(room.contains(text), qPrintable(QStringLiteral("text %1,%2 to %3,%4 in %5x%6, room %7,%8 to %9,%10")
                                                 .arg(text.left()).arg(text.top()).arg(text.right())
                                                 .arg(text.bottom()).arg(size.width()).arg(size.height())
                                                 .arg(room.left()).arg(room.top()).arg(room.right())
                                                 .arg(room.bottom())));
}

// A long file name is elided to the room inside the frame; the area asks
// for no more room for it, whatever its size.
void DropAreaTest::longFileNameElided()
{
    const QString name = QStringLiteral("kolm-controller-firmware-2.1.7-release.dfu");
    DropArea area;
    area.resize(area.minimumSizeHint());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QSize smallest = area.minimumSizeHint();
    const QSize hint = area.sizeHint();
    const auto data = urls({QUrl::fromLocalFile(m_dir.filePath(name))});
    QCOMPARE(dragAndDrop(area, data.get()).second, true);
    QCOMPARE(area.minimumSizeHint(), smallest);
    QCOMPARE(area.sizeHint(), hint);
    QVERIFY(area.text() != name);
    QVERIFY(area.text().contains(QChar(0x2026)));
    QVERIFY(roomInsideFrame(area.size()).contains(textPixels(area)));

    // Wider, the name shows whole; its hints still do not change.
    area.resize(900, 200);
    QCOMPARE(area.text(), name);
    QVERIFY(roomInsideFrame(area.size()).contains(textPixels(area)));
    area.resize(smallest);
    QVERIFY(area.text() != name);
    QCOMPARE(area.minimumSizeHint(), smallest);
}

QTEST_MAIN(DropAreaTest)
#include "droparea_test.moc"
