/*
 * Checks the lock file that lets one copy at a time use a store. Two lock objects compete for the
 * same path, first within one process and then across a fork, and the loser must be told that the
 * lock is held elsewhere. The other tests put something unsuitable at or above the lock's path and
 * expect a different outcome, with no lock held.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::TempDir dir;
    const auto file = dir / ".aperta";
    // Kept on the heap so that reset() can let go of the lock at a chosen moment, while the second
    // object lives on.
    auto first = std::make_unique<InstanceLock>();
    ASSERT_EQ(first->acquire(file), InstanceLock::Outcome::locked);
    EXPECT_TRUE(first->held());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Fails on any permission bit beyond 0644, while allowing for a stricter umask. 0600 passes,
    // but 0664 leaves 0020.
    EXPECT_EQ(info.st_mode & 0777 & ~0644u, 0u);
    EXPECT_EQ(info.st_mode & 0600, 0600u);

    InstanceLock second;
    // Both holders are in one process, where classic fcntl record locks would not conflict, so
    // such a lock alone would fail here.
    EXPECT_EQ(second.acquire(file), InstanceLock::Outcome::heldElsewhere);
    EXPECT_FALSE(second.held());
    EXPECT_NE(second.problem(), "");

    first.reset();
    // An object that was refused can try again.
    EXPECT_EQ(second.acquire(file), InstanceLock::Outcome::locked);
}

TEST(InstanceLockTest, AnotherProcessIsRefusedWhileTheLockIsHeld) {
    test::TempDir dir;
    const auto file = dir / ".aperta";
    InstanceLock lock;
    ASSERT_EQ(lock.acquire(file), InstanceLock::Outcome::locked);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock other;
        // The verdict travels as the exit status, since a failed expectation in the child would
        // not reach the parent. _exit also skips destructors and exit handlers, so the child does
        // not remove the parent's folder.
        _exit(other.acquire(file) == InstanceLock::Outcome::heldElsewhere ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(InstanceLockTest, AFileThatCannotBeOpenedIsToldApartFromAHeldLock) {
    test::TempDir dir;
    // An ordinary file used as a folder makes the open fail for every user, root included, which
    // permission bits would not.
    std::ofstream(dir / "plain") << "x";
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(dir / "plain" / ".aperta"), InstanceLock::Outcome::cannotOpen);
    EXPECT_FALSE(lock.held());
    EXPECT_NE(lock.problem(), "");
}

// Whatever stands at the lock's place, the lock never reaches outside it: a link is reported as one
// with nothing created or touched where it points, and a pipe is refused at once rather than waited on.
TEST(InstanceLockTest, ALinkOrAPipeAtTheLocksPlaceIsNeverOpenedThrough) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& lock, const std::filesystem::path& elsewhere)> plant;
        InstanceLock::Outcome outcome;
    };
    const Case cases[] = {
        {"a link to a file elsewhere",
         [](const auto& lock, const auto& elsewhere) {
             std::ofstream(elsewhere) << "altrui";
             std::filesystem::create_symlink(elsewhere, lock);
         },
         InstanceLock::Outcome::link},
        {"a link to nothing yet",
         [](const auto& lock, const auto& elsewhere) { std::filesystem::create_symlink(elsewhere, lock); },
         InstanceLock::Outcome::link},
        {"a named pipe", [](const auto& lock, const auto&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         InstanceLock::Outcome::cannotOpen},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto lockFile = dir / "store" / ".aperta";
        const auto elsewhere = dir / "altrove";
        std::filesystem::create_directories(lockFile.parent_path());
        c.plant(lockFile, elsewhere);
        struct stat before {};
        // False for the link to nothing and for the pipe. In those cases the check after acquire
        // shows that the target was not created.
        const bool existed = ::stat(elsewhere.c_str(), &before) == 0;
        InstanceLock lock;
        EXPECT_EQ(lock.acquire(lockFile), c.outcome) << c.name;
        EXPECT_FALSE(lock.held()) << c.name;
        struct stat after {};
        EXPECT_EQ(::stat(elsewhere.c_str(), &after) == 0, existed) << c.name << ": nothing is created there";
        if (existed) {
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.name;
            // The nanoseconds catch a write made within the same second as the planting.
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.name << ": nor touched";
        }
    }
}

}  // namespace
}  // namespace verdany
