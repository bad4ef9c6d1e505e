#include "ui/tray/TrayHostNotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

#include "config/DefaultsStore.h"
#include "text/L10n.h"
#include "ui/tray/LinuxStatusItem.h"

namespace davezor::tray {

TrayHostNotice::TrayHostNotice(LinuxStatusItem& item, DefaultsStore& store, Options options,
                               QObject* parent)
    : QObject(parent), item_(item), store_(store), options_(std::move(options)) {
    // A host that takes the item once in this run settles it: a host that goes away later
    // (GNOME turns extensions off while the screen is locked) is no reason to speak.
    auto registered = [this] {
        settled_ = true;
        timer_.stop();
        if (store_.data(storeKey)) store_.remove(storeKey);
    };
    connect(&item_, &LinuxStatusItem::registered, this, registered);
    if (item_.isRegistered()) {
        registered();
        return;
    }
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    timer_.start(options_.graceMs);
}

std::string TrayHostNotice::summary() {
    return L10n::t("Davezor 正在运行，但托盘里看不到它");
}

std::string TrayHostNotice::body() {
    return L10n::t(
        "这个桌面没有显示托盘图标的服务。在 GNOME 上，请安装 %@ 软件包并启用 AppIndicator "
        "扩展。在那之前，从应用菜单再次打开 Davezor 会显示它的面板；davezor toggle-pause "
        "等命令也照常可用。",
        {extensionPackage});
}

void TrayHostNotice::check() {
    if (settled_ || item_.isRegistered()) return;
    // A watcher that has not answered yet (a loaded desktop can take many seconds) is
    // waited for: its answer registers the item, or a refusal brings us back here.
    if (item_.registrationPending()) {
        if (!waitingForAnswer_) {
            waitingForAnswer_ = true;
            connect(&item_, &LinuxStatusItem::unregistered, this, [this] { check(); });
        }
        return;
    }
    const bool elsewhere =
        options_.shownElsewhere ? options_.shownElsewhere() : item_.shownByXEmbedTray();
    if (elsewhere) return;
    if (store_.data(storeKey) == options_.version) return;  // told for this version
    settled_ = true;

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Davezor") << 0u << QStringLiteral("com.davezor.menubar")
         << QString::fromStdString(summary()) << QString::fromStdString(body()) << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("com.davezor.menubar")}}
         << -1;
    auto* watcher = new QDBusPendingCallWatcher(options_.bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // Only a notification that went out counts as told; without a notification
        // server the next start tries again.
        if (w->isError()) return;
        store_.setData(storeKey, options_.version);
    });
}

}  // namespace davezor::tray
