#include "ui/QtWindowControllers.h"

#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/BreakEngine.h"
#include "platform/linux/x11/X11Focus.h"
#include "text/Format.h"
#include "text/L10n.h"
#include "ui/BreakOverlayModel.h"
#include "ui/Compositing.h"
#include "ui/LayerShell.h"
#include "ui/QuickRuntime.h"
#include "ui/SurfacePolicy.h"
#include "ui/WindowPlacement.h"

namespace davezor {

namespace {

void prepareWindow(QQuickView* view, Qt::WindowFlags flags) {
    view->setFlags(flags);
    view->setTitle(QStringLiteral("Davezor"));
}

// The window's own opacity where the window system blends it (X11); Qt's other platforms
// (Wayland, offscreen) refuse it with a warning on every call, and there the content fades
// instead, over the window's transparent background.
QObject* opacityTarget(const SurfacePolicy& surfaces, QQuickView* view) {
    return surfaces.fadesWindows() ? static_cast<QObject*>(view)
                                   : static_cast<QObject*>(view->contentItem());
}

void setShownOpacity(const SurfacePolicy& surfaces, QQuickView* view, qreal value) {
    opacityTarget(surfaces, view)->setProperty("opacity", value);
}

// Animates the window's opacity (the compositor blends it; nothing is redrawn). Without a
// compositor opacity shows nothing, so the window only waits out the fade.
void fade(const SurfacePolicy& surfaces, QQuickView* view, qreal to, int milliseconds,
          std::function<void()> done = {}) {
    if (!desktopComposites()) {
        setShownOpacity(surfaces, view, to);
        if (done) QTimer::singleShot(milliseconds, view, std::move(done));
        return;
    }
    QObject* target = opacityTarget(surfaces, view);
    auto* animation = new QPropertyAnimation(target, "opacity", view);
    animation->setDuration(milliseconds);
    animation->setStartValue(target->property("opacity"));
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    if (done) QObject::connect(animation, &QAbstractAnimation::finished, view, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Out of sight at once; destroyed on a later pass, never inside one of its own handlers.
void dispose(QQuickView* view) {
    if (!view) return;
    LayerShell::release(view);
    view->hide();
    view->deleteLater();
}

void fadeOutAndDispose(const SurfacePolicy& surfaces, QQuickView* view, int milliseconds) {
    if (!view) return;
    QPointer<QQuickView> guard(view);
    fade(surfaces, view, 0.0, milliseconds, [guard] { dispose(guard); });
}

// The card's outline within its window, from the root's "shapeRect" and "shapeRadius".
std::optional<QRegion> shapeRegion(QQuickView* view) {
    const QObject* root = view->rootObject();
    if (root == nullptr) return std::nullopt;
    const QRectF shape = root->property("shapeRect").toRectF();
    const qreal radius = root->property("shapeRadius").toReal();
    if (shape.isEmpty()) return std::nullopt;
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

void applyShape(QQuickView* view) {
    if (const auto region = shapeRegion(view)) view->setMask(*region);
}

// With a compositor the shadow margin is drawn, yet without this it would take the clicks
// meant for the windows below it: only the card's outline takes the pointer. (Without one
// the window is cut to its outline anyway.)
void takePointerInShape(QQuickView* view) {
    if (!desktopComposites()) return;
    const auto apply = [view] {
        if (const auto region = shapeRegion(view)) setInputRegion(view, *region);
    };
    apply();
    QObject::connect(view, &QWindow::heightChanged, view, apply);
    QObject::connect(view, &QWindow::widthChanged, view, apply);
}

// Without a compositor a card's transparent margin and its translucent fill would show
// black: the card is drawn opaque, without its shadow, and the window cut to its outline.
void cutToShape(QQuickView* view) {
    if (desktopComposites()) return;
    if (QObject* root = view->rootObject(); root && root->property("opaque").isValid()) {
        root->setProperty("opaque", true);
    }
    applyShape(view);
    QObject::connect(view, &QWindow::heightChanged, view, [view] { applyShape(view); });
    QObject::connect(view, &QWindow::widthChanged, view, [view] { applyShape(view); });
}

// Deletes a window now, its layer role first.
void destroyNow(QQuickView* view) {
    if (!view) return;
    LayerShell::release(view);
    delete view;
}

QVariant object(QObject* o) {
    return QVariant::fromValue(o);
}

}  // namespace

// --- break overlay ---

QtOverlayWindowController::QtOverlayWindowController(QuickRuntime& runtime, const Clock& clock,
                                                     Scheduler& scheduler)
    : runtime_(runtime), clock_(clock), scheduler_(scheduler) {
    // Where the break windows are on top only because they opened last and took the focus
    // (Wayland desktops, whose notification banners and new windows can come above), a
    // window that takes the focus during a break is answered by raising them again.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* now) { focusMoved(now); });
}

QtOverlayWindowController::~QtOverlayWindowController() {
    for (auto& w : windows_) destroyNow(w);
    for (auto& k : kept_) destroyNow(k.view);
}

// The windows of one break are kept hidden for the next while Qt Quick stays loaded:
// building and first drawing two full-screen views is most of what a break costs to come
// up. Layer surfaces are not reused: their role ends when they are hidden.
bool QtOverlayWindowController::keeps() const {
    return runtime_.surfaces().keepsCovers();
}

bool QtOverlayWindowController::keptFitScreens() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (kept_.empty() || static_cast<qsizetype>(kept_.size()) != screens.size()) return false;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const Kept& k = kept_[static_cast<std::size_t>(i)];
        if (!k.view || !k.model || k.screen != screens[i] || k.geometry != screens[i]->geometry()) {
            return false;
        }
    }
    return true;
}

void QtOverlayWindowController::dropKept() {
    for (auto& k : std::exchange(kept_, {})) dispose(k.view);
}

void QtOverlayWindowController::build(BreakEngine& engine, AppSettings& settings,
                                      QScreen* primary) {
    keptEngine_ = &engine;
    keptSettings_ = &settings;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* model =
            new BreakOverlayModel(engine, settings, clock_, scheduler_, screen == primary);
        QQuickView* view = runtime_.createView(QStringLiteral("BreakOverlay"),
                                               {{QStringLiteral("model"), object(model)}}, false);
        model->setParent(view);
        prepareWindow(view, runtime_.surfaces().coverFlags(false));
        kept_.push_back({view, model, screen, screen->geometry()});
    }
    // One message on every screen, so that the dials line up when it wraps.
    if (BreakOverlayModel* first = kept_.empty() ? nullptr : kept_.front().model.data()) {
        const int message = first->messageIndex();
        for (auto& k : kept_) {
            if (BreakOverlayModel* m = k.model.data()) m->setMessageIndex(message);
        }
    }
}

void QtOverlayWindowController::prepare(BreakEngine& engine, AppSettings& settings) {
    // A moment later: what announces the break draws its own first frame first.
    QTimer::singleShot(prepareDelayMs, this,
                       [this, &engine, &settings] { buildAhead(engine, settings, true); });
}

void QtOverlayWindowController::prepareBriefly(BreakEngine& engine, AppSettings& settings) {
    // Started by hand or not at all: nothing is held beyond the usual idle time.
    QTimer::singleShot(briefPrepareDelayMs, this,
                       [this, &engine, &settings] { buildAhead(engine, settings, false); });
}

void QtOverlayWindowController::buildAhead(BreakEngine& engine, AppSettings& settings,
                                           bool untilDue) {
    if (!windows_.empty() || !keeps()) return;
    if (!keptFitScreens() || keptEngine_ != &engine || keptSettings_ != &settings) {
        dropKept();
        build(engine, settings, placement::screenInUse());
        for (auto& k : kept_) {
            k.model->standAside();
            // The native window too, and one frame drawn off screen, so that the break only
            // maps it: the scene is built, the glyphs and gradients are drawn once.
            k.view->setScreen(k.screen);
            k.view->setGeometry(k.geometry);
            k.view->create();
            (void)k.view->grabWindow();
            runtime_.park(k.view);
        }
    }
    if (!untilDue) return;
    // Through to the break, though the card that announced it goes long before: built
    // again after Qt Quick was dropped, the windows would cost the break what they saved.
    const double dueMs = std::clamp(engine.focusRemaining(), 0.0, maxHoldSeconds) * 1000.0;
    runtime_.keepLoadedFor(static_cast<int>(dueMs) + runtime_.idleRelease());
}

void QtOverlayWindowController::show(BreakEngine& engine, AppSettings& settings) {
    if (!windows_.empty()) return;
    QScreen* primary = placement::screenInUse();
    const bool reuse =
        keeps() && keptFitScreens() && keptEngine_ == &engine && keptSettings_ == &settings;
    if (!reuse) {
        dropKept();
        build(engine, settings, primary);
    }
    QQuickView* key = nullptr;
    for (auto& k : kept_) {
        QQuickView* view = k.view;
        QScreen* screen = k.screen;
        runtime_.unpark(view);
        if (reuse) {
            // A new break on a kept window: new values at once, then the same fade-in as a
            // window built now.
            QObject* root = view->rootObject();
            root->setProperty("instant", true);
            k.model->restart(screen == primary);
            // One message on every screen, so that the dials line up when it wraps.
            if (BreakOverlayModel* first = kept_.front().model.data();
                first && &k != &kept_.front()) {
                k.model->setMessageIndex(first->messageIndex());
            }
            root->setProperty("appeared", false);
            root->setProperty("instant", false);
            root->setProperty("appeared", true);
        }
        // Only the view on the screen in use takes the keyboard.
        runtime_.surfaces().cover(
            view, screen,
            screen == primary ? SurfacePolicy::Cover::keyBreak : SurfacePolicy::Cover::break_);
        // A click on any of them gives the keyboard back (see eventFilter).
        view->installEventFilter(this);
        if (screen == primary) key = view;
        windows_.emplace_back(view);
    }
    key_ = key;
    if (key) key->requestActivate();
}

void QtOverlayWindowController::hide() {
    releaseKeyboard();
    auto windows = std::exchange(windows_, {});
    key_ = nullptr;
    if (!keeps()) {
        kept_.clear();
        for (auto& w : windows) dispose(w);
        return;
    }
    // Out of sight at once; kept, idle, until the next break or until Qt Quick is dropped.
    for (auto& k : kept_) {
        if (!k.view) continue;
        k.view->hide();
        if (k.model) k.model->standAside();
        runtime_.park(k.view);
    }
}

std::vector<QQuickView*> QtOverlayWindowController::keptWindows() const {
    std::vector<QQuickView*> list;
    for (const auto& k : kept_) {
        if (k.view && !k.view->isVisible()) list.push_back(k.view);
    }
    return list;
}

bool QtOverlayWindowController::ours(const QWindow* window) const {
    if (window == nullptr) return false;
    for (const auto& w : windows_) {
        if (w == window) return true;
    }
    return false;
}

void QtOverlayWindowController::focusMoved(QWindow* now) {
    // Moving between the break windows of two screens is the user's choice.
    if (windows_.empty() || reraisePending_ || ours(now)) return;
    reraisePending_ = true;
    const bool managed = onX11() && key_ && !key_->flags().testFlag(Qt::BypassWindowManagerHint);
    QTimer::singleShot(managed ? managedReraiseDelayMs : reraiseDelayMs, this, [this] {
        reraisePending_ = false;
        reraise();
    });
}

void QtOverlayWindowController::reraise() {
    if (windows_.empty() || ours(QGuiApplication::focusWindow())) return;
    for (const auto& w : windows_) {
        if (w) w->raise();
    }
    takeKeyboard();
}

bool QtOverlayWindowController::eventFilter(QObject* watched, QEvent* event) {
    // No window manager gives an unmanaged window the keyboard, and Qt activates none on a
    // click: a click on a break window that lacks it takes it at once.
    const auto type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) &&
        ours(qobject_cast<QWindow*>(watched)) && !ours(QGuiApplication::focusWindow())) {
        takeKeyboard();
    }
    return QObject::eventFilter(watched, event);
}

void QtOverlayWindowController::takeKeyboard() {
    if (!key_) return;
    if (!onX11()) {
        key_->requestActivate();
        return;
    }
    // Qt would ask at the time of the last event it saw, which the X server ignores once the
    // focus moved later than that, and which window managers take for focus stealing.
    const auto id = static_cast<std::uint32_t>(key_->winId());
    if (!key_->flags().testFlag(Qt::BypassWindowManagerHint)) {
        if (!X11Focus({}).activate(id)) key_->requestActivate();
        return;
    }
    const bool given = X11Focus({}).give(id);
    if (!given) key_->requestActivate();
    // Keys meant for other X clients come to the break view too, wherever the focus goes.
    if (!grabbed_) grabbed_ = key_->setKeyboardGrabEnabled(true);
    if ((!given || !grabbed_) && !refusedSaid_ && runtime_.log() != nullptr) {
        refusedSaid_ = true;
        runtime_.log()->write(LogLevel::info, "windows",
                              std::string("the X server refused the break view the keyboard ") +
                                  (given ? "grab" : "focus"));
    }
}

void QtOverlayWindowController::releaseKeyboard() {
    if (grabbed_ && key_) key_->setKeyboardGrabEnabled(false);
    grabbed_ = false;
}

std::vector<QQuickView*> QtOverlayWindowController::windows() const {
    std::vector<QQuickView*> list;
    for (const auto& w : windows_) list.push_back(w);
    return list;
}

// --- heads-up card ---

QtHeadsUpWindowController::QtHeadsUpWindowController(QuickRuntime& runtime, const Clock& clock,
                                                     Scheduler& scheduler)
    : runtime_(runtime), clock_(clock), scheduler_(scheduler) {}

QtHeadsUpWindowController::~QtHeadsUpWindowController() {
    destroyNow(panel_);
}

void QtHeadsUpWindowController::show(BreakEngine& engine, AppSettings& settings) {
    if (panel_ || runtime_.leavesOutSmallWindows()) return;
    auto* model = new HeadsUpModel(engine, settings, clock_, scheduler_, observer_);
    QQuickView* view = runtime_.createView(QStringLiteral("HeadsUpCard"),
                                           {{QStringLiteral("model"), object(model)}}, true);
    model->setParent(view);
    SurfacePolicy& surfaces = runtime_.surfaces();
    prepareWindow(view, surfaces.floatingFlags(false));
    cutToShape(view);
    setShownOpacity(surfaces, view, 0);
    surfaces.showFloating(view, FloatingStack::Kind::card, runtime_.floating());
    takePointerInShape(view);
    fade(surfaces, view, 1.0, 250);
    panel_ = view;
}

void QtHeadsUpWindowController::hide() {
    if (!panel_) return;
    // Detached first: a new card may come up while this one fades, and take its place.
    runtime_.floating().remove(panel_);
    fadeOutAndDispose(runtime_.surfaces(), std::exchange(panel_, nullptr), 200);
}

// --- floating countdown ---

QtFloatingCountdownWindowController::QtFloatingCountdownWindowController(QuickRuntime& runtime,
                                                                         const Clock& clock,
                                                                         Scheduler& scheduler)
    : runtime_(runtime), clock_(clock), scheduler_(scheduler) {}

QtFloatingCountdownWindowController::~QtFloatingCountdownWindowController() {
    followTimer_.reset();
    destroyNow(panel_);
}

void QtFloatingCountdownWindowController::show(BreakEngine& engine, AppSettings& settings,
                                               bool followsCursor) {
    if (panel_ || runtime_.leavesOutSmallWindows()) return;
    followsCursor_ = followsCursor;
    auto* model = new FloatingCountdownModel(engine, settings, clock_, scheduler_);
    QQuickView* view = runtime_.createView(QStringLiteral("FloatingCountdown"),
                                           {{QStringLiteral("model"), object(model)}}, true);
    model->setParent(view);
    SurfacePolicy& surfaces = runtime_.surfaces();
    prepareWindow(view, surfaces.floatingFlags(true));
    cutToShape(view);
    setShownOpacity(surfaces, view, 0);
    panel_ = view;
    if (!surfaces.followsPointer()) {
        // Where the pointer's place is not known the capsule keeps to the corner.
        followsCursor_ = false;
        surfaces.showFloating(view, FloatingStack::Kind::capsule, runtime_.floating());
        fade(surfaces, view, 1.0, 200);
        return;
    }
    if (followsCursor) runtime_.floating().add(FloatingStack::Kind::capsule, view, true);
    reposition();
    view->show();
    fade(surfaces, view, 1.0, 200);
    followTimer_ = scheduler_.scheduleRepeating(followInterval, followTolerance,
                                                lifetime_.guard([this] { reposition(); }));
}

void QtFloatingCountdownWindowController::reposition() {
    QQuickView* panel = panel_;
    if (panel == nullptr) return;
    if (!followsCursor_) {
        // In the column of floating windows, on the screen under the pointer.
        runtime_.floating().add(FloatingStack::Kind::capsule, panel);
        return;
    }
    QScreen* screen = placement::screenInUse();
    const QSize size = panel->size();
    QPoint target = placement::besidePointer(QCursor::pos(), size);
    if (screen) {
        target = placement::clampInto(target, size, placement::usableArea(screen), 4);
        target = runtime_.floating().placeFollowing(target, size, screen);
    }
    // Whole pixels here: any difference is more than half a point.
    if (panel->position() != target) panel->setPosition(target);
}

void QtFloatingCountdownWindowController::hide() {
    followTimer_.reset();
    if (!panel_) return;
    dispose(std::exchange(panel_, nullptr));
}

// --- dim pulse ---

namespace {

// The scene graph frees a texture whose picture went only on its next pass, and a window
// that is gone has none: the screen picture is let go here and one frame drawn off screen
// (out of sight), or it stays in memory until some later break draws again.
void dropBackdrop(QQuickView* view) {
    QObject* root = view->rootObject();
    if (root == nullptr || root->property("backdrop").toUrl().isEmpty()) return;
    root->setProperty("backdrop", QUrl());
    (void)view->grabWindow();
}

}  // namespace

QtDimOverlayWindowController::QtDimOverlayWindowController(QuickRuntime& runtime,
                                                           Scheduler& scheduler)
    : runtime_(runtime), scheduler_(scheduler) {}

QtDimOverlayWindowController::~QtDimOverlayWindowController() {
    for (auto* list : {&windows_, &leaving_}) {
        for (auto& w : *list) {
            if (!w) continue;
            if (w->isVisible()) dropBackdrop(w);
            destroyNow(w);
        }
    }
}

void QtDimOverlayWindowController::pulse() {
    if (!windows_.empty()) return;
    if (runtime_.leavesOutSmallWindows()) return;
    SurfacePolicy& surfaces = runtime_.surfaces();
    const bool composited = desktopComposites();
    for (QScreen* screen : QGuiApplication::screens()) {
        QVariantMap properties;
        QString backdrop;
        if (!composited) {
            // What the screen shows now, to be darkened by the view itself.
            backdrop = BackdropStore::put(screen->grabWindow(0).toImage());
            properties.insert(QStringLiteral("backdrop"),
                              QUrl(QStringLiteral("image://%1/%2")
                                       .arg(QLatin1String(BackdropStore::providerName), backdrop)));
            properties.insert(QStringLiteral("selfFade"), true);
        }
        QQuickView* view = runtime_.createView(QStringLiteral("DimOverlay"), properties, false);
        if (!backdrop.isEmpty()) {
            connect(view, &QObject::destroyed, [backdrop] { BackdropStore::remove(backdrop); });
        }
        prepareWindow(view, surfaces.coverFlags(true));
        setShownOpacity(surfaces, view, 0);
        surfaces.cover(view, screen, SurfacePolicy::Cover::dim);
        windows_.emplace_back(view);
    }
    for (auto& w : windows_) fade(surfaces, w, 1.0, 900);
    // Above the cards, which the same engine tick may bring up right after the pulse.
    scheduler_.post(lifetime_.guard([this] {
        for (auto& w : windows_) {
            if (w) runtime_.surfaces().putAboveFloating(w);
        }
    }));
    const std::uint64_t generation = ++generation_;
    scheduler_.after(stay, lifetime_.guard([this, generation] {
        if (generation == generation_) fadeOut();
    }));
}

void QtDimOverlayWindowController::fadeOut() {
    auto windows = std::exchange(windows_, {});
    std::erase_if(leaving_, [](const QPointer<QQuickView>& w) { return w.isNull(); });
    for (auto& w : windows) {
        if (!w) continue;
        if (w->rootObject()) w->rootObject()->setProperty("leaving", true);
        QPointer<QQuickView> guard(w);
        fade(runtime_.surfaces(), w, 0.0, 1100, [guard] {
            if (!guard) return;
            LayerShell::release(guard);
            guard->hide();
            dropBackdrop(guard);
            guard->deleteLater();
        });
        leaving_.push_back(w);
    }
}

std::vector<QQuickView*> QtDimOverlayWindowController::windows() const {
    std::vector<QQuickView*> list;
    for (const auto& w : windows_) list.push_back(w);
    return list;
}

// --- toast ---

QtToastWindowController::QtToastWindowController(QuickRuntime& runtime, Scheduler& scheduler)
    : runtime_(runtime), scheduler_(scheduler) {}

QtToastWindowController::~QtToastWindowController() {
    destroyNow(panel_);
}

void QtToastWindowController::show(const std::string& symbol, const std::string& title,
                                   const std::string& message, Duration duration) {
    hide();
    if (runtime_.leavesOutSmallWindows()) return;
    QQuickView* view =
        runtime_.createView(QStringLiteral("Toast"),
                            {{QStringLiteral("symbol"), QString::fromStdString(symbol)},
                             {QStringLiteral("title"), QString::fromStdString(L10n::t(title))},
                             {QStringLiteral("message"),
                              QString::fromStdString(Format::breakablePaths(L10n::t(message)))}},
                            true);
    SurfacePolicy& surfaces = runtime_.surfaces();
    prepareWindow(view, surfaces.floatingFlags(true));
    cutToShape(view);
    setShownOpacity(surfaces, view, 0);
    surfaces.showFloating(view, FloatingStack::Kind::toast, runtime_.floating());
    fade(surfaces, view, 1.0, 250);
    panel_ = view;
    const std::uint64_t generation = dismissGeneration_;
    scheduler_.after(duration, lifetime_.guard([this, generation] {
        if (generation == dismissGeneration_) hide();
    }));
}

void QtToastWindowController::hide() {
    ++dismissGeneration_;  // cancels the pending dismissal
    if (!panel_) return;
    runtime_.floating().remove(panel_);
    fadeOutAndDispose(runtime_.surfaces(), std::exchange(panel_, nullptr), 250);
}

}  // namespace davezor
