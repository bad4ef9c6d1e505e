/*
 * Starts real shell scripts and programs through ProcessAutomationRunner and judges them by what
 * they leave behind: the result handed to a completion, files in a temporary folder, and the
 * runner's list of running processes. Results arrive through the event loop, so the tests spin it
 * until a condition holds instead of sleeping. Scripts that have to stay alive for a while block
 * on a named pipe, the gate, which the test opens when it is ready.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThread>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "platform/linux/system/ProcessAutomationRunner.h"

using namespace davezor;
using namespace davezor::test;
namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, so the tests can poll for a file that a script has yet
// to write.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AutomationRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gate = dir / "gate";
        // A shell that opens a named pipe for reading blocks until someone opens it for writing.
        // That holds a script at a known point without any timing.
        ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    }

    // Collects the outcome of test(); checks it arrives later, on the main thread.
    struct Outcome {
        // Counted rather than flagged, so that a completion called twice is noticed.
        int calls = 0;
        bool succeeded = false;
        bool onMainThread = false;
    };
    // The completion keeps a reference to `out`, which therefore has to live until the result has
    // arrived.
    void startTest(ProcessAutomationRunner& runner, AutomationKind kind, const std::string& value,
                   Outcome& out) {
        runner.test(kind, value, [&out](bool ok) {
            ++out.calls;
            out.succeeded = ok;
            out.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        EXPECT_EQ(out.calls, 0) << "the completion must come on a later pass";
    }
    // Gives nullopt when no result came in time. That equals neither true nor false, so a timeout
    // fails either expectation.
    std::optional<bool> testOnce(ProcessAutomationRunner& runner, AutomationKind kind,
                                 const std::string& value) {
        Outcome out;
        startTest(runner, kind, value, out);
        if (!spinUntil([&] { return out.calls > 0; }, 10000)) return std::nullopt;
        EXPECT_EQ(out.calls, 1);
        EXPECT_TRUE(out.onMainThread);
        return out.succeeded;
    }

    // Opens the gate for whoever waits at it, again and again, until `done` (bounded). A
    // script that reaches the gate later waits for the next opening.
    bool openGateUntil(const std::function<bool()>& done) {
        // `done` is asked before each opening, and one opening may free several waiting scripts at
        // once. Without O_NONBLOCK, open() would block here while no script is reading.
        return spinUntil([&] {
            if (done()) return true;
            const int fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK);  // fails while none waits
            if (fd >= 0) ::close(fd);  // the waiting readers see the end of the pipe
            return false;
        });
    }
    // A script line that waits until the gate opens.
    std::string waitForGate() const { return "read x < '" + gate.string() + "'"; }

    TempDir dir;
    fs::path gate;
};

// Output on either stream does not matter, only the status. Death by a signal, a script of nothing
// but white space and the kind `off` all count as failure.
TEST_F(AutomationRunnerTest, ScriptOutcomeFollowsItsExitStatus) {
    ProcessAutomationRunner runner;
    EXPECT_EQ(testOnce(runner, AutomationKind::appleScript, "true"), true);
    EXPECT_EQ(testOnce(runner, AutomationKind::appleScript, "echo noise; echo more >&2; exit 3"),
              false);
    EXPECT_EQ(testOnce(runner, AutomationKind::appleScript, "kill -9 $$"), false);
    EXPECT_EQ(testOnce(runner, AutomationKind::appleScript, "  \n\t \n"), false);
    EXPECT_EQ(testOnce(runner, AutomationKind::off, "true"), false);
    EXPECT_TRUE(runner.runningProcesses().empty());
}

TEST_F(AutomationRunnerTest, ScriptTextIsOneArgumentTrimmedWithInnerLinesKept) {
    ProcessAutomationRunner runner;
    const fs::path out = dir / "out";
    // Two layers of quoting: C++ first, then the shell, where \" and \$ inside double quotes stand
    // for the plain characters. So $HOME must come out unexpanded.
    const std::string script = "\n\n   printf '%s\\n' \"it's \\\"quoted\\\" \\$HOME\" > '" +
                               out.string() + "'\n  echo 'second line' >> '" + out.string() +
                               "'  \n\n \t";
    runner.run(AutomationKind::appleScript, script);
    // run() takes no completion, so the last line in the file is the sign that the script got
    // through.
    ASSERT_TRUE(spinUntil([&] { return readAll(out).find("second line") != std::string::npos; }));
    EXPECT_EQ(readAll(out), "it's \"quoted\" $HOME\nsecond line\n");
    // Only the ends are trimmed: the line feed and the space before b stay.
    EXPECT_EQ(runner.commandLine(AutomationKind::appleScript, "\n a\n b \n"),
              (std::vector<std::string>{"/bin/sh", "-c", "a\n b"}));
}

TEST_F(AutomationRunnerTest, CommandRunsTheNamedProgramFromPathWithoutAShell) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path out = dir / "out";
    const fs::path tool = bin / "lights on";
    // The tool reports the path it was started by and its argument count. The "|0" expected below
    // proves that "lights on" was taken as one name, not as a program with an argument.
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$#\" > '" << out.string() << "'\n";
    ::chmod(tool.c_str(), 0755);
    std::ofstream(bin / "not-executable") << "#!/bin/sh\n";
    // The first PATH entry does not exist, so the search has to go on to the second.
    ProcessAutomationRunner runner(fixedEnvironment({{"PATH", "/nonexistent:" + bin.string()}}));

    EXPECT_EQ(testOnce(runner, AutomationKind::shortcut, "\n lights on \n"), true);
    EXPECT_EQ(readAll(out), tool.string() + "|0");

    // Shell syntax is part of the name: nothing of it is interpreted.
    const fs::path touched = dir / "touched";
    const std::vector<std::string> values{"lights on; touch '" + touched.string() + "'",
                                          "lights on --flag", "missing-command", "not-executable",
                                          "$(touch " + touched.string() + ")"};
    for (const auto& value : values) {
        EXPECT_EQ(testOnce(runner, AutomationKind::shortcut, value), false) << value;
        // The same values go through run() as well, which starts them without a completion.
        runner.run(AutomationKind::shortcut, value);
    }
    EXPECT_EQ(testOnce(runner, AutomationKind::shortcut, tool.string()), true);  // a path works too
    EXPECT_FALSE(fs::exists(touched));
}

TEST_F(AutomationRunnerTest, LongRunningScriptsAreTrackedAndNeverWaitedFor) {
    ProcessAutomationRunner runner;
    Outcome out;
    // Two break starts in quick succession: two independent processes.
    runner.run(AutomationKind::appleScript, waitForGate());
    // read fails when the gate closes without a line, so the explicit exit 0 is what makes this
    // script a success.
    startTest(runner, AutomationKind::appleScript, waitForGate() + "; exit 0", out);
    EXPECT_EQ(runner.runningProcesses().size(), 2u);
    EXPECT_EQ(out.calls, 0);

    // Waits for both: the completion belongs to the second script alone, and the list is empty
    // only when the first has ended too.
    ASSERT_TRUE(openGateUntil([&] { return out.calls == 1 && runner.runningProcesses().empty(); }));
    EXPECT_TRUE(out.succeeded);
}

TEST_F(AutomationRunnerTest, ScriptsOutliveTheRunnerAndAreNeverKilled) {
    const fs::path pidFile = dir / "pid";
    const fs::path done = dir / "done";
    {
        ProcessAutomationRunner runner;
        runner.run(AutomationKind::appleScript, "echo $$ > '" + pidFile.string() + "'; " +
                                                    waitForGate() + "; echo finished > '" +
                                                    done.string() + "'");
        // The script must be running before the runner goes, and its pid is needed further down.
        ASSERT_TRUE(spinUntil([&] { return !readAll(pidFile).empty(); }));
    }  // the runner goes (as at quit) while the script still waits
    // The gate opens only after the runner is destroyed, so "finished" can only come from a script
    // that survived it.
    ASSERT_TRUE(openGateUntil([&] { return readAll(done) == "finished\n"; }));
    const pid_t pid = std::stoi(readAll(pidFile));
    // Collects the ended script so that it does not stay as a zombie. WNOHANG returns at once
    // while the script is still running, and the loop then asks again.
    spinUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; });  // our child now
}

}  // namespace
