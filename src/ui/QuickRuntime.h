#pragma once

#include <QFont>

#include "platform/SystemLog.h"
#include "text/AppLanguage.h"

#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "ui/FloatingStack.h"
#include "ui/LayerShell.h"
#include "ui/SurfacePolicy.h"

class QQmlEngine;

namespace davezor {

// The QML engine behind every window of the shell. It is created with the first window and
// dropped once no window has been up for `idleRelease` (long enough to cover the heads-up
// card, the capsule, the dim pulse and the break, which follow each other closely), so
// nothing of Qt Quick stays in memory through a focus period.
class QuickRuntime final : public QObject {
    Q_OBJECT
public:
    explicit QuickRuntime(QObject* parent = nullptr);
    ~QuickRuntime() override;

    // A hidden window showing the view `name` (a file of the module without ".qml"), with the
    // root's required properties set before it is built. `fitContent`: the window takes the
    // view's size (cards); otherwise the view fills the window (full-screen windows).
    QQuickView* createView(const QString& name, const QVariantMap& properties, bool fitContent);

    // A hidden view kept for quick reuse: it does not keep Qt Quick loaded, and goes with
    // the engine when that is dropped. unpark() makes it a live view again.
    void park(QQuickView* view);
    void unpark(QQuickView* view);

    bool isLoaded() const { return engine_ != nullptr; }
    int liveViews() const { return static_cast<int>(views_.size()); }
    int parkedViews() const { return static_cast<int>(parked_.size()); }
    void setIdleRelease(int milliseconds) { idle_.setInterval(milliseconds); }
    int idleRelease() const { return idle_.interval(); }
    // Keeps the engine, and the views parked with it, loaded for at least `milliseconds`
    // from now even with no window up: views built ahead for something due by then.
    void keepLoadedFor(int milliseconds);

    // Process-wide set-up, before the first window: renderer, fonts.
    static void prepare();
    // The views' font in `language`, from the desktop's: Chinese and Japanese set in their
    // CJK face first (their punctuation full width), the other languages in the face the
    // desktop's font resolves to (Latin punctuation from a Latin face), CJK after it.
    static QFont interfaceFont(const QFont& desktop, AppLanguage language);

    // Where the floating windows of every view go.
    FloatingStack& floating() { return floating_; }
    // How the shell's windows reach the screen on this session (SurfacePolicy.h): chosen
    // once, on first use.
    SurfacePolicy& surfaces();
    // Straight on Wayland without a layer shell a card, the capsule, the dimming or a toast
    // would be an ordinary toplevel: it would take the keyboard from the user's window and
    // could not stay above full screen. There they are left out (said once in the log; the
    // settings say it too); the break view still shows.
    bool leavesOutSmallWindows();
    // Where the fallbacks taken are told (debug lines); none when null.
    void setLog(SystemLog* log) { log_ = log; }
    SystemLog* log() const { return log_; }

private:
    QQmlEngine& engine();
    // The views' font as the application font, until the engine is dropped.
    static void setInterfaceFont();
    static void restoreDesktopFont();
    void viewGone(QObject* view);
    void release();

    SystemLog* log_ = nullptr;
    // First, so that it goes last: every window's layer role goes before its layer shell.
    std::unique_ptr<SurfacePolicy> surfaces_;
    bool leftOutSaid_ = false;
    std::unique_ptr<QQmlEngine> engine_;
    std::vector<QObject*> views_;
    std::vector<QObject*> parked_;
    QTimer idle_;
    QTimer hold_;
    FloatingStack floating_;
};

}  // namespace davezor
