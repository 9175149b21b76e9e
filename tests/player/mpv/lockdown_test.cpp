/*
 * Checks that media files and addresses cannot make the player fetch, run or load anything beyond
 * the file it was given. Each test points its lures at a loopback listener owned by the fixture,
 * opens them through a real engine, then looks at the play state and at whether a connection is
 * waiting. The last test runs its own binary again under strace and reads the system calls from a
 * log, which also shows attempts that never reach the listener. The fixture's directory holds the
 * lures, the fake home and the log, and goes after each test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "player/mpv/engine_support.h"
#include "support/child_process.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A listener on 127.0.0.1 that every lure points at; it must never see a connection.
class Listener {
public:
    // The address leaves the port at 0, so the kernel picks a free one and getsockname reads it
    // back. If a call fails, port_ stays 0, which SetUp turns into a failure.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int port() const { return port_; }
    // A pending connection makes a listening socket readable, and the zero timeout means this
    // never blocks. Nothing accepts the connection, so one caught late is still reported for the
    // lures checked after it.
    bool connectionWaiting() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Files whose content points elsewhere, saved under media names.
std::vector<fs::path> writeLures(const fs::path& dir, int port) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x.mp3";
    // The last entry names a real local file instead of the URL. The listener cannot notice if
    // that one is followed; only the play state can.
    const std::vector<std::pair<std::string, std::string>> lures = {
        {"playlist.mp3", "#EXTM3U\n#EXTINF:1,x\n" + url + "\n"},
        {"bare.mp3", url + "\n"},
        {"hls.mp3", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                    "#EXTINF:1.0,\n" +
                        url + "\n#EXT-X-ENDLIST\n"},
        {"pls.mp3", "[playlist]\nFile1=" + url +
                        "\nTitle1=x\nLength1=1\nNumberOfEntries=1\n"
                        "Version=2\n"},
        {"edl.mp3", "# mpv EDL v0\n" + url + ",0,1\n"},
        {"concat.mp3", "ffconcat version 1.0\nfile '" + url + "'\n"},
        {"local.m3u", "#EXTM3U\n" + std::string(PELUMO_TEST_DATA) + "/tone.wav\n"},
    };
    std::vector<fs::path> paths;
    for (const auto& [name, text] : lures) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // player opens the file.
        std::ofstream(dir / name, std::ios::binary) << text;
        paths.push_back(dir / name);
    }
    return paths;
}

class LockDown : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::scratch() / "lockdown";
        fs::create_directories(dir_);
        // A fatal failure here keeps the test body from running, so no lure is built with port 0.
        ASSERT_GT(listener_.port(), 0);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Puts every lure and the address itself; each must read 6 at once and stay so.
    void putAllLures() {
        testing::EngineFixture engine;
        std::vector<std::string> puts = {"http://127.0.0.1:" + std::to_string(listener_.port()) +
                                         "/x.mp3"};
        for (const auto& p : writeLures(dir_, listener_.port()))
            puts.push_back(p.string());
        for (const auto& p : puts) {
            engine.player.open(p);
            EXPECT_EQ(engine.player.playState(), PlayState::NothingOpen) << p;
            // The condition never holds, so the full 100 ms pass and a delayed open or connection
            // has time to show.
            testing::waitFor([] { return false; }, 100ms);
            EXPECT_EQ(engine.player.playState(), PlayState::NothingOpen) << p;
            EXPECT_FALSE(listener_.connectionWaiting()) << p;
        }
    }

    fs::path dir_;
    Listener listener_;
};

TEST_F(LockDown, PlaylistsManifestsAndAddressesOpenNothing) {
    putAllLures();
}

// Subtitle files beside a video whose content points elsewhere are read as subtitles or not at
// all: the video plays, and nothing is fetched.
TEST_F(LockDown, SubtitleFilesBesideAVideoOpenNothingElse) {
    const std::string url = "http://127.0.0.1:" + std::to_string(listener_.port()) + "/x.srt";
    fs::copy_file(std::string(PELUMO_TEST_DATA) + "/bars.avi", dir_ / "side.avi");
    // All share the stem of side.avi, so they look like its subtitles; side.ja.sub adds a language
    // part.
    const std::vector<std::pair<std::string, std::string>> lures = {
        {"side.srt", "# mpv EDL v0\n" + url + ",0,1\n"},
        {"side.vtt", "#EXTM3U\n" + url + "\n"},
        {"side.ass", "ffconcat version 1.0\nfile '" + url + "'\n"},
        {"side.ja.sub", "[playlist]\nFile1=" + url + "\nNumberOfEntries=1\n"},
    };
    for (const auto& [name, text] : lures)
        std::ofstream(dir_ / name, std::ios::binary) << text;
    testing::EngineFixture engine;
    engine.player.open((dir_ / "side.avi").string());
    EXPECT_EQ(engine.player.playState(), PlayState::Playing);
    testing::waitFor([] { return false; }, 300ms);
    EXPECT_FALSE(listener_.connectionWaiting());
}

// The same run under strace, in a child process with its own home holding an mpv configuration
// and a script: no process is started, no internet connection is made and neither is read.
TEST_F(LockDown, TraceShowsNoProcessConnectionOrUserConfiguration) {
    // The traced child runs this same test by its filter. The variable sends it here, without
    // which it would fork another strace in turn. Failed expectations here reach the parent
    // through the exit status.
    if (std::getenv("PELUMO_LOCKDOWN_CHILD")) {
        putAllLures();
        return;
    }
    if (!fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "strace is not installed";
    const fs::path home = dir_ / "home";
    fs::create_directories(home / ".config/mpv/scripts");
    std::ofstream(home / ".config/mpv/mpv.conf") << "ytdl=yes\nvolume=0\n";
    std::ofstream(home / ".config/mpv/scripts/lure.lua") << "os.execute('true')\n";
    const fs::path log = dir_ / "trace.log";

    // Everything the child needs is made before the fork: after it, only exec.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // With -f, threads and child processes are traced too, and -o keeps the trace apart from the
    // test's own output.
    std::vector<std::string> args = {
        "strace",
        "-f",
        "-qq",
        "-e",
        "trace=execve,connect,openat",
        "-o",
        log.string(),
        self,
        "--gtest_filter=LockDown.TraceShowsNoProcessConnectionOrUserConfiguration"};
    // This replaces the whole environment, so nothing else is inherited. HOME and XDG_CONFIG_HOME
    // both lead to the planted configuration, whichever is consulted.
    std::vector<std::string> env = {"PELUMO_LOCKDOWN_CHILD=1", "HOME=" + home.string(),
                                    "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                    "TMPDIR=" + fs::temp_directory_path().string(),
                                    "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin",
                                    // The leak checker cannot run under a tracer.
                                    "ASAN_OPTIONS=detect_leaks=0"};
    // These hold pointers into the strings of args and env, so neither vector may change before
    // execve. Both arrays must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    for (auto& e : env)
        envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own, so that a run past the deadline ends with the program it traces.
        ::setpgid(0, 0);
        ::execve("/usr/bin/strace", argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ASSERT_TRUE(support::waitForChild(child, status, std::chrono::seconds(120)))
        << "the traced run still runs after 120 s";
    ASSERT_TRUE(WIFEXITED(status));
    // strace passes on the exit status of the program it traced; 127 means that strace itself
    // could not be executed.
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the traced run failed";

    std::ifstream in(log);
    std::string line;
    int execs = 0;
    bool traced = false;
    while (std::getline(in, line)) {
        traced = true;
        // Only successful calls count: a line ending in "= -1 ENOENT" is skipped. Starting the
        // test binary gives the one expected.
        if (line.find("execve(") != std::string::npos && line.find("= 0") != std::string::npos)
            ++execs;
        // The search also matches AF_INET6, since AF_INET is its prefix, while local AF_UNIX
        // sockets remain allowed.
        if (line.find("connect(") != std::string::npos) {
            EXPECT_EQ(line.find("AF_INET"), std::string::npos) << line;
        }
        // The result of the call is not looked at, so even a failed attempt to open something
        // there fails the test.
        if (line.find("openat(") != std::string::npos) {
            EXPECT_EQ(line.find(home.string() + "/.config/mpv"), std::string::npos) << line;
        }
    }
    // With an empty or unreadable log the loop checks no line, and the connect and openat
    // expectations would pass unseen.
    ASSERT_TRUE(traced) << "strace wrote nothing";
    EXPECT_EQ(execs, 1) << "only the traced program itself may be executed";
}

} // namespace
} // namespace player::mpv
