#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"

namespace davezor::testing {

// An engine on virtual time (see EngineHarness) whose posted work also runs the models'
// refreshes, plus helpers to look into a view.
struct UiHarness : EngineHarness {
    // Runs posted work and lets Qt deliver deferred deletions and queued events.
    void settle() {
        scheduler.runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void advance(Duration d) {
        run(d);
        settle();
    }
    // From the start of the cycle to the first moment of the break.
    void runIntoBreak() {
        engine.start();
        advance(settings.config().focusSeconds + 0.5);
        ASSERT_EQ(engine.phase(), BreakPhase::breakTime);
    }
};

// Every item of the view's visual tree with that object name, in tree order.
inline void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& out) {
    if (from == nullptr) return;
    if (from->objectName() == name) out.push_back(from);
    for (QQuickItem* child : from->childItems()) collect(child, name, out);
}

inline QList<QQuickItem*> items(QQuickView* view, const char* name) {
    QList<QQuickItem*> out;
    collect(view->rootObject(), QString::fromLatin1(name), out);
    return out;
}

inline QQuickItem* item(QQuickView* view, const char* name) {
    const auto all = items(view, name);
    return all.isEmpty() ? nullptr : all.front();
}

inline std::string text(QQuickItem* item) {
    return item ? item->property("text").toString().toStdString() : std::string("<none>");
}

// A Pill's or CardAction's title.
inline std::string title(QQuickItem* button) {
    return button ? button->property("title").toString().toStdString() : std::string("<none>");
}

// Shown on screen: visible itself and inside every ancestor.
inline bool shown(QQuickItem* item) {
    return item != nullptr && item->isVisible();
}

inline std::vector<std::string> titles(const QList<QQuickItem*>& buttons) {
    std::vector<std::string> out;
    for (QQuickItem* b : buttons) out.push_back(title(b));
    return out;
}

}  // namespace davezor::testing
