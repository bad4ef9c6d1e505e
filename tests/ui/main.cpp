#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "text/L10n.h"

// The views run on the offscreen platform with two screens side by side, so the tests need
// no display and see the same geometry everywhere.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": false,
            "screens": [
              {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080,
               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
              {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 800,
               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    // The source texts themselves: the views are checked in Chinese.
    davezor::L10n::install(davezor::L10n());
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
