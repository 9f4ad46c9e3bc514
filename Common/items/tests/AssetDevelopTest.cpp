// An asset's develop settings for a camera raw file: the text with its
// developed size stamped in the RPP column and the raw plug-in's companion
// (read back by exiftool), the developed state, regeneration, and a failed
// write that leaves the row as it was.
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "Common/metadata/tests/MetadataTestSupport.h"
#include "Common/plugins/OwnXmpProperties.h"
#include "RowCatalog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

namespace asset_develop_test {

namespace
{
constexpr const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string U8(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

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
    // A copy of the camera raw file the catalog has no row of.
    DirEntryRefCountPtr Uncatalogued(const std::string& name)
    {
        const std::string file = scratch.Path(name);
        std::filesystem::copy_file(kCameraRaw, file);
        DirEntryRefCountPtr e = catalog.GetDirEntry(W(file).c_str());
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

    // Writes the system's own develop properties into a file's companion
    // with exiftool, as another program would (a text that is empty is left
    // out).
    void ExiftoolCompanion(const std::string& stem, const std::string& dpp, const std::string& rppUsed)
    {
        const std::string config = ExiftoolConfig();
        std::string args;
        if (!dpp.empty())
            args += " " + Quote("-XMP-lumio:dpp=" + dpp);
        if (!rppUsed.empty())
            args += " -XMP-lumio:rawrppused=" + rppUsed;
        ASSERT_EQ(Shell("exiftool -config " + Quote(config) + " -q" + " -o " + Quote(Companion(stem)) + args), 0);
        ASSERT_TRUE(std::filesystem::exists(Companion(stem)));
    }
    // The exiftool configuration that names the system's own XMP
    // properties.
    std::string ExiftoolConfig()
    {
        const std::string config = scratch.Path("lumio.cfg");
        std::ofstream(config) << "%Image::ExifTool::UserDefined = ('Image::ExifTool::XMP::Main' => { lumio => {\n"
                                 "  SubDirectory => { TagTable => 'Image::ExifTool::UserDefined::lumio' } } });\n"
                                 "%Image::ExifTool::UserDefined::lumio = (\n"
                                 "  GROUPS => { 0 => 'XMP', 1 => 'XMP-lumio', 2 => 'Image' },\n"
                                 "  NAMESPACE => { 'lumio' => '" LUMIO_XMP_NAMESPACE "' },\n"
                                 "  WRITABLE => 'string', dpp => { Writable => 'lang-alt' },\n"
                                 "  rawrppused => { }, image_edited => { });\n"
                                 "1;\n";
        return config;
    }
    static BYTE RowRppUsed(CAsset* asset)
    {
        asset->Lock();
        const BYTE value = asset->GetRecord()->rppUsed;
        asset->Unlock();
        return value;
    }

    MetadataTexts texts;
    ScratchFolder scratch;
    RowCatalog catalog;
};
} // namespace

TEST_F(AnAssetsDevelopSettings, readTheSettingsAndTheRppUsedFlagExiftoolWroteIntoTheCompanion)
{
    const std::u16string text = Settings(kExposureOnly);
    struct Case
    {
        int access;
        int updates; // access 4 writes the row it read
    };
    for (const Case c : {Case{AccessFile, 0}, Case{AccessFileAndStore, 1}})
    {
        SCOPED_TRACE(c.access);
        const std::string stem = "IMG_R" + std::to_string(c.access);
        const DirEntryRefCountPtr e = Raw(stem + ".CR2");
        ExiftoolCompanion(stem, U8(text), "True");
        CAsset* asset = e->GetAsset();
        EXPECT_EQ(N(asset->GetDevelopSettings(c.access)), U8(text));
        EXPECT_EQ(catalog.Count("update"), c.updates);
        EXPECT_EQ(catalog.Count("fetch"), 0) << "the file only";
        if (c.updates)
        {
            EXPECT_TRUE(catalog.Calls().back().mask[1] & AssetColumn2::Rpp);
            EXPECT_EQ(N(catalog.Row(asset->GetAssetID()).rpp), U8(text));
        }
        bool used = false;
        ASSERT_TRUE(asset->GetRppUsed(used, c.access));
        EXPECT_TRUE(used);
        // Field values answer through the same operations.
        MetadataValue value;
        CWideString read;
        ASSERT_TRUE(asset->GetMetadataValue(25, value, AccessCached));
        ASSERT_TRUE(value.GetString(read));
        EXPECT_EQ(N(read), U8(text));
        double flag = 0;
        ASSERT_TRUE(asset->GetNumber(30, &flag, AccessCached));
        EXPECT_EQ(flag, 1);
    }
}

TEST_F(AnAssetsDevelopSettings, leaveAFileWithoutSettingsKnownAndEmptyAndItsFlagOff)
{
    const DirEntryRefCountPtr e = Raw("IMG_N.CR2");
    CAsset* asset = e->GetAsset();
    EXPECT_EQ(asset->GetDevelopSettings(AccessFileAndStore).GetLength(), 0);
    ASSERT_EQ(catalog.Count("update"), 1);
    EXPECT_TRUE(catalog.Calls().back().mask[1] & AssetColumn2::Rpp) << "the empty text is written";
    asset->Lock();
    EXPECT_TRUE(asset->GetRecord()->IsKnown(0, AssetColumn2::Rpp));
    asset->Unlock();
    bool used = true;
    ASSERT_TRUE(asset->GetRppUsed(used, AccessFile));
    EXPECT_FALSE(used);
    EXPECT_EQ(RowRppUsed(asset), RowNo);
    EXPECT_FALSE(std::filesystem::exists(Companion("IMG_N"))) << "reading writes nothing";
}

TEST_F(AnAssetsDevelopSettings, answerFromTheCatalogBeforeTheFileByAccess)
{
    const std::u16string inFile = Settings(kExposureOnly);
    const std::u16string inCatalog = Settings(kTurnedAndCropped);
    struct Case
    {
        int access;
        bool rowInCatalog;
        bool fromCatalog; // else from the file
        int fetches;
    };
    const Case cases[] = {
        {AccessCatalog, true, true, 1},  {AccessDefault, true, true, 1}, {AccessReload, true, true, 1},
        {AccessDefault, false, false, 1}, {AccessCatalog, false, false, 1}, {AccessCached, true, false, 0},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::string stem = "IMG_C" + std::to_string(n++);
        const DirEntryRefCountPtr e = c.rowInCatalog ? Raw(stem + ".CR2") : Uncatalogued(stem + ".CR2");
        CAsset* asset = e->GetAsset();
        ExiftoolCompanion(stem, U8(inFile), "");
        if (c.rowInCatalog)
            catalog.Row(asset->GetAssetID()).rpp = CWideString(inCatalog.c_str());
        const CWideString got = asset->GetDevelopSettings(c.access);
        EXPECT_EQ(catalog.Count("fetch"), c.fetches);
        if (c.access == AccessCached)
        {
            EXPECT_EQ(got.GetLength(), 0) << "the row as it is";
        }
        else if (c.fromCatalog)
        {
            EXPECT_EQ(N(got), U8(inCatalog));
        }
        else if (c.access == AccessCatalog)
        {
            EXPECT_EQ(got.GetLength(), 0) << "access 1 never reads the file";
        }
        else
        {
            EXPECT_EQ(N(got), U8(inFile));
        }
    }
}

TEST_F(AnAssetsDevelopSettings, writeTheRppUsedFlagIntoTheCompanionByModeOrChangeNothingWhenThatFails)
{
    const DirEntryRefCountPtr e = Raw("IMG_U.CR2");
    CAsset* asset = e->GetAsset();
    ASSERT_TRUE(asset->SetRppUsed(true, /*mode=*/0));
    EXPECT_EQ(Exiftool("XMP-lumio:Rawrppused", Companion("IMG_U")), "True");
    EXPECT_EQ(RowRppUsed(asset), RowYes);
    ASSERT_EQ(catalog.Count("update"), 1);
    EXPECT_TRUE(catalog.Calls().back().mask[1] & AssetColumn2::RppUsed);
    EXPECT_EQ(catalog.Row(asset->GetAssetID()).rppUsed, RowYes);

    // Mode 2 marks only; the file still says what mode 0 wrote.
    catalog.ClearCalls();
    ASSERT_TRUE(asset->SetRppUsed(false, /*mode=*/2));
    EXPECT_EQ(catalog.Count("update"), 0);
    EXPECT_EQ(RowRppUsed(asset), RowNo);
    bool used = false;
    ASSERT_TRUE(asset->GetRppUsed(used, AccessFile));
    EXPECT_TRUE(used) << "read back from the companion";
    // Mode 1 stores without touching the file.
    ASSERT_TRUE(asset->SetRppUsed(false, /*mode=*/2));
    ASSERT_TRUE(asset->SetRppUsed(false, /*mode=*/1));
    EXPECT_EQ(catalog.Count("update"), 1);
    EXPECT_EQ(Exiftool("XMP-lumio:Rawrppused", Companion("IMG_U")), "True");
    EXPECT_FALSE(asset->SetRppUsed(true, /*mode=*/3));

    // A companion that cannot be written: nothing changes.
    ASSERT_EQ(::chmod(Companion("IMG_U").c_str(), 0444), 0);
    const std::vector<uint8_t> before = ReadAll(Companion("IMG_U"));
    catalog.ClearCalls();
    EXPECT_FALSE(asset->SetRppUsed(true, /*mode=*/0));
    EXPECT_EQ(ReadAll(Companion("IMG_U")), before);
    EXPECT_EQ(RowRppUsed(asset), RowNo);
    EXPECT_EQ(catalog.Count("update"), 0);
}

TEST_F(AnAssetsDevelopSettings, deleteTheStaleDevelopedOutputWhenRegeneratingAndDropTheCachedPictures)
{
    const DirEntryRefCountPtr e = Raw("IMG_D.CR2");
    const std::string outputFolder = scratch.Path(N(GetDevelopedFolderName()));
    std::filesystem::create_directory(outputFolder);
    const std::string output = outputFolder + "/IMG_D.CR2.jpg";
    ASSERT_EQ(Shell("convert -size 8x8 xc:gray " + Quote(output)), 0);
    const DirEntryRefCountPtr outputEntry = catalog.GetDirEntry(W(output).c_str());
    CDataCache cache;
    CDIBPtr picture;
    {
        CDIBFactoryLock factory;
        picture = factory->GetDIB(8, 8, 24, 0, nullptr, nullptr, FALSE);
    }
    ASSERT_FALSE(picture.IsNull());
    ASSERT_TRUE(cache.Put(e, picture, TRUE, FALSE));
    ASSERT_TRUE(cache.Put(outputEntry, picture, TRUE, FALSE));
    ASSERT_EQ(cache.GetItemEntryCount(e->GetUniqueID()), 1);

    // Without regenerating the output stays; the entry's pictures go.
    const std::u16string text = Settings(kExposureOnly);
    ASSERT_TRUE(e->GetAsset()->SetDevelopSettings({.text = text.c_str(), .entry = e, .cache = &cache}));
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(cache.GetItemEntryCount(e->GetUniqueID()), 0);
    EXPECT_EQ(cache.GetItemEntryCount(outputEntry->GetUniqueID()), 1);

    ASSERT_TRUE(cache.Put(e, picture, TRUE, FALSE));
    ASSERT_TRUE(e->GetAsset()->SetDevelopSettings(
        {.text = text.c_str(), .entry = e, .cache = &cache, .regenerate = true}));
    EXPECT_FALSE(std::filesystem::exists(output)) << "made from the old settings";
    EXPECT_EQ(cache.GetItemEntryCount(outputEntry->GetUniqueID()), 0);
    EXPECT_EQ(cache.GetItemEntryCount(e->GetUniqueID()), 0);
    EXPECT_EQ(RowRppUsed(e->GetAsset()), RowNo);

    // The service resets the flag through the entry when asked.
    ASSERT_TRUE(e->GetAsset()->SetRppUsed(true, /*mode=*/1));
    EXPECT_TRUE(ForgetDevelopedOutput(e, &cache, /*resetRppUsed=*/true));
    EXPECT_EQ(RowRppUsed(e->GetAsset()), RowNo);
}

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

TEST_F(AnAssetsDevelopSettings, stampTheDevelopedSizeOfAFlatDocumentTurnedAQuarter)
{
    // The older flat layout: the exposure in hundredths, the turn in degrees.
    const DirEntryRefCountPtr e = Raw("IMG_3.CR2");
    const std::u16string flat = Settings(u"<int id=\"ExposureCompensationAmount\">50</int>"
                                         u"<int id=\"Rotation\">90</int>");
    ASSERT_TRUE(e->GetAsset()->SetDevelopSettings({.text = flat.c_str(), .regenerate = false}));
    const std::string dpp = Exiftool("XMP-lumio:Dpp", Companion("IMG_3"));
    int width = 0, height = 0;
    ASSERT_TRUE(GetCroppedRotatedSize(W(dpp).c_str(), &width, &height)) << dpp;
    // The camera file is 3522 by 2348, turned upright.
    EXPECT_EQ(width, 2348);
    EXPECT_EQ(height, 3522);
    EXPECT_NE(dpp.find("<int id=\"ExposureCompensationAmount\">50</int>"), std::string::npos) << dpp;
}

// A perspective correction is stamped too: the bounding size of its
// quadrilateral, as the develop processor makes it.
TEST_F(AnAssetsDevelopSettings, stampTheDevelopedSizeOfAPerspectiveCorrection)
{
    const DirEntryRefCountPtr e = Raw("IMG_3.CR2");
    auto params = std::make_unique<CDevelopParams>();
    params->perspectiveActive = 1;
    params->perspectiveVertical = 20;
    CWideString text;
    DevelopParamsToXML(*params, text);
    ASSERT_TRUE(e->GetAsset()->SetDevelopSettings({.text = text.GetText(), .regenerate = false}));
    const std::string dpp = Exiftool("XMP-lumio:Dpp", Companion("IMG_3"));
    int width = 0, height = 0;
    ASSERT_TRUE(GetCroppedRotatedSize(W(dpp).c_str(), &width, &height)) << dpp;
    POINT quad[4];
    SIZE size;
    PerspectiveQuad(quad, 3522, 2348, *params, &size);
    EXPECT_EQ(width, size.cx);
    EXPECT_EQ(height, size.cy);
    EXPECT_NE(size.cx, 3522) << "the correction widens the frame";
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

// ---- pictures edited in place ---------------------------------------------------------------------

namespace
{
class AnEditedPicturesOriginal : public AnAssetsDevelopSettings
{
protected:
    // A JPEG that ImageMagick made, catalogued, with its kept original when
    // asked.
    DirEntryRefCountPtr Photo(const std::string& name, bool keptOriginal)
    {
        const std::string file = scratch.Path(name);
        EXPECT_EQ(Shell("convert -size 8x8 xc:olive " + Quote(file)), 0);
        if (keptOriginal)
        {
            std::filesystem::create_directories(scratch.Path(N(GetOriginalsFolderName())));
            std::filesystem::copy_file(file, Original(name));
        }
        catalog.AddRow(catalog.FolderIdOf(scratch.path), name);
        DirEntryRefCountPtr e = catalog.GetDirEntry(W(file).c_str());
        e->GetAsset()->GetAssetID(1);
        catalog.ClearCalls();
        return e;
    }
    std::string Original(const std::string& name) const
    {
        return scratch.Path(N(GetOriginalsFolderName()) + "/" + name);
    }
    static BYTE Column(CAsset* asset, BYTE CEntryAssetRec::*column)
    {
        asset->Lock();
        const BYTE value = asset->GetRecord()->*column;
        asset->Unlock();
        return value;
    }
};
} // namespace

TEST_F(AnEditedPicturesOriginal, keepsTheDevelopSettingsInTheCompanionOfTheKeptOriginal)
{
    const std::u16string text = Settings(kExposureOnly);
    // Without an originals folder there is nowhere to keep them.
    const DirEntryRefCountPtr bare = Photo("bare.jpg", false);
    EXPECT_FALSE(bare->GetAsset()->SetDevelopSettings({.text = text.c_str()}));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("bare.jpg.xmp")));

    const DirEntryRefCountPtr e = Photo("photo.jpg", true);
    CAsset* asset = e->GetAsset();
    const std::vector<uint8_t> picture = ReadAll(scratch.Path("photo.jpg"));
    ASSERT_TRUE(asset->SetDevelopSettings({.text = text.c_str()}));
    const std::string companion = Original("photo.jpg") + ".xmp";
    EXPECT_EQ(W(Exiftool("XMP-lumio:Dpp", companion)), text);
    EXPECT_EQ(Exiftool("XMP-lumio:Image_edited", companion), "False");
    EXPECT_EQ(ReadAll(scratch.Path("photo.jpg")), picture) << "the picture itself is not touched";
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("photo.jpg.xmp")));
    EXPECT_EQ(Column(asset, &CEntryAssetRec::developed), RowYes);
    EXPECT_EQ(Column(asset, &CEntryAssetRec::imageEdited), RowNo);
    EXPECT_EQ(catalog.Row(asset->GetAssetID()).imageEdited, RowNo) << "stored";

    CWideString kept;
    ASSERT_TRUE(asset->GetOriginalDevelopSettings(kept));
    EXPECT_EQ(N(kept), U8(text));
    bool developed = false, edited = true;
    ASSERT_TRUE(asset->IsDeveloped(developed, AccessFile));
    EXPECT_TRUE(developed);
    ASSERT_TRUE(asset->IsImageEdited(edited, AccessFile));
    EXPECT_FALSE(edited);

    // Removing them deletes the companion: kept without settings, the
    // picture was edited by hand.
    ASSERT_TRUE(asset->SetDevelopSettings({.text = u""}));
    EXPECT_FALSE(std::filesystem::exists(companion));
    EXPECT_TRUE(std::filesystem::exists(Original("photo.jpg")));
    EXPECT_EQ(Column(asset, &CEntryAssetRec::developed), RowNo);
    ASSERT_TRUE(asset->IsImageEdited(edited, AccessFile));
    EXPECT_TRUE(edited);
    EXPECT_FALSE(asset->GetOriginalDevelopSettings(kept));
}

TEST_F(AnEditedPicturesOriginal, readsTheEditedFlagExiftoolWroteAndCountsNoOriginalAsUnedited)
{
    const DirEntryRefCountPtr e = Photo("harbour.jpg", true);
    ASSERT_EQ(Shell("exiftool -config " + Quote(ExiftoolConfig()) + " -q" + " -o " + Quote(Original("harbour.jpg") + ".xmp") +
                    " -XMP-lumio:image_edited=True"),
              0);
    bool edited = false;
    ASSERT_TRUE(e->GetAsset()->IsImageEdited(edited, AccessFileAndStore));
    EXPECT_TRUE(edited);
    EXPECT_EQ(catalog.Row(e->GetAsset()->GetAssetID()).imageEdited, RowYes);

    const DirEntryRefCountPtr plain = Photo("plain.jpg", false);
    edited = true;
    ASSERT_TRUE(plain->GetAsset()->IsImageEdited(edited, AccessFile));
    EXPECT_FALSE(edited);
    EXPECT_EQ(Column(plain->GetAsset(), &CEntryAssetRec::imageEdited), RowNo);

    // A camera file is never edited in place.
    const DirEntryRefCountPtr raw = Raw("IMG_E.CR2");
    edited = true;
    ASSERT_TRUE(raw->GetAsset()->IsImageEdited(edited, AccessFile));
    EXPECT_FALSE(edited);
    EXPECT_TRUE(raw->GetAsset()->SetImageEdited(true, /*mode=*/0));
    EXPECT_EQ(Column(raw->GetAsset(), &CEntryAssetRec::imageEdited), RowUnknown);
}

TEST_F(AnEditedPicturesOriginal, removesTheCompanionOfAnOriginalThatIsGoneOnlyWhenAsked)
{
    const DirEntryRefCountPtr e = Photo("gull.jpg", true);
    CAsset* asset = e->GetAsset();
    const std::u16string text = Settings(kExposureOnly);
    ASSERT_TRUE(asset->SetDevelopSettings({.text = text.c_str()}));
    const std::string companion = Original("gull.jpg") + ".xmp";
    ASSERT_TRUE(std::filesystem::exists(companion));
    std::filesystem::remove(Original("gull.jpg"));

    bool developed = true;
    ASSERT_TRUE(asset->IsDeveloped(developed, AccessFile));
    EXPECT_FALSE(developed);
    EXPECT_TRUE(std::filesystem::exists(companion));
    catalog.ClearCalls();
    ASSERT_TRUE(asset->IsDeveloped(developed, AccessCached, /*removeOrphans=*/true));
    EXPECT_FALSE(developed);
    EXPECT_FALSE(std::filesystem::exists(companion));
    EXPECT_EQ(catalog.Count("update"), 1) << "removing orphans reads the file and writes the row";
}

} // namespace asset_develop_test
