// The blobs of stored thumbnails: JPEG files other programs read, PNG and
// packed-DIB blobs that give back the very pixels, and the fitting of a
// stored thumbnail into a size.
#include "Common/catalog/ThumbnailBlob.h"

#include "CatalogTestSupport.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace thumbnail_blob_test {

using namespace thumbtest;

namespace
{
class AThumbnailBlob : public cattest::CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        LoadPlugIns();
    }
    std::string WriteBlob(const std::vector<BYTE>& blob, const char* name)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
        return path;
    }
};

TEST_F(AThumbnailBlob, ofQuality90IsAJpegFileThatDjpegDecodesToTheStoredSizeAsCloseAsCjpegsOwn)
{
    // Real photographs reduced to a preview; the peer encodes the same
    // pixels at the same quality with full colour detail.
    struct Case
    {
        const char* path;
        double floorDb; // the least closeness asked of any thumbnail store
    };
    const Case cases[] = {
        {kCameraPhoto, 40.0},
        {kFlower, 30.0}, // fine petal detail: no JPEG of quality 90 comes near 40 dB
    };
    for (const Case& c : cases)
    {
        const CDIBPtr source = Decode(c.path, 240);
        ASSERT_FALSE(source.IsNull()) << c.path;
        ASSERT_EQ(std::max(source->GetWidth(), source->GetHeight()), 240) << c.path;
        std::vector<BYTE> blob;
        ASSERT_TRUE(EncodeThumbnailBlob(source, blob, THUMB_STORED_QUALITY)) << c.path;
        const std::string ours = WriteBlob(blob, "ours.jpg");
        ASSERT_EQ(std::system(("djpeg -pnm -outfile '" + root + "/ours.ppm' '" + ours + "'").c_str()), 0);
        Ppm read;
        ASSERT_TRUE(ReadPpm(root + "/ours.ppm", read)) << c.path;
        ASSERT_EQ(read.width, source->GetWidth()) << c.path;
        ASSERT_EQ(read.height, source->GetHeight()) << c.path;
        ASSERT_TRUE(WritePpm(source, root + "/source.ppm"));
        ASSERT_EQ(std::system(("cjpeg -quality 90 -sample 1x1 -outfile '" + root + "/peer.jpg' '" + root +
                               "/source.ppm' && djpeg -pnm -outfile '" + root + "/peer.ppm' '" + root + "/peer.jpg'")
                                  .c_str()),
                  0);
        Ppm peer;
        ASSERT_TRUE(ReadPpm(root + "/peer.ppm", peer)) << c.path;
        const double ourDb = Psnr(source, read), peerDb = Psnr(source, peer);
        RecordProperty(std::string("psnr_") + (c.floorDb > 35 ? "camera" : "flower"),
                       std::to_string(ourDb) + " vs cjpeg " + std::to_string(peerDb));
        EXPECT_GE(ourDb, c.floorDb) << c.path;
        EXPECT_GE(ourDb, peerDb - 0.25) << c.path << ": cjpeg's file is closer";
    }
}

TEST_F(AThumbnailBlob, ofALowerQualityIsASmallerJpegFile)
{
    const CDIBPtr source = Decode(kFlower, 240);
    ASSERT_FALSE(source.IsNull());
    std::vector<BYTE> high, low;
    ASSERT_TRUE(EncodeThumbnailBlob(source, high, THUMB_STORED_QUALITY));
    ASSERT_TRUE(EncodeThumbnailBlob(source, low, 30));
    EXPECT_LT(low.size(), high.size());
}

TEST_F(AThumbnailBlob, ofPngOrPackedDibGivesBackTheVeryPixels)
{
    struct Case
    {
        const char* what;
        CDIBPtr picture;
        int quality;
    };
    const Case cases[] = {
        {"photo as PNG", Decode(kFlower, 240), THUMB_BLOB_PNG},
        {"photo as packed DIB", Decode(kFlower, 240), THUMB_BLOB_PACKED_DIB},
        {"odd width as PNG", Pattern(37, 11), THUMB_BLOB_PNG},
        {"odd width as packed DIB", Pattern(37, 11), THUMB_BLOB_PACKED_DIB},
    };
    for (const Case& c : cases)
    {
        ASSERT_FALSE(c.picture.IsNull()) << c.what;
        std::vector<BYTE> blob;
        ASSERT_TRUE(EncodeThumbnailBlob(c.picture, blob, c.quality)) << c.what;
        CDIBPtr back;
        ASSERT_TRUE(DecodeThumbnailBlob(blob.data(), DWORD(blob.size()), back, c.quality)) << c.what;
        ASSERT_FALSE(back.IsNull()) << c.what;
        EXPECT_EQ(DifferentPixels(c.picture, back), 0) << c.what;
    }
}

TEST_F(AThumbnailBlob, ofPackedDibHasTheHeaderTableAndRowsLength)
{
    const CDIBPtr picture = Pattern(37, 11);
    std::vector<BYTE> blob;
    ASSERT_TRUE(EncodeThumbnailBlob(picture, blob, THUMB_BLOB_PACKED_DIB));
    const size_t stride = ((37 * 24 + 31) / 32) * 4;
    EXPECT_EQ(blob.size(), 40 + stride * 11);
}

TEST_F(AThumbnailBlob, thatIsEmptyOrOfAnotherKindIsNoPicture)
{
    const CDIBPtr marker = Pattern(3, 3);
    std::vector<BYTE> png;
    ASSERT_TRUE(EncodeThumbnailBlob(Pattern(8, 8), png, THUMB_BLOB_PNG));
    const BYTE garbage[64] = {1, 2, 3};
    struct Case
    {
        const char* what;
        const BYTE* data;
        DWORD length;
        int quality;
    };
    const Case cases[] = {
        {"no data", nullptr, 10, THUMB_STORED_QUALITY},
        {"length 0", png.data(), 0, THUMB_STORED_QUALITY},
        {"PNG bytes read as JPEG", png.data(), DWORD(png.size()), THUMB_STORED_QUALITY},
        {"a cut PNG", png.data(), 20, THUMB_BLOB_PNG},
        {"garbage as packed DIB", garbage, sizeof garbage, THUMB_BLOB_PACKED_DIB},
        {"a header alone as packed DIB", garbage, 12, THUMB_BLOB_PACKED_DIB},
    };
    for (const Case& c : cases)
    {
        CDIBPtr picture = marker;
        EXPECT_FALSE(DecodeThumbnailBlob(c.data, c.length, picture, c.quality)) << c.what;
        EXPECT_TRUE(picture == marker) << c.what << ": the picture was replaced";
    }
}

TEST_F(AThumbnailBlob, isNotMadeOfAnEmptyPicture)
{
    std::vector<BYTE> blob{7};
    for (int quality : {THUMB_BLOB_PACKED_DIB, THUMB_BLOB_PNG, THUMB_STORED_QUALITY})
    {
        EXPECT_FALSE(EncodeThumbnailBlob(CDIBPtr(), blob, quality)) << quality;
        EXPECT_EQ(blob.size(), 1u) << quality;
    }
}

TEST_F(AThumbnailBlob, encodingLeavesNoTemporaryFileBehind)
{
    const std::string temp = win32::UserTempDir();
    auto count = [&temp] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(temp))
            n += e.path().filename().string().rfind("vor", 0) == 0 ? 1 : 0;
        return n;
    };
    const int before = count();
    std::vector<BYTE> blob;
    ASSERT_TRUE(EncodeThumbnailBlob(Pattern(16, 16), blob, THUMB_STORED_QUALITY));
    ASSERT_TRUE(EncodeThumbnailBlob(Pattern(16, 16), blob, THUMB_BLOB_PNG));
    EXPECT_EQ(count(), before);
}

TEST(AThumbnailFit, scalesDownByTheSmallerRatioAndKeepsEachSideAtLeastOne)
{
    LoadPlugIns();
    struct Case
    {
        int width, height, boxWidth, boxHeight, wantWidth, wantHeight;
    };
    const Case cases[] = {
        {240, 160, 120, 120, 120, 80}, // landscape into a square
        {160, 240, 120, 120, 80, 120}, // portrait into a square
        {1000, 3, 10, 10, 10, 1},      // very wide: height stays 1
        {3, 1000, 10, 10, 1, 10},      // very tall: width stays 1
        {100, 50, 100, 50, 100, 50},   // fits exactly
        {60, 40, 120, 120, 60, 40},    // smaller: never enlarged
    };
    for (const Case& c : cases)
    {
        const CDIBPtr source = Pattern(c.width, c.height);
        const CDIBPtr fitted = ShrinkThumbnailToFit(source, c.boxWidth, c.boxHeight, 2);
        ASSERT_FALSE(fitted.IsNull()) << c.width << "x" << c.height;
        EXPECT_EQ(fitted->GetWidth(), c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fitted->GetHeight(), c.wantHeight) << c.width << "x" << c.height;
    }
    const CDIBPtr small = Pattern(60, 40);
    EXPECT_TRUE(ShrinkThumbnailToFit(small, 120, 120, 2) == small) << "a smaller picture is handed back as it is";
}
} // namespace

} // namespace thumbnail_blob_test
