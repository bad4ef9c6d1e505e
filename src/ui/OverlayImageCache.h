#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QUrl>
#include <string>

namespace davezor {

// Break-screen pictures by file path, decoded once and shared by every screen. A file that
// cannot be read is not remembered, so the next break tries it again.
class OverlayImageCache {
public:
    // The picture at `path`, loading it on first use; a null image when it cannot be read.
    static QImage image(const std::string& path);
    // Empties the cache: when the user picks a new picture, and when no break window has been
    // on screen for a while (decoded pictures are large).
    static void clear();
    // The address the break view loads the picture from.
    static QUrl url(const std::string& path);
    static constexpr const char* providerName = "overlay";
};

// Serves OverlayImageCache to the views.
class OverlayImageProvider final : public QQuickImageProvider {
public:
    OverlayImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace davezor
