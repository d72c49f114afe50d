#include <gtest/gtest.h>

#include "render/texture_files.h"

namespace verdany {
namespace {

// Desktop life draws with the leaf and bark pictures the build paints, as the application does: the
// renderers and the kit cache read them once per process, so the folder is set before any test runs.
class BuildTextures : public ::testing::Environment {
public:
    void SetUp() override { setTextureDir(VERDANY_TEXTURE_DIR); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new BuildTextures);

}  // namespace
}  // namespace verdany
