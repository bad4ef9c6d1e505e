/*
 * Turns Qt's screen signals into screensChanged() calls. The constructor connects the
 * application's signals and watches the screens already present; later ones are watched as they
 * are added.
 */
#include "ui/DisplayEvents.h"

#include <QGuiApplication>

namespace davezor {

QtDisplayEvents::QtDisplayEvents(Scheduler& scheduler) : scheduler_(scheduler) {
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { changed(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { changed(); });
    for (QScreen* s : QGuiApplication::screens()) watch(s);
}

QtDisplayEvents::~QtDisplayEvents() = default;

void QtDisplayEvents::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { changed(); });
}

void QtDisplayEvents::changed() {
    if (pending_) return;
    pending_ = true;
    // pending_ is cleared before screensChanged() runs, so a change made during that call posts a
    // new report.
    scheduler_.post(lifetime_.guard([this] {
        pending_ = false;
        screensChanged();
    }));
}

}  // namespace davezor
