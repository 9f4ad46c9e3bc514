// One picture to print: the print dialog's wrapper of a decodable file with
// the lock that serialises decoding, unloading and drawing between the
// page-building and preview workers and the user-interface thread.
//
// Every page operation takes a page number, -1 meaning the current page.
//
// Threads: any, under the picture's lock (TryLock when painting).
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/windows/Gdi.h"

#include <mutex>
#include <string>

class Image;
struct ImageLoadOptions;

class CPrintImage
{
public:
    CPrintImage();
    // Under the lock: deletes the picture when it is owned.
    ~CPrintImage();
    CPrintImage(const CPrintImage&) = delete;
    CPrintImage& operator=(const CPrintImage&) = delete;

    // The picture placed; owned unless SetOwnsPicture(0) was called.
    void SetPicture(Image* picture) { image = picture; }
    Image* GetPicture() const { return image; }
    void SetOwnsPicture(int owns) { ownsPicture = owns; }
    int OwnsPicture() const { return ownsPicture; }
    void SetName(const std::u16string& path) { name = path; }
    const std::u16string& GetName() const { return name; }

    // ---- the picture's pages ----
    int GetImageType();             // four-character format code: 0x47504A "JPG" for JPEG files
    int GetFullWidth(int page);     // the decoder's size of the page
    int GetFullHeight(int page);
    int GetWidth(int page);         // the decoded size, else the stored size
    int GetHeight(int page);
    bool GetPageDIB(CDIBPtr& out, int page); // empty when not decoded
    HPALETTE GetPagePalette(int page);
    bool IsPageDecoded(int page);
    bool Load(const ImageLoadOptions& options); // the current page
    int SetCurrentPage(int page);
    int GetCurrentPage() const;
    int GetPageCount();
    unsigned GetPageFlags(int page); // 0x10: a vector page
    int ReadAllPageInfo();
    // Frees the decoded pixels of every page; 1 also drops the page table.
    void Unload(int flag);
    // The page's print resolution in dots per inch: its EXIF resolution
    // (unit 3 is dots per centimetre), else the resolution the decoder
    // reports when above 1, else 72.
    void GetResolution(int page, double& dpiX, double& dpiY);

    // ---- the preview ----
    // The preview worker's bitmap of the current page at the size shown
    // (under the lock); empty until made, dropped when the size changes.
    CDIBPtr& PreviewDIB() { return preview; }
    void DropPreview() { preview = CDIBPtr(); }

    // ---- the lock ----
    bool TryLock() { return lock.try_lock(); }
    void Lock() { lock.lock(); }
    void Unlock() { lock.unlock(); }

private:
    int ownsPicture = 1;
    std::u16string name;
    Image* image = nullptr;
    CDIBPtr preview;
    std::recursive_mutex lock;
};
