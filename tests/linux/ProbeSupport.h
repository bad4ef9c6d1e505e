#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace probes_test {

// Runs the event loop until `done` or the bound; true when done.
inline bool waitFor(const std::function<bool()>& done, int boundMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= boundMs) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs the event loop for a while: for checks that something does NOT happen, after
// the thing that could cause it is known to have been seen.
inline void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

inline bool haveProgram(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a program to the end (bounded), the event loop turning meanwhile; true on exit
// status 0.
inline bool run(const QString& program, const QStringList& args, int boundMs = 5000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(boundMs)) return false;
    waitFor([&] { return p.state() == QProcess::NotRunning; }, boundMs);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A process that is killed when the test ends.
class Child : public QProcess {
public:
    ~Child() override {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(3000);
        }
    }
};

// A private message bus of the session kind, for one test.
class PrivateBus {
public:
    PrivateBus() {
        if (!haveProgram("dbus-daemon")) return;
        process_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!process_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    bool ok() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

private:
    Child process_;
    QString address_;
};

}  // namespace probes_test
