// Saves a picture of one KWin output, through KWin's screenshot service
// (org.kde.KWin.ScreenShot2; KWin lets any caller use it when started with
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1). Usage: davezor_kwin_shot OUTPUT FILE.png
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QImage>
#include <QVariantMap>
#include <cstdio>

// Asks KWin over the session bus for one output's picture: the reply describes the layout, the
// pixels come through a pipe, and both are joined into an image to save. The exit code is 2 for
// wrong usage, 1 for a later failure and 0 once the file is written.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication is built, because Qt removes the options it recognises from
    // argc and argv.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT FILE.png\n", argv[0]);
        return 2;
    }
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureScreen"));
    // QDBusUnixFileDescriptor duplicates the descriptor it is given, so the original stays ours to
    // close.
    call << QString::fromLocal8Bit(argv[1]) << QVariantMap()
         << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    ::close(fds[1]);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        std::fprintf(stderr, "no picture: %s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    const QVariantMap results =
        qdbus_cast<QVariantMap>(reply.arguments().first().value<QDBusArgument>());
    // A missing key reads as 0, so a reply without a size fails the check below.
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
    QByteArray data;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    ::close(fds[0]);
    // Rows take stride bytes each: 1080 rows of 7680 need 8294400. Widening stride first keeps the
    // product from overflowing int.
    if (width <= 0 || height <= 0 || data.size() < qsizetype(stride) * height) {
        std::fprintf(stderr, "short picture\n");
        return 1;
    }
    // This image only borrows the bytes, so data must outlive it.
    const QImage image(reinterpret_cast<const uchar*>(data.constData()), width, height, stride,
                       format);
    return image.copy().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
