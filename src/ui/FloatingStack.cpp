/*
 * Keeps a list of floating windows and works out their places, one column per screen. Changes of
 * size, visibility or panel position start a zero-length timer, so a burst of them ends in a
 * single relayout(); adding a new window or changing the panel lays out at once. relayout() groups
 * the entries by screen, sorts them by kind, measures them and lets stackFloating() compute the
 * frames. A frame is then applied as layer-shell margins where the window has such a surface, and
 * as a plain window position otherwise.
 */
#include "ui/FloatingStack.h"

#include <QQuickItem>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "ui/FloatingLayout.h"
#include "ui/LayerShell.h"
#include "ui/WindowPlacement.h"

namespace davezor {

namespace {

ScreenRect toRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// The window's size and the part of it that is drawn: a view's root names its outline
// ("shapeRect") when it draws a shadow margin around it.
FloatingItem itemFor(QWindow* window) {
    // Starts from the window's own size with the whole of it drawn; the steps below correct this
    // where the view's root item knows better.
    FloatingItem item{window->width(), window->height(), {0, 0, window->width(), window->height()}};
    auto* view = qobject_cast<QQuickView*>(window);
    // A view sized to its content may not have taken the content's new size yet.
    if (const QQuickItem* root = view ? view->rootObject() : nullptr) {
        const QSize content(qRound(root->width()), qRound(root->height()));
        // Rounding alone can make the two differ by one pixel, so only a larger gap counts. A 320
        // by 90 window whose content has grown to 320 by 140 is measured as 320 by 140.
        const bool behind = std::abs(content.width() - item.width) > 1 ||
                            std::abs(content.height() - item.height) > 1;
        if (behind && !content.isEmpty() &&
            view->resizeMode() == QQuickView::SizeViewToRootObject) {
            item.width = content.width();
            item.height = content.height();
            item.visible = {0, 0, content.width(), content.height()};
        }
    }
    if (const QObject* root = view ? view->rootObject() : nullptr) {
        // A root without this property gives an empty rectangle, and the whole window then stays
        // the visible part.
        const QRectF shape = root->property("shapeRect").toRectF();
        // Within the window, which rounds a fractional size down.
        const QRect inside = shape.toAlignedRect() & QRect(0, 0, item.width, item.height);
        if (!inside.isEmpty()) item.visible = toRect(inside);
    }
    return item;
}

int order(FloatingStack::Kind kind) {
    switch (kind) {
        case FloatingStack::Kind::card:
            return 0;
        case FloatingStack::Kind::toast:
            return 1;
        case FloatingStack::Kind::capsule:
            return 2;
    }
    return 3;
}

}  // namespace

FloatingStack::FloatingStack(QObject* parent) : QObject(parent) {
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &FloatingStack::relayout);
}

void FloatingStack::add(Kind kind, QQuickView* view, bool followsPointer) {
    if (view == nullptr) return;
    QScreen* screen = placement::screenInUse();
    // Nothing to move if the same view is already listed with the same kind, screen and pointer
    // setting. A change in one of them drops the old entry and adds a new one at the end of the
    // list.
    for (const Entry& e : entries_) {
        if (e.view == view && e.kind == kind && e.screen == screen &&
            e.followsPointer == followsPointer) {
            schedule();  // in its place; sizes may have changed meanwhile
            return;
        }
    }
    remove(view);
    entries_.push_back(Entry{kind, view, screen, followsPointer});
    watch(view);
    relayout();  // in place before it first shows
}

void FloatingStack::remove(QWindow* view) {
    const auto before = entries_.size();
    // Entries whose window is already gone are dropped along the way. Nothing is scheduled if the
    // list stays the same, so removing an unknown window costs no layout.
    std::erase_if(entries_, [view](const Entry& e) { return e.view.isNull() || e.view == view; });
    if (entries_.size() != before) schedule();
}

void FloatingStack::setPanel(QQuickView* panel) {
    if (panel_ == panel) return;
    panel_ = panel;
    if (panel != nullptr) {
        connect(panel, &QWindow::xChanged, this, &FloatingStack::schedule, Qt::UniqueConnection);
        connect(panel, &QWindow::yChanged, this, &FloatingStack::schedule, Qt::UniqueConnection);
        connect(panel, &QWindow::heightChanged, this, &FloatingStack::schedule,
                Qt::UniqueConnection);
    }
    relayout();
}

void FloatingStack::watch(QWindow* view) {
    connect(view, &QWindow::widthChanged, this, &FloatingStack::schedule, Qt::UniqueConnection);
    connect(view, &QWindow::heightChanged, this, &FloatingStack::schedule, Qt::UniqueConnection);
    // The content's size changes before the window's (which a window system may confirm
    // later): both count.
    if (auto* quick = qobject_cast<QQuickView*>(view); quick && quick->rootObject()) {
        QQuickItem* root = quick->rootObject();
        connect(root, &QQuickItem::widthChanged, this, &FloatingStack::schedule,
                Qt::UniqueConnection);
        connect(root, &QQuickItem::heightChanged, this, &FloatingStack::schedule,
                Qt::UniqueConnection);
    }
    connect(view, &QWindow::visibleChanged, this, [this, view](bool visible) {
        if (!visible) remove(view);
    });
    // The guarded pointer in the entry is null by the time the layout runs, and relayout() then
    // drops the entry.
    connect(view, &QObject::destroyed, this, &FloatingStack::schedule);
}

void FloatingStack::schedule() {
    // Starting a running timer restarts it, which folds several changes into one layout.
    pending_.start();
}

// The window's own wish is kept as far as the usable area and a visible panel allow. Nothing is
// moved here; the caller applies the result.
QPoint FloatingStack::placeFollowing(QPoint wish, QSize size, QScreen* screen) const {
    if (screen == nullptr) return wish;
    std::optional<ScreenRect> panel;
    if (panel_ && panel_->isVisible()) panel = toRect(panel_->geometry());
    const ScreenRect frame =
        keepOffPanel(ScreenRect{wish.x(), wish.y(), size.width(), size.height()},
                     toRect(placement::usableArea(screen)), panel);
    return {frame.x, frame.y};
}

void FloatingStack::relayout() {
    // This pass covers whatever was still waiting.
    pending_.stop();
    std::erase_if(entries_, [](const Entry& e) { return e.view.isNull(); });
    std::optional<ScreenRect> panel;
    if (panel_ && panel_->isVisible()) panel = toRect(panel_->geometry());

    // One column per screen, in the order card, toasts, capsule.
    std::vector<QScreen*> screens;
    // Entries whose screen has been unplugged share a null key; they are laid out below on the
    // screen in use.
    for (const Entry& e : entries_) {
        if (!e.followsPointer &&
            std::find(screens.begin(), screens.end(), e.screen.data()) == screens.end()) {
            screens.push_back(e.screen.data());
        }
    }
    for (QScreen* screen : screens) {
        // These point into entries_, so nothing may add or erase entries until the loop is done.
        std::vector<const Entry*> column;
        for (const Entry& e : entries_) {
            if (!e.followsPointer && e.screen.data() == screen) column.push_back(&e);
        }
        // The sort is stable, so windows of one kind keep the order in which they were added.
        std::stable_sort(column.begin(), column.end(), [](const Entry* a, const Entry* b) {
            return order(a->kind) < order(b->kind);
        });
        QScreen* on = screen != nullptr ? screen : placement::screenInUse();
        if (on == nullptr) continue;
        const ScreenRect usable = toRect(placement::usableArea(on));
        // A panel on another screen does not push this column aside.
        const std::optional<ScreenRect> panelHere =
            panel && intersects(*panel, toRect(on->geometry())) ? panel : std::nullopt;
        std::vector<FloatingItem> items;
        // Items and frames go by the column's index, so no entry may be skipped here.
        for (const Entry* e : column) items.push_back(itemFor(e->view));
        const std::vector<ScreenRect> frames = stackFloating(usable, panelHere, items);
        const QRect whole = on->geometry();
        for (std::size_t i = 0; i < column.size(); ++i) {
            const QPoint at(frames[i].x, frames[i].y);
            // A layer surface is placed by its margins from the output's corner.
            const int right = whole.x() + whole.width() - (frames[i].x + frames[i].width);
            if (LayerShell::place(column[i]->view, right, at.y() - whole.y())) continue;
            // Setting an unchanged position is skipped.
            if (column[i]->view->position() != at) column[i]->view->setPosition(at);
        }
    }
    // The panel above everything that floats.
    if (panel_ && panel_->isVisible()) panel_->raise();
}

}  // namespace davezor
