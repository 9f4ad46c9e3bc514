// An asset's kind tests, its cached picture, image type and metadata kinds,
// the picture's columns by access against a catalog that records its calls,
// a listing's facts, the sound file and the texts made from them, on files
// ImageMagick made and a camera file from a Debian package.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileFolder.h"
#include "Common/items/VirtualFolder.h"
#include "Common/items/ItemsTexts.h"
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/TextConvert.h"
#include "Common/metadata/LookupList.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "RowCatalog.h"
#include "LoadedItemsTexts.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace asset_facts_test {

namespace
{
constexpr const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AnAssetsFacts : public ::testing::Test
{
protected:
    AnAssetsFacts()
    {
        CreateDIBFactory();
        LoadStandardPlugIns();
        catalog.Initialize();
    }

    // A picture ImageMagick made from the arguments, written in the format
    // the prefix names (else the extension's).
    std::string Made(const std::string& name, const std::string& args, const std::string& prefix = "")
    {
        const std::string file = scratch.Path(name);
        EXPECT_EQ(Shell("convert " + args + " " + Quote(prefix + file)), 0) << name;
        return file;
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return catalog.GetDirEntry(W(path).c_str()); }
    // The entry of a file the catalog holds a row of, looked up once.
    DirEntryRefCountPtr Catalogued(const std::string& path)
    {
        const std::string name = std::filesystem::path(path).filename().string();
        catalog.AddRow(catalog.FolderIdOf(scratch.path), name);
        DirEntryRefCountPtr e = Entry(path);
        EXPECT_FALSE(e.IsNull()) << path;
        if (!e.IsNull())
            e->GetAsset()->GetAssetID(1);
        catalog.ClearCalls();
        return e;
    }
    static bool Known(CAsset* asset, DWORD low, DWORD high = 0)
    {
        asset->Lock();
        const bool known = asset->GetRecord()->IsKnown(low, high);
        asset->Unlock();
        return known;
    }
    static bool Dirty(CAsset* asset, DWORD low, DWORD high = 0)
    {
        asset->Lock();
        const bool dirty = asset->GetRecord()->IsDirty(low, high);
        asset->Unlock();
        return dirty;
    }

    // A file of the scratch folder with the given content.
    std::string File(const std::string& name, const std::string& content = "x") const
    {
        const std::string full = scratch.Path(name);
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string Folder(const std::string& name) const
    {
        const std::string full = scratch.Path(name);
        std::filesystem::create_directory(full);
        return full;
    }

    ScratchFolder scratch;
    RowCatalog catalog;
};

using ItemsTexts = LoadedItemsTexts;
} // namespace

TEST_F(AnAssetsFacts, answerTheKindTestsOfFilesFoldersRootsAndArchives)
{
    const std::string jpeg = Made("p.jpg", "-size 8x8 xc:red");
    const std::string text = File("notes.txt", "words");
    const std::string folder = Folder("album");
    const std::string zip = scratch.Path("set.zip");
    ASSERT_EQ(Shell("cd " + Quote(scratch.path) + " && zip -q set.zip notes.txt"), 0);
    const std::string noName = File("README", "words");
    // Folders named like pictures hold pictures; they are none.
    const std::string pictureNamed = Folder("Holiday.jpg");
    const std::string rawNamed = Folder("Card.CR2");
    struct Case
    {
        std::string path;
        bool root, file, archive, image;
    };
    const Case cases[] = {
        {jpeg, false, true, false, true},
        {text, false, true, false, false},
        {folder, false, false, false, false},
        {pictureNamed, false, false, false, false},
        {rawNamed, false, false, false, false},
        {zip, false, true, true, false},
        {noName, false, true, false, false},
        {"/", true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        DirEntryRefCountPtr e = Entry(c.path);
        ASSERT_FALSE(e.IsNull());
        CAsset* asset = e->GetAsset();
        EXPECT_EQ(asset->IsRootPathItem(), c.root);
        EXPECT_EQ(asset->IsFile(), c.file);
        EXPECT_EQ(asset->IsArchive(), c.archive);
        EXPECT_EQ(asset->IsImage(), c.image);
        // The archive counts as a folder only when archives are asked for.
        EXPECT_EQ(asset->IsFolder(true), !c.file || c.archive);
    }
    CDataManager plain{u"", 0};
    CAsset share(u"//server/share", &plain);
    EXPECT_TRUE(share.IsRootPathItem());
    CAsset below(u"//server/share/a", &plain);
    EXPECT_FALSE(below.IsRootPathItem());
}

TEST_F(AnAssetsFacts, readTheDecoderFormatFlagsOfTheExtensionOnce)
{
    struct Case
    {
        const char* name;
    };
    const Case cases[] = {{"a.jpg"}, {"a.png"}, {"a.gif"}, {"a.cr2"}, {"a.txt"}, {"a"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // What the decoder of the extension says of its format.
        const std::u16string extension = pathutil::ExtensionOf<char16_t>(W(c.name).c_str());
        int index = -1;
        ID_PlugIn* decoder = extension.empty() ? nullptr
                                               : GetPlugInManager().FindDecoderForExtension(extension.c_str(), &index);
        const DWORD flags = decoder ? decoder->Info()->formatList[size_t(index)].format.formatFlags : 0;
        CDataManager plain{u"", 0};
        CAsset asset(W(scratch.Path(c.name)).c_str(), &plain);
        EXPECT_EQ(asset.IsDecoderFlag4(), (flags & 0x4) != 0);
        EXPECT_EQ(asset.IsDecoderFlag8(), (flags & 0x8) != 0);
        EXPECT_EQ(asset.IsDecoderFlag4Or8(), (flags & 0xC) != 0);
        EXPECT_EQ(asset.IsRaw(), (flags & 0x20) != 0);
    }
    // At least one format of the table has the RAW flag and one has not,
    // so that the table above tells the answers apart.
    int index = -1;
    ASSERT_NE(GetPlugInManager().FindDecoderForExtension(u"cr2", &index), nullptr);
    CDataManager plain{u"", 0};
    EXPECT_TRUE(CAsset(u"/x/a.CR2", &plain).IsRaw());
    EXPECT_FALSE(CAsset(u"/x/a.jpg", &plain).IsRaw());
}

TEST_F(AnAssetsFacts, countATifAsRawOnlyWhenTheRawPlugInDecodesIt)
{
    // A camera file named .tif is taken by the decoder that names itself a
    // RAW plug-in; a TIFF ImageMagick wrote is not, whatever flags say.
    const std::string cameraTif = scratch.Path("IMG_5952.tif");
    std::filesystem::copy_file(kCameraRaw, cameraTif);
    const std::string plainTif = Made("plain.tif", "-size 16x16 xc:blue");
    const std::string plainTiff = Made("plain.TIFF", "-size 16x16 xc:blue");
    struct Case
    {
        std::string path;
        bool raw;
    };
    const Case cases[] = {{cameraTif, true}, {plainTif, false}, {plainTiff, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Image probe(W(c.path).c_str(), u"test");
        ASSERT_TRUE(probe.ReadInfo());
        const std::string decoderName = probe.GetDecoderPlugIn()->Info()->info.name;
        EXPECT_EQ(decoderName.find("RAW Plug-in") != std::string::npos, c.raw) << decoderName;
        CDataManager plain{u"", 0};
        CAsset asset(W(c.path).c_str(), &plain);
        EXPECT_EQ(asset.IsRaw(), c.raw);
        // A RAW file is no format the encoders write; its companion
        // replaces the extension.
        EXPECT_EQ(asset.IsWritableFormat(), !c.raw);
        EXPECT_EQ(N(asset.GetSidecarPath()).ends_with(".tif.xmp") || N(asset.GetSidecarPath()).ends_with(".TIFF.xmp"),
                  !c.raw);
    }
}

TEST_F(AnAssetsFacts, keepOnePictureUntilTheExtensionChangesAndHandFreshOnesToTheCaller)
{
    const std::string jpeg = Made("keep.jpg", "-size 40x30 xc:green");
    DirEntryRefCountPtr e = Entry(jpeg);
    CAsset* asset = e->GetAsset();
    Image* cached = asset->GetImage(/*fresh=*/false, /*applyDevelop=*/false);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(asset->GetImage(false, false), cached);
    ASSERT_TRUE(cached->ReadInfo());
    EXPECT_EQ(cached->GetOriginalWidth(-1), 40);
    std::unique_ptr<Image> fresh(asset->GetImage(/*fresh=*/true, false));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh.get(), cached);

    // The same extension keeps the picture; another drops it.
    std::filesystem::copy_file(jpeg, scratch.Path("kept.jpg"));
    asset->SetPath(W(scratch.Path("kept.jpg")).c_str());
    EXPECT_EQ(asset->GetImage(false, false), cached);
    const std::string png = Made("other.png", "-size 20x10 xc:green");
    asset->SetPath(W(png).c_str());
    Image* other = asset->GetImage(false, false);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->ReadInfo());
    EXPECT_EQ(other->GetOriginalWidth(-1), 20);

    CDataManager plain{u"", 0};
    CAsset nothing(u"", &plain);
    EXPECT_EQ(nothing.GetImage(false, false), nullptr);
}

TEST_F(AnAssetsFacts, attachTheDevelopSettingsOnlyToAFormatTheEncodersCannotWrite)
{
    const std::string raw = scratch.Path("IMG_5952.CR2");
    std::filesystem::copy_file(kCameraRaw, raw);
    const std::string jpeg = Made("edit.jpg", "-size 8x8 xc:red");
    struct Case
    {
        std::string path;
        bool attached;
    };
    for (const Case& c : {Case{raw, true}, Case{jpeg, false}})
    {
        SCOPED_TRACE(c.path);
        DirEntryRefCountPtr e = Catalogued(c.path);
        CAsset* asset = e->GetAsset();
        asset->Lock();
        asset->GetRecord()->rpp = CWideString(u"<settings/>");
        asset->GetRecord()->MarkKnown(0, AssetColumn2::Rpp);
        asset->Unlock();
        Image* picture = asset->GetImage(false, /*applyDevelop=*/true);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetDevelopSettings() != nullptr, c.attached);
        std::unique_ptr<Image> undeveloped(asset->GetImage(/*fresh=*/true, /*applyDevelop=*/false));
        ASSERT_NE(undeveloped, nullptr);
        EXPECT_EQ(undeveloped->GetDevelopSettings(), nullptr);
    }
}

TEST_F(AnAssetsFacts, answerTheColourProfileOfAFreshPicture)
{
    const std::string with = Made("with.jpg", "-size 8x8 xc:red -profile /usr/share/color/icc/sRGB.icc");
    const std::string without = Made("without.jpg", "-size 8x8 xc:red -strip");
    ASSERT_NE(Contents(with).find("ICC_PROFILE"), std::string::npos);
    CDataManager plain{u"", 0};
    EXPECT_TRUE(CAsset(W(with).c_str(), &plain).HasColorProfile());
    EXPECT_FALSE(CAsset(W(without).c_str(), &plain).HasColorProfile());
    EXPECT_FALSE(CAsset(W(scratch.Path("gone.jpg")).c_str(), &plain).HasColorProfile());
}

TEST_F(AnAssetsFacts, resolveTheImageTypeByAccessAndSetTheKindsItsFormatCarries)
{
    const std::string jpeg = Made("kinds.jpg", "-size 8x8 xc:red");
    const std::string png = Made("kinds.png", "-size 8x8 xc:red");
    const std::string gif = Made("kinds.gif", "-size 8x8 xc:red");
    struct Case
    {
        std::string path;
        DWORD code;
        bool comment, exif, media, iptc, own, profile, audio;
    };
    const Case cases[] = {
        {jpeg, 0x47504A, true, true, false, true, true, true, false},
        {png, 0x474E50, true, true, false, false, true, true, false},
        {gif, 0x464947, true, false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        DirEntryRefCountPtr e = Catalogued(c.path);
        CAsset* asset = e->GetAsset();
        bool flag = true;
        // Nothing known: access 3 answers at once, the flag off.
        EXPECT_TRUE(asset->SupportsExif(flag, AccessCached));
        EXPECT_FALSE(flag);
        EXPECT_FALSE(asset->ResolveImageType(AccessCached, nullptr));
        // The catalog has no type: access 1 stops there.
        EXPECT_FALSE(asset->ResolveImageType(AccessCatalog, nullptr));
        EXPECT_EQ(catalog.Count("fetch"), 1);
        EXPECT_TRUE(catalog.Calls()[0].mask[0] & AssetColumn::ImageType);
        catalog.ClearCalls();
        // From the file only: no catalog call.
        CMetaLookupItemRec item;
        ASSERT_TRUE(asset->ResolveImageType(AccessFile, &item));
        EXPECT_EQ(catalog.Calls().size(), 0u);
        EXPECT_EQ(item.key, std::to_string(c.code));
        EXPECT_TRUE(Known(asset, AssetColumn::ImageType));
        EXPECT_TRUE(Dirty(asset, AssetColumn::ImageType));
        DWORD code = 0;
        ASSERT_TRUE(asset->GetImageTypeCode(&code, AccessCached));
        EXPECT_EQ(code, c.code);
        const std::pair<bool (CAsset::*)(bool&, int), bool> kinds[] = {
            {&CAsset::SupportsComment, c.comment},    {&CAsset::SupportsExif, c.exif},
            {&CAsset::SupportsMedia, c.media},        {&CAsset::SupportsIptc, c.iptc},
            {&CAsset::SupportsOwnMetadata, c.own},    {&CAsset::SupportsColorProfile, c.profile},
            {&CAsset::SupportsAudio, c.audio},
        };
        int k = 0;
        for (const auto& [get, expected] : kinds)
        {
            SCOPED_TRACE(k++);
            flag = !expected;
            EXPECT_TRUE((asset->*get)(flag, AccessCatalog));
            EXPECT_EQ(flag, expected);
        }
        // Known flags cost nothing.
        EXPECT_EQ(catalog.Calls().size(), 0u);
        // Access 4 catalogues the row.
        ASSERT_TRUE(asset->ResolveImageType(AccessFileAndStore, nullptr));
        EXPECT_EQ(catalog.Count("update"), 1);
    }
}

TEST_F(AnAssetsFacts, giveAFolderAndAFileThatDoesNotOpenTheImageTypeNoneAndNoKinds)
{
    const std::string folder = Folder("sub");
    const std::string broken = File("broken.jpg", "not a picture");
    for (const std::string& path : {folder, broken})
    {
        SCOPED_TRACE(path);
        DirEntryRefCountPtr e = Entry(path);
        CAsset* asset = e->GetAsset();
        EXPECT_FALSE(asset->ResolveImageType(AccessFile, nullptr));
        EXPECT_TRUE(Known(asset, AssetColumn::ImageType));
        bool flag = true;
        EXPECT_TRUE(asset->SupportsComment(flag, AccessDefault));
        EXPECT_FALSE(flag);
        DWORD code = 7;
        EXPECT_FALSE(asset->GetImageTypeCode(&code, AccessCached));
    }
}

TEST_F(AnAssetsFacts, readThePicturesColumnsByAccess)
{
    const std::string png = Made("facts.png", "-size 640x480 gradient:red-blue", "PNG8:");
    DirEntryRefCountPtr e = Catalogued(png);
    CAsset* asset = e->GetAsset();
    int value = 0;
    struct Case
    {
        int access;
        bool result;
        int width; // what the row holds afterwards
        int fetches, updates;
    };
    const Case cases[] = {
        {AccessCached, true, 0, 0, 0},  // the row as it is
        {AccessCatalog, false, 0, 1, 0}, // the catalog has nothing: not the file
        {AccessReload, false, 0, 1, 0},
        {AccessFile, true, 640, 0, 0},  // the file, no catalog call
        {AccessFileAndStore, true, 640, 0, 1},
        {AccessDefault, true, 640, 0, 0}, // known but never scanned: the file again
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.access);
        catalog.ClearCalls();
        value = -1;
        EXPECT_EQ(asset->GetWidth(value, c.access), c.result);
        EXPECT_EQ(value, c.width);
        EXPECT_EQ(catalog.Count("fetch"), c.fetches);
        EXPECT_EQ(catalog.Count("update"), c.updates);
    }
    int height = 0, bits = 0, pages = 0;
    EXPECT_TRUE(asset->GetHeight(height, AccessCached));
    EXPECT_TRUE(asset->GetBitsPerPixel(bits, AccessCached));
    EXPECT_TRUE(asset->GetPageCount(pages, AccessCached));
    EXPECT_EQ(height, 480);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(pages, 1);
    CWideString text;
    EXPECT_TRUE(asset->GetDimensionsText(text, AccessCached));
    EXPECT_EQ(N(text), "640x480x256");
    // The catalog's row now holds what the file said.
    EXPECT_EQ(catalog.Row(asset->GetAssetID()).width, 640);

    // A file scanned into the catalog answers from the catalog.
    const std::string other = Made("scanned.png", "-size 30x20 xc:red");
    const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), "scanned.png");
    catalog.Row(id).width = 31;
    catalog.Row(id).lastScan = FILETIME{1, 1};
    DirEntryRefCountPtr s = Entry(other);
    ASSERT_EQ(s->GetAsset()->GetAssetID(1), id);
    catalog.ClearCalls();
    EXPECT_TRUE(s->GetAsset()->GetWidth(value, AccessDefault));
    EXPECT_EQ(value, 31);
    EXPECT_GE(catalog.Count("fetch"), 1);

    // Not a picture: no answer, nothing asked.
    DirEntryRefCountPtr t = Entry(File("t.txt"));
    catalog.ClearCalls();
    EXPECT_FALSE(t->GetAsset()->GetWidth(value, AccessDefault));
    EXPECT_EQ(catalog.Calls().size(), 0u);
}

TEST_F(AnAssetsFacts, showTheDimensionsOfPicturesImageMagickMade)
{
    const std::string palette = Made("pal.png", "-size 640x480 gradient:red-blue", "PNG8:");
    const std::string pages = Made("pages.tif", "-size 640x480 xc:red xc:green xc:blue -depth 8 -type truecolor");
    ASSERT_EQ(Capture("identify " + Quote(pages) + " | wc -l"), "3\n");
    struct Case
    {
        std::string path;
        const char* text;
    };
    for (const Case& c : {Case{palette, "640x480x256"}, Case{pages, "3@640x480x24b"}})
    {
        SCOPED_TRACE(c.path);
        CDataManager plain{u"", 0};
        CAsset asset(W(c.path).c_str(), &plain);
        ASSERT_TRUE(asset.ReadImageProperties());
        CWideString text;
        EXPECT_TRUE(asset.GetDimensionsText(text, AccessCached));
        EXPECT_EQ(N(text), c.text);
    }
}

TEST_F(AnAssetsFacts, testTheFlagWordsBitFour)
{
    const std::string png = Made("flags.png", "-size 4x4 xc:red");
    CDataManager plain{u"", 0};
    CAsset asset(W(png).c_str(), &plain);
    ASSERT_TRUE(asset.ReadImageProperties());
    int attributes = 0;
    ASSERT_TRUE(asset.GetAttributes(attributes, AccessCached));
    Image probe(W(png).c_str(), u"test");
    ASSERT_TRUE(probe.ReadInfo());
    EXPECT_EQ(unsigned(attributes), probe.GetImageFlags());
    struct Case
    {
        int word;
        bool flag4;
    };
    for (const Case& c : {Case{0x4, true}, Case{0x5, true}, Case{0x3, false}, Case{0, false}})
    {
        asset.Lock();
        asset.GetRecord()->attributes = c.word;
        asset.Unlock();
        EXPECT_EQ(asset.HasAttributeFlag4(AccessCached), c.flag4) << c.word;
    }
    CAsset text(W(File("a.txt")).c_str(), &plain);
    EXPECT_FALSE(text.HasAttributeFlag4(AccessCached));
}

TEST_F(AnAssetsFacts, takeAListingsTimesAttributesAndSize)
{
    const std::string file = File("listed.bin", std::string(3000, 'x'));
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(W(file).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    CDataManager plain{u"", 0};
    CAsset asset(W(file).c_str(), &plain);
    asset.ApplyFindData(found);
    asset.Lock();
    const CEntryAssetRec row = *asset.GetRecord();
    asset.Unlock();
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&found.ftLastWriteTime, &local));
    EXPECT_TRUE(SameDate(row.modified, local));
    EXPECT_EQ(row.size, 3000);
    EXPECT_EQ(row.isReadOnly, RowYes);
    EXPECT_EQ(row.isHidden, RowNo);
    const DWORD columns = AssetColumn::Modified | AssetColumn::Created | AssetColumn::Accessed |
                          AssetColumn::IsReadOnly | AssetColumn::IsHidden | AssetColumn::Size;
    EXPECT_TRUE(row.IsKnown(columns));
    EXPECT_EQ(row.dirty[0] & columns, columns);
    EXPECT_TRUE(asset.IsFile());

    // Zero times leave their columns; the directory bit answers the folder
    // test when it is not known yet; a new size drops the size text.
    CAsset folder(W(scratch.Path("dir")).c_str(), &plain);
    WIN32_FIND_DATAW dir{};
    dir.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN;
    folder.ApplyFindData(dir);
    EXPECT_TRUE(folder.IsFolder(false));
    folder.Lock();
    EXPECT_TRUE(IsZeroDate(folder.GetRecord()->modified));
    EXPECT_EQ(folder.GetRecord()->isHidden, RowYes);
    EXPECT_EQ(folder.GetRecord()->isReadOnly, RowNo);
    folder.Unlock();
    ItemsTexts texts;
    ASSERT_TRUE(texts.Loaded());
    CWideString size;
    ASSERT_TRUE(asset.GetFileSizeText(size, AccessCached));
    EXPECT_EQ(N(size), "3 KB");
    found.nFileSizeLow = 5000;
    asset.ApplyFindData(found);
    ASSERT_TRUE(asset.GetFileSizeText(size, AccessCached));
    EXPECT_EQ(N(size), "5 KB");
    ::chmod(file.c_str(), 0644);
}

// Each time of a listing goes into its column in local time, whether it
// equals the write time or not (a zone with summer time, so that a winter
// and a summer time take different offsets); a zero time leaves its column.
TEST_F(AnAssetsFacts, takeEachListingTimeInLocalTimeWhetherOrNotItIsTheWriteTime)
{
    const char* const oldTz = std::getenv("TZ");
    const std::string keptTz = oldTz ? oldTz : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    const FILETIME winter = win32::FileTimeFromUnix(1768478400); // 2026-01-15 12:00 UTC
    const FILETIME summer = win32::FileTimeFromUnix(1784116800); // 2026-07-15 12:00 UTC
    const FILETIME zero{};
    struct Case
    {
        const char* name;
        FILETIME write, creation, access;
    } cases[] = {
        {"all the write time", winter, winter, winter},
        {"created when written, read in summer", winter, winter, summer},
        {"all different", summer, winter, FILETIME{winter.dwLowDateTime + 10000000u, winter.dwHighDateTime}},
        {"no write time", zero, winter, summer},
    };
    CDataManager plain{u"", 0};
    for (const Case& c : cases)
    {
        CAsset asset(W(File("timed.bin")).c_str(), &plain);
        WIN32_FIND_DATAW found{};
        found.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        found.ftLastWriteTime = c.write;
        found.ftCreationTime = c.creation;
        found.ftLastAccessTime = c.access;
        asset.ApplyFindData(found);
        asset.Lock();
        const CEntryAssetRec row = *asset.GetRecord();
        asset.Unlock();
        const auto local = [](const FILETIME& utc) {
            FILETIME out{};
            if (!IsZeroDate(utc))
            {
                EXPECT_TRUE(FileTimeToLocalFileTime(&utc, &out));
            }
            return out;
        };
        EXPECT_TRUE(SameDate(row.modified, local(c.write))) << c.name;
        EXPECT_TRUE(SameDate(row.created, local(c.creation))) << c.name;
        EXPECT_TRUE(SameDate(row.accessed, local(c.access))) << c.name;
    }
    const FILETIME winterLocal = [&] {
        FILETIME out{};
        FileTimeToLocalFileTime(&winter, &out);
        return out;
    }();
    EXPECT_EQ(win32::FileTimeToUInt64(winterLocal) - win32::FileTimeToUInt64(winter), 3600ull * 10000000ull)
        << "winter in Berlin is an hour ahead";
    if (oldTz)
        ::setenv("TZ", keptTz.c_str(), 1);
    else
        ::unsetenv("TZ");
}

TEST_F(AnAssetsFacts, recordTheSoundFileOfAPictureAndSaveIt)
{
    const std::string jpeg = Made("a.b.jpg", "-size 8x8 xc:red");
    const std::string wav = File("a.b.wav", "RIFF sound bytes");
    const std::string silent = Made("quiet.jpg", "-size 8x8 xc:red");
    const std::string text = File("n.txt", "x");
    File("n.wav", "RIFF");
    struct Case
    {
        std::string path;
        bool audio;
        bool known; // the column is found (pictures only)
    };
    const Case cases[] = {{jpeg, true, true}, {silent, false, true}, {text, false, false}};
    DirEntryRefCountPtr quiet = Entry(silent); // held: its asset keeps its answers
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        DirEntryRefCountPtr e = Entry(c.path);
        CAsset* asset = e->GetAsset();
        EXPECT_FALSE(asset->HasAudio(/*skip=*/true, /*force=*/false));
        EXPECT_FALSE(Known(asset, AssetColumn::HasAudio));
        EXPECT_EQ(asset->HasAudio(false, false), c.audio);
        EXPECT_EQ(Known(asset, AssetColumn::HasAudio), c.known);
        EXPECT_EQ(Dirty(asset, AssetColumn::HasAudio), c.known);
    }
    // Known answers stay until forced.
    File("quiet.wav", "RIFF later");
    EXPECT_FALSE(quiet->GetAsset()->HasAudio(false, false));
    EXPECT_TRUE(quiet->GetAsset()->HasAudio(false, /*force=*/true));

    // Saving copies the sound file and replaces what the target held.
    DirEntryRefCountPtr e = Entry(jpeg);
    const std::string target = File("out.wav", "old content that is longer");
    EXPECT_TRUE(e->GetAsset()->SaveAudioAnnotation(W(target).c_str()));
    EXPECT_EQ(Contents(target), "RIFF sound bytes");
    EXPECT_FALSE(e->GetAsset()->SaveAudioAnnotation(W(wav).c_str())) << "onto its own sound file";
    EXPECT_EQ(Contents(wav), "RIFF sound bytes");
    std::filesystem::remove(scratch.Path("quiet.wav"));
    EXPECT_FALSE(Entry(silent)->GetAsset()->SaveAudioAnnotation(W(scratch.Path("none.wav")).c_str()));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("none.wav")));
}

// The controls of the test codec of pictures that carry their sound inside
// ("tsa"), in the library the plug-in manager loaded.
class AnnotatedCodec
{
public:
    AnnotatedCodec()
        : handle(::dlopen((std::string(LUMIO_ITEMS_PLUGIN_DIR) + "/codec_annotated.lpx").c_str(),
                          RTLD_NOW | RTLD_LOCAL))
    {
        if (handle)
            Get<void (*)()>("TestAnnotatedReset")();
    }
    ~AnnotatedCodec()
    {
        if (handle)
        {
            Get<void (*)()>("TestAnnotatedReset")();
            ::dlclose(handle);
        }
    }
    bool Loaded() const { return handle != nullptr; }
    int MetadataWrites() const { return Get<int (*)()>("TestAnnotatedMetadataWrites")(); }
    void FailWrites(bool fail) const { Get<void (*)(int)>("TestAnnotatedFailWrites")(fail ? 1 : 0); }

    // "LTSA", width, height, the sound's length and the sound.
    static std::string File(uint32_t width, uint32_t height, const std::string& sound)
    {
        std::string bytes = "LTSA";
        for (uint32_t v : {width, height, uint32_t(sound.size())})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(char((v >> (8 * i)) & 0xff));
        return bytes + sound;
    }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void* handle;
};

// The sound bytes a picture read afresh carries; empty without.
std::string SoundInside(const std::string& path)
{
    Image image(W(path).c_str(), u"test");
    EXPECT_TRUE(image.ReadInfo()) << path;
    MD_MetadataList* list = image.GetMetadata(-1, &MDKIND_AUDIO);
    if (!list)
        return {};
    uint32_t length = 0;
    const BYTE* blob = GetMetadataBlob(list, MDKIND_AUDIO, &length);
    std::string sound = blob ? std::string(reinterpret_cast<const char*>(blob), length) : std::string();
    list->vtbl->Release(list);
    return sound;
}

TEST_F(AnAssetsFacts, deleteASoundInsideThePictureByWritingAnEmptySoundItemIntoTheFile)
{
    GetPlugInManager().AddFolderAndScan(PLUGIN_ALL_KINDS, W(LUMIO_ITEMS_PLUGIN_DIR).c_str());
    AnnotatedCodec codec;
    ASSERT_TRUE(codec.Loaded());
    const std::string picture = File("spoken.tsa", AnnotatedCodec::File(6, 4, "RIFF inner sound"));
    // A sound file beside it is not what the picture carries: it stays.
    const std::string beside = File("spoken.wav", "RIFF sound beside");
    const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), "spoken.tsa");
    DirEntryRefCountPtr e = Entry(picture);
    ASSERT_FALSE(e.IsNull());
    CAsset* asset = e->GetAsset();
    ASSERT_EQ(asset->GetAssetID(1), id);
    constexpr int kStaleFlags = 0x7;
    asset->Lock();
    asset->GetRecord()->attributes = kStaleFlags;
    asset->Unlock();
    const std::string saved = scratch.Path("saved.wav");
    ASSERT_TRUE(asset->SaveAudioAnnotation(W(saved).c_str()));
    ASSERT_EQ(Contents(saved), "RIFF inner sound");
    catalog.ClearCalls();

    ASSERT_TRUE(asset->DeleteAudioAnnotation());
    EXPECT_EQ(codec.MetadataWrites(), 1);
    // Read back: the same picture, with no sound inside.
    EXPECT_EQ(Contents(picture), AnnotatedCodec::File(6, 4, ""));
    EXPECT_EQ(SoundInside(picture), "");
    Image back(W(picture).c_str(), u"test");
    ASSERT_TRUE(back.ReadInfo());
    EXPECT_EQ(back.GetWidth(0), 6);
    EXPECT_EQ(Contents(beside), "RIFF sound beside");
    // The row takes the flag word of the picture opened again, written at once.
    const int flags = static_cast<int>(back.GetImageFlags());
    ASSERT_NE(flags, kStaleFlags);
    int attributes = 0;
    EXPECT_TRUE(asset->GetAttributes(attributes, AccessCached));
    EXPECT_EQ(attributes, flags);
    bool stored = false;
    for (const RowCatalog::Call& call : catalog.Calls())
        stored = stored || (call.kind == "update" && (call.mask[0] & AssetColumn::Attributes));
    EXPECT_TRUE(stored);
    EXPECT_EQ(catalog.Row(id).attributes, flags);
    // The asset's own picture is the new one: what it saves now is the sound
    // file beside it, and deleting again deletes that file.
    ASSERT_TRUE(asset->SaveAudioAnnotation(W(saved).c_str()));
    EXPECT_EQ(Contents(saved), "RIFF sound beside");
    EXPECT_TRUE(asset->DeleteAudioAnnotation());
    EXPECT_FALSE(std::filesystem::exists(beside));
    EXPECT_EQ(codec.MetadataWrites(), 1);
}

TEST_F(AnAssetsFacts, keepThePictureItsSoundAndTheRowWhenTheEmptySoundCannotBeWritten)
{
    GetPlugInManager().AddFolderAndScan(PLUGIN_ALL_KINDS, W(LUMIO_ITEMS_PLUGIN_DIR).c_str());
    AnnotatedCodec codec;
    ASSERT_TRUE(codec.Loaded());
    const std::string bytes = AnnotatedCodec::File(3, 5, "RIFF kept");
    const std::string picture = File("kept.tsa", bytes);
    const std::string beside = File("kept.wav", "RIFF beside");
    catalog.AddRow(catalog.FolderIdOf(scratch.path), "kept.tsa");
    DirEntryRefCountPtr e = Entry(picture);
    ASSERT_FALSE(e.IsNull());
    CAsset* asset = e->GetAsset();
    ASSERT_NE(asset->GetAssetID(1), 0);
    asset->Lock();
    asset->GetRecord()->attributes = 0x7;
    asset->Unlock();
    catalog.ClearCalls();
    codec.FailWrites(true);

    EXPECT_FALSE(asset->DeleteAudioAnnotation());
    EXPECT_EQ(codec.MetadataWrites(), 1);
    EXPECT_EQ(Contents(picture), bytes);
    EXPECT_EQ(Contents(beside), "RIFF beside");
    int attributes = 0;
    EXPECT_TRUE(asset->GetAttributes(attributes, AccessCached));
    EXPECT_EQ(attributes, 0x7);
    EXPECT_EQ(catalog.Count("update"), 0);
    const std::string saved = scratch.Path("saved.wav");
    ASSERT_TRUE(asset->SaveAudioAnnotation(W(saved).c_str()));
    EXPECT_EQ(Contents(saved), "RIFF kept");
}

TEST_F(AnAssetsFacts, makeTheOrientationPixelAndUncompressedSizeTexts)
{
    ItemsTexts texts;
    ASSERT_TRUE(texts.Loaded());
    struct Case
    {
        std::string name, size;
        const char* pixels;
        const char* uncompressed;
        int orientationText;
    };
    const Case cases[] = {
        {"wide.png", "64x32", "64x32", "6 KB", 17092},   // 64*32*24/8 = 6144 bytes
        {"tall.png", "32x64", "32x64", "6 KB", 17093},
        {"square.png", "40x40", "40x40", "5 KB", 17093}, // 4800 bytes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = Made(c.name, "-size " + c.size + " xc:red -depth 8", "PNG24:");
        CDataManager plain{u"", 0};
        CAsset asset(W(file).c_str(), &plain);
        CWideString text;
        ASSERT_TRUE(asset.GetSizeInPixelsText(text, AccessFile));
        EXPECT_EQ(N(text), c.pixels);
        ASSERT_TRUE(asset.GetUncompressedSizeText(text, AccessCached));
        EXPECT_EQ(N(text), c.uncompressed);
        ASSERT_TRUE(asset.GetOrientationText(text, AccessCached));
        EXPECT_EQ(N(text), N(LoadItemsString(c.orientationText)));
        EXPECT_GT(text.GetLength(), 0);
    }
    // Not a picture: no texts.
    CDataManager plain{u"", 0};
    CAsset words(W(File("w.txt")).c_str(), &plain);
    CWideString text;
    EXPECT_FALSE(words.GetOrientationText(text, AccessFile));
    EXPECT_FALSE(words.GetSizeInPixelsText(text, AccessFile));
    EXPECT_FALSE(words.GetUncompressedSizeText(text, AccessFile));
}

TEST_F(AnAssetsFacts, giveTheEntryItsDimensionsTextAsTheWidthByHeightText)
{
    const std::string png = Made("wide.png", "-size 64x32 xc:red -depth 8", "PNG24:");
    DirEntryRefCountPtr e = Entry(png);
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(N(e->GetDimensionsText(AccessFile)), "64x32");
    CWideString text;
    ASSERT_TRUE(e->GetAsset()->GetSizeInPixelsText(text, AccessCached));
    EXPECT_EQ(N(text), "64x32");
    // The row's values, not the file's: the text made from them is the
    // asset's, and it follows them.
    e->GetAsset()->SetPictureFacts(640, 480, 24, 1, AccessReload);
    EXPECT_EQ(N(e->GetDimensionsText(AccessCached)), "640x480");
    // Values held for the field alone are not the picture's size.
    DirEntryRefCountPtr words = Entry(File("w.txt"));
    words->GetAsset()->SetRecordNumber(44, 8);
    words->GetAsset()->SetRecordNumber(41, 6);
    EXPECT_EQ(N(words->GetDimensionsText(AccessFile)), "");
    // A link shows its target's.
    const std::string link = scratch.Path("link.png");
    ASSERT_EQ(::symlink(png.c_str(), link.c_str()), 0);
    DirEntryRefCountPtr linked = Entry(link);
    ASSERT_FALSE(linked.IsNull());
    EXPECT_EQ(N(linked->GetDimensionsText(AccessCached)), "640x480");
}

TEST_F(AnAssetsFacts, tintAPictureWithItsFormatsColourHalfwayToTheWindow)
{
    const std::string jpeg = Made("tint.jpg", "-size 4x4 xc:red");
    CDataManager plain{u"", 0};
    CAsset asset(W(jpeg).c_str(), &plain);
    const DWORD format = GetPlugInManager().CanDecodeFile(W(jpeg).c_str());
    const int32_t own = GetPlugInManager().GetDecoderFormatColor(format);
    const DWORD colour = own == -1 ? 0xFFFF : DWORD(own);
    const DWORD window = GetSysColor(COLOR_WINDOW);
    COLORREF tint = 0;
    ASSERT_TRUE(asset.GetTint(tint));
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_EQ((tint >> shift) & 0xFF, (((colour >> shift) & 0xFF) + ((window >> shift) & 0xFF)) / 2) << shift;
    CAsset words(W(File("w.txt")).c_str(), &plain);
    EXPECT_FALSE(words.GetTint(tint));
}

TEST_F(AnAssetsFacts, nameTheFileTypeFromTheNameAlone)
{
    CDataManager plain{u"", 0};
    CAsset missing(W(scratch.Path("never.png")).c_str(), &plain);
    CWideString text;
    ASSERT_TRUE(missing.GetFileTypeText(text));
    EXPECT_GT(text.GetLength(), 0);
    CAsset jpeg(W(scratch.Path("never.jpg")).c_str(), &plain);
    CWideString other;
    ASSERT_TRUE(jpeg.GetFileTypeText(other));
    EXPECT_NE(N(text), N(other));
}

TEST_F(AnAssetsFacts, askTheFolderObjectForItsCapabilities)
{
    const std::string jpeg = Made("cap.jpg", "-size 4x4 xc:red");
    DirEntryRefCountPtr e = Entry(jpeg);
    EXPECT_TRUE(e->GetAsset()->HasFolderCapability());
    EXPECT_TRUE(e->GetAsset()->QueryFolderCapability());
    CDataManager plain{u"", 0};
    CAsset alone(W(jpeg).c_str(), &plain);
    EXPECT_FALSE(alone.HasFolderCapability());
    EXPECT_FALSE(alone.QueryFolderCapability());
}

TEST_F(AnAssetsFacts, readTheFileSystemColumnsFromTheCatalogOrTheDiskByAccess)
{
    const std::string file = File("sized.bin", std::string(2000, 's'));
    struct Case
    {
        int access;
        bool scanned; // the catalog's row has a last-scan date
        bool result;
        double size;
        int fetches, updates;
    };
    const Case cases[] = {
        {AccessCached, false, true, 0, 0, 0},
        {AccessCatalog, false, false, 7, 1, 0}, // a row never scanned: not the disk
        {AccessCatalog, true, true, 7, 1, 0},
        {AccessReload, true, true, 7, 1, 0},
        {AccessDefault, false, true, 2000, 1, 0}, // the disk after the catalog
        {AccessDefault, true, true, 7, 1, 0},
        {AccessFile, true, true, 2000, 0, 0},
        {AccessFileAndStore, true, true, 2000, 0, 1},
        {6, true, false, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        // A fresh name each time: the row's catalog row holds size 7.
        const std::string name = "sized" + std::to_string(n++) + ".bin";
        std::filesystem::copy_file(file, scratch.Path(name));
        const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), name);
        catalog.Row(id).size = 7;
        catalog.Row(id).lastScan = c.scanned ? FILETIME{5, 5} : FILETIME{};
        DirEntryRefCountPtr e = Entry(scratch.Path(name));
        CAsset* asset = e->GetAsset();
        ASSERT_EQ(asset->GetAssetID(1), id);
        catalog.ClearCalls();
        double size = -1;
        EXPECT_EQ(asset->GetFileSize(size, c.access), c.result);
        if (c.result)
        {
            EXPECT_EQ(size, c.size);
        }
        EXPECT_EQ(catalog.Count("fetch"), c.fetches);
        EXPECT_EQ(catalog.Count("update"), c.updates);
    }
    // A known size of a scanned row is not asked again.
    const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), "sized.bin");
    catalog.Row(id).size = 9;
    catalog.Row(id).lastScan = FILETIME{5, 5};
    DirEntryRefCountPtr e = Entry(file);
    ASSERT_EQ(e->GetAsset()->GetAssetID(1), id);
    double size = 0;
    ASSERT_TRUE(e->GetAsset()->GetFileSize(size, AccessDefault));
    catalog.ClearCalls();
    FILETIME modified{};
    ASSERT_TRUE(e->GetAsset()->GetFileSize(size, AccessCatalog));
    EXPECT_EQ(size, 9);
    EXPECT_EQ(catalog.Count("fetch"), 0);
    // The times come from the disk as a listing gives them, in local time.
    ASSERT_TRUE(e->GetAsset()->GetModified(modified, AccessFile));
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(W(file).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&found.ftLastWriteTime, &local));
    EXPECT_TRUE(SameDate(modified, local));
    // A folder's size is no answer; a root is not read from the disk.
    DirEntryRefCountPtr folder = Entry(Folder("box"));
    EXPECT_FALSE(folder->GetAsset()->GetFileSize(size, AccessFile));
    CDataManager plain{u"", 0};
    CAsset root(u"/", &plain);
    EXPECT_FALSE(root.RefreshFromDisk());
}

TEST(AnAssetsCompanionPath, replacesACameraFilesExtensionAndFollowsAnyOtherName)
{
    LoadStandardPlugIns();
    ScratchFolder scratch;
    struct Case
    {
        const char* name;
        const char* companion;
    };
    const Case cases[] = {
        {"IMG_1.CR2", "IMG_1.xmp"},
        {"photo.jpg", "photo.jpg.xmp"},
        {"notes.xmp", "notes.xmp"},    // its own companion
        {"README", "README.xmp"},
        {"trailing.", "trailing.xmp"},
    };
    CDataManager plain{u"", 0};
    for (const Case& c : cases)
    {
        CAsset asset(W(scratch.Path(c.name)).c_str(), &plain);
        EXPECT_EQ(N(asset.GetSidecarPath()), scratch.Path(c.companion)) << c.name;
    }
}

TEST_F(AnAssetsFacts, refuseSettingsWhoseCompanionNameDoesNotFitAndLeaveThePictureAlone)
{
    // A format some decoder reads and no encoder writes, not RAW: its
    // settings go to "<name>.xmp", which no file name of 255 bytes can hold.
    GetPlugInManager().AddFolderAndScan(PLUGIN_ALL_KINDS, W(LUMIO_ITEMS_PLUGIN_DIR).c_str());
    const std::string longName = std::string(251, 'n') + ".tpv";
    const std::string picture = File(longName, "LTPV picture bytes");
    const std::string before = Contents(picture);
    ASSERT_FALSE(before.empty());
    // A path this long gets no entry: the asset alone, with the catalog's
    // metadata handler.
    std::unique_ptr<CAsset> held = std::make_unique<CAsset>(W(picture).c_str(), &catalog);
    CAsset* asset = held.get();
    catalog.ClearCalls();
    ASSERT_FALSE(asset->IsRaw());
    ASSERT_FALSE(asset->IsWritableFormat());
    EXPECT_EQ(N(asset->GetSidecarPath()), "");
    const std::string settings = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    EXPECT_FALSE(asset->SetDevelopSettings(CAsset::DevelopSettingsRequest{.text = W(settings).c_str()}));
    EXPECT_FALSE(asset->SetRppUsed(true, /*mode=*/0));
    EXPECT_EQ(Contents(picture), before);
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(scratch.path))
        files += item.is_regular_file();
    EXPECT_EQ(files, 1) << "a companion was written";
    asset->Lock();
    EXPECT_EQ(asset->GetRecord()->rpp.GetLength(), 0);
    asset->Unlock();
    EXPECT_EQ(catalog.Count("update"), 0);
}

namespace
{
// A file-system folder that reports another folder kind.
class KindFolder : public CFileFolder
{
public:
    KindFolder(CDataManager* dm, int kind) : CFileFolder(0, dm), kind(kind) {}
    int GetKind() const override { return kind; }
    // Catalogued wherever it lies (an optical volume included).
    BOOL IsExcludedFolder(DirEntryRefCountPtr, CAsset*, const ItemIDListHolder*, BOOL) override { return FALSE; }

private:
    int kind;
};

// A catalog whose folders of the given names are of the given kinds.
class KindCatalog : public RowCatalog
{
public:
    CVirtualFolderPtr GetFolderForEntry(const WCHAR* rootPath, const WCHAR* relativePath,
                                        const DirEntryRefCountPtr& parent, BOOL isArchive, int kind,
                                        const DirEntryRefCountPtr& owner) override
    {
        // The relative path below the volume's root; its last component
        // names the folder.
        std::string name = relativePath ? win32::Utf16ToUtf8(relativePath) : "";
        name = name.substr(name.find_last_of('/') + 1);
        if (const auto found = kinds.find(name); found != kinds.end())
            return CVirtualFolderPtr(new KindFolder(this, found->second));
        return RowCatalog::GetFolderForEntry(rootPath, relativePath, parent, isArchive, kind, owner);
    }
    std::map<std::string, int> kinds;
};
} // namespace

TEST(AnAssetsCatalogNewerMark, isLeftOffForArchiveLikeFoldersAndOpticalDrives)
{
    LoadStandardPlugIns();
    ScratchFolder scratch;
    KindCatalog catalog;
    catalog.kinds = {{"archive", 1}, {"disc folder", 4}, {"private", 8}, {"kind3", 3}, {"disc", 3}};
    catalog.Initialize();
    // "disc" is the mount point of an optical volume.
    {
        std::ofstream table(scratch.Path("mountinfo"));
        table << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              << "40 21 11:0 / " << scratch.Path("disc") << " ro shared:9 - iso9660 /dev/sr0 ro\n";
    }
    win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    struct Case
    {
        const char* folder;
        bool marked;
    };
    const Case cases[] = {
        {"plain", true}, {"kind3", true}, {"archive", false}, {"disc folder", false}, {"private", false},
        {"disc", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directory(scratch.Path(c.folder));
        const std::string file = scratch.Path(std::string(c.folder) + "/a.jpg");
        std::ofstream(file) << "x";
        DirEntryRefCountPtr e = catalog.GetDirEntry(W(file).c_str());
        ASSERT_FALSE(e.IsNull());
        CAsset* asset = e->GetAsset();
        ASSERT_TRUE(asset->SetCaption(u"another caption", AccessReload, /*noMark=*/false));
        bool newer = false;
        asset->GetCatalogNewer(newer, AccessCached);
        EXPECT_EQ(newer, c.marked);
    }
    win32::SetMountTableFileForTests("");
}

} // namespace asset_facts_test
