/*
 * Checks that a default scene is empty and still, and that its null bounds leave a union
 * unchanged.
 */
#include <gtest/gtest.h>

#include "render/scene_data.h"

namespace verdany {
namespace {

TEST(SceneData, TheEmptySceneHasNoInstancesAndANullBound) {
    const SceneData scene;
    EXPECT_TRUE(scene.wood.empty() && scene.leaves.empty());
    EXPECT_TRUE(scene.bounds.isNull());
    EXPECT_EQ(scene.maxMove, 0);
    EXPECT_EQ(Rect::null().united(Rect{1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace verdany
