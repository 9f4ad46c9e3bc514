// An asset's develop settings for a camera raw file: the text with its
// developed size stamped in the RPP column and the raw plug-in's companion
// (read back by exiftool), the developed state, regeneration, and a failed
// write that leaves the row as it was.
#include "Common/imaging/DevelopGeometry.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "Common/metadata/tests/MetadataTestSupport.h"
#include "RowCatalog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

namespace
{
constexpr const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::u16string Settings(const std::u16string& items)
{
    return u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters>" + items + u"</parameters></command>";
}

const std::u16string kTurnedAndCropped =
    u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">1</int><int id=\"Crop.Active\">1</int>"
    u"<float id=\"Crop.Left\">0.000000</float><float id=\"Crop.Top\">0.000000</float>"
    u"<float id=\"Crop.Right\">0.500000</float><float id=\"Crop.Bottom\">0.250000</float>";
const std::u16string kExposureOnly = u"<int id=\"Exposure.Active\">1</int><float id=\"Exposure.Exposure\">0.500000</float>";

class AnAssetsDevelopSettings : public ::testing::Test
{
protected:
    AnAssetsDevelopSettings()
    {
        CreateDIBFactory();
        LoadStandardPlugIns();
        catalog.Initialize();
    }
    // A copy of the camera raw file the catalog holds a row of.
    DirEntryRefCountPtr Raw(const std::string& name)
    {
        const std::string file = scratch.Path(name);
        std::filesystem::copy_file(kCameraRaw, file);
        catalog.AddRow(catalog.FolderIdOf(scratch.path), name);
        DirEntryRefCountPtr e = catalog.GetDirEntry(W(file).c_str());
        e->GetAsset()->GetAssetID(1);
        catalog.ClearCalls();
        return e;
    }
    std::string Companion(const std::string& stem) const { return scratch.Path(stem + ".xmp"); }
    std::string Exiftool(const std::string& tag, const std::string& file) const
    {
        std::string out = Capture("exiftool -s3 -" + tag + " " + Quote(file));
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    MetadataTexts texts;
    ScratchFolder scratch;
    RowCatalog catalog;
};
} // namespace

TEST_F(AnAssetsDevelopSettings, stampTheDevelopedSizeIntoTheCompanionThatExiftoolReads)
{
    const DirEntryRefCountPtr e = Raw("IMG_1.CR2");
    CAsset* asset = e->GetAsset();
    // The raw file's full size, as its decoder reports it.
    Image image(W(scratch.Path("IMG_1.CR2")).c_str(), u"test");
    image.SetUseDevelopSize(false);
    ASSERT_TRUE(image.ReadInfo());
    const int width = image.GetWidth(0), height = image.GetHeight(0);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);

    const std::u16string text = Settings(kTurnedAndCropped);
    ASSERT_TRUE(asset->SetDevelopSettings({.text = text.c_str(), .regenerate = false}));
    // Turned a quarter, then half the new width and a quarter of the new height.
    const std::string dpp = Exiftool("XMP-lumio:Dpp", Companion("IMG_1"));
    int stampedWidth = 0, stampedHeight = 0;
    ASSERT_TRUE(GetCroppedRotatedSize(W(dpp).c_str(), &stampedWidth, &stampedHeight)) << dpp;
    EXPECT_EQ(stampedWidth, int(height * 0.5 + 0.5));
    EXPECT_EQ(stampedHeight, int(width * 0.25 + 0.5));
    EXPECT_NE(dpp.find("<int id=\"Rotation.Rotate90\">1</int>"), std::string::npos) << "the settings themselves stay";
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("IMG_1.CR2.xmp")));
    // The row: the same text, developed, stored.
    EXPECT_EQ(N(asset->GetDevelopSettings(AccessCached)), dpp);
    bool developed = false;
    ASSERT_TRUE(asset->IsDeveloped(developed, AccessCached));
    EXPECT_TRUE(developed);
    ASSERT_GE(catalog.Count("update"), 1);
    EXPECT_TRUE(catalog.Calls().back().mask[1] & AssetColumn2::Developed);
    EXPECT_EQ(N(catalog.Row(asset->GetAssetID()).rpp), dpp);
    EXPECT_EQ(catalog.Row(asset->GetAssetID()).developed, RowYes);
}

TEST_F(AnAssetsDevelopSettings, keepATextWithoutCropOrRotationAsItIs)
{
    const DirEntryRefCountPtr e = Raw("IMG_2.CR2");
    const std::u16string text = Settings(kExposureOnly);
    ASSERT_TRUE(e->GetAsset()->SetDevelopSettings({.text = text.c_str(), .regenerate = false}));
    EXPECT_EQ(W(Exiftool("XMP-lumio:Dpp", Companion("IMG_2"))), text);
}

TEST_F(AnAssetsDevelopSettings, clearTheRppUsedFlagWhenRegeneratingAndRemoveSettingsWithAnEmptyText)
{
    const DirEntryRefCountPtr e = Raw("IMG_3.CR2");
    CAsset* asset = e->GetAsset();
    const std::u16string text = Settings(kExposureOnly);
    ASSERT_TRUE(asset->SetDevelopSettings({.text = text.c_str(), .regenerate = true}));
    asset->Lock();
    EXPECT_EQ(asset->GetRecord()->rppUsed, RowNo);
    asset->Unlock();
    ASSERT_TRUE(asset->SetDevelopSettings({.text = u"", .regenerate = false}));
    bool developed = true;
    ASSERT_TRUE(asset->IsDeveloped(developed, AccessCached));
    EXPECT_FALSE(developed);
    EXPECT_EQ(asset->GetDevelopSettings(AccessCached).GetLength(), 0);
}

TEST_F(AnAssetsDevelopSettings, leaveTheRowAsItWasWhenTheCompanionCannotBeWritten)
{
    const DirEntryRefCountPtr e = Raw("IMG_4.CR2");
    CAsset* asset = e->GetAsset();
    // A read-only companion: the own-kind writer refuses it.
    const std::string companion = Companion("IMG_4");
    { std::ofstream(companion) << "<x/>"; }
    ASSERT_EQ(::chmod(companion.c_str(), 0444), 0);
    const std::u16string text = Settings(kExposureOnly);
    EXPECT_FALSE(asset->SetDevelopSettings({.text = text.c_str(), .regenerate = false}));
    EXPECT_EQ(ReadAll(companion), std::vector<uint8_t>({'<', 'x', '/', '>'}));
    asset->Lock();
    EXPECT_FALSE(asset->GetRecord()->IsKnown(0, AssetColumn2::Rpp));
    EXPECT_FALSE(asset->GetRecord()->IsDirty(0, AssetColumn2::Rpp));
    EXPECT_EQ(asset->GetRecord()->rpp.GetLength(), 0);
    asset->Unlock();
    EXPECT_EQ(catalog.Count("update"), 0);
}

TEST_F(AnAssetsDevelopSettings, refuseAFormatTheEncodersWrite)
{
    const std::string file = scratch.Path("photo.jpg");
    ASSERT_EQ(Shell("convert -size 8x8 xc:navy " + Quote(file)), 0);
    const DirEntryRefCountPtr e = catalog.GetDirEntry(W(file).c_str());
    const std::u16string text = Settings(kExposureOnly);
    EXPECT_FALSE(e->GetAsset()->SetDevelopSettings({.text = text.c_str(), .regenerate = false}));
    EXPECT_FALSE(std::filesystem::exists(file + ".xmp"));
}
