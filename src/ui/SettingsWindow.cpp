#include "ui/SettingsWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>

#include "text/L10n.h"
#include "ui/QuickRuntime.h"
#include "ui/UiSupport.h"

namespace davezor {

QtSettingsWindowController::QtSettingsWindowController(QuickRuntime& runtime,
                                                       SettingsServices services, QObject* parent)
    : QObject(parent), runtime_(runtime), services_(std::move(services)) {}

QtSettingsWindowController::~QtSettingsWindowController() {
    delete window_.data();
}

void QtSettingsWindowController::selectSection(const QString& raw) {
    if (model_) {
        model_->setSection(raw);
    } else {
        pendingSection_ = raw;
    }
}

void QtSettingsWindowController::build(AppSettings& settings, StatsStore& stats,
                                       BreakEngine& engine) {
    if (!model_) {
        model_ = std::make_unique<SettingsModel>(settings, stats, engine, services_);
        if (!pendingSection_.isEmpty()) model_->setSection(pendingSection_);
    }
    model_->refresh();
    window_ = runtime_.createView(QStringLiteral("SettingsWindow"),
                                  {{QStringLiteral("settings"), QVariant::fromValue(model_.get())}},
                                  false);
    window_->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                      Qt::WindowMinimizeButtonHint);
    window_->setTitle(QString::fromStdString(L10n::t("Davezor 设置")));
    const QSize size(contentWidth, contentHeight);
    window_->resize(size);
    window_->setMinimumSize(size);
    window_->setMaximumSize(size);
    // Closing from the keyboard is handled before Qt's shortcut map: the platform's Close
    // key is empty on desktops Qt has no key scheme for (openbox, XFCE and the like).
    window_->installEventFilter(this);
    // The window is kept when closed; its model stops reading the engine's every tick then.
    connect(window_, &QWindow::visibleChanged, this, [this](bool visible) {
        if (model_) model_->setFollowing(visible);
    });
    // Where the user left it: remembered whenever it moves.
    connect(window_, &QWindow::xChanged, this, [this] {
        if (window_ && window_->isVisible()) lastPosition_ = window_->position();
    });
    connect(window_, &QWindow::yChanged, this, [this] {
        if (window_ && window_->isVisible()) lastPosition_ = window_->position();
    });
}

bool QtSettingsWindowController::isCloseKey(const QKeyEvent& event) {
    const QKeySequence pressed(event.keyCombination());
    return pressed == QKeySequence(Qt::CTRL | Qt::Key_W) ||
           pressed == QKeySequence(Qt::CTRL | Qt::Key_F4) || event.matches(QKeySequence::Close);
}

bool QtSettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the window only. The type is tested first: while the window is being
    // destroyed it is no longer a QQuickView to compare with.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return QObject::eventFilter(watched, event);
    }
    if (!window_) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    const bool escape = key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
    if (!escape && !isCloseKey(key)) return false;
    // Esc closes an open drop-down or menu first, then the window, as a dialog's would.
    if (escape && event->type() == QEvent::KeyPress && closeTopPopup(*window_)) return true;
    // Claimed as a key press rather than a shortcut; the press then closes.
    event->accept();
    if (event->type() == QEvent::KeyPress) window_->close();
    return true;
}

void QtSettingsWindowController::center() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    window_->setPosition(area.x() + (area.width() - contentWidth) / 2,
                         area.y() + (area.height() - contentHeight) / 2);
}

void QtSettingsWindowController::show(AppSettings& settings, StatsStore& stats,
                                      BreakEngine& engine) {
    if (!window_) {
        build(settings, stats, engine);
        center();
    } else if (!window_->isVisible() && lastPosition_) {
        window_->setPosition(*lastPosition_);
    }
    model_->setFollowing(true);
    if (window_->windowStates() & Qt::WindowMinimized) {
        window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
}

}  // namespace davezor
