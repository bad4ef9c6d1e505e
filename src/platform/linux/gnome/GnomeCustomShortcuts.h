#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopShortcuts.h"
#include "platform/HotKeys.h"

class QProcess;

namespace davezor {

// GNOME's custom keyboard shortcuts: the list of entry paths in
// org.gnome.settings-daemon.plugins.media-keys custom-keybindings, and per entry the
// relocatable schema ...media-keys.custom-keybinding:<path> with name, command and binding.
// Written with the `gsettings` tool (no GNOME library is linked), one call after another
// and never waiting on the main thread; values are passed as quoted GVariant text in argv,
// so no shell or parser ever sees the command as anything but a string. Our entries have
// paths of their own (".../custom-keybindings/davezor-toggle-break/"), so the user's entries
// are left exactly as they are.
class GnomeCustomShortcuts final : public QObject, public DesktopShortcuts {
    Q_OBJECT
public:
    static constexpr const char* schema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* entrySchema =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr const char* listKey = "custom-keybindings";
    static constexpr const char* pathPrefix =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

    struct Options {
        QString program = QStringLiteral("gsettings");
        // The tool's environment (tests point it at a private settings backend).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // How the shortcut starts this program ("davezor", or its quoted full path).
        std::string commandName = "davezor";
        // The name each entry gets in GNOME's keyboard settings.
        std::function<std::string(HotKeys::Action)> title;
    };

    explicit GnomeCustomShortcuts(Options options);
    ~GnomeCustomShortcuts() override;

    State state() const override { return state_; }
    std::string failure() const override { return failure_; }
    void install() override;
    void remove() override;
    // Reads the list again.
    void refresh();

    static QString pathOf(HotKeys::Action a);
    static QString bindingOf(HotKeys::Action a);
    std::string commandOf(HotKeys::Action a) const;

    // GVariant text: a string in single quotes, and a list of strings ("@as []" when empty).
    static QString quoted(const QString& text);
    static QString listText(const QStringList& items);
    // The strings of a printed `as` value; nothing when it is not one.
    static std::optional<QStringList> parseList(const QString& printed);

private:
    struct Step {
        QStringList arguments;
        // Handed the tool's exit status and output; false stops the rest of the job.
        std::function<bool(int status, const QString& out)> done;
    };
    void run(std::vector<Step> steps, std::function<void(bool ok)> finished);
    void next();
    void set(State s, std::string failure = {});
    Step readList(std::function<void(const QStringList&)> use);

    Options options_;
    State state_ = State::checking;
    std::string failure_;
    std::vector<Step> steps_;
    std::size_t at_ = 0;
    std::function<void(bool)> finished_;
    bool running_ = false;
    std::unique_ptr<QProcess> process_;
};

}  // namespace davezor
