// The first-four-pictures listing of a folder and of an archive (a folder's
// preview): only what the decoders take as a picture, never a folder or an
// archive, at most four.
#include "ArchiveFolderFixture.h"

#include <set>

namespace FirstFourPicturesTest_test
{
using namespace archivefoldertest;

const char* kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples";
const char* kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

using AFolderPreview = AnArchiveFolder;

std::set<std::string> Names(const CDirRefTable& table)
{
    std::set<std::string> names;
    for (int i = 0; i < table.GetCount(); ++i)
        names.insert(N(table.GetAt(i)->GetFileName()));
    return names;
}

TEST_F(AFolderPreview, takesFourOfThePicturesTheDecodersKnow)
{
    const std::string folder = scratch.Folder("Shoot");
    fs::copy_file(kRaw, folder + "/IMG_5952.CR2");
    std::ofstream(folder + "/x.jpg") << "only words, named like a picture";
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        fs::copy_file(std::string(kSamples) + "/f1-exif.jpg", folder + "/" + name);
    DirEntryRefCountPtr entry = Entry(folder);
    ASSERT_FALSE(entry.IsNull());
    CDirRefTable table;
    ASSERT_TRUE(entry->GetEntries(&table, 0, nullptr, /*firstFourPictures=*/TRUE));
    EXPECT_EQ(table.GetCount(), 4);
    const std::set<std::string> candidates = {"IMG_5952.CR2", "x.jpg", "a.jpg", "b.jpg", "c.jpg"};
    for (const std::string& name : Names(table))
        EXPECT_EQ(candidates.count(name), 1u) << name;
}

TEST_F(AFolderPreview, passesOverPictureTypesNoDecoderReadsFoldersAndArchives)
{
    const std::string folder = scratch.Folder("Mixed");
    for (const char* name : {"one.jpg", "two.jpg"})
        fs::copy_file(std::string(kSamples) + "/f2-exif.jpg", folder + "/" + name);
    // Picture types by name that no decoder here reads.
    std::ofstream(folder + "/layers.xcf") << "gimp xcf v011";
    std::ofstream(folder + "/vector.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    std::ofstream(folder + "/sketch.psd") << "8BPS";
    fs::create_directory(folder + "/album.jpg");
    ASSERT_EQ(Sh("cd '" + folder + "' && zip -q set.zip one.jpg two.jpg"), 0);
    DirEntryRefCountPtr entry = Entry(folder);
    CDirRefTable table;
    ASSERT_TRUE(entry->GetEntries(&table, 0, nullptr, /*firstFourPictures=*/TRUE));
    EXPECT_EQ(Names(table), (std::set<std::string>{"one.jpg", "two.jpg"}));

    // Inside an archive the same rule holds.
    DirEntryRefCountPtr archive = Entry(folder + "/set.zip");
    ASSERT_EQ(Sh("cd '" + folder + "' && zip -q set.zip layers.xcf vector.svg"), 0);
    CDirRefTable members;
    ASSERT_TRUE(archive->GetEntries(&members, 0, nullptr, /*firstFourPictures=*/TRUE));
    EXPECT_EQ(Names(members), (std::set<std::string>{"one.jpg", "two.jpg"}));
}
} // namespace FirstFourPicturesTest_test
