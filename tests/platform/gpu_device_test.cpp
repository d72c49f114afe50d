/*
 * Checks that the shared device gives each thread its own context, that a texture filled on one
 * thread can be read on another, and that buffers take their size from their data. The last test
 * starts this same binary again with the EGL vendor list pointing at a missing file; the child
 * then runs the disabled test, which expects null from device, buffer and texture alike.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdlib>
#include <thread>

#include "gpu_fixtures.h"
#include "platform/gpu_buffer.h"
#include "platform/gpu_device.h"
#include "platform/gpu_texture.h"

namespace verdany::test {
namespace {

using GpuDeviceTest = GpuTest;

TEST_F(GpuDeviceTest, OneDisplayWithACoreContextAndOneContextPerThread) {
    EXPECT_EQ(GpuDevice::shared(), device);
    EXPECT_FALSE(device->renderer().empty());
    EXPECT_NE(device->version().find("Core Profile"), std::string::npos) << device->version();
    if (std::getenv("DISPLAY") == nullptr) {
        EXPECT_EQ(device->platform(), "surfaceless");
    }
    EXPECT_EQ(device->context(), context);

    GpuContext* other = nullptr;
    GpuContext* otherAgain = nullptr;
    // Only the addresses are compared after the join; the worker's context is not used on this
    // thread.
    std::thread([&] {
        other = GpuDevice::shared()->context();
        otherAgain = GpuDevice::shared()->context();
    }).join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, context);
    EXPECT_EQ(other, otherAgain);
}

TEST_F(GpuDeviceTest, ATextureFinishedOnAWorkerIsReadOnThisThread) {
    std::shared_ptr<GpuTexture> made;
    std::thread([&] {
        GpuTextureDesc desc;
        desc.width = 2;
        desc.height = 1;
        made = GpuTexture::make(desc);
        const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
        made->replace(0, 0, 0, 0, 2, 1, pixels, sizeof pixels);
        // Another context may count on seeing the new pixels only once the commands that wrote
        // them have completed, so the worker finishes its own context before it ends.
        GpuDevice::shared()->context()->finish();
    }).join();
    ASSERT_NE(made, nullptr);
    const QImage image = made->readImage();
    EXPECT_EQ(rgba(image, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(image, 1, 0), (std::array<int, 4>{0, 0, 255, 128}));
}

TEST_F(GpuDeviceTest, BuffersCopyTheirBytesAndAnEmptyListGivesNone) {
    EXPECT_EQ(GpuBuffer::of(std::vector<float>{}), nullptr);
    EXPECT_EQ(GpuBuffer::make(nullptr, 16), nullptr);
    const auto buffer = GpuBuffer::of(std::vector<float>{1, 2, 3});
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->length(), 12u);
}

// Run only in a child process whose EGL loader finds no driver.
TEST(GpuDeviceAbsent, DISABLED_NoDriverChild) {
    EXPECT_EQ(GpuDevice::shared(), nullptr);
    // Asked a second time because a failed first attempt must go on giving null.
    EXPECT_EQ(GpuDevice::shared(), nullptr);
    EXPECT_EQ(GpuBuffer::of(std::vector<int>{1}), nullptr);
    GpuTextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    EXPECT_EQ(GpuTexture::make(desc), nullptr);
}

TEST(GpuDeviceAbsent, WithoutADriverThereIsNoDeviceAndNothingCrashes) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json");
    env.remove("DISPLAY");
    child.setProcessEnvironment(env);
    const auto self = QString::fromLocal8Bit(::testing::internal::GetArgvs().front().c_str());
    child.start(self,
                {"--gtest_filter=GpuDeviceAbsent.DISABLED_NoDriverChild", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    const std::string out = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out << child.readAllStandardError().toStdString();
    // A filter that matches no test can also end with exit code 0, so the count in the output is
    // what proves that the child test ran.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
}  // namespace verdany::test
