#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/linux/system/AppIdentity.h"
#include "platform/linux/WindowSource.h"

namespace davezor {

class BusNameFollower;
class SystemLog;

// Front application and full screen on KWin (Plasma 5.27 on Wayland), which lists its
// windows to no other program. A small KWin script, loaded through org.kde.KWin's
// /Scripting, reports the active window's desktop file name (else its window class) and
// full-screen state back over the session bus whenever either changes. Only calls from the
// current owner of org.kde.KWin are believed. It sees every window KWin manages, X11 ones
// included, but only the active one: a full-screen window on another output that is not
// active does not count.
class KWinActiveWindow final : public WindowSource {
public:
    struct Setup {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString kwinService = QStringLiteral("org.kde.KWin");
        // Where the script is written for KWin to read (a folder only the user can enter).
        std::string scriptFolder;
        // Names windows after their processes; without it, by app id alone.
        std::shared_ptr<const IdentityResolver> resolver;
        // Hears each way the script fails to load or start (debug lines); none when null.
        SystemLog* log = nullptr;
    };
    static constexpr const char* objectPath = "/com/davezor/menubar/ActiveWindow";
    static constexpr const char* interfaceName = "com.davezor.menubar.ActiveWindow";
    static constexpr const char* pluginName = "davezor-active-window";

    // Whether `service` has an owner on the bus now.
    static bool present(QDBusConnection bus, const QString& service);

    KWinActiveWindow(Setup setup, std::shared_ptr<DesktopCatalog> catalog);
    ~KWinActiveWindow() override;

    std::optional<ApplicationInfo> frontmost() const override;
    bool isFullScreen(std::int32_t pid) const override;
    std::vector<ApplicationInfo> applicationsWithWindows() const override;
    std::vector<ApplicationInfo> applicationsWithoutProcess() const override;
    std::unordered_map<std::int32_t, WindowClass> windowClasses() const override;
    WindowPlace frontPlace() const override { return place_; }

    // The script's text, calling back `busName` (our unique name on the bus).
    static std::string script(const std::string& busName);
    // True once the script reported at least once.
    bool reporting() const { return reported_; }

    class Receiver;

    // A window the script listed: its process (0 when KWin does not know it) and app id.
    struct Listed {
        std::int32_t pid = 0;
        std::string appId;
    };
    // The script's "windows" text; malformed lines are left out. Public for tests.
    static std::vector<Listed> parseWindowList(const QString& text);
    // The script's output name and "x y width height" frame of the active window.
    static WindowPlace parsePlace(const QString& output, const QString& frame);

private:
    void ownerChanged(const QString& owner);
    void load();
    void update(const QString& appId, bool fullScreen, std::int32_t pid, WindowPlace place);
    void updateWindows(std::vector<Listed> windows);
    AppIdentity identityOf(std::int32_t pid, const std::string& appId) const;
    void note(const std::string& what) const;

    Setup setup_;
    std::shared_ptr<DesktopCatalog> catalog_;
    QObject context_;
    std::unique_ptr<Receiver> receiver_;
    std::unique_ptr<BusNameFollower> owner_;
    QString kwinOwner_;
    std::string scriptPath_;
    std::string appId_;
    std::int32_t pid_ = 0;
    WindowPlace place_;
    std::optional<AppIdentity> identity_;
    std::vector<Listed> windows_;
    mutable std::map<std::pair<std::int32_t, std::string>, AppIdentity> identities_;
    mutable std::uint64_t identityGeneration_ = 0;
    bool fullScreen_ = false;
    bool reported_ = false;
};

}  // namespace davezor
