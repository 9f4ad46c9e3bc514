// What selections of real entries allow: camera JPEGs, a folder, an MP3, a
// JPEG inside a zip, a DNG written by the DNG encoder (asked of the plug-ins
// once), the root of a CD that is never read, and the answers Set stores.
#include "ArchiveFolderFixture.h"

#include "Common/plugins/EncoderPlugIn.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/win32/Volumes.h"

namespace selection_properties_test {

namespace
{
using namespace archivefoldertest;

const char* kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr uint32_t kDngFormat = 0x474E44u; // "DNG"

// The process's plug-in manager, counting what it is asked.
struct CountingEncoders : CIsEncodableMap::IEncoderSource
{
    PlugIn* FindEncoderPlugIn(uint32_t type) override
    {
        ++asked;
        return GetPlugInManager().FindEncoderPlugIn(type, nullptr);
    }
    PlugIn* FindEncodersForExtension(LPCWSTR extension) override
    {
        ++asked;
        return GetPlugInManager().FindEncodersForExtension(extension, nullptr);
    }
    int asked = 0;
};

// The flags a case checks, by name, as the getters answer them.
struct Flags
{
    int count;
    BOOL canDelete, canMove, canCopy, canRename;
    BOOL anyFile, anyFolder, anyPicture, allPictures;
    BOOL anyEncodable, anyNotEncodable, anyMedia, anyInArchive, allArchives, anyAcceptsFiles, allExist;
};
Flags Of(const CSelectionProperties& p)
{
    return {p.GetCount(),      p.CanDelete(),      p.CanMove(),         p.CanCopy(),      p.CanRename(),
            p.AnyFile(),       p.AnyFolder(),      p.AnyPicture(),      p.AllPictures(),  p.AnyEncodable(),
            p.AnyNotEncodable(), p.AnyMedia(),     p.AnyInArchive(),    p.AllArchives(),  p.AnyAcceptsFiles(),
            p.AllExist()};
}
std::string Text(const Flags& f)
{
    std::string s = "count " + std::to_string(f.count);
    const std::pair<const char*, BOOL> named[] = {
        {"canDelete", f.canDelete},     {"canMove", f.canMove},
        {"canCopy", f.canCopy},         {"canRename", f.canRename},
        {"anyFile", f.anyFile},         {"anyFolder", f.anyFolder},
        {"anyPicture", f.anyPicture},   {"allPictures", f.allPictures},
        {"anyEncodable", f.anyEncodable}, {"anyNotEncodable", f.anyNotEncodable},
        {"anyMedia", f.anyMedia},       {"anyInArchive", f.anyInArchive},
        {"allArchives", f.allArchives}, {"anyAcceptsFiles", f.anyAcceptsFiles},
        {"allExist", f.allExist}};
    for (const auto& [name, value] : named)
        s += std::string(" ") + name + "=" + std::to_string(value);
    return s;
}

class ASelection : public AnArchiveFolder
{
protected:
    void SetUp() override
    {
        AnArchiveFolder::SetUp();
        CIsEncodableMap::SetEncoderSource(&encoders);
        photos = scratch.Folder("photos");
        for (const char* name : {"f1-exif.jpg", "f2-exif.jpg", "has-lens-info.jpg"})
            fs::copy_file(std::string(kSamples) + name, photos + "/" + name);
    }
    void TearDown() override
    {
        CIsEncodableMap::SetEncoderSource(nullptr);
        AnArchiveFolder::TearDown();
    }
    CSelectionProperties Computed(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
        {
            const DirEntryRefCountPtr e = Entry(path);
            EXPECT_FALSE(e.IsNull()) << path;
            table.Add(e);
        }
        CSelectionProperties properties;
        properties.Compute(table);
        return properties;
    }
    // A DNG of a camera JPEG, written by the DNG encoder (the program's own
    // writer never hands a picture to it), which the raw decoder reads back.
    std::string Dng(const std::string& name)
    {
        Image jpeg(W(std::string(kSamples) + "has-lens-info.jpg").c_str(), u"test");
        ImageLoadOptions options;
        EXPECT_TRUE(jpeg.Load(options));
        const CDIBPtr dib = jpeg.GetPageDIB(0);
        EncoderTable encoders;
        GetPlugInManager().CopyEncoderPlugIns(encoders);
        IE_PlugIn* writer = nullptr;
        for (int i = 0; i < encoders.GetCount(); ++i)
            if (IsNegFileEncoderPlugIn(encoders.GetAt(i)))
                writer = encoders.GetAt(i);
        EXPECT_NE(writer, nullptr);
        if (writer)
            EXPECT_EQ(writer->Load(), PLUGIN_LOADED);
        const std::string path = photos + "/" + name;
        if (!writer || dib.IsNull())
            return path;
        IEP_ImageRecord image{};
        image.header = dib->GetInfoHeader();
        image.bits = dib->GetBits();
        image.pixelFormat = dib->GetPixelFormat();
        const std::u16string wide = W(path);
        IEP_FileRecord target{};
        target.formatId = kDngFormat;
        target.path = wide.c_str();
        const IEP_TwoValues values{0, 1};
        EXPECT_EQ(writer->ImageEncode(&target, nullptr, &values, &image, nullptr), 0);
        Image written(wide.c_str(), u"test");
        EXPECT_TRUE(written.ReadInfo()) << path;
        return path;
    }

    CountingEncoders encoders;
    std::string photos;
};

TEST_F(ASelection, answersEachCaseOfRealEntriesFromTheirOwnFacts)
{
    // An MP3 (named as one; no media decoder is installed, its type says audio).
    const std::string mp3 = photos + "/song.mp3";
    std::ofstream(mp3, std::ios::binary) << std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) << std::string(400, '\0');
    const std::string sub = scratch.Folder("photos/sub");
    const std::string zip = Zip("pictures.zip");
    const DirEntryRefCountPtr zipEntry = Entry(zip);
    ASSERT_FALSE(zipEntry.IsNull());
    ASSERT_EQ(Listing(zipEntry), (std::vector<std::string>{"a/", "top.png"}));
    ASSERT_EQ(Listing(Entry(zip + "/a")), (std::vector<std::string>{"b/", "notes.txt"}));
    ASSERT_EQ(Listing(Entry(zip + "/a/b")), std::vector<std::string>{"c.jpg"});
    const std::string jpeg = photos + "/f1-exif.jpg";

    const struct
    {
        const char* what;
        std::vector<std::string> paths;
        Flags expected;
    } cases[] = {
        // count, delete move copy rename, file folder picture allPictures,
        // encodable notEncodable media inArchive allArchives acceptsFiles allExist
        {"nothing", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a camera JPEG", {jpeg}, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1}},
        {"three camera JPEGs",
         {jpeg, photos + "/f2-exif.jpg", photos + "/has-lens-info.jpg"},
         {3, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1}},
        {"a folder and a JPEG", {sub, jpeg}, {2, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 1}},
        {"an MP3", {mp3}, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}},
        {"a JPEG inside a zip", {zip + "/a/b/c.jpg"}, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1}},
        {"the zip itself", {zip}, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1}},
        {"a file without an extension", {scratch.File("photos/README", "text")},
         {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Of(Computed(c.paths))), Text(c.expected)) << c.what;

    // The rest of an empty selection: every "any" flag 0.
    const CSelectionProperties none = Computed({});
    for (BOOL flag : {none.AnyReadOnly(), none.AnyVolumeRoot(), none.AnyRenamable(), none.AnyExcluded(),
                      none.AnyNotFixedFolder(), none.AnyRaw(), none.AnyRotatable(), none.AnyOnShelfDisc(),
                      none.AnyCataloguedDisc(), none.AnyMultiPage(), none.anyPrivate, none.AnyLibrariesRoot(),
                      none.AnyLibrary()})
        EXPECT_EQ(flag, FALSE);
    // A JPEG is a writable still picture on a fixed folder's disk.
    const CSelectionProperties one = Computed({jpeg});
    EXPECT_TRUE(one.AnyRotatable());
    EXPECT_TRUE(one.AnyRenamable());
    EXPECT_TRUE(one.AnyNotFixedFolder()) << "a file";
    EXPECT_FALSE(Computed({sub}).AnyNotFixedFolder()) << "a folder on the fixed disk";
    EXPECT_FALSE(one.anyPrivate);
}

TEST_F(ASelection, asksThePlugInsOnceForATypeOnlyTheDngEncoderWrites)
{
    const std::string first = Dng("first.dng");
    const std::string second = Dng("second.dng");
    ASSERT_TRUE(fs::file_size(first) > 0);
    BOOL encodable = TRUE;
    ASSERT_FALSE(CIsEncodableMap::Get().IsEncodableExtension(u"dng", &encodable)) << "nothing asked yet";
    // The first encoder the plug-ins offer for it is the raw plug-in's,
    // which, as the DNG encoder, never writes a picture back.
    PlugIn* offered = GetPlugInManager().FindEncodersForExtension(u"dng", nullptr);
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(IsRawDecoderPlugIn(offered) || IsNegFileEncoderPlugIn(offered));

    const CSelectionProperties once = Computed({first});
    EXPECT_TRUE(once.AnyPicture());
    EXPECT_FALSE(once.AnyEncodable());
    EXPECT_TRUE(once.AnyNotEncodable());
    EXPECT_EQ(encoders.asked, 1);
    EXPECT_TRUE(CIsEncodableMap::Get().IsEncodableExtension(u"dng", &encodable) ||
                CIsEncodableMap::Get().IsEncodableType(int32_t(kDngFormat), &encodable));
    EXPECT_FALSE(encodable);

    // The second selection of that type asks no plug-in; a JPEG beside it
    // asks once more unless the process knows "jpg" already, and is encodable.
    const CSelectionProperties again = Computed({second});
    EXPECT_FALSE(again.AnyEncodable());
    EXPECT_EQ(encoders.asked, 1);
    const bool jpegKnown = CIsEncodableMap::Get().IsEncodableExtension(u"jpg", &encodable) != FALSE;
    const CSelectionProperties mixed = Computed({second, photos + "/has-lens-info.jpg"});
    EXPECT_TRUE(mixed.AnyEncodable());
    EXPECT_TRUE(mixed.AnyNotEncodable());
    const int afterJpeg = jpegKnown ? 1 : 2;
    EXPECT_EQ(encoders.asked, afterJpeg);
    EXPECT_EQ(Computed({photos + "/f2-exif.jpg"}).AnyEncodable(), TRUE);
    EXPECT_EQ(encoders.asked, afterJpeg) << "jpg known now";
}

TEST_F(ASelection, neverReadsTheRootOfACdForExistenceButChecksAFixedFolder)
{
    // A CD mounted on "cdrom" and a folder of the fixed disk, both gone from
    // under the entries before the computation: only the fixed one is found missing.
    const std::string cdrom = fs::canonical(scratch.Folder("cdrom")).string();
    const std::string gone = scratch.Folder("gone");
    std::ofstream(scratch.Path("mountinfo")) << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                             << "41 21 11:0 / " << cdrom << " ro - iso9660 /dev/sr0 ro\n";
    win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    dm.GetFolderFactory()->RefreshDrives();
    const DirEntryRefCountPtr disc = Entry(cdrom);
    const DirEntryRefCountPtr folder = Entry(gone);
    ASSERT_FALSE(disc.IsNull());
    ASSERT_FALSE(folder.IsNull());
    EXPECT_EQ(disc->GetDriveType(), DRIVE_CDROM);
    fs::remove(cdrom);
    fs::remove(gone);

    CDirRefTable discOnly;
    discOnly.Add(disc);
    CSelectionProperties properties;
    properties.Compute(discOnly);
    EXPECT_TRUE(properties.AnyVolumeRoot());
    EXPECT_TRUE(properties.AllExist()) << "the disc was not read";
    EXPECT_FALSE(properties.AnyReadOnly());

    CDirRefTable both;
    both.Add(disc);
    both.Add(folder);
    properties.Compute(both);
    EXPECT_FALSE(properties.AllExist()) << "the fixed folder was checked";
    win32::SetMountTableFileForTests("");
}

TEST(SelectionPropertiesSet, storesItsSevenAnswersWithACountOfZero)
{
    CSelectionProperties p;
    p.Set(/*canDelete=*/TRUE, /*canMove=*/FALSE, /*canCopy=*/TRUE, /*canRename=*/FALSE, /*anyFile=*/TRUE,
          /*anyFolder=*/TRUE, /*allPictures=*/FALSE);
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(Text(Of(p)), Text(Flags{0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
    EXPECT_TRUE(p.AllExcluded());
    // The virtual getters answer through the base.
    CImageBasketSelectionProperties basket;
    basket.Set(FALSE, TRUE, FALSE, TRUE, FALSE, FALSE, TRUE);
    const CSelectionProperties& base = basket;
    EXPECT_EQ(std::vector<BOOL>({base.CanDelete(), base.CanMove(), base.CanCopy(), base.CanRename()}),
              std::vector<BOOL>({FALSE, TRUE, FALSE, TRUE}));
}

TEST(AnIsEncodableMap, hashesExtensionsAndKeepsTheFirstAnswerOfEachKeyFound)
{
    // h = h * 256 + c * 33, in 32 bits.
    EXPECT_EQ(CIsEncodableMap::HashExtension(u""), 0u);
    EXPECT_EQ(CIsEncodableMap::HashExtension(u"j"), uint32_t(u'j') * 33u);
    EXPECT_EQ(CIsEncodableMap::HashExtension(u"jpg"),
              (uint32_t(u'j') * 33u * 256u + uint32_t(u'p') * 33u) * 256u + uint32_t(u'g') * 33u);
    EXPECT_EQ(CIsEncodableMap::HashExtension(u"abcde"),
              uint32_t((((uint64_t(u'a') * 33 * 256 + u'b' * 33) * 256 + u'c' * 33) * 256 + u'd' * 33) * 256 + u'e' * 33));

    CIsEncodableMap map;
    BOOL answer = FALSE;
    EXPECT_FALSE(map.IsEncodableType(-5, &answer));
    map.AddType(-5, TRUE);
    map.AddType(5, FALSE); // -5 and 5 share a bucket
    EXPECT_TRUE(map.IsEncodableType(-5, &answer));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(map.IsEncodableType(5, &answer));
    EXPECT_FALSE(answer);
    // Extensions compare by case.
    map.AddExtension(u"Jpg", TRUE);
    EXPECT_TRUE(map.IsEncodableExtension(u"Jpg", &answer));
    EXPECT_FALSE(map.IsEncodableExtension(u"jpg", &answer));
    // A second insert of a key goes to the head of its chain.
    map.AddExtension(u"Jpg", FALSE);
    EXPECT_TRUE(map.IsEncodableExtension(u"Jpg", &answer));
    EXPECT_FALSE(answer);
    // An extension longer than 259 units is not kept.
    const std::u16string longer(260, u'x');
    map.AddExtension(longer.c_str(), TRUE);
    EXPECT_FALSE(map.IsEncodableExtension(longer.c_str(), &answer));
}

} // namespace
} // namespace selection_properties_test
