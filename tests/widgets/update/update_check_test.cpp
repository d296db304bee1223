// The update check: the newest release and the change notes of the releases
// in between, every kind of failure, the download's limits, and when the
// check runs by itself.

#include "http_stub.h"
#include "jsondownload.h"
#include "updateschedule.h"
#include "zuupdate_unix.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QSettings>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

namespace {

// An upper bound for every wait on a signal or a server count. It is generous so a slow machine
// does not fail, while the limits under test (300 ms, 1500 ms) stay short.
const int waitMs = 15000;
// Must match the format the schedule code stores and reads for "Updates/LastCheck";
// updateschedule.cpp uses the same text.
const char timeFormat[] = "yyyy.MM.dd hh:mm:ss";

// The four arguments that updateInfoAvailable is expected to carry, in order: whether a newer
// release exists, its version, the joined change notes and its download address.
struct Offer {
    bool canUpdate;
    QString version;
    QString changelog;
    QString url;
};

// The notes are pasted raw inside the array brackets, so callers pass quoted strings, bare JSON
// values or nothing. For example, release("1.3.0", "\"c\"", "u") gives {"version": "1.3.0",
// "changelog": ["c"], "url86": "u"}.
QByteArray release(const char *version, const char *notes, const char *url)
{
    return QByteArray("{\"version\": \"") + version + "\", \"changelog\": [" + notes + "], \"url86\": \"" + url
           + "\"}";
}

} // namespace

// Lets QTest::addColumn<Offer> and QFETCH carry the struct in data rows.
Q_DECLARE_METATYPE(Offer)

class UpdateCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Points QSettings at the temporary directory under names of its own, so no test touches real
    // settings; every QSettings built later uses this path.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("kolm-test"));
        QCoreApplication::setApplicationName(QStringLiteral("update"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

    // The downloads ran on the global thread pool: its threads are joined
    // before exit, so the leak check at exit never meets a thread still
    // running.
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(); }

    // No check runs by itself unless a test asks for one.
    void init()
    {
        // Reset for each test because newestRelease sets a different running version per row.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("Updates/Auto"), false);
    }

    void newestRelease_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<Offer>("offer");

        // Traced against 1.2.0: 1.1.0 is older and dropped, and 1.3.0 is the newest. The notes of
        // the newer releases are joined in ascending version order, each after a newline (1.2.5's
        // a and b, then 1.3.0's c and d), although the list is unsorted.
        const QByteArray in_between = "[" + release("1.1.0", "\"old\"", "u110") + ","
                                      + release("1.3.0", "\"c\", \"d\"", "u130") + ","
                                      + release("1.2.5", "\"a\", \"b\"", "u125") + "]";
        QTest::newRow("newest, with the notes of the releases in between")
            << "1.2.0" << in_between << Offer{true, "1.3.0", "\na\nb\nc\nd", "u130"};
        // An equal version is not newer, so the offer says no update and every text is empty.
        QTest::newRow("all older or equal")
            << "1.2.0" << "[" + release("1.1.0", "\"x\"", "u1") + "," + release("1.2.0", "\"y\"", "u2") + "]"
            << Offer{false, "", "", ""};
        QTest::newRow("empty list") << "1.2.0" << QByteArray("[]") << Offer{false, "", "", ""};
        // The entry without a version is skipped entirely; its note "lost" must not appear.
        QTest::newRow("entry without version ignored")
            << "1.2.0" << "[{\"changelog\": [\"lost\"], \"url86\": \"u\"}," + release("1.3.0", "\"kept\"", "u130") + "]"
            << Offer{true, "1.3.0", "\nkept", "u130"};
        // An unparsable version drops the entry; with nothing left the result is "no update", not
        // a failure.
        QTest::newRow("entry with an unreadable version ignored")
            << "1.2.0" << "[" + release("new", "\"lost\"", "u") + "]" << Offer{false, "", "", ""};
        // A release without a changelog key still wins as newest; the notes come from 1.2.1 alone.
        QTest::newRow("newest without change notes")
            << "1.2.0"
            << "[" + release("1.2.1", "\"fix\"", "u121") + ",{\"version\": \"1.4.0\", \"url86\": \"u140\"}]"
            << Offer{true, "1.4.0", "\nfix", "u140"};
        // 1.3.0 and 1.3 compare equal. The entry listed first supplies the version text and
        // address, and the notes of both appear with the second entry's first.
        QTest::newRow("equal newest versions: first wins")
            << "1.2.0" << "[" + release("1.3.0", "\"first\"", "first") + "," + release("1.3", "\"second\"", "second") + "]"
            << Offer{true, "1.3.0", "\nsecond\nfirst", "first"};
        // As text "1.10" sorts before "1.9"; compared as numbers, 1.10.0 is newer, and the notes
        // run nine then ten.
        QTest::newRow("versions compare as numbers")
            << "1.9.0" << "[" + release("1.10.0", "\"ten\"", "u10") + "," + release("1.9.1", "\"nine\"", "u9") + "]"
            << Offer{true, "1.10.0", "\nnine\nten", "u10"};
        // A running "1.2.0-beta" compares as 1.2.0, so release 1.2.0 is not newer.
        QTest::newRow("suffix of the running version ignored")
            << "1.2.0-beta" << "[" + release("1.2.0", "\"same\"", "u") + "]" << Offer{false, "", "", ""};
        // Non-string notes 7 and true appear as their text.
        QTest::newRow("notes that are not text")
            << "1.2.0" << "[" + release("2.0.0", "7, true", "u2") + "]" << Offer{true, "2.0.0", "\n7\ntrue", "u2"};
        // The number, the bare string and null are skipped, so only 1.2.1 counts; its empty
        // changelog gives empty notes.
        QTest::newRow("elements that are not objects ignored")
            << "1.2.0" << "[1, \"2.0.0\", null," + release("1.2.1", "", "u") + "]" << Offer{true, "1.2.1", "", "u"};
    }

    void newestRelease()
    {
        QFETCH(QString, current);
        QFETCH(QByteArray, document);
        QFETCH(Offer, offer);
        QCoreApplication::setApplicationVersion(current);
        QFile file(m_dir.filePath(QStringLiteral("releases.json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(document);
        file.close();
        verifyCheck(QUrl::fromLocalFile(file.fileName()).toString(), offer);
    }

    // The same evaluation over HTTP through the stub; the request count shows that one check makes
    // exactly one request.
    void overHttp()
    {
        HttpStub server("[" + release("1.3.0", "\"new\"", "http://example.invalid/kolm.AppImage") + "]");
        QVERIFY(server.isListening());
        verifyCheck(server.url(), Offer{true, "1.3.0", "\nnew", "http://example.invalid/kolm.AppImage"});
        QCOMPARE(server.requests(), 1);
    }

    // A check that cannot read the description reports a failure with its
    // reason, never "no newer release". An empty reason stands for the
    // network's own text, which only has to be there.
    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reason");
        // Both malformed addresses must give this exact message, quoting the address.
        QTest::newRow("empty address") << "" << "the address \"\" is not valid";
        QTest::newRow("invalid address") << "http://[::1" << "the address \"http://[::1\" is not valid";
        QTest::newRow("unknown scheme") << "gopher2://127.0.0.1/" << "";
        QTest::newRow("missing file") << "file:///nonexistent/kolm/releases.json" << "";
    }

    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, reason);
        verifyFailure(url, reason);
    }

    void unreadableDescriptions_data()
    {
        QTest::addColumn<QByteArray>("document");
        // Valid JSON that is a single object rather than an array counts as unreadable, just like
        // truncated JSON and an empty file.
        QTest::newRow("not an array") << release("9.0.0", "\"x\"", "u");
        QTest::newRow("invalid JSON") << QByteArray("[{\"version\": \"9.0.0\",");
        QTest::newRow("empty file") << QByteArray();
    }

    void unreadableDescriptions()
    {
        QFETCH(QByteArray, document);
        QFile file(m_dir.filePath(QStringLiteral("releases.json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(document);
        file.close();
        verifyFailure(QUrl::fromLocalFile(file.fileName()).toString(),
                      QStringLiteral("the update description is not readable"));
    }

    void httpErrorStatus()
    {
        // The body is a valid newer release, so a 404 must still be reported as a failure rather
        // than an offer.
        HttpStub server("[" + release("1.3.0", "\"new\"", "u") + "]", "404 Not Found");
        verifyFailure(server.url(), QString());
    }

    // Called directly with a short limit; the updater waits 10 s.
    void timeOut()
    {
        // hold() keeps the stub from answering, so the download can only end by its own 300 ms
        // limit. The single request shows it does not retry.
        HttpStub server("[]");
        server.hold();
        QFutureWatcher<JsonDownload> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcher<JsonDownload>::finished);
        // Runs the download on the global thread pool; the watcher's finished signal reports its
        // end to the spy.
        watcher.setFuture(QtConcurrent::run(downloadJSon, server.url(), 300));
        QVERIFY(finished.wait(waitMs));
        QVERIFY(watcher.result().document.isNull());
        QCOMPARE(watcher.result().failure, JsonDownload::TimedOut);
        QCOMPARE(server.requests(), 1);
    }

    // The body is '[' and ']' around spaces, a valid empty array at any size, so only its length
    // decides. This needs a size of at least 2.
    void bodySizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("small") << 1000 << true;
        QTest::newRow("at the limit") << int(updateDownloadMaxBytes) << true;
        QTest::newRow("over the limit") << int(updateDownloadMaxBytes) + 1 << false;
    }

    void bodySizeLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, accepted);
        QByteArray body(size, ' ');
        body[0] = '[';
        body[size - 1] = ']';
        HttpStub server(body);
        QFutureWatcher<JsonDownload> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcher<JsonDownload>::finished);
        // Uses the updater's real timeout, so only the size limit can make the download fail.
        watcher.setFuture(QtConcurrent::run(downloadJSon, server.url(), updateDownloadTimeoutMs));
        QVERIFY(finished.wait(waitMs));
        QCOMPARE(watcher.result().document.isArray(), accepted);
        QCOMPARE(watcher.result().failure, accepted ? JsonDownload::None : JsonDownload::TooLong);
    }

    // While the first request is held, a second checkForUpdates() must start no download of its
    // own.
    void secondRequestWhileCheckingIsIgnored()
    {
        HttpStub server("[" + release("1.3.0", "", "u") + "]");
        server.hold();
        AppUpdater updater(server.url(), nullptr);
        QSignalSpy offers(&updater, &AppUpdater::updateInfoAvailable);
        updater.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 1, waitMs);
        updater.checkForUpdates();
        server.release();
        QVERIFY(offers.wait(waitMs));
        // Gives a stray second signal time to arrive before counting.
        QTest::qWait(200);
        QCOMPARE(offers.count(), 1);
        QCOMPARE(server.connections(), 1);

        // Once evaluated, the next request checks again.
        updater.checkForUpdates();
        // A fresh connection shows the third request really checked again.
        QVERIFY(offers.wait(waitMs));
        QCOMPARE(server.connections(), 2);
    }

    void checkRecordsItsStart()
    {
        // Stored times carry whole seconds only, so the start may read up to a second earlier than
        // now; one second is subtracted to allow for it.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // A missing file fails quickly, and the start must be recorded even when the check fails.
        AppUpdater updater(QStringLiteral("file:///nonexistent/kolm/releases.json"), nullptr);
        QSignalSpy failures(&updater, &AppUpdater::updateCheckFailed);
        updater.checkForUpdates();
        QVERIFY(failures.wait(waitMs));
        const QDateTime last = QDateTime::fromString(
            QSettings().value(QStringLiteral("Updates/LastCheck")).toString(), QLatin1String(timeFormat));
        QVERIFY(last.isValid());
        QVERIFY(last >= before && last <= QDateTime::currentDateTime());
    }

    // Closing the IDE during a check waits for the download to end.
    void destructionWaitsForTheDownload()
    {
        HttpStub server("[]");
        // Holds the answer so the download is still running when the updater is destroyed.
        server.hold();
        QScopedPointer<AppUpdater> updater(new AppUpdater(server.url(), nullptr));
        updater->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 1, waitMs);
        // Releases the held answer 300 ms later so the outstanding download can end while the
        // updater is being destroyed.
        QTimer::singleShot(300, &server, &HttpStub::release);
        updater.reset();
        // Destruction started no further request.
        QCOMPARE(server.requests(), 1);
    }

    void checkDue_data()
    {
        QTest::addColumn<QVariant>("autoCheck");
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<QVariant>("lastCheck");
        QTest::addColumn<bool>("due");
        // A fixed now, so the rows do not depend on the clock. before(days, seconds) gives the
        // stored text for that long before now.
        const QDateTime now = QDateTime::fromString("2024.03.10 12:00:00", timeFormat);
        const auto before = [&](int days, int seconds) {
            return QVariant(now.addDays(-days).addSecs(-seconds).toString(timeFormat));
        };
        QTest::newRow("never checked") << QVariant() << QVariant() << QVariant() << true;
        // With the default interval of 7 days, a check is due only when strictly more than 7 ×
        // 86400 seconds have passed: exactly seven days is not due, one second more is.
        QTest::newRow("six days ago") << QVariant() << QVariant() << before(6, 0) << false;
        QTest::newRow("exactly seven days ago") << QVariant() << QVariant() << before(7, 0) << false;
        QTest::newRow("seven days and a second ago") << QVariant() << QVariant() << before(7, 1) << true;
        QTest::newRow("eight days ago") << QVariant() << QVariant() << before(8, 0) << true;
        // An unreadable date counts as never checked.
        QTest::newRow("unreadable date") << QVariant() << QVariant() << QVariant("yesterday") << true;
        // A last check three days ahead gives a negative span, so it is not due.
        QTest::newRow("in the future") << QVariant() << QVariant() << before(-3, 0) << false;
        QTest::newRow("interval 10, eight days ago") << QVariant() << QVariant(10) << before(8, 0) << false;
        // Interval 0 is raised to one day, so a day and a second is due and an hour is not.
        QTest::newRow("interval 0 counts as one day") << QVariant() << QVariant(0) << before(1, 1) << true;
        QTest::newRow("interval 0, an hour ago") << QVariant() << QVariant(0) << before(0, 3600) << false;
        QTest::newRow("automatic checks on") << QVariant(true) << QVariant() << before(8, 0) << true;
        QTest::newRow("automatic checks off") << QVariant(false) << QVariant() << before(30, 0) << false;
        QTest::newRow("automatic checks off, never checked") << QVariant(false) << QVariant() << QVariant() << false;
        // On or off as the settings table reads it: true, false, 1 or 0,
        // blanks around them ignored; other text is the default, on.
        QTest::newRow("automatic checks \" 0 \"") << QVariant(" 0 ") << QVariant() << before(30, 0) << false;
        QTest::newRow("automatic checks junk") << QVariant("junk") << QVariant() << before(8, 0) << true;
    }

    void checkDue()
    {
        QFETCH(QVariant, autoCheck);
        QFETCH(QVariant, interval);
        QFETCH(QVariant, lastCheck);
        QFETCH(bool, due);
        QSettings settings;
        settings.clear();
        if (autoCheck.isValid())
            settings.setValue(QStringLiteral("Updates/Auto"), autoCheck);
        if (interval.isValid())
            settings.setValue(QStringLiteral("Updates/Interval"), interval);
        if (lastCheck.isValid())
            settings.setValue(QStringLiteral("Updates/LastCheck"), lastCheck);
        // Passes the fixed now, matching the times written by the rows.
        QCOMPARE(automaticUpdateCheckDue(settings, QDateTime::fromString("2024.03.10 12:00:00", timeFormat)), due);
    }

    void automaticCheck_data()
    {
        QTest::addColumn<QVariant>("autoCheck");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("checks");
        QTest::newRow("eight days ago") << QVariant() << 8 << true;
        QTest::newRow("six days ago") << QVariant() << 6 << false;
        QTest::newRow("automatic checks off") << QVariant(false) << 30 << false;
    }

    void automaticCheck()
    {
        QFETCH(QVariant, autoCheck);
        QFETCH(int, daysAgo);
        QFETCH(bool, checks);
        // Uses the real clock because the updater decides on its own schedule when it is built.
        const QString lastCheck = QDateTime::currentDateTime().addDays(-daysAgo).toString(timeFormat);
        QSettings settings;
        settings.clear();
        if (autoCheck.isValid())
            settings.setValue(QStringLiteral("Updates/Auto"), autoCheck);
        settings.setValue(QStringLiteral("Updates/LastCheck"), lastCheck);
        // Flushes the values to the settings file before the updater is built.
        settings.sync();

        HttpStub server("[" + release("1.3.0", "", "u") + "]");
        AppUpdater updater(server.url(), nullptr);
        QSignalSpy offers(&updater, &AppUpdater::updateInfoAvailable);
        // When due, construction alone triggers a check, and 1.3.0 is newer than 1.2.0, so the
        // first argument is true.
        if (checks) {
            QVERIFY(offers.wait(waitMs));
            QCOMPARE(offers.at(0).at(0).toBool(), true);
        } else {
            // The check would start one second after construction.
            QTest::qWait(1500);
            QCOMPARE(offers.count(), 0);
            QCOMPARE(server.connections(), 0);
            // A skipped check leaves the recorded start untouched.
            QCOMPARE(QSettings().value(QStringLiteral("Updates/LastCheck")).toString(), lastCheck);
        }
        // A check on request works whatever the settings say.
        updater.checkForUpdates();
        // Adds one offer for the manual check on top of the automatic one, if that ran.
        QTRY_COMPARE_WITH_TIMEOUT(offers.count(), checks ? 2 : 1, waitMs);
    }

private:
    // Expects exactly one failure and no offer. An empty reason accepts any non-blank text.
    static void verifyFailure(const QString &url, const QString &reason)
    {
        AppUpdater updater(url, nullptr);
        QSignalSpy offers(&updater, &AppUpdater::updateInfoAvailable);
        QSignalSpy failures(&updater, &AppUpdater::updateCheckFailed);
        updater.checkForUpdates();
        QVERIFY(failures.wait(waitMs));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(offers.count(), 0);
        const QString got = failures.takeFirst().at(0).toString();
        if (reason.isEmpty())
            QVERIFY(!got.trimmed().isEmpty());
        else
            QCOMPARE(got, reason);
    }

    // An offer signal is expected even when nothing is newer; its first argument is then false.
    static void verifyCheck(const QString &url, const Offer &offer)
    {
        AppUpdater updater(url, nullptr);
        QSignalSpy offers(&updater, &AppUpdater::updateInfoAvailable);
        updater.checkForUpdates();
        QVERIFY(offers.wait(waitMs));
        QCOMPARE(offers.count(), 1);
        const QList<QVariant> got = offers.takeFirst();
        QCOMPARE(got.at(0).toBool(), offer.canUpdate);
        QCOMPARE(got.at(1).toString(), offer.version);
        QCOMPARE(got.at(2).toString(), offer.changelog);
        QCOMPARE(got.at(3).toString(), offer.url);
    }

    // Holds the settings and release files for the whole run.
    QTemporaryDir m_dir;
};

// Only a core application exists, so the theme code and the updater run without a GUI.
QTEST_GUILESS_MAIN(UpdateCheckTest)
#include "update_check_test.moc"
