#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/store_lock.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// A lock file planted as a link is set aside like any damaged file of the store, and the lock is taken
// on a file of its own; what the link pointed at is neither created nor touched.
TEST(StoreLockTest, ALinkAtTheLocksPlaceIsSetAsideAndTheLockTaken) {
    test::TempDir dir;
    const auto lockFile = dir / ".aperta";
    const auto elsewhere = dir / "altrove";
    std::filesystem::create_symlink(elsewhere, lockFile);
    InstanceLock lock;
    EXPECT_EQ(lockStore(lock, lockFile), InstanceLock::Outcome::locked);
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(std::filesystem::is_symlink(lockFile));
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with(".aperta-collegamento-")) ++asides;
    EXPECT_EQ(asides, 1);
}

}  // namespace
}  // namespace verdany
