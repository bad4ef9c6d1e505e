#pragma once

#include "platform/SystemLog.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string>

#include "runtime/Scheduler.h"
#include "runtime/Signal.h"
#include "text/Environment.h"

namespace davezor {

class StorageNotices;

class AppSettings;
class AutomationRunner;
class BreakEngine;
class DesktopShortcuts;
class HotKeys;
class LoginItem;
class SoundPlayer;
class StatsStore;
class SystemActivity;

// The questions the settings window asks the desktop. Each answers nothing when the user
// cancels. Tests put their own answers in.
struct SettingsDialogs {
    // A picture file; `message` says what it is for.
    std::function<std::optional<std::string>(const QString& message)> chooseImage;
    std::function<std::optional<QColor>(const QColor& initial)> chooseColor;
    // A name for the current timing.
    std::function<std::optional<std::string>(const QString& message, const QString& informative,
                                             const QString& placeholder, const QString& initial,
                                             const QString& save, const QString& cancel)>
        askName;
};

// What the settings window needs besides the stores and the engine.
struct SettingsServices {
    LoginItem& loginItem;
    SoundPlayer& sounds;
    AutomationRunner& automation;
    SystemActivity& activity;
    Scheduler& scheduler;
    SettingsDialogs dialogs;
    // Starts the program again (after a language change).
    std::function<void()> relaunch;
    // Shown on the about card, already shortened with "~".
    std::string configFolder;
    std::string autostartEntry;
    // Where the system's preferred languages come from.
    Environment environment = processEnvironment();
    // What became of the global shortcuts; none: taken as bound.
    HotKeys* hotKeys = nullptr;
    // The desktop's own custom shortcuts, offered where it binds none; none: not offered.
    DesktopShortcuts* desktopShortcuts = nullptr;
    // How a desktop's keyboard settings start this program ("davezor", or its full path
    // when it is not on PATH).
    std::string commandName = "davezor";
    // What the desktop keeps from the program (untranslated text; empty: nothing to say),
    // shown in the smart-pause section.
    std::function<std::string()> desktopLimits = {};
    // Storage problems told so far, listed under the file locations.
    StorageNotices* storageNotices = nullptr;
    // Where a view's mistakes are told (a field that does not exist); none: not told.
    SystemLog* log = nullptr;
};

// The settings window's view model. The configuration is handed to QML as one map of its
// stored form (`config`); a control writes one field with `set`, and the editors that
// change several fields or follow a rule have their own actions. Everything it shows is
// refreshed on a later pass after a change of the settings, the statistics or the engine.
class SettingsModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap config READ config NOTIFY configChanged)
    Q_PROPERTY(QVariantMap view READ view NOTIFY configChanged)
    Q_PROPERTY(QVariantMap stats READ stats NOTIFY statsChanged)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(QVariantMap options READ options CONSTANT)
    Q_PROPERTY(QVariantMap fixed READ fixed CONSTANT)
    Q_PROPERTY(int shortBreaksSinceLong READ shortBreaksSinceLong NOTIFY engineChanged)
    Q_PROPERTY(QString automationTestKey READ automationTestKey NOTIFY automationTestChanged)
    Q_PROPERTY(
        bool automationTestSucceeded READ automationTestSucceeded NOTIFY automationTestChanged)
    Q_PROPERTY(QVariantList runningApps READ runningApps NOTIFY runningAppsChanged)

public:
    SettingsModel(AppSettings& settings, StatsStore& stats, BreakEngine& engine,
                  SettingsServices services, QObject* parent = nullptr);
    ~SettingsModel() override;

    QVariantMap config() const { return config_; }
    QVariantMap view() const { return view_; }
    QVariantMap stats() const { return stats_; }
    QString section() const { return section_; }
    void setSection(const QString& raw);
    QVariantList sections() const;
    QVariantMap options() const { return options_; }
    QVariantMap fixed() const { return fixed_; }
    int shortBreaksSinceLong() const { return shortBreaksSinceLong_; }
    QString automationTestKey() const { return testKey_; }
    bool automationTestSucceeded() const { return testSucceeded_; }
    QVariantList runningApps() const { return runningApps_; }

    // One field of the stored form. False (and nothing written) for an unknown field or a
    // value the field cannot hold.
    Q_INVOKABLE bool set(const QString& field, const QVariant& value);

    // The duration editor: the boxes for a value, and the value after typing or stepping
    // (null when nothing is to be written).
    Q_INVOKABLE QVariantMap durationFields(qint64 seconds, qint64 lower, qint64 upper,
                                           bool allowsSeconds) const;
    Q_INVOKABLE QVariant editDuration(qint64 seconds, qint64 lower, qint64 upper,
                                      const QString& box, qint64 entered) const;
    Q_INVOKABLE QVariant stepDuration(qint64 seconds, qint64 lower, qint64 upper, qint64 step,
                                      int direction) const;
    Q_INVOKABLE qint64 minutesAsSeconds(qint64 minutes) const;
    Q_INVOKABLE qint64 secondsAsMinutes(qint64 seconds) const;
    // "可设 5 分钟–2 小时": shown when a typed value was brought into its range.
    Q_INVOKABLE QString rangeText(qint64 lower, qint64 upper) const;

    // General.
    Q_INVOKABLE void setLaunchAtLogin(bool on);
    Q_INVOKABLE void toggleCustomBreak(qint64 minutes);
    Q_INVOKABLE void relaunch();
    // Rhythm.
    Q_INVOKABLE void chooseRhythm(const QString& id);
    Q_INVOKABLE void removeRhythm(const QString& id);
    Q_INVOKABLE void setFocusSeconds(qint64 seconds);
    Q_INVOKABLE void setBreakSeconds(qint64 seconds);
    Q_INVOKABLE void saveCurrentAsRhythm();
    // Behaviour.
    Q_INVOKABLE void togglePostpone(qint64 minutes);
    // Sound.
    Q_INVOKABLE void previewSound(const QString& name);
    // Appearance.
    Q_INVOKABLE void chooseTheme(const QString& id);
    Q_INVOKABLE void pickThemeColor(const QString& field);
    Q_INVOKABLE void chooseGradient(const QString& id);
    Q_INVOKABLE void chooseBackgroundImage();
    Q_INVOKABLE void setMessage(int index, const QString& text);
    Q_INVOKABLE void removeMessage(int index);
    Q_INVOKABLE void addMessage();
    // Smart pause.
    Q_INVOKABLE void toggleWorkDay(qint64 day);
    Q_INVOKABLE void setWorkHour(const QString& field, qint64 hour);
    Q_INVOKABLE void setWorkMinute(const QString& field, qint64 minute);
    Q_INVOKABLE void refreshRunningApps();
    Q_INVOKABLE void addPauseApp(int index);
    Q_INVOKABLE void removePauseApp(const QString& id);
    Q_INVOKABLE void setPauseAppMode(const QString& id, const QString& mode);
    // Shortcuts: the three actions as the desktop's own custom shortcuts, with consent.
    Q_INVOKABLE void addDesktopShortcuts();
    Q_INVOKABLE void removeDesktopShortcuts();
    // Automation.
    Q_INVOKABLE void testAutomation(const QString& key);
    Q_INVOKABLE bool canTestAutomation(const QString& script) const;
    // Statistics.
    Q_INVOKABLE void resetToday();
    Q_INVOKABLE void resetAll();

    // Reads everything now (tests, and before the window first shows).
    void refresh();
    // While not following (the window is hidden), changes are not read; following again
    // reads everything at once.
    void setFollowing(bool following);
    bool isFollowing() const { return following_; }

Q_SIGNALS:
    void configChanged();
    void statsChanged();
    void engineChanged();
    void sectionChanged();
    void automationTestChanged();
    void runningAppsChanged();

private:
    void scheduleRefresh();
    void refreshConfig();
    void refreshStats();
    QVariantMap buildView() const;
    QVariantMap buildHotKeys() const;

    AppSettings& settings_;
    StatsStore& statsStore_;
    BreakEngine& engine_;
    SettingsServices services_;
    QVariantMap config_;
    QVariantMap view_;
    QVariantMap stats_;
    QVariantMap options_;
    QVariantMap fixed_;
    QString section_ = QStringLiteral("general");
    int shortBreaksSinceLong_ = 0;
    QString testKey_;
    bool testSucceeded_ = false;
    QVariantList runningApps_;
    bool refreshPending_ = false;
    bool following_ = true;
    Lifetime lifetime_;
    SubscriptionSet subscriptions_;
};

}  // namespace davezor
