#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>
#include "../support/TestTime.h"

namespace probes_test {

// Runs the event loop until `done` or the bound; true when done.
inline bool waitFor(const std::function<bool()>& done, int boundMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= davezor::testing::scaledMs(boundMs)) return done();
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

// A private message bus of the session kind, for one test. Nothing on it starts on demand:
// a desktop portal installed on the machine would answer for the test's stand-ins.
class PrivateBus {
public:
    PrivateBus() {
        if (!haveProgram("dbus-daemon") || !dir_.isValid()) return;
        const QString config = dir_.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(
            R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        file.close();
        process_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!process_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    bool ok() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

private:
    QTemporaryDir dir_;
    Child process_;
    QString address_;
};

// A D-Bus object whose calls a test answers with a function.
class FakeObject final : public QDBusVirtualObject {
public:
    using Handler = std::function<bool(const QDBusMessage&, const QDBusConnection&)>;
    explicit FakeObject(Handler h) : handler_(std::move(h)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        return handler_(m, c);
    }

private:
    Handler handler_;
};

// One named connection to a bus, closed at the end of the test.
class BusClient {
public:
    BusClient(const QString& address, const QString& name)
        : name_(name), bus_(QDBusConnection::connectToBus(address, name)) {}
    ~BusClient() { close(); }
    void close() {
        if (!open_) return;
        open_ = false;
        for (const QString& s : services_) bus_.unregisterService(s);
        bus_ = QDBusConnection(QString());  // the last reference: the connection closes
        QDBusConnection::disconnectFromBus(name_);
    }
    QDBusConnection& bus() { return bus_; }
    // Owns `service` and answers calls to `path` with `handler`.
    bool serve(const QString& service, const QString& path, FakeObject::Handler handler) {
        objects_.push_back(std::make_unique<FakeObject>(std::move(handler)));
        if (!service.isEmpty()) services_.push_back(service);
        return (service.isEmpty() || bus_.registerService(service)) &&
               bus_.registerVirtualObject(path, objects_.back().get());
    }

private:
    QString name_;
    QDBusConnection bus_;
    std::vector<std::unique_ptr<FakeObject>> objects_;
    QStringList services_;
    bool open_ = true;
};

}  // namespace probes_test
