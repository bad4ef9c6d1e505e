#include "ui/QuickRuntime.h"

#include <malloc.h>

#include <QtGui/private/qfont_p.h>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/linux/system/ResidentPages.h"
#include "text/L10n.h"
#include "ui/Compositing.h"
#include "ui/OverlayImageCache.h"
#include "ui/Symbols.h"

namespace davezor {

namespace {
// The application font before the views set theirs; empty while theirs is set.
std::optional<QFont> desktopFont;
}  // namespace

QuickRuntime::QuickRuntime(QObject* parent) : QObject(parent) {
    idle_.setSingleShot(true);
    idle_.setInterval(20'000);
    connect(&idle_, &QTimer::timeout, this, &QuickRuntime::release);
    hold_.setSingleShot(true);
    connect(&hold_, &QTimer::timeout, this, [this] {
        if (!idle_.isActive()) release();
    });
}

void QuickRuntime::keepLoadedFor(int milliseconds) {
    if (hold_.isActive() && hold_.remainingTime() >= milliseconds) return;
    hold_.start(std::max(milliseconds, 0));
}

QuickRuntime::~QuickRuntime() {
    // Windows still fading out go before the engine they were built with.
    auto views = views_;
    views.insert(views.end(), parked_.begin(), parked_.end());
    for (QObject* v : views) {
        LayerShell::release(qobject_cast<QWindow*>(v));
        delete v;
    }
    engine_.reset();
    restoreDesktopFont();
}

void QuickRuntime::prepare() {
    static bool done = false;
    if (done) {
        setInterfaceFont();
        return;
    }
    done = true;

    // The views are a few cards and full-screen gradients: the software renderer draws them
    // without loading a GL driver into the process.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    const QString icons = QString::fromUtf8(symbols::fontFamily.data(),
                                            static_cast<qsizetype>(symbols::fontFamily.size()));
    if (!QFontDatabase::families().contains(icons)) {
        QFontDatabase::addApplicationFont(QString::fromUtf8(
            symbols::fontFile.data(), static_cast<qsizetype>(symbols::fontFile.size())));
    }

    setInterfaceFont();
}

void QuickRuntime::restoreDesktopFont() {
    if (desktopFont) QGuiApplication::setFont(*std::exchange(desktopFont, std::nullopt));
}

void QuickRuntime::setInterfaceFont() {
    if (desktopFont) return;
    desktopFont = QGuiApplication::font();
    const L10n* l10n = L10n::shared();
    QGuiApplication::setFont(
        interfaceFont(*desktopFont, l10n != nullptr ? l10n->language() : AppLanguage::zhHans));
}

QFont QuickRuntime::interfaceFont(const QFont& desktop, AppLanguage language) {
    // The face the desktop's font resolves to: a list that starts with an alias such as
    // "Sans Serif" skips it, and every text would fall to the CJK face's Latin.
    const QString face = QFontInfo(desktop).family();
    const QString cjk = language == AppLanguage::ja ? QStringLiteral("Noto Sans CJK JP")
                                                    : QStringLiteral("Noto Sans CJK SC");
    const bool cjkLanguage = language == AppLanguage::ja || language == AppLanguage::zhHans;
    QFont font = desktop;
    font.setFamilies(cjkLanguage ? QStringList{cjk, face} : QStringList{face, cjk});
    return font;
}

QQmlEngine& QuickRuntime::engine() {
    if (!engine_) {
        prepare();
        residentpages::useHeapFor(residentpages::HeapUse::windows);
        engine_ = std::make_unique<QQmlEngine>();
        engine_->addImageProvider(QString::fromLatin1(OverlayImageCache::providerName),
                                  new OverlayImageProvider);
        engine_->addImageProvider(QString::fromLatin1(BackdropStore::providerName),
                                  new BackdropProvider);
    }
    return *engine_;
}

QQuickView* QuickRuntime::createView(const QString& name, const QVariantMap& properties,
                                     bool fitContent) {
    auto* view = new QQuickView(&engine(), nullptr);
    QSurfaceFormat format = view->format();
    format.setAlphaBufferSize(8);
    view->setFormat(format);
    view->setColor(Qt::transparent);
    view->setResizeMode(fitContent ? QQuickView::SizeViewToRootObject
                                   : QQuickView::SizeRootObjectToView);
    view->setInitialProperties(properties);
    view->setSource(QUrl(QStringLiteral("qrc:/Davezor/Ui/%1.qml").arg(name)));

    idle_.stop();
    views_.push_back(view);
    connect(view, &QObject::destroyed, this, &QuickRuntime::viewGone);
    return view;
}

SurfacePolicy& QuickRuntime::surfaces() {
    if (!surfaces_) surfaces_ = SurfacePolicy::choose(log_);
    return *surfaces_;
}

bool QuickRuntime::leavesOutSmallWindows() {
    if (!surfaces().leavesOutSmallWindows()) return false;
    if (!leftOutSaid_ && log_ != nullptr) {
        log_->write(LogLevel::info, "windows",
                    "no layer shell: cards, the countdown, the dimming and toasts are left out, "
                    "as they would take the keyboard; the break view still shows, and cannot "
                    "take the keyboard back from a window the user switches to");
    }
    leftOutSaid_ = true;
    return true;
}

void QuickRuntime::park(QQuickView* view) {
    if (std::erase(views_, view) == 0) return;
    parked_.push_back(view);
    if (views_.empty()) {
        idle_.start();
        // Kept views live on with the engine: what their last break left behind for the
        // collector goes now, not only when the engine itself is dropped.
        if (engine_) engine_->collectGarbage();
    }
}

void QuickRuntime::unpark(QQuickView* view) {
    if (std::erase(parked_, view) == 0) return;
    idle_.stop();
    views_.push_back(view);
}

void QuickRuntime::viewGone(QObject* view) {
    std::erase(parked_, view);
    if (std::erase(views_, view) > 0 && views_.empty()) idle_.start();
}

void QuickRuntime::release() {
    if (!views_.empty() || !engine_ || hold_.isActive()) return;
    // Kept views go first: they were built with the engine.
    for (QObject* v : std::exchange(parked_, {})) {
        disconnect(v, &QObject::destroyed, this, &QuickRuntime::viewGone);
        LayerShell::release(qobject_cast<QWindow*>(v));
        delete v;
    }
    engine_.reset();
    // The desktop's font again until the next window: with the views' font left set, what
    // lays out text meanwhile brings their CJK face (several megabytes of mapped file) back.
    restoreDesktopFont();
    // The faces and glyphs the views drew (the break's large digits, the CJK face with its
    // mapped file) stay cached for the whole day otherwise; the tray resolves its own again.
    QFontCache::instance()->clear();
    QPixmapCache::clear();
    // The break picture stays decoded: the next break would otherwise decode it again.
    // Hand the freed pages back to the system rather than keeping them in the heap.
    residentpages::useHeapFor(residentpages::HeapUse::quiet);
    ::malloc_trim(0);
    // The windows' code stays loaded (Qt Quick's, and the parts of Qt's GUI code only they
    // run); its pages go until the next window needs them.
    const std::size_t dropped = residentpages::releaseSinceBaseline();
    if (log_ != nullptr && dropped > 0) {
        log_->write(LogLevel::debug, "windows",
                    "handed back " + std::to_string(dropped / 1024) + " KiB of the windows' code");
    }
}

}  // namespace davezor
