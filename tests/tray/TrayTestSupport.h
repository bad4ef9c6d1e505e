#pragma once

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>
#include "../support/TestTime.h"

namespace davezor::testing {

// Lets queued D-Bus traffic through until `done` holds; false after `ms` milliseconds.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > scaledMs(ms)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets pending traffic through for a moment, for checks that nothing more arrives.
inline void settle(int ms = 150) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A stand-in org.kde.StatusNotifierWatcher on its own connection to the session bus.
class FakeWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    explicit FakeWatcher(QDBusConnection connection) : connection_(std::move(connection)) {}
    ~FakeWatcher() override { stop(); }

    // False when another watcher already owns the name.
    bool start() {
        connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                   QDBusConnection::ExportAllContents);
        running_ = connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        return running_;
    }
    void stop() {
        if (!running_) return;
        connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        running_ = false;
    }

    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return services; }

    QStringList services;  // every registration, in order
    QStringList senders;
    // A busy watcher: registrations are answered only when released.
    bool holdReplies = false;
    void releaseReplies() {
        for (const QDBusMessage& m : held_) connection_.send(m.createReply());
        held_.clear();
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        services.append(service);
        senders.append(message().service());
        if (holdReplies) {
            setDelayedReply(true);
            held_.append(message());
        }
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    QDBusConnection connection_;
    bool running_ = false;
    QList<QDBusMessage> held_;
};

}  // namespace davezor::testing

namespace davezor::testing {

// Collects the item's and the menu's signals as a host would see them.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    QStringList labels;
    int icons = 0;
    int toolTips = 0;
    QList<uint> layoutRevisions;
    // XAyatanaLabel values carried by the standard change signal.
    QStringList changedLabels;

public Q_SLOTS:
    void propertiesChanged(const QString&, const QVariantMap& changed, const QStringList&) {
        if (changed.contains(QStringLiteral("XAyatanaLabel"))) {
            changedLabels.append(changed.value(QStringLiteral("XAyatanaLabel")).toString());
        }
    }
    void label(const QString& text, const QString&) { labels.append(text); }
    void newIcon() { ++icons; }
    void newToolTip() { ++toolTips; }
    void layoutUpdated(uint revision, int) { layoutRevisions.append(revision); }
};

}  // namespace davezor::testing
