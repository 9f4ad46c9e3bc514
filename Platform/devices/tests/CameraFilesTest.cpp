// A camera's files over the real libgphoto2 ("Directory Browse" on a
// "disk:" port serving a folder of JPEGs with 160 x 120 EXIF previews), as
// gphoto2 lists them; downloads, deletes, and SANE's test backend.

#include "Platform/devices/CameraFiles.h"

#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace camera_files_test
{
namespace
{
// Checks the camera and scanner functions against independent tools and the file system. The
// fixture makes a temporary folder that serves as the camera's storage, fills it with generated
// JPEGs and removes it afterwards. Tests then read, download or delete through the devices
// functions and compare the outcome with gphoto2's listing or the files on disk. The remaining
// tests need no such folder: one filters and substitutes camera lists, the other compares scanners
// with scanimage's output.
constexpr const char* kBrowseModel = "Directory Browse";

std::string CommandOutput(const std::string& command) { return lumiotest::PeerOutput(command); }

std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CameraMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random suffix keeps runs at the same time out of each other's folders.
        root = fs::temp_directory_path() / ("lumio-camerafiles-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        camera = {kBrowseModel, "disk:" + root.string()};
    }
    void TearDown() override
    {
        // Taking an error code keeps remove_all from throwing, for instance out of a teardown
        // after a failed test. The "-out" folder exists only for the download test, and removing a
        // missing path is no error.
        std::error_code ignored;
        fs::remove_all(root, ignored);
        fs::remove_all(root.string() + "-out", ignored);
    }
    // A JPEG of ImageMagick's with a 160 x 120 EXIF preview of its own.
    void Picture(const std::string& relative, const std::string& colour = "#3070c0")
    {
        const fs::path file = root / relative;
        fs::create_directories(file.parent_path());
        // The preview is first written beside the picture, inside the served folder, so the
        // command chain ends by deleting it; left there, it would be one more JPEG on the camera.
        const std::string thumb = file.string() + ".thumb.jpg";
        const std::string commands = "/usr/bin/convert -size 640x480 xc:'" + colour + "' '" + file.string() +
                                     "' && /usr/bin/convert -size 160x120 xc:'" + colour + "' '" + thumb +
                                     "' && exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb + "' '" +
                                     file.string() + "' && rm '" + thumb + "'";
        // The commands are joined by &&, so a failure in any of them gives a nonzero status here.
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
    }
    // "name -> seconds" of every file as gphoto2 lists them.
    std::map<std::string, std::string> Listed()
    {
        std::map<std::string, std::string> files;
        std::istringstream lines(CommandOutput("cd '" + root.string() + "' && gphoto2 --camera '" + kBrowseModel +
                                         "' --port '" + camera.port + "' --list-files 2>/dev/null"));
        std::string line;
        while (std::getline(lines, line))
        {
            // File lines start with '#'; folder headings and blank lines are passed over.
            if (line.empty() || line[0] != '#')
                continue;
            std::istringstream words(line);
            std::string number, name, permissions, size, unit, type, seconds;
            // Splits on blanks, so "#1 IMG_0001.JPG rd 12 KB image/jpeg 1700000000" gives
            // files["IMG_0001.JPG"] = "1700000000". A name with a space would shift the later
            // fields. The key has no folder, so pictures in different folders need different
            // names.
            words >> number >> name >> permissions >> size >> unit >> type >> seconds;
            files[name] = seconds;
        }
        return files;
    }
    fs::path root;
    devices::CameraEntry camera;
};

// Appends a folder's own files before those of its subfolders, depth first. The pointers refer
// into the tree, which must outlive the list and stay unchanged.
void Flatten(const devices::CameraFolderTree& node, std::vector<const devices::CameraFileFacts*>& out)
{
    for (const auto& file : node.files)
        out.push_back(&file);
    for (const auto& folder : node.folders)
        Flatten(folder, out);
}

TEST_F(CameraMemory, readsTheNamesSizesAndTimesGphoto2ListsWith160By120Previews)
{
    Picture("DCIM/100CANON/IMG_0001.JPG");
    Picture("DCIM/100CANON/IMG_0002.JPG", "#c07030");
    Picture("DCIM/101CANON/IMG_0003.JPG");
    devices::CameraFolderTree tree;
    ASSERT_TRUE(devices::ReadCameraTree(camera, tree, {.previews = true}));
    std::vector<const devices::CameraFileFacts*> files;
    Flatten(tree, files);
    // Stops the test here on a wrong count, since files[0] to files[2] are indexed below.
    ASSERT_EQ(files.size(), 3u);
    const std::map<std::string, std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    for (const devices::CameraFileFacts* file : files)
    {
        SCOPED_TRACE(file->name);
        ASSERT_TRUE(listed.count(file->name));
        EXPECT_TRUE(file->hasTime);
        // Compared as text, because Listed keeps the seconds as the word gphoto2 printed.
        EXPECT_EQ(std::to_string(file->time), listed.at(file->name));
        EXPECT_TRUE(file->hasSize);
        // The camera's folder starts with a slash, and appending an absolute path to root would
        // replace root. Dropping the first character turns "/DCIM/100CANON" into "DCIM/100CANON".
        EXPECT_EQ(file->size, fs::file_size(root / file->folder.substr(1) / file->name));
        EXPECT_EQ(file->mimeType, "image/jpeg");
        EXPECT_EQ(file->preview.width, 160);
        EXPECT_EQ(file->preview.height, 120);
        // Three bytes a pixel with no row padding: 160 x 120 x 3 = 57600.
        EXPECT_EQ(file->preview.rgb.size(), 160u * 120u * 3u);
    }
    EXPECT_EQ(files[0]->folder + "/" + files[0]->name, "/DCIM/100CANON/IMG_0001.JPG");
    EXPECT_EQ(files[2]->folder + "/" + files[2]->name, "/DCIM/101CANON/IMG_0003.JPG");
    // The second picture's preview has its colour (JPEG within a few levels).
    const auto& rgb = files[1]->preview.rgb;
    // Row 60, column 80 of the preview: (60 x 160 + 80) x 3 = 29040, the offset of that pixel's
    // red byte, with green and blue after it.
    const size_t middle = (60 * 160 + 80) * 3;
    EXPECT_NEAR(rgb[middle], 0xc0, 6);
    EXPECT_NEAR(rgb[middle + 1], 0x70, 6);
    EXPECT_NEAR(rgb[middle + 2], 0x30, 6);
}

TEST_F(CameraMemory, downloadsAFileByteForByteAndLeavesNothingWhenItCannot)
{
    Picture("DCIM/100CANON/IMG_0001.JPG");
    // A sibling of the camera's folder, not a child, so downloaded copies do not turn up as files
    // on the camera.
    const fs::path out = root.string() + "-out";
    fs::create_directories(out);
    ASSERT_TRUE(devices::DownloadCameraFile(camera, "/DCIM/100CANON", "IMG_0001.JPG", (out / "a.jpg").string()));
    EXPECT_EQ(FileBytes(out / "a.jpg"), FileBytes(root / "DCIM/100CANON/IMG_0001.JPG"));
    // A file that is not there, and a destination that is taken.
    EXPECT_FALSE(devices::DownloadCameraFile(camera, "/DCIM/100CANON", "IMG_0404.JPG", (out / "b.jpg").string()));
    // The temporary stream closes at the end of this statement, so "mine" is on disk before the
    // download is tried.
    std::ofstream(out / "c.jpg") << "mine";
    EXPECT_FALSE(devices::DownloadCameraFile(camera, "/DCIM/100CANON", "IMG_0001.JPG", (out / "c.jpg").string()));
    // A refused download must also leave the existing file's content as it was.
    EXPECT_EQ(FileBytes(out / "c.jpg"), "mine");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out))
        left.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.jpg", "c.jpg"})) << "no .part left behind";
}

TEST_F(CameraMemory, deletesAFileOnTheCamera)
{
    Picture("DCIM/100CANON/IMG_0001.JPG");
    Picture("DCIM/100CANON/IMG_0002.JPG");
    EXPECT_TRUE(devices::DeleteCameraFile(camera, "/DCIM/100CANON", "IMG_0001.JPG"));
    EXPECT_FALSE(fs::exists(root / "DCIM/100CANON/IMG_0001.JPG"));
    EXPECT_TRUE(fs::exists(root / "DCIM/100CANON/IMG_0002.JPG"));
    // Deleting the same file again has to report failure, not count its absence as success.
    EXPECT_FALSE(devices::DeleteCameraFile(camera, "/DCIM/100CANON", "IMG_0001.JPG")) << "gone already";
}

TEST(DetectedCameras, leaveOutMountedVolumesAndTakeTheTestsOwn)
{
    // The entry on a "disk:" port is the one to be dropped; the two "usb:" entries stay in their
    // order.
    const std::vector<devices::CameraEntry> found = devices::WithoutVolumes(
        {{"Canon EOS 600D", "usb:001,007"}, {"Mass Storage Camera", "disk:/media/card"}, {"Nokia", "usb:002,003"}});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].port, "usb:001,007");
    EXPECT_EQ(found[1].port, "usb:002,003");
    // This uses the same kind of "disk:" port that was filtered out above, showing that a list set
    // for tests is returned with such entries kept.
    devices::SetCamerasForTests(std::vector<devices::CameraEntry>{{kBrowseModel, "disk:/media/card"}});
    ASSERT_EQ(devices::DetectedCameras().size(), 1u);
    EXPECT_EQ(devices::DetectedCameras()[0].port, "disk:/media/card");
    devices::SetCamerasForTests(std::nullopt);
}

// SANE's test backend, chosen by a dll.conf of the test's own, as
// scanimage -L lists it.
TEST(SaneScanners, areTheTestBackendsDevicesAsScanimageListsThem)
{
    // A private configuration folder naming only the test backend keeps scanners attached to the
    // machine out of the result.
    const fs::path config = fs::temp_directory_path() / ("lumio-sane-" + std::to_string(std::random_device{}()));
    fs::create_directories(config);
    std::ofstream(config / "dll.conf") << "test\n";
    ::setenv("SANE_CONFIG_DIR", config.c_str(), 1);
    const std::vector<devices::ScannerEntry> scanners = devices::ListScanners();
    // Runs while SANE_CONFIG_DIR is still set, so that scanimage reads the same dll.conf as
    // ListScanners did.
    const std::string listed = CommandOutput("scanimage -L 2>/dev/null");
    ::unsetenv("SANE_CONFIG_DIR");
    fs::remove_all(config);
    // Without this, an empty list would pass, as the loop below would check nothing.
    ASSERT_FALSE(scanners.empty());
    for (const devices::ScannerEntry& scanner : scanners)
    {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "test:".
        EXPECT_EQ(scanner.name.rfind("test:", 0), 0u) << scanner.name;
        // scanimage prints a name between a backtick and an apostrophe. Including both makes the
        // whole name match, so "test:1" is not found inside "test:10".
        EXPECT_NE(listed.find("`" + scanner.name + "'"), std::string::npos) << listed;
    }
}
} // namespace
} // namespace camera_files_test
