#include "ui/OverlayImageCache.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <map>
#include <mutex>

namespace davezor {

namespace {

struct Cache {
    std::mutex mutex;
    std::map<std::string, QImage> images;
    QSize largestScreen;  // noted on the main thread, read by the decoding one
};

Cache& cache() {
    static Cache c;
    return c;
}

// The largest screen: a picture is never drawn bigger, so a huge photo is kept at that size.
QSize largestScreen() {
    QSize most;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QSize px = s->geometry().size() * s->devicePixelRatio();
        most = most.expandedTo(px);
    }
    return most;
}

}  // namespace

bool OverlayImageCache::canShow(const std::string& path) {
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        c.largestScreen = largestScreen();
        if (c.images.count(path) != 0) return true;
    }
    QImageReader reader(QString::fromStdString(path));
    return reader.canRead();
}

QImage OverlayImageCache::image(const std::string& path) {
    Cache& c = cache();
    QSize screen;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.images.find(path); it != c.images.end()) return it->second;
        screen = c.largestScreen;
    }
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && screen.isValid() && full.width() > screen.width() &&
        full.height() > screen.height()) {
        // Keep enough pixels to fill (and crop) the largest screen.
        reader.setScaledSize(full.scaled(screen, Qt::KeepAspectRatioByExpanding));
    }
    QImage loaded = reader.read();
    if (loaded.isNull()) return {};
    std::lock_guard lock(c.mutex);
    // Two screens may have asked at once: keep the first, share it.
    return c.images.emplace(path, std::move(loaded)).first->second;
}

void OverlayImageCache::clear() {
    std::lock_guard lock(cache().mutex);
    cache().images.clear();
}

QUrl OverlayImageCache::url(const std::string& path) {
    return QUrl(QStringLiteral("image://%1/%2")
                    .arg(QLatin1String(providerName), QString::fromLatin1(QUrl::toPercentEncoding(
                                                          QString::fromStdString(path)))));
}

OverlayImageProvider::OverlayImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image,
                          QQmlImageProviderBase::ForceAsynchronousImageLoading) {}

QImage OverlayImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const QImage img =
        OverlayImageCache::image(QUrl::fromPercentEncoding(id.toUtf8()).toStdString());
    if (size) *size = img.size();
    return img;
}

}  // namespace davezor
