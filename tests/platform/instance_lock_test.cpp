#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::TempDir dir;
    const auto file = dir / ".aperta";
    auto first = std::make_unique<InstanceLock>();
    ASSERT_EQ(first->acquire(file), InstanceLock::Outcome::locked);
    EXPECT_TRUE(first->held());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777 & ~0644u, 0u);
    EXPECT_EQ(info.st_mode & 0600, 0600u);

    InstanceLock second;
    EXPECT_EQ(second.acquire(file), InstanceLock::Outcome::heldElsewhere);
    EXPECT_FALSE(second.held());
    EXPECT_NE(second.problem(), "");

    first.reset();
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
        _exit(other.acquire(file) == InstanceLock::Outcome::heldElsewhere ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(InstanceLockTest, AFileThatCannotBeOpenedIsToldApartFromAHeldLock) {
    test::TempDir dir;
    std::ofstream(dir / "plain") << "x";
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(dir / "plain" / ".aperta"), InstanceLock::Outcome::cannotOpen);
    EXPECT_FALSE(lock.held());
    EXPECT_NE(lock.problem(), "");
}

}  // namespace
}  // namespace verdany
