// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user starts it, in real processes: one instance per user, a later start
// handing over to the running one, and the end by a signal of the session.

#include "ui/support/ui_test_support.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <filesystem>

using namespace varnholt;

namespace {

std::filesystem::file_time_type ModifiedAt(const std::string& path) {
    return std::filesystem::last_write_time(path);
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private:
    test::UiEnvironment Environment;

    std::string SocketPath() const {
        return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/varnholt.socket";
    }

private slots:
    void init() { std::filesystem::remove_all(Environment.ConfigFolder()); }

    void secondStartHandsOverAndASignalEndsWithASave_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void secondStartHandsOverAndASignalEndsWithASave() {
        QFETCH(int, signal);
        test::SeedJobs({{"/home/me", "/srv/nas/me"}});
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(VARNHOLT_PROGRAM), {QStringLiteral("/autostart")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(SocketPath()), 20000);
        QVERIFY(std::filesystem::exists(Environment.AutostartEntryPath()));
        auto jobFileTime = ModifiedAt(Environment.JobFilePath());
        auto entryTime = ModifiedAt(Environment.AutostartEntryPath());

        QProcess second;
        second.start(QStringLiteral(VARNHOLT_PROGRAM), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Nothing on its error output: the running instance took the request.
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(ModifiedAt(Environment.JobFilePath()) == jobFileTime);
        QVERIFY(ModifiedAt(Environment.AutostartEntryPath()) == entryTime);

        // The end of the session: the backups stop and the job list is saved.
        std::filesystem::remove(Environment.JobFilePath());
        ::kill(static_cast<pid_t>(first.processId()), signal);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(test::JobsInFile().size(), std::size_t(1));
    }

    void startFromAnotherEnvironmentDoesNotRunBesideTheFirst() {
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(VARNHOLT_PROGRAM), {QStringLiteral("/autostart")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(SocketPath()), 20000);

        // As cron, su or ssh start it: no runtime folder, so no way to the first one's window.
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(VARNHOLT_PROGRAM), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("another Varnholt instance is running"));
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
