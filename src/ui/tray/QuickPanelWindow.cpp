/*
 * Shows the tray panel in a view built on demand, and closes it on Esc, on a call to close() or
 * when it loses the focus. Each way of closing ends in close(), which forgets the view at once and
 * leaves its deletion to the event loop. A set view_ therefore means an open panel, closing_ holds
 * views still waiting to be deleted, and sinceFocusLoss_ lets the tray click that took the focus
 * still find the panel shown.
 */
#include "ui/tray/QuickPanelWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

#include "ui/Compositing.h"
#include "ui/PanelPlacement.h"
#include "ui/QuickRuntime.h"
#include "ui/UiSupport.h"
#include "ui/WindowPlacement.h"
#include "ui/tray/MenuBarPanelModel.h"

namespace davezor {

namespace {

ScreenRect toRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QScreen* screenAt(QPoint p) {
    if (QScreen* s = QGuiApplication::screenAt(p)) return s;
    return QGuiApplication::primaryScreen();
}

}  // namespace

QuickPanelWindow::QuickPanelWindow(QuickRuntime& runtime, MenuBarPanelModel& model, QObject* parent)
    : QObject(parent), runtime_(runtime), model_(model) {
    model_.setFollowing(false);
}

QuickPanelWindow::~QuickPanelWindow() {
    for (const auto& view : closing_) delete view.data();
    close();
    // close() only schedules the deletion, so this loop deletes the view now rather than after
    // this window is gone.
    for (const auto& view : closing_) delete view.data();
}

bool QuickPanelWindow::isShown() const {
    if (view_ && view_->isVisible()) return true;
    // A click 100 ms after the focus loss still gets true, so the caller can treat it as a click
    // on an open panel.
    return sinceFocusLoss_.isValid() && sinceFocusLoss_.elapsed() < reopenGuardMs;
}

void QuickPanelWindow::show(std::optional<ScreenRect> anchor) {
    sinceFocusLoss_.invalidate();
    model_.setFollowing(true);
    if (!view_) {
        view_ =
            runtime_.createView(QStringLiteral("MenuBarPanel"),
                                {{QStringLiteral("model"), QVariant::fromValue(&model_)}}, true);
        view_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        view_->setTitle(QStringLiteral("Davezor"));
        keepOffTaskbar(view_);
        connect(view_, &QWindow::activeChanged, this, &QuickPanelWindow::activeChanged);
        view_->installEventFilter(this);
    }
    // activeChanged() ignores an inactive view until it has been active once, so a view still
    // waiting for the focus is not closed.
    wasActive_ = false;
    place(anchor);
    view_->show();
    view_->raise();
    view_->requestActivate();
    runtime_.floating().setPanel(view_);
    Q_EMIT shown();
}

void QuickPanelWindow::place(std::optional<ScreenRect> anchor) {
    const QPoint pointer = QCursor::pos();
    const QPoint probe = anchor ? QPoint(anchor->x, anchor->y) : pointer;
    QScreen* screen = screenAt(probe);
    QQuickView* view = view_;  // one read of the guarded pointer
    if (screen == nullptr || view == nullptr) return;
    QSize size = view->size();
    if (QQuickItem* root = view->rootObject()) {
        size = QSize(static_cast<int>(root->implicitWidth()),
                     static_cast<int>(root->implicitHeight()));
    }
    const ScreenRect frame =
        panelFrame(anchor, ScreenRect{pointer.x(), pointer.y(), 0, 0}, toRect(screen->geometry()),
                   toRect(placement::usableArea(screen)), size.width(), size.height());
    view->setGeometry(frame.x, frame.y, frame.width, frame.height);
}

void QuickPanelWindow::activeChanged() {
    if (!view_) return;
    if (view_->isActive()) {
        wasActive_ = true;
    } else if (wasActive_ && view_->isVisible()) {
        close();
        // Must follow close(), which invalidates the timer; started earlier, the reopen guard
        // would be lost.
        sinceFocusLoss_.start();
    }
}

bool QuickPanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !view_ || watched != view_.data()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    // An open drop-down takes the first Esc.
    if (!closeTopPopup(*view_)) close();
    return true;
}

void QuickPanelWindow::close() {
    sinceFocusLoss_.invalidate();
    model_.setFollowing(false);
    if (!view_) return;
    QQuickView* view = view_.data();
    // Cleared before hide(), so an activeChanged() raised by hiding finds no view and does not
    // close a second time.
    view_.clear();
    runtime_.floating().setPanel(nullptr);
    view->hide();
    view->deleteLater();  // may be inside one of its own signals
    // A QPointer turns null once its view is deleted; such entries are dropped here so the list
    // does not grow with each opening.
    closing_.removeAll(nullptr);
    closing_.append(view);
    Q_EMIT closed();
}

}  // namespace davezor
