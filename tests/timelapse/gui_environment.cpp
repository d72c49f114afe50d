#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QGuiApplication>

namespace verdany::test {
namespace {

// Frames carry text and the signature, which need the application's font database: one offscreen
// application object for the whole program.
class GuiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "timelapse_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace
}  // namespace verdany::test
