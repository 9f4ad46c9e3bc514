// The developed picture of one entry: the file decoded at full size with
// its develop settings, handed to the developed-output manager, which saves
// it as the entry's developed output or puts it into a requester's cache.
//
// The develop texts come from the entry (GetDevelopText for a file its own
// decoder opens, GetAssetPolicyText for one that needs developing); the
// developed output is found by the entry too (HasDevelopedOutput,
// OpenDevelopedImage), in the developed sub-folder of its folder.
//
// The developed-output manager belongs to the data manager of the entry's
// catalog; until the data manager hands one out itself, it is registered
// per data manager here (SetDevelopedOutputManager). It saves or caches the
// developed picture, turns an entry's decoded picture into the one to show,
// and passes "this entry changed" on to the data manager, so that the
// pictures shown are brought up to date.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/DirEntryRefCountPtr.h"

#include <memory>

class CDataCache;
class CDataManager;
class Image;

// Handed through to the cache form of the developed-output manager.
using DevelopCallback = void (*)(void* context);

class DevelopedOutputManager
{
public:
    virtual ~DevelopedOutputManager() = default;
    // Saves the picture as the entry's developed output; its name.
    virtual CWideString SaveDeveloped(const DirEntryRefCountPtr& entry, const CDIBPtr& picture) = 0;
    // Puts the picture into the cache; the output's name.
    virtual CWideString CacheDeveloped(const CDIBPtr& picture, const CWideString& developText,
                                       const DirEntryRefCountPtr& entry, CDataCache* cache,
                                       const DevelopCallback callbacks[3]) = 0;
    // Whether the entry's developed output is the one of that name.
    virtual bool IsOutputCurrent(const DirEntryRefCountPtr& entry, const CWideString& name) = 0;
    // Tells the data manager that the entry changed.
    virtual void NotifyEntryChanged(const DirEntryRefCountPtr& entry) = 0;
    // The picture to show for an entry whose decoded picture is given (the
    // picture itself unless the manager has a developed one).
    virtual CDIBPtr GetDisplayPicture(const DirEntryRefCountPtr& entry, const CDIBPtr& decoded)
    {
        (void)entry;
        return decoded;
    }
};

// The name of the developed sub-folder of a picture's folder: read once
// (text 17304, "[Developed]" when the text is empty).
CWideString GetDevelopedFolderName();
// A folder entry whose last path component is the developed-folder name
// (any letter case; a trailing slash does not count).
bool IsDevelopedFolder(const DirEntryRefCountPtr& entry);
// The developed output of a file path: its folder, the developed folder,
// its name with ".jpg"; false while developed output is switched off
// (feature 3) or when it does not fit a path.
bool GetDevelopedPathForFile(const WCHAR* path, CWideString& out);
// The developed output of an entry: as above, ".jpg" appended unless the
// encoders write the entry's format (then it is developed in place); false
// for an empty entry or path.
bool GetDevelopedPath(const DirEntryRefCountPtr& entry, CWideString& out);
// The same for a shortcut's target; false while developed output is off.
bool GetDevelopedPathOfTarget(const DirEntryRefCountPtr& entry, CWideString& out);

// The developed-output service, told about an entry whose develop settings
// changed: for a file whose format no encoder writes it deletes the entry's
// developed output ("<folder>/<developed sub-folder>/<name>.jpg"), drops
// that file's item from the cache (when one is given) and, with
// resetRppUsed, clears the entry's RPP-used flag (stored). False when an
// output exists and could not be deleted.
bool ForgetDevelopedOutput(const DirEntryRefCountPtr& entry, CDataCache* cache, bool resetRppUsed);

// The developed-output manager of a data manager: one registered for it,
// else the one made on first request through the maker the program
// installs (kept until the data manager goes); null without either.
void SetDevelopedOutputManager(CDataManager* owner, DevelopedOutputManager* manager);
DevelopedOutputManager* GetDevelopedOutputManager(CDataManager* owner);
using DevelopedOutputManagerMaker = std::unique_ptr<DevelopedOutputManager> (*)(CDataManager* owner);
void SetDevelopedOutputManagerMaker(DevelopedOutputManagerMaker maker);
// Drops the manager made for a data manager (its destructor calls it).
void ForgetDevelopedOutputManager(CDataManager* owner);

class CImageProxyUtil
{
public:
    explicit CImageProxyUtil(CDataManager* owner);
    virtual ~CImageProxyUtil();
    CImageProxyUtil(const CImageProxyUtil&) = delete;
    CImageProxyUtil& operator=(const CImageProxyUtil&) = delete;

    // A picture whose format the encoders write back and that has a kept
    // original is made from that original with the settings kept beside it
    // (its later edits dropped). False for an empty entry, without an owner
    // or its developed-output manager, for a file with a decoder but no
    // develop text, and when the decode fails. The entry's records stay
    // untouched on failure.
    bool Develop(const DirEntryRefCountPtr& entry, CDataCache* cache, DevelopCallback callback1,
                 DevelopCallback callback2, DevelopCallback callback3, ImageProgressProc progress,
                 void* progressContext, int option);

private:
    bool Render(const CWideString& developText, Image* image, bool writeSize, ImageProgressProc progress,
                void* progressContext, int option);

    DirEntryRefCountPtr entry;
    CDataManager* owner;
    CDataCache* cache = nullptr;
    DevelopCallback callbacks[3] = {};
    // Set while a kept original is developed: its quarter turns are made
    // after the decode.
    bool turnByHand = false;
};
