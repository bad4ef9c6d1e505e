#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "../support/TestTime.h"

// Shared by the suites that talk to real servers: bounded waits, programs, temporary folders
// and stand-ins for services on the session bus.
namespace davezor::test {

// Runs the event loop until `done` or the bound, whichever comes first; answers `done()`.
inline bool spinUntil(const std::function<bool()>& done, int boundMs = 5000) {
    QElapsedTimer t;
    t.start();
    const int bound = davezor::testing::scaledMs(boundMs);
    while (!done() && t.elapsed() < bound) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return done();
}

struct RunResult {
    int status = -1;  // -1: did not start or did not finish in time
    std::string out;
    std::string err;
};

// Runs a program to its end, waiting at most `boundMs`.
inline RunResult run(const QString& program, const QStringList& args, int boundMs = 10000) {
    QProcess p;
    p.start(program, args);
    boundMs = davezor::testing::scaledMs(boundMs);
    RunResult r;
    if (!p.waitForStarted(boundMs)) return r;
    if (!p.waitForFinished(boundMs)) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

inline bool hasProgram(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

inline bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// The test's own session bus (scripts/test starts a private one).
inline bool hasSessionBus() {
    return hasEnv("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
}

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "davezor-test.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // Folders a test made read-only must be writable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
            }
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// An object on a bus connection of its own that answers every call with `answer` (true:
// handled) and records the calls. The connection is separate from the code under test's,
// so that code's blocking calls really travel through the bus.
class StandIn final : public QDBusVirtualObject {
public:
    using Answer = std::function<bool(const QDBusMessage&, const QDBusConnection&)>;

    StandIn(const QString& connectionName, const QString& service, const QString& path,
            Answer answer)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
          name_(connectionName),
          service_(service),
          path_(path),
          answer_(std::move(answer)) {
        registered_ = bus_.registerVirtualObject(path_, this, QDBusConnection::SubPath) &&
                      bus_.registerService(service_);
    }
    ~StandIn() override {
        bus_.unregisterObject(path_, QDBusConnection::UnregisterTree);
        bus_.unregisterService(service_);
        QDBusConnection::disconnectFromBus(name_);
    }
    bool isRegistered() const { return registered_; }
    QDBusConnection& bus() { return bus_; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) return false;
        calls.push_back(m);
        return answer_ ? answer_(m, c) : false;
    }

    // "interface.member" of every call received, in order.
    std::vector<std::string> callNames() const {
        std::vector<std::string> out;
        for (const auto& m : calls) out.push_back((m.interface() + '.' + m.member()).toStdString());
        return out;
    }

    std::vector<QDBusMessage> calls;

private:
    QDBusConnection bus_;
    QString name_, service_, path_;
    Answer answer_;
    bool registered_ = false;
};

// Answers every call with an empty reply.
inline bool replyEmpty(const QDBusMessage& m, const QDBusConnection& c) {
    c.send(m.createReply());
    return true;
}

// A bus name no other test process uses.
inline QString uniqueName(const char* stem) {
    static int n = 0;
    return QStringLiteral("com.davezor.test.%1.p%2n%3")
        .arg(QString::fromLatin1(stem))
        .arg(::getpid())
        .arg(++n);
}

}  // namespace davezor::test
