// The file the player checks is the file mpv plays: what a name stands for may change between the
// check and mpv's open, and mpv reads what the check opened. Format detection still sees the
// name's extension.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "player/mpv/engine_support.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using testing::media;

// Opens every FIFO for writing, and closes it, whenever a reader waits in its open, once a put
// has taken longer than 'grace': a put that waits on a FIFO then goes on (the FIFO reads empty)
// and the test ends instead of hanging. Such a put is a failure anyway.
class FifoRescue {
public:
    FifoRescue(std::vector<fs::path> fifos, std::chrono::milliseconds grace)
        : fifos_(std::move(fifos)), grace_(grace), thread_([this] { run(); }) {}
    ~FifoRescue() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // A put starts, and ends.
    void arm() {
        const std::lock_guard lock(mutex_);
        armedAt_ = Clock::now();
        armed_ = true;
        wake_.notify_all();
    }
    void disarm() {
        const std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (armed_ && Clock::now() - armedAt_ > grace_) {
                for (const fs::path& f : fifos_) {
                    const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
            }
            wake_.wait_for(lock, 20ms);
        }
    }

    std::vector<fs::path> fifos_;
    std::chrono::milliseconds grace_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false, armed_ = false;
    Clock::time_point armedAt_{};
    std::thread thread_;
};

class CheckedFile : public ::testing::Test, public testing::EngineFixture {};

// A name swapped over and over between a track and a FIFO nobody writes to: the check refuses the
// FIFO at once, and a track that passed the check plays from what the check opened, so no put
// waits for a writer (which held it up for its whole time limit of 5 s, and then failed).
TEST_F(CheckedFile, ANameSwappedForAFifoAfterTheCheckNeverHoldsThePutUp) {
    const fs::path dir = testing::scratch() / "swap";
    fs::create_directories(dir / "fifos");
    const fs::path track = dir / "source.wav";
    fs::copy_file(media("tone.wav"), track);
    const fs::path name = dir / "swapped.wav";
    fs::copy_file(track, name);
    constexpr int fifoCount = 8;
    std::vector<fs::path> fifos;
    for (int i = 0; i < fifoCount; ++i) {
        fifos.push_back(dir / "fifos" / std::to_string(i));
        ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
    }
    FifoRescue rescue(fifos, 1500ms);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    // Each swap links the track or a FIFO under a new name and renames that over the name, so the
    // name always stands for one of the two.
    std::thread swapper([&] {
        const fs::path next = dir / "next";
        for (int i = 0; !stop.load(); ++i) {
            const fs::path& from = i % 2 ? fifos[std::size_t(i / 2) % fifos.size()] : track;
            if (::link(from.c_str(), next.c_str()) == 0 &&
                ::rename(next.c_str(), name.c_str()) == 0)
                ++swaps;
            std::this_thread::sleep_for(200us);
        }
    });
    int played = 0, refused = 0;
    for (int put = 0; put < 40; ++put) {
        rescue.arm();
        const auto start = Clock::now();
        player.open(name.string());
        const auto took = Clock::now() - start;
        rescue.disarm();
        EXPECT_LT(took, 1s) << "put " << put;
        const PlayState state = player.playState();
        EXPECT_TRUE(state == PlayState::Playing || state == PlayState::NothingOpen) << put;
        (state == PlayState::Playing ? played : refused) += 1;
    }
    stop = true;
    swapper.join();
    std::printf("%d puts played, %d refused, over %d swaps\n", played, refused, swaps.load());
    EXPECT_GT(played, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace player::mpv
