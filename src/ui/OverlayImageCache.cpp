#include "ui/OverlayImageCache.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <map>

namespace davezor {

namespace {

std::map<std::string, QImage>& entries() {
    static std::map<std::string, QImage> cache;
    return cache;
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

QImage OverlayImageCache::image(const std::string& path) {
    auto& cache = entries();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize screen = largestScreen();
    const QSize full = reader.size();
    if (full.isValid() && screen.isValid() && full.width() > screen.width() &&
        full.height() > screen.height()) {
        // Keep enough pixels to fill (and crop) the largest screen.
        reader.setScaledSize(full.scaled(screen, Qt::KeepAspectRatioByExpanding));
    }
    QImage loaded = reader.read();
    if (loaded.isNull()) return {};
    cache.emplace(path, loaded);
    return loaded;
}

void OverlayImageCache::clear() {
    entries().clear();
}

QUrl OverlayImageCache::url(const std::string& path) {
    return QUrl(QStringLiteral("image://%1/%2")
                    .arg(QLatin1String(providerName), QString::fromLatin1(QUrl::toPercentEncoding(
                                                          QString::fromStdString(path)))));
}

OverlayImageProvider::OverlayImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage OverlayImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const QImage img =
        OverlayImageCache::image(QUrl::fromPercentEncoding(id.toUtf8()).toStdString());
    if (size) *size = img.size();
    return img;
}

}  // namespace davezor
