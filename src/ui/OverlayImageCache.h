#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QUrl>
#include <string>

namespace davezor {

// Break-screen pictures by file path, decoded once and shared by every screen and every
// break: the picture stays decoded until the user picks another one, so a break does not
// decode it again. Decoding happens on the views' image-loading thread, never on the main
// thread. A file that cannot be read is not remembered, so the next break tries it again.
class OverlayImageCache {
public:
    // Main thread, cheap: whether the picture at `path` can be shown (already decoded, or a
    // file whose header an image reader accepts). Also notes the screens' size for decoding.
    static bool canShow(const std::string& path);
    // The picture at `path`, decoding it on first use; a null image when it cannot be read.
    // Any thread.
    static QImage image(const std::string& path);
    // Forgets every decoded picture: when the user picks a new one.
    static void clear();
    // The address the break view loads the picture from.
    static QUrl url(const std::string& path);
    static constexpr const char* providerName = "overlay";
};

// Serves OverlayImageCache to the views, on Qt Quick's image-loading thread.
class OverlayImageProvider final : public QQuickImageProvider {
public:
    OverlayImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace davezor
