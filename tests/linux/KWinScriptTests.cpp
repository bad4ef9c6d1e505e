// The KWin script's JavaScript, run in a JavaScript engine against a stand-in `workspace`
// shaped like KWin 5's (activeClient, clientActivated) or KWin 6's (activeWindow,
// windowActivated, windowList, windowAdded/windowRemoved), with callDBus recording what
// would be reported.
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
function callDBus(service, path, iface, method) {
    var args = Array.prototype.slice.call(arguments, 4);
    reports.push(method + " " + args.join(" ").replace(/\n/g, "|").replace(/\t/g, ":"));
}
function Signal() { this.slots = []; }
Signal.prototype.connect = function (f) { this.slots.push(f); };
Signal.prototype.disconnect = function (f) {
    var i = this.slots.indexOf(f);
    if (i < 0) throw new Error("not connected");
    this.slots.splice(i, 1);
};
Signal.prototype.emit = function (a) { this.slots.slice().forEach(function (f) { f(a); }); };
function Win(app, cls, pid) {
    this.desktopFileName = app; this.resourceClass = cls; this.fullScreen = false;
    this.pid = pid; this.normalWindow = true;
    this.fullScreenChanged = new Signal();
}
Win.prototype.setFullScreen = function (on) { this.fullScreen = on; this.fullScreenChanged.emit(); };
var editor = new Win("org.example.Editor", "editor", 100);
editor.output = { name: "DP-2" };
editor.frameGeometry = { x: 1920.4, y: 10, width: 800, height: 600 };
editor.outputChanged = new Signal();
var player = new Win("", "mpv", 200);
var panel = new Win("org.kde.plasmashell", "plasmashell", 300);
panel.normalWindow = false;
var odd = new Win("", "tab\tand\nnewline", 0);
var windows = [editor, panel];
var workspace = {};
function makeWorkspace(v6) {
    if (v6) {
        workspace.activeWindow = editor;
        workspace.windowActivated = new Signal();
        workspace.windowList = function () { return windows.slice(); };
        workspace.windowAdded = new Signal();
        workspace.windowRemoved = new Signal();
    } else {
        workspace.activeClient = editor;
        workspace.clientActivated = new Signal();
        workspace.clientList = function () { return windows.slice(); };
        workspace.clientAdded = new Signal();
        workspace.clientRemoved = new Signal();
    }
}
function add(v6, w) {
    windows.push(w);
    (v6 ? workspace.windowAdded : workspace.clientAdded).emit(w);
}
// KWin still lists a window while telling that it goes.
function remove(v6, w) {
    (v6 ? workspace.windowRemoved : workspace.clientRemoved).emit(w);
    windows.splice(windows.indexOf(w), 1);
}
function activate(v6, w) {
    if (v6) { workspace.activeWindow = w; workspace.windowActivated.emit(w); }
    else { workspace.activeClient = w; workspace.clientActivated.emit(w); }
}
)JS";

// Copies the harness's `reports` array into C++ strings. Each entry is the method name and its
// arguments joined by spaces, with a newline shown as "|" and a tab as ":". A list of
// "100<tab>org.example.Editor<newline>200<tab>mpv" thus reads "windows
// 100:org.example.Editor|200:mpv".
std::vector<std::string> reports(QJSEngine& js) {
    std::vector<std::string> out;
    // Looked up anew on each call, because a test may replace the array with an empty one.
    const QJSValue list = js.globalObject().property(QStringLiteral("reports"));
    const int n = list.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) out.push_back(list.property(i).toString().toStdString());
    return out;
}

// The engine hands back a script error as a value and does not throw, so each step is checked
// here. That includes the harness's "not connected" error, raised when the script disconnects a
// handler it had not connected.
void run(QJSEngine& js, const QString& code) {
    const QJSValue r = js.evaluate(code);
    ASSERT_FALSE(r.isError()) << r.toString().toStdString() << " in: " << code.toStdString();
}

// The parameter picks the shape of `workspace`: true for KWin 6's names, false for KWin 5's. Only
// one set exists in a run, so the script has to find out which it has.
class KWinScript : public ::testing::TestWithParam<bool> {};

TEST_P(KWinScript, ReportsTheActiveWindowAndItsFullScreenState) {
    const bool v6 = GetParam();
    const QString on = v6 ? QStringLiteral("true") : QStringLiteral("false");
    QJSEngine js;
    // The order matters: the harness defines `workspace`, makeWorkspace fills it, and the script
    // reads it and connects to its signals as soon as it is evaluated.
    run(js, QString::fromLatin1(kHarness));
    run(js, QStringLiteral("makeWorkspace(%1)").arg(on));
    // The argument is the bus name to report to. The harness's callDBus leaves it out of the
    // records, so any name serves here.
    run(js, QString::fromStdString(KWinActiveWindow::script(":1.42")));
    // The player has no desktop file name, so its resource class "mpv" is reported. It has no
    // output or geometry either, which leaves two empty arguments and hence the two trailing
    // spaces expected below.
    run(js, QStringLiteral("activate(%1, player)").arg(on));
    run(js, QStringLiteral("player.setFullScreen(true)"));
    // With no active window the script still reports: an empty app id, false and pid 0, which the
    // receiving side takes as no front window.
    run(js, QStringLiteral("activate(%1, null)").arg(on));
    // The window left behind no longer reports.
    run(js, QStringLiteral("player.setFullScreen(false)"));
    run(js, QStringLiteral("activate(%1, editor)").arg(on));
    // Moved to another output while active.
    run(js, QStringLiteral("editor.output = { name: 'DP-1' }; "
                           "editor.frameGeometry = { x: 0, y: 0, width: 800, height: 600 }; "
                           "editor.outputChanged.emit()"));
    // Seven reports in order. The list appears once, at load, since activating a window does not
    // change it, and it names the editor only, because the player was never added to `windows`.
    // The editor's x of 1920.4 is sent as the whole number 1920.
    EXPECT_EQ(reports(js),
              (std::vector<std::string>{
                  "update org.example.Editor false 100 DP-2 1920 10 800 600",  // at load
                  "windows 100:org.example.Editor",
                  "update mpv false 200  ",
                  "update mpv true 200  ",
                  "update  false 0  ",
                  "update org.example.Editor false 100 DP-2 1920 10 800 600",
                  "update org.example.Editor false 100 DP-1 0 0 800 600",
              }));
}

TEST_P(KWinScript, ListsTheApplicationWindowsAsTheyComeAndGo) {
    const bool v6 = GetParam();
    const QString on = v6 ? QStringLiteral("true") : QStringLiteral("false");
    QJSEngine js;
    run(js, QString::fromLatin1(kHarness));
    run(js, QStringLiteral("makeWorkspace(%1)").arg(on));
    run(js, QString::fromStdString(KWinActiveWindow::script(":1.42")));
    // Drops what was reported at load, so that only the three changes below are compared.
    run(js, QStringLiteral("reports = []"));
    run(js, QStringLiteral("add(%1, player)").arg(on));
    // This window's class holds a tab and a newline, the very characters that separate fields and
    // lines in the list. Left in, they would split one window into broken lines.
    run(js, QStringLiteral("add(%1, odd)").arg(on));
    // The harness emits the removal while the editor is still in `windows`. The script must leave
    // out the window it is told about, or the third report would still name it.
    run(js, QStringLiteral("remove(%1, editor)").arg(on));
    // The panel is no application window; separators inside a name become spaces.
    EXPECT_EQ(reports(js), (std::vector<std::string>{
                               "windows 100:org.example.Editor|200:mpv",
                               "windows 100:org.example.Editor|200:mpv|0:tab and newline",
                               "windows 200:mpv|0:tab and newline",
                           }));
}

// Runs each test once per workspace shape and names the runs KWin5 and KWin6 in place of bare
// indexes.
INSTANTIATE_TEST_SUITE_P(KWinVersions, KWinScript, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "KWin6" : "KWin5"; });

}  // namespace
