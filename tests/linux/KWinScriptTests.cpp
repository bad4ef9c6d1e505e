// The KWin script's JavaScript, run in a JavaScript engine against a stand-in `workspace`
// shaped like KWin 5's (activeClient, clientActivated) or KWin 6's (activeWindow,
// windowActivated), with callDBus recording what would be reported.
#include <gtest/gtest.h>

#include <QJSEngine>
#include <QJSValue>
#include <string>
#include <vector>

#include "platform/linux/kde/KWinActiveWindow.h"

using namespace davezor;

namespace {

// The stand-ins, in JavaScript so that signals connect and fire as in KWin.
const char* kHarness = R"JS(
var reports = [];
function callDBus(service, path, iface, method, app, fullScreen) {
    reports.push(method + " " + app + " " + fullScreen);
}
function Signal() { this.slots = []; }
Signal.prototype.connect = function (f) { this.slots.push(f); };
Signal.prototype.disconnect = function (f) {
    var i = this.slots.indexOf(f);
    if (i < 0) throw new Error("not connected");
    this.slots.splice(i, 1);
};
Signal.prototype.emit = function (a) { this.slots.slice().forEach(function (f) { f(a); }); };
function Win(app, cls) {
    this.desktopFileName = app; this.resourceClass = cls; this.fullScreen = false;
    this.fullScreenChanged = new Signal();
}
Win.prototype.setFullScreen = function (on) { this.fullScreen = on; this.fullScreenChanged.emit(); };
var editor = new Win("org.example.Editor", "editor");
var player = new Win("", "mpv");
var workspace = {};
function makeWorkspace(v6) {
    if (v6) {
        workspace.activeWindow = editor;
        workspace.windowActivated = new Signal();
    } else {
        workspace.activeClient = editor;
        workspace.clientActivated = new Signal();
    }
}
function activate(v6, w) {
    if (v6) { workspace.activeWindow = w; workspace.windowActivated.emit(w); }
    else { workspace.activeClient = w; workspace.clientActivated.emit(w); }
}
)JS";

std::vector<std::string> reports(QJSEngine& js) {
    std::vector<std::string> out;
    const QJSValue list = js.globalObject().property(QStringLiteral("reports"));
    const int n = list.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) out.push_back(list.property(i).toString().toStdString());
    return out;
}

void run(QJSEngine& js, const QString& code) {
    const QJSValue r = js.evaluate(code);
    ASSERT_FALSE(r.isError()) << r.toString().toStdString() << " in: " << code.toStdString();
}

class KWinScript : public ::testing::TestWithParam<bool> {};

TEST_P(KWinScript, ReportsTheActiveWindowAndItsFullScreenState) {
    const bool v6 = GetParam();
    const QString on = v6 ? QStringLiteral("true") : QStringLiteral("false");
    QJSEngine js;
    run(js, QString::fromLatin1(kHarness));
    run(js, QStringLiteral("makeWorkspace(%1)").arg(on));
    run(js, QString::fromStdString(KWinActiveWindow::script(":1.42")));
    run(js, QStringLiteral("activate(%1, player)").arg(on));
    run(js, QStringLiteral("player.setFullScreen(true)"));
    run(js, QStringLiteral("activate(%1, null)").arg(on));
    // The window left behind no longer reports.
    run(js, QStringLiteral("player.setFullScreen(false)"));
    run(js, QStringLiteral("activate(%1, editor)").arg(on));
    EXPECT_EQ(reports(js), (std::vector<std::string>{
                               "update org.example.Editor false",  // at load
                               "update mpv false",
                               "update mpv true",
                               "update  false",
                               "update org.example.Editor false",
                           }));
}

INSTANTIATE_TEST_SUITE_P(KWinVersions, KWinScript, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "KWin6" : "KWin5"; });

}  // namespace
