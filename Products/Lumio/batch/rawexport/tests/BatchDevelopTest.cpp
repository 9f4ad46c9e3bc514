// The develop dialog's apply phase on a camera JPEG: a preset's groups over
// the picture's stored settings, with the default crop for its size.
#include "Products/Lumio/batch/rawexport/BatchRawProcessing.h"

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "BrowseTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace batchdeveloptest
{
namespace fs = std::filesystem;
using browsetest::W;
const std::string kJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg"; // 500 x 375

class TheBatchDevelopSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { browsetest::InitProcess(); }
    void SetUp() override
    {
        data.Initialize();
        fs::copy_file(kJpeg, folder.Path("camera.jpg"));
        entry = data.GetDirEntry(W(folder.Path("camera.jpg")).c_str());
        ASSERT_FALSE(entry.IsNull());
    }
    static CWideString Preset(const CDevelopParams& params)
    {
        CWideString text;
        DevelopParamsToXML(params, text);
        return text;
    }

    browsetest::PrivateRegistry registry;
    browsetest::ScratchFolder folder;
    CDataManager data{u"", 0};
    DirEntryRefCountPtr entry;
};

TEST_F(TheBatchDevelopSettings, takeThePresetWithTheDefaultCropForThePicturesSize)
{
    // A straightened picture gets the largest crop its corners leave covered.
    auto straightened = std::make_unique<CDevelopParams>();
    straightened->rotationActive = 1;
    straightened->rotationStraightenAngle = 5.0;
    const CWideString text = CBatchRawProcessing::SettingsWithPreset(entry, Preset(*straightened));
    ASSERT_GT(text.GetLength(), 0);
    auto stored = std::make_unique<CDevelopParams>();
    ASSERT_TRUE(DevelopParamsFromXML(text.GetText(), *stored));
    EXPECT_EQ(stored->rotationActive, 1);
    EXPECT_DOUBLE_EQ(stored->rotationStraightenAngle, 5.0);
    EXPECT_EQ(stored->cropActive, 1);
    EXPECT_GT(stored->cropLeft, 0.0);
    EXPECT_GT(stored->cropTop, 0.0);
    EXPECT_LT(stored->cropRight, 1.0);
    EXPECT_LT(stored->cropBottom, 1.0);
    // The picture's own proportion (500 x 375 is 4:3), the fractions being
    // of the straightened picture's bounding size.
    auto uncropped = std::make_unique<CDevelopParams>(*stored);
    uncropped->cropActive = 0;
    const SIZE box = CalcDevelopOutputSize(500, 375, DevelopSizeStandard, *uncropped);
    ASSERT_GT(box.cx, 500);
    const double ratio = (stored->cropRight - stored->cropLeft) * box.cx / ((stored->cropBottom - stored->cropTop) * box.cy);
    EXPECT_NEAR(ratio, 4.0 / 3.0, 0.02);

    // Without crop and geometry the settings carry no crop.
    auto plain = std::make_unique<CDevelopParams>();
    const CWideString untouched = CBatchRawProcessing::SettingsWithPreset(entry, Preset(*plain));
    auto read = std::make_unique<CDevelopParams>();
    ASSERT_TRUE(DevelopParamsFromXML(untouched.GetText(), *read));
    EXPECT_EQ(read->cropActive, 0);
    // A preset that does not read gives nothing to store.
    EXPECT_EQ(CBatchRawProcessing::SettingsWithPreset(entry, CWideString(u"not a document")).GetLength(), 0);
}
} // namespace batchdeveloptest
