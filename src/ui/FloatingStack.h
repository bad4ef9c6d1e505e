#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QTimer>
#include <vector>

class QScreen;

namespace davezor {

// The one place that places the floating windows (the heads-up card, toasts, the countdown
// capsule) and knows the open panel: a column in the top-right corner of the usable area of
// each window's screen, the card first and toasts below it, never over the panel or the
// desktop's bars. Windows leave the stack when they are hidden or destroyed.
class FloatingStack final : public QObject {
    Q_OBJECT
public:
    enum class Kind { card, toast, capsule };

    explicit FloatingStack(QObject* parent = nullptr);

    // Places `view` on the screen under the pointer, in its kind's place, and keeps it
    // there as it resizes and as other windows come and go. A capsule that follows the
    // pointer is not stacked: `followsPointer` leaves its place to placeFollowing(). Adding
    // a window again moves it to the screen now under the pointer, if that changed.
    void add(Kind kind, QQuickView* view, bool followsPointer = false);
    void remove(QWindow* view);

    // The panel, while it is open (null once it closes): floating windows step aside.
    void setPanel(QQuickView* panel);

    // Where a pointer-following window of `size` goes when it would like `wish`.
    QPoint placeFollowing(QPoint wish, QSize size, QScreen* screen) const;

    // Lays everything out now (normally done on the next pass after any change).
    void relayout();

private:
    struct Entry {
        Kind kind;
        // Held as windows: the stack hears of a view's end while it is being destroyed.
        QPointer<QWindow> view;
        QPointer<QScreen> screen;
        bool followsPointer = false;
    };
    void schedule();
    void watch(QWindow* view);
    std::vector<Entry> entries_;
    QPointer<QWindow> panel_;
    QTimer pending_;
};

}  // namespace davezor
