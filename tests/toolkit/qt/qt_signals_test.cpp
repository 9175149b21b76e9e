/*
 * Checks ExitSignals by raising real signals. One test raises them in its own process and pumps
 * the event loop until the call arrives. A second signal is meant to end the process, so that test
 * starts this same binary again as a child, filtered to one disabled test. The child learns the
 * signal from PELUMO_SIGNAL and reports on stdout how far it got.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <vector>

#include "toolkit/qt/qt_signals.h"
#include "toolkit/qt/qt_test_util.h"

using toolkit::qt::ExitSignals;

namespace {

struct Signal {
    const char* name;
    int number;
};

const std::vector<Signal> signalsHandled = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

bool handlerIsDefault(int signo) {
    // With a null new action, sigaction only reads the current one and changes nothing.
    struct sigaction now {};
    ::sigaction(signo, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

} // namespace

// The signal only leaves a note: the call comes from the event loop, once, with the signal's
// number, however many times the loop runs after it.
TEST(ExitSignals, ASignalRunsTheCallOnTheEventLoopOnce) {
    for (const Signal& sig : signalsHandled) {
        SCOPED_TRACE(sig.name);
        // Declared outside the block because the callback refers to it; the block ends the life of
        // exits before the handler is checked.
        std::vector<int> calls;
        {
            ExitSignals exits([&calls](int signo) { calls.push_back(signo); });
            ASSERT_TRUE(exits.installed());
            // raise returns after the handler has run, so a call made by the handler itself would
            // already be in the list.
            ASSERT_EQ(::raise(sig.number), 0);
            EXPECT_TRUE(calls.empty()) << "called from the signal handler";
            EXPECT_TRUE(qttest::waitFor([&] { return !calls.empty(); }));
            // Further rounds give a wrongly repeated call the chance to show up.
            qttest::settle();
            EXPECT_EQ(calls, std::vector<int>{sig.number});
        }
        EXPECT_TRUE(handlerIsDefault(sig.number)) << "the former handler is back";
    }
}

// Run as a child by the test below: the first signal is taken, the second ends the process.
TEST(ExitSignalsChild, DISABLED_TwoSignals) {
    const int signo = qEnvironmentVariableIntValue("PELUMO_SIGNAL");
    // An unset variable reads as 0, which is no signal to raise.
    if (signo == 0)
        GTEST_SKIP();
    // No event loop runs here, so the second signal arrives while the first is still waiting to be
    // delivered.
    ExitSignals exits([](int) {});
    ::raise(signo);
    std::fputs("after the first\n", stdout);
    // Output to a pipe is buffered, and this line would be lost if the process ended without
    // flushing.
    std::fflush(stdout);
    ::raise(signo);
    std::fputs("after the second\n", stdout);
    std::fflush(stdout);
}

TEST(ExitSignals, ASecondSignalEndsTheProcessAtOnce) {
    for (const Signal& sig : signalsHandled) {
        SCOPED_TRACE(sig.name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELUMO_SIGNAL", QString::number(sig.number));
        child.setProcessEnvironment(env);
        child.start(QFileInfo("/proc/self/exe").symLinkTarget(),
                    {"--gtest_also_run_disabled_tests",
                     "--gtest_filter=ExitSignalsChild.DISABLED_TwoSignals"});
        ASSERT_TRUE(child.waitForFinished(20000));
        const QByteArray out = child.readAllStandardOutput();
        EXPECT_TRUE(out.contains("after the first\n")) << out.toStdString();
        EXPECT_FALSE(out.contains("after the second\n")) << out.toStdString();
        // The child must exit by itself, not be killed by the signal, with the shell's code for
        // it: SIGTERM is 15, so 143.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 128 + sig.number);
    }
}
