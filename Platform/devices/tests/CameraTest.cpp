// Cameras over the real libgphoto2: its "Directory Browse" driver on a
// "disk:" port stands a folder in for a camera's memory, and detection runs
// against the machine as it is (no camera attached in CI).

#include "Platform/devices/Cameras.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kDirectoryModel = "Directory Browse";

class CameraFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lumio-camera-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void Write(const fs::path& relative, const std::string& bytes = "x")
    {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    // A real JPEG made by ImageMagick.
    void Jpeg(const fs::path& relative)
    {
        fs::create_directories((root / relative).parent_path());
        const std::string command = "convert -size 16x12 xc:#3070c0 '" + (root / relative).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    bool Scan(devices::CameraScanOptions options = {})
    {
        if (options.model.empty())
            options.model = kDirectoryModel;
        return devices::CameraHasMediaFiles("disk:" + root.string(), options);
    }
    fs::path root;
};
} // namespace

TEST_F(CameraFolder, FindsAPictureDeepInItsFolders)
{
    Write("MISC/notes.txt");
    Jpeg("DCIM/100CANON/IMG_0001.JPG");
    EXPECT_TRUE(Scan());
}

TEST_F(CameraFolder, FindsSound)
{
    Write("VOICE/memo.txt");
    Write("VOICE/REC0001.WAV", "RIFF\x24\0\0\0WAVEfmt ");
    EXPECT_TRUE(Scan());
}

TEST_F(CameraFolder, OtherFilesAreNoMedia)
{
    Write("MISC/notes.txt");
    Write("MISC/deeper/setup.bin");
    Write("readme.html", "<html></html>");
    EXPECT_FALSE(Scan());
}

TEST_F(CameraFolder, EmptyMemoryHasNoMedia)
{
    EXPECT_FALSE(Scan());
}

TEST_F(CameraFolder, CancelledWalkFindsNothing)
{
    Jpeg("DCIM/100CANON/IMG_0001.JPG");
    devices::CameraScanOptions options;
    options.cancelled = [] { return true; };
    EXPECT_FALSE(Scan(options));
}

TEST(Cameras, DetectionAnswersWithWellFormedEntries)
{
    // Whatever is attached, every entry names a model and a port of a kind
    // libgphoto2 has; an unused USB address has no model.
    for (const auto& camera : devices::ListCameras())
    {
        EXPECT_FALSE(camera.model.empty());
        EXPECT_NE(camera.port.find(':'), std::string::npos) << camera.port;
    }
    EXPECT_EQ(devices::CameraModelAtPort("usb:999,999"), "");
}

TEST(Cameras, ACameraThatCannotBeOpenedHasNoMedia)
{
    int asked = 0;
    devices::CameraScanOptions options;
    options.tries = 2;
    options.retryMs = 1;
    options.cancelled = [&] {
        ++asked;
        return false;
    };
    // No model is detected at an unused address: every try fails.
    EXPECT_FALSE(devices::CameraHasMediaFiles("usb:999,999", options));
    EXPECT_EQ(asked, 1) << "asked before each retry";
}
