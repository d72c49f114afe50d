#include <gtest/gtest.h>

#include "gift/wire_rules.h"

namespace verdany {
namespace {

TEST(WireRulesTest, Placeholder) {
    EXPECT_TRUE(isPlantId("abc"));
}

}  // namespace
}  // namespace verdany
