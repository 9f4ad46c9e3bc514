// The developed output of pictures: the program's developed-output manager
// (the items' DevelopedOutputManager), which the data managers make through
// the maker the program installs (InstallDevelopedOutputManager).
//
// A picture whose format an encoder writes (a TIFF, a JPEG) is developed in
// place: the rendered picture is written under a hidden temporary name
// beside the file (".<name>.lumio-XXXXXX.<ext>", made by mkstemps, so that
// the replacement is one rename within the folder), the file's original is
// kept (the originals controller, forced) and only then does the temporary
// file take the file's name. Any other picture (a camera raw) gets a JPEG in
// the hidden "[Developed]" sub-folder beside it, excluded from the catalog,
// under its full name with ".jpg" appended ("[Developed]/IMG_1.CR2.jpg"),
// and its developed mark (the RPP-used flag) is set.
//
// Writing and reading developed output needs feature switch 3; the folder
// and path operations work without it. Every failure is a 0 (or empty)
// answer; a failed write leaves the picture as it was and no temporary file.
//
// Threads: any; one lock serialises the choice of temporary names and the
// writes that use them. The host hears that a folder is about to change
// (its watch paused) and that the change is over, always in pairs.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/ImageProxyUtil.h"

#include <memory>
#include <mutex>

class CDataManager;
class Image;

namespace fileops
{
class CDevelopedOutputManager : public DevelopedOutputManager
{
public:
    // dataManager may be null: then folders are made with the file system,
    // nothing is kept as an original and the host hears nothing.
    explicit CDevelopedOutputManager(CDataManager* dataManager);

    // Whether the developed sub-folder of the entry's folder exists.
    BOOL DevelopedFolderExists(const DirEntryRefCountPtr& entry);
    // The developed sub-folder of a folder, made (hidden, excluded from the
    // catalog) when missing; `created` tells whether it was made now.
    BOOL CreateDevelopedFolder(const WCHAR* folder, CWideString& out, BOOL* created);
    // The same for the folder of a file's path, and of an entry.
    BOOL MakeDevelopedFolder(const WCHAR* path, CWideString& out);
    BOOL MakeDevelopedFolderFor(const DirEntryRefCountPtr& entry, CWideString& out);
    // The entry's developed file (a shortcut's target's) when it exists:
    // unless skipMark, only a picture that is no movie and carries the
    // developed mark has one.
    BOOL FindDevelopedFile(const DirEntryRefCountPtr& entry, CWideString& out, BOOL skipMark);
    BOOL HasDevelopedFile(const DirEntryRefCountPtr& entry, BOOL skipMark);
    // An image over the developed file with the entry's develop settings;
    // null without one (or while switch 3 is off).
    std::unique_ptr<Image> OpenDevelopedImage(const DirEntryRefCountPtr& entry, BOOL skipMark);
    // Deletes the developed file of a picture not written in place (for
    // good) and its cached item; with clearMark the developed mark goes.
    // 1, or 0 while switch 3 is off or without a path.
    int DeleteDevelopedFile(const DirEntryRefCountPtr& entry, CDataCache* cache, BOOL clearMark);
    // Writes the developed picture: for a format written in place under a
    // temporary name beside the file (`out`: that name, for ReplaceWithFile),
    // else into the developed folder (`out`: the developed file, the mark
    // set). With copyMetadata the file's metadata goes along, its EXIF
    // orientation upright when the decoders turn pictures or the file is a
    // camera raw. 1 written.
    int WriteDevelopedImage(const DirEntryRefCountPtr& entry, const CDIBPtr& picture, BOOL copyMetadata,
                            CWideString& out, BOOL notify);
    // Puts a new file (a temporary output of WriteDevelopedImage) in place of
    // the entry's file in one rename, after its original was kept; the file
    // keeps its mode; the developed mark goes. 1 replaced; 0 leaves both.
    int ReplaceWithFile(const DirEntryRefCountPtr& entry, const WCHAR* newPath);

    // The items' seam: the developed picture written and, for a format
    // written in place, put in place; the file that now holds it.
    CWideString SaveDeveloped(const DirEntryRefCountPtr& entry, const CDIBPtr& picture) override;
    // Into a requester's cache: written as SaveDeveloped, the cache told.
    CWideString CacheDeveloped(const CDIBPtr& picture, const CWideString& developText,
                               const DirEntryRefCountPtr& entry, CDataCache* cache,
                               const DevelopCallback callbacks[3]) override;
    bool IsOutputCurrent(const DirEntryRefCountPtr& entry, const CWideString& name) override;
    void NotifyEntryChanged(const DirEntryRefCountPtr& entry) override;

private:
    CDataManager* dm;
    std::mutex writing;
};

// The program's manager for a data manager.
std::unique_ptr<DevelopedOutputManager> MakeDevelopedOutputManager(CDataManager* dataManager);
// Makes MakeDevelopedOutputManager the data managers' maker.
void InstallDevelopedOutputManager();
} // namespace fileops
