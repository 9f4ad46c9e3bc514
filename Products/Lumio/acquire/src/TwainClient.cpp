// The acquire wizard's scanner client (see TwainClient.h).

#include "Products/Lumio/acquire/TwainClient.h"

#include "Common/foundation/FileVersionInfo.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/Adjustments.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DataManager.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/AcquireNaming.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace
{
constexpr TW_UINT16 kProtocolMajor = 1;
constexpr TW_UINT16 kProtocolMinor = 8;
constexpr TW_INT16 kLanguage = 13;
constexpr TW_UINT16 kCountry = 2;
constexpr LONG kPixelsPerMetre72 = 72; // as the memory pages' headers have it
constexpr int kDateTextSize = 260;
constexpr char16_t kTempPrefix[] = u"vor";
constexpr char16_t kNotInFileNames[] = u"\\/:*?\"<>|";
constexpr int kMaxPathChars = 260;
// A memory page that would pass this many bytes fails instead of wrapping.
constexpr std::uint64_t kMaxPageBytes = CDIBFactory::kMaxImageSize;

// Fills a fixed TWAIN string with UTF-8. At most sizeof(field) - 1 bytes are copied over a zeroed
// field, so a long text is cut and the terminator stays.
void StoreAnsi(TW_STR32& field, const std::u16string& text)
{
    std::string utf8 = win32::Utf16ToUtf8(text);
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, utf8.data(), std::min(utf8.size(), sizeof(field) - 1));
}

// Reads one version string through the getter passed as a member pointer, so the strings share one
// buffer and one rule: an empty or failed read gives the fallback.
std::u16string VersionText(CFileVersionInfo& info, int (CFileVersionInfo::*get)(LPWSTR, int), const char16_t* fallback)
{
    WCHAR buffer[256] = {};
    // The size is in bytes and leaves out the last character, which stays zero and ends the text.
    const int bytes = (info.*get)(buffer, sizeof(buffer) - sizeof(WCHAR));
    return bytes > 0 && buffer[0] ? std::u16string(buffer) : std::u16string(fallback);
}

// Reads a container item of any width as 16 bits. The bytes are copied instead of read through a
// cast pointer, because an item may lie at an unaligned address.
TW_UINT16 ReadItem16(const TW_UINT8* at, TW_UINT16 type)
{
    const std::size_t size = TwainItemSize(type);
    if (size == 1)
        return *at;
    TW_UINT16 v = 0;
    std::memcpy(&v, at, 2); // the low half of wider items
    return v;
}

// The counterpart of ReadItem16: it writes the value back in the item's own width, with wider
// items zero-extended to four bytes.
void WriteItem(TW_UINT8* at, TW_UINT16 type, TW_UINT16 value)
{
    const std::size_t size = TwainItemSize(type);
    if (size == 1)
        *at = static_cast<TW_UINT8>(value);
    else if (size == 2)
        std::memcpy(at, &value, 2);
    else
    {
        const TW_UINT32 wide = value;
        std::memcpy(at, &wide, 4);
    }
}

// The encoder's extension of a format, lower case ("jpg", "tif").
std::u16string FormatExtension(uint32_t formatId)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    const IEP_PlugInInfo* info = nullptr;
    // The result is empty when there is no encoder, its information can't be read, or the index
    // lies outside its format list.
    if (!encoder || encoder->GetPlugInInfo(&info, false) != 0 || !info || index < 0 || index >= info->formatCount)
        return {};
    const IEP_FormatInfoS& record = info->formats[index];
    // strnlen stops at the end of the field, so an extension that fills it without a terminator is
    // read correctly.
    std::u16string extension =
        win32::Utf8ToUtf16(std::string(record.extension, strnlen(record.extension, sizeof(record.extension))));
    for (char16_t& c : extension)
        c = static_cast<char16_t>(std::towlower(c));
    return extension;
}

// Now as the user writes short dates and times, as a file name.

// The picture of a memory page: header, table by the pixel type, and the
// rows (already in the buffer, top first) turned over into DIB order.
CDIBPtr PictureFromRows(LONG width, LONG height, int bitsPerPixel, TW_UINT16 pixelType, bool grey16, BYTE* buffer)
{
    CDIBFactoryLock factory;
    if (!factory.IsValid())
    {
        // The buffer passes to this function with the call. No picture will take it over here, so
        // it is freed, and the caller must not touch it again.
        FreeDIBMemory(buffer);
        return {};
    }
    RGBQUAD table[256];
    int colours = 0;
    if (!grey16 && pixelType == TWPT_BW && bitsPerPixel == 1)
    {
        // In these one-bit pages a 0 bit is white and a 1 bit is black.
        table[0] = RGBQUAD{255, 255, 255, 0};
        table[1] = RGBQUAD{0, 0, 0, 0};
        colours = 2;
    }
    else if (!grey16 && (pixelType == TWPT_GRAY || pixelType == TWPT_PALETTE) && bitsPerPixel <= 8)
    {
        colours = 1 << bitsPerPixel;
        for (int i = 0; i < colours; ++i)
        {
            // Spreads the levels evenly from black to white. Four bits give 16 entries in steps of
            // 17 (0, 17, 34 up to 255), and one bit gives 0 and 255. The max keeps the divisor
            // from being zero.
            const BYTE level = static_cast<BYTE>(i * 255 / std::max(1, colours - 1));
            table[i] = RGBQUAD{level, level, level, 0};
        }
    }
    CDIBPtr picture =
        factory->GetDIB(width, height, bitsPerPixel, colours, colours ? table : nullptr, buffer, grey16 ? TRUE : FALSE);
    if (picture.IsNull())
        return picture;
    // The rows arrived top first.
    const DWORD stride = picture->GetStride();
    std::vector<BYTE> swap(stride);
    BYTE* bits = picture->GetBits();
    // Swaps rows from the outside in. With 5 rows it exchanges 0 with 4 and 1 with 3, and the
    // middle row stays. The offsets are computed in 64 bits so that a large page doesn't overflow
    // them.
    for (LONG k = 0; k < height / 2; ++k)
    {
        BYTE* a = bits + std::uint64_t(stride) * k;
        BYTE* b = bits + std::uint64_t(stride) * (height - 1 - k);
        std::memcpy(swap.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, swap.data(), stride);
    }
    return picture;
}
} // namespace

std::u16string AcquireDateTimeName()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR date[kDateTextSize] = {}, time[kDateTextSize] = {};
    GetDateFormatW(0, DATE_SHORTDATE, &now, nullptr, date, kDateTextSize);
    GetTimeFormatW(0, 0, &now, nullptr, time, kDateTextSize);
    std::u16string name = std::u16string(date) + u" " + time;
    // Date and time separators are often not allowed in file names, so a time of 10:45:30 becomes
    // 10-45-30. Control characters are replaced the same way.
    for (char16_t& c : name)
        if (c < u' ' || std::u16string_view(kNotInFileNames).find(c) != std::u16string_view::npos)
            c = u'-';
    return name;
}

// Decides what happens when target already exists. It returns 1 to go on, with result saying
// whether to skip or replace, and 0 to stop. Keeping both rewrites target to a free path. answer
// belongs to the caller and carries the user's choice from one page to the next.
int ResolveNameConflict(int& answer, std::u16string& target, HWND parent, const AcquireDuplicateQuestion& ask,
                        AcquireConflictResult& result)
{
    result = {};
    if (!win32::PathExists(target.c_str()))
        return 1;
    // The question comes only while there is no answer yet, so one choice holds for later
    // conflicts that use the same variable.
    if (answer == kDuplicateNotAsked)
    {
        // Without a question function the answer stays "not asked", which counts as cancelled
        // below. An existing file is therefore not replaced without a choice.
        const int given = ask ? ask(parent, target) : kDuplicateNotAsked;
        if (given == kDuplicateKeepBoth || given == kDuplicateSkip || given == kDuplicateReplace)
            answer = given;
        else
        {
            result.cancelled = true;
            return 0;
        }
    }
    switch (answer)
    {
    case kDuplicateKeepBoth: return MakeUniquePath(target) ? 1 : 0;
    case kDuplicateSkip: result.skip = true; return 1;
    case kDuplicateReplace:
    {
        // MoveFileExW can't replace a read-only file, so the attribute is removed before the
        // caller moves the page over it.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(target.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        result.replace = true;
        return 1;
    }
    default: result.cancelled = true; return 0;
    }
}

CTwainClient::CTwainClient(const CTwainClientOptions& given) : options(given)
{
    CFileVersionInfo version;
    int numbers[4] = {12, 0, 0, 0};
    version.GetProductVersion(numbers);
    // The source manager assigns the real id when it is opened, so it starts at 0.
    appIdentity.Id = 0;
    appIdentity.Version.MajorNum = static_cast<TW_UINT16>(numbers[0]);
    appIdentity.Version.MinorNum = static_cast<TW_UINT16>(numbers[1]);
    appIdentity.Version.Language = kLanguage;
    appIdentity.Version.Country = kCountry;
    StoreAnsi(appIdentity.Version.Info,
              VersionText(version, &CFileVersionInfo::GetProductVersionString, u"12.0"));
    appIdentity.ProtocolMajor = kProtocolMajor;
    appIdentity.ProtocolMinor = kProtocolMinor;
    appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    StoreAnsi(appIdentity.Manufacturer, VersionText(version, &CFileVersionInfo::GetCompanyName, u"Vor Systems"));
    const std::u16string product = VersionText(version, &CFileVersionInfo::GetProductName, u"Lumio");
    StoreAnsi(appIdentity.ProductFamily, product);
    StoreAnsi(appIdentity.ProductName, product);
}

// Close first, while entry can still be called. After that the function pointer is dropped and the
// state goes back to not loaded.
CTwainClient::~CTwainClient()
{
    Close();
    if (state >= kTwainManagerLoaded)
    {
        entry = nullptr;
        state = kTwainManagerNotLoaded;
    }
}

// All requests to the source manager pass through here with this application's identity. Before
// Open has set the entry point they fail with TWRC_FAILURE, so callers need no null test of their
// own.
TW_UINT16 CTwainClient::Entry(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return entry ? entry(&appIdentity, dest, group, dat, msg, data) : TWRC_FAILURE;
}

// Brings the client from not loaded to manager open. When the manager is open already it returns 1
// and keeps the earlier parent window. A failed open returns 0 and leaves the state at loaded, so
// a later call can try again.
int CTwainClient::Open(HWND window)
{
    if (state == kTwainManagerNotLoaded)
    {
        // The manager is linked in: nothing to load.
        entry = options.entry ? options.entry : &DSM_Entry;
        state = kTwainManagerLoaded;
    }
    if (state != kTwainManagerLoaded)
        return 1;
    // The manager expects a pointer to the window handle, not the handle itself.
    HWND handle = window;
    if (Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &handle) != TWRC_SUCCESS)
        return 0;
    parent = window;
    state = kTwainManagerOpen;
    return 1;
}

// Appends the product names of the installed sources to names. The order is that of the sources
// list, so a name's place among those added here is the index OpenSource takes. Before the manager
// is open nothing is added.
void CTwainClient::GetSourceNames(std::vector<std::u16string>& names)
{
    if (state < kTwainManagerOpen)
        return;
    if (!sourcesListed)
    {
        TW_IDENTITY identity{};
        // The enumeration stops at the first answer that isn't a success, which is both the normal
        // end of the list and an error.
        for (TW_UINT16 rc = Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity); rc == TWRC_SUCCESS;
             rc = Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity))
        {
            sources.push_back(identity);
            identity = {};
        }
        // Set even when no source was found, so the manager is asked only once. A source installed
        // later doesn't appear in this object's list.
        sourcesListed = true;
    }
    for (const TW_IDENTITY& source : sources)
        names.push_back(
            win32::Utf8ToUtf16(std::string(source.ProductName, strnlen(source.ProductName, sizeof(TW_STR32)))));
}

// Opens a source by its index in the list. It needs an open manager, no open source and an earlier
// GetSourceNames call. Any other state or an index out of range gives 0.
int CTwainClient::OpenSource(int index)
{
    if (state != kTwainManagerOpen || !sourcesListed || index < 0 || index >= GetSourceCount())
        return 0;
    // The list's own entry is passed, because the manager writes the id of the opened source into
    // it and later requests need that id.
    if (Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sources[static_cast<size_t>(index)]) != TWRC_SUCCESS)
        return 0;
    // Index and state are set before Negotiate, whose requests go to Current().
    currentSource = index;
    state = kTwainSourceOpen;
    Negotiate();
    return 1;
}

// The state steps back only if the manager agrees. After a refusal the source still counts as
// open, and Close deals with that case.
void CTwainClient::CloseSource()
{
    if (state < kTwainSourceOpen)
        return;
    if (Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, Current()) == TWRC_SUCCESS)
        state = kTwainManagerOpen;
}

// Shows the source's own window without making it modal, and disables the parent so that the user
// works in one window at a time. It returns 1 when the source is enabled, including when it
// already was.
int CTwainClient::EnableSource()
{
    if (state == kTwainSourceOpen)
    {
        TW_USERINTERFACE ui{/*ShowUI=*/1, /*ModalUI=*/0, parent};
        if (Entry(Current(), DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS)
        {
            state = kTwainSourceEnabled;
            if (parent)
                EnableWindow(parent, FALSE);
        }
    }
    return state >= kTwainSourceEnabled ? 1 : 0;
}

void CTwainClient::DisableSource()
{
    if (state < kTwainSourceEnabled)
        return;
    // The parent is enabled again before the source's window goes away. Otherwise Windows would
    // find it disabled and could activate another program's window. This happens even if the
    // source refuses the request below.
    if (parent)
        EnableWindow(parent, TRUE);
    TW_USERINTERFACE ui{/*ShowUI=*/1, /*ModalUI=*/0, parent};
    if (Entry(Current(), DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS)
        state = kTwainSourceOpen;
}

// Asks how many pages are still to come. It gives 0 before a transfer is ready and when the
// request fails.
int CTwainClient::GetPendingCount()
{
    if (state < kTwainTransferReady)
        return 0;
    TW_PENDINGXFERS pending{};
    if (Entry(Current(), DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending) != TWRC_SUCCESS)
        return 0;
    return pending.Count;
}

// Has to see each message of the loop while a source is open, because the source gets its input
// and sends its notices this way. A result of 1 means the source used the message, and the caller
// should not dispatch it as well.
int CTwainClient::ProcessEvent(MSG* message, CTwainCallback* callback)
{
    if (state < kTwainSourceOpen)
        return 0;
    TW_EVENT event{message, MSG_NULL};
    const TW_UINT16 rc = Entry(Current(), DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (event.TWMessage == MSG_XFERREADY)
    {
        // The pages are fetched inside this call, so it returns only after the transfer loop has
        // ended.
        state = kTwainTransferReady;
        TransferLoop();
    }
    else if (event.TWMessage == MSG_CLOSEDSREQ)
    {
        // The user closed the source's window. The source is disabled before the callback runs, so
        // the callback finds the parent window enabled again and learns whether any page came
        // through.
        DisableSource();
        if (callback)
            callback->OnSourceClosed(transferred);
    }
    return rc == TWRC_DSEVENT ? 1 : 0;
}

// Takes the states down in the reverse order of opening: disable the source, close it, then close
// the manager. It does nothing when the manager isn't open, so it may be called more than once.
void CTwainClient::Close()
{
    DisableSource();
    if (state >= kTwainSourceOpen)
    {
        CloseSource();
        if (state >= kTwainSourceOpen)
            state = kTwainManagerOpen; // the manager closes all the same
    }
    if (state >= kTwainManagerOpen)
    {
        HWND handle = parent;
        if (Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &handle) == TWRC_SUCCESS)
            state = kTwainManagerLoaded;
    }
}

// Hands over the paths gathered since the last call and empties the list, so no path is given
// twice.
void CTwainClient::TakeSavedFiles(std::vector<std::u16string>& out)
{
    out.insert(out.end(), savedFiles.begin(), savedFiles.end());
    savedFiles.clear();
}

// Narrows a source's capability to the wanted values and puts the current or chosen one in out.
// For an enumeration it sends back the shared values with the preferred one as current. If the
// source offers 1, 8, 12 and 24 bits and 8 is preferred, 1, 8 and 24 are kept, position is 1 and
// out is 8. If it offers only 1 and 24, position stays 0 and out is 1.
bool CTwainClient::NegotiateEnumeration(TW_UINT16 cap, const std::vector<TW_UINT16>& wanted, int preferred,
                                        TW_UINT16& out)
{
    // preferred is an index into wanted, not a value, and at() throws if it is out of range.
    const TW_UINT16 preferredValue = wanted.at(static_cast<size_t>(preferred));
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    if (Entry(Current(), DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) != TWRC_SUCCESS)
    {
        // The source allocates the container, but the application has to free it, also after a
        // failed request.
        if (capability.hContainer)
            GlobalFree(capability.hContainer);
        out = preferredValue;
        return false;
    }
    auto isWanted = [&](TW_UINT16 v) { return std::find(wanted.begin(), wanted.end(), v) != wanted.end(); };
    const SIZE_T size = GlobalSize(capability.hContainer);
    const auto* bytes = static_cast<const TW_UINT8*>(GlobalLock(capability.hContainer));
    bool result = false;
    if (bytes && capability.ConType == TWON_ENUMERATION && size >= offsetof(TW_ENUMERATION, ItemList))
    {
        const auto* list = reinterpret_cast<const TW_ENUMERATION*>(bytes);
        const TW_UINT16 itemType = list->ItemType;
        const std::size_t itemSize = TwainItemSize(itemType);
        // The item count comes from the source, so it is limited to what the block can hold. With
        // 20 bytes after the header and 2-byte items, at most 10 are read, whatever NumItems says.
        const std::uint64_t fits = (size - offsetof(TW_ENUMERATION, ItemList)) / itemSize;
        const std::uint64_t count = std::min<std::uint64_t>(list->NumItems, fits);
        std::vector<TW_UINT16> kept;
        std::size_t position = 0;
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const TW_UINT16 item = ReadItem16(list->ItemList + i * itemSize, itemType);
            if (!isWanted(item))
                continue;
            if (item == preferredValue)
                position = kept.size();
            kept.push_back(item);
        }
        // kept holds copies, so the source's block is no longer needed from here on.
        GlobalUnlock(capability.hContainer);
        if (kept.empty())
            out = preferredValue;
        else
        {
            // The structure ends in a list of variable length, so the size is the part before
            // ItemList plus the kept items in the source's own width.
            HGLOBAL made = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + itemSize * kept.size());
            auto* built = static_cast<TW_ENUMERATION*>(GlobalLock(made));
            out = kept[position];
            if (built)
            {
                built->ItemType = itemType;
                built->NumItems = static_cast<TW_UINT32>(kept.size());
                built->CurrentIndex = static_cast<TW_UINT32>(position);
                built->DefaultIndex = 0;
                for (std::size_t i = 0; i < kept.size(); ++i)
                    WriteItem(built->ItemList + i * itemSize, itemType, kept[i]);
                GlobalUnlock(made);
                TW_CAPABILITY set{cap, TWON_ENUMERATION, made};
                const TW_UINT16 rc = Entry(Current(), DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set);
                result = rc == TWRC_SUCCESS;
                // After a plain failure or TWRC_CHECKSTATUS the chosen item stays in out, and any
                // other code puts the preferred value there.
                if (!result && rc != TWRC_FAILURE && rc != TWRC_CHECKSTATUS)
                    out = preferredValue;
            }
            else
                out = preferredValue;
            if (made)
                GlobalFree(made);
        }
    }
    else if (bytes && capability.ConType == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE))
    {
        const auto* one = reinterpret_cast<const TW_ONEVALUE*>(bytes);
        const TW_UINT16 value = ReadItem16(bytes + offsetof(TW_ONEVALUE, Item), one->ItemType);
        GlobalUnlock(capability.hContainer);
        // The source has a single value, so nothing is sent back. The result only says whether
        // that value is among the wanted ones.
        result = isWanted(value);
        out = result ? value : preferredValue;
    }
    else if (bytes)
        GlobalUnlock(capability.hContainer); // a range, an array or no container: nothing changes
    if (capability.hContainer)
        GlobalFree(capability.hContainer);
    return result;
}

void CTwainClient::Negotiate()
{
    // Any number of pages.
    TW_CAPABILITY count{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    if (Entry(Current(), DG_CONTROL, DAT_CAPABILITY, MSG_GET, &count) == TWRC_SUCCESS && count.hContainer)
    {
        if (count.ConType == TWON_ONEVALUE && GlobalSize(count.hContainer) >= sizeof(TW_ONEVALUE))
        {
            auto* bytes = static_cast<TW_UINT8*>(GlobalLock(count.hContainer));
            // In TWAIN a transfer count of -1 means as many pages as there are. It is written into
            // the container the source has just supplied, and the same block goes back with
            // MSG_SET.
            const TW_INT16 any = -1;
            std::memcpy(bytes + offsetof(TW_ONEVALUE, Item), &any, sizeof(any));
            GlobalUnlock(count.hContainer);
            Entry(Current(), DG_CONTROL, DAT_CAPABILITY, MSG_SET, &count);
        }
    }
    if (count.hContainer)
        GlobalFree(count.hContainer);
    // The third argument is an index: it prefers native transfer, pixels, RGB, 8 bits and chunky
    // data in turn. The return values aren't needed, because a refused setting doesn't stop the
    // scan.
    TW_UINT16 value = 0;
    NegotiateEnumeration(ICAP_XFERMECH, {TWSX_NATIVE, TWSX_MEMORY}, 0, value);
    transferMechanism = value;
    NegotiateEnumeration(ICAP_UNITS, {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}, 2, value);
    // The pixel type comes before the bit depth, because the depths a source offers depend on its
    // current pixel type.
    NegotiateEnumeration(ICAP_PIXELTYPE, {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_CMYK, TWPT_PALETTE}, 2, value);
    pixelType = value;
    NegotiateEnumeration(ICAP_BITDEPTH, {1, 2, 4, 8, 16, 24, 48}, 3, value);
    NegotiateEnumeration(ICAP_PLANARCHUNKY, {TWPC_CHUNKY, TWPC_PLANAR}, 0, value);
}

// Brings a colour page into the layout the rest of the program can use. CMYK becomes a new 24-bit
// picture, and planar RGB is interleaved in place. Black and white, grey and palette pages are
// left alone, and so is the page if no new picture can be made.
void CTwainClient::FixUpPage(const TW_IMAGEINFO& info, CDIBPtr& picture) const
{
    if (picture.IsNull())
        return;
    const DWORD bytes = picture->GetImageSize();
    if (bytes == 0 || info.PixelType == TWPT_BW || info.PixelType == TWPT_GRAY || info.PixelType == TWPT_PALETTE)
        return;
    BYTE* bits = picture->GetBits();
    if (info.PixelType == TWPT_CMYK && picture->GetBitCount() == 32)
    {
        // Four bytes a pixel into a 24-bit picture of its own.
        CDIBFactoryLock factory;
        if (!factory.IsValid())
            return;
        CDIBPtr rgb = factory->GetDIB(picture->GetWidth(), picture->GetHeight(), 24, 0, nullptr, nullptr, FALSE);
        if (rgb.IsNull())
            return;
        const IP_CmykRows convert;
        for (int y = 0; y < picture->GetHeight(); ++y)
            convert.Row(picture->GetScanLine(y), rgb->GetScanLine(y), picture->GetWidth(), /*inverted=*/false,
                        /*planar=*/false);
        // The caller's reference now points to the converted picture.
        picture = rgb;
        return;
    }
    if (info.PixelType == TWPT_RGB && info.Planar && bytes % 3 == 0)
    {
        const DWORD plane = bytes / 3;
        // The samples are written back into the same bits, so they are read from a copy; otherwise
        // later ones would be overwritten first. With 12 bytes a plane is 4 long, and pixel 1
        // takes planes[1], planes[5] and planes[9] into bits[3] to bits[5].
        std::vector<BYTE> planes(bits, bits + bytes);
        for (DWORD j = 0; j < plane; ++j)
            for (int i = 0; i < 3; ++i)
                bits[3 * j + i] = planes[plane * i + j];
    }
}

// Fetches a page in strips and builds a picture from it. Each strip goes into a block of its own,
// and its rows are copied to their place in one page buffer at the picture's row size.
// PictureFromRows then takes over the buffer and turns the rows over. A false result means no
// picture, with the buffer given up on the way out.
bool CTwainClient::MemoryPage(const TW_IMAGEINFO& info, bool grey16, CDIBPtr& picture)
{
    TW_SETUPMEMXFER setup{};
    if (Entry(Current(), DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
        return false;
    // The source's preferred buffer size is used, or its minimum when it names none.
    const TW_UINT32 blockSize = setup.Preferred ? setup.Preferred : setup.MinBufSize;
    if (blockSize == 0 || info.ImageWidth <= 0 || info.ImageLength <= 0 || info.BitsPerPixel <= 0)
        return false;
    // 64-bit sizes: a large deep page, or a source's huge numbers, must not
    // wrap into a small buffer.
    const std::uint64_t width = static_cast<std::uint64_t>(info.ImageWidth);
    const std::uint64_t height = static_cast<std::uint64_t>(info.ImageLength);
    const std::uint64_t bpp = static_cast<std::uint64_t>(info.BitsPerPixel);
    // Rounds a row up to four bytes. At 10 pixels of 24 bits it is (240 + 31) / 8 = 33, cut to 32,
    // while copied is the 30 bytes of real pixels.
    const std::uint64_t padded = ((bpp * width + 31) / 8) & ~std::uint64_t{3};
    const std::uint64_t copied = grey16 ? padded : bpp * width / 8;
    const bool widen = bpp == 48;
    // 48-bit pixels are stored as 64-bit ones, so 10 pixels take 80 bytes a row in the page
    // instead of 60.
    const std::uint64_t outRow = widen ? ((64 * width + 31) / 32) * 4 : padded;
    // The row size must fit the 32-bit BytesPerRow field, and the whole page must stay within the
    // limit.
    if (padded == 0 || padded > 0xFFFFFFFFull || outRow * height > kMaxPageBytes)
        return false;
    BYTE* page = nullptr;
    try
    {
        page = AllocDIBMemory(static_cast<SIZE_T>(outRow * height));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // Rows or row ends that the source doesn't deliver stay zero instead of holding leftover
    // memory.
    std::memset(page, 0, static_cast<size_t>(outRow * height));
    std::uint64_t rowsReceived = 0;
    bool ok = true;
    for (;;)
    {
        HGLOBAL block = GlobalAlloc(GHND, blockSize);
        void* memory = GlobalLock(block);
        if (!memory)
        {
            if (block)
                GlobalFree(block);
            ok = false;
            break;
        }
        TW_IMAGEMEMXFER xfer{};
        xfer.Compression = TWCP_NONE;
        xfer.BytesPerRow = static_cast<TW_UINT32>(padded);
        xfer.Columns = static_cast<TW_UINT32>(width);
        // Only whole rows are asked for: a 65536-byte block with 32-byte rows gives 2048.
        xfer.Rows = static_cast<TW_UINT32>(blockSize / padded);
        xfer.XOffset = 0;
        xfer.YOffset = static_cast<TW_UINT32>(rowsReceived);
        // Tells the source that the memory belongs to the application and is given as a pointer,
        // not a handle.
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = blockSize;
        xfer.Memory.TheMem = memory;
        const TW_UINT16 rc = Entry(Current(), DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE)
        {
            GlobalUnlock(block);
            GlobalFree(block);
            ok = false;
            break;
        }
        const std::uint64_t stride = xfer.BytesPerRow;
        // A row is at most what the source says it holds (a 16-bit grey
        // row's padding is not the source's to fill).
        const std::uint64_t take = stride ? std::min(copied, stride) : copied;
        const auto* from = static_cast<const BYTE*>(memory);
        // Two limits hold here: no row is written past the page's height, even if the source
        // reports more rows than were left, and none is read past the block.
        for (std::uint64_t i = 0; i < xfer.Rows && rowsReceived + i < height; ++i)
        {
            // Never past the block the source filled.
            if (stride * i + take > blockSize)
                break;
            BYTE* to = page + outRow * (rowsReceived + i);
            const BYTE* row = from + stride * i;
            // A widened pixel moves from byte x * 6 to byte x * 8, so pixel 2 goes from 12 to 16.
            // The bound on take keeps a short row from being read beyond its end.
            if (widen)
                for (std::uint64_t x = 0; x < width && x * 6 + 6 <= take; ++x)
                {
                    std::memcpy(to + x * 8, row + x * 6, 6); // red, green, blue, then a zero word
                    to[x * 8 + 6] = to[x * 8 + 7] = 0;
                }
            else
                std::memcpy(to, row, static_cast<size_t>(take));
        }
        // Progress follows the bytes the source reports: 6400 written at a stride of 64 moves the
        // next strip down by 100 rows.
        if (stride)
            rowsReceived += xfer.BytesWritten / stride;
        GlobalUnlock(block);
        GlobalFree(block);
        if (rc == TWRC_XFERDONE)
            break;
    }
    if (!ok)
    {
        // No picture was made, so the buffer still belongs to this method.
        FreeDIBMemory(page);
        return false;
    }
    // The rows were placed at the picture's own stride, so the fix-up sees
    // whole rows and the picture its own layout.
    picture = PictureFromRows(static_cast<LONG>(width), static_cast<LONG>(height), widen ? 64 : static_cast<int>(bpp),
                              pixelType, grey16, page);
    // A widened page no longer has the layout that info describes, so it is left out of the
    // fix-up.
    if (!picture.IsNull() && !widen)
        FixUpPage(info, picture);
    return !picture.IsNull();
}

// Tells the source that the current page is done, which TWAIN requires before the next one can be
// asked for. ok reports whether it agreed, and the result is the number of pages it says are left.
TW_UINT16 CTwainClient::EndTransfer(bool& ok)
{
    TW_PENDINGXFERS pending{};
    ok = Entry(Current(), DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) == TWRC_SUCCESS;
    return pending.Count;
}

// Writes the page to a temporary file, works out its final name from that file and moves it into
// the destination folder. A true result lets the transfer loop go on, and false ends it.
// duplicateAnswer is the loop's variable, so a choice made for one page holds for those after it.
bool CTwainClient::PlacePage(const CDIBPtr& picture, int& duplicateAnswer)
{
    const std::u16string extension = FormatExtension(outputFormat);
    WCHAR tempFolder[MAX_PATH] = {};
    WCHAR tempFile[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, tempFolder) || !GetTempFileNameW(tempFolder, kTempPrefix, 0, tempFile))
        return false;
    DeleteFileW(tempFile); // the reserved name's empty file: the page takes its extension
    std::u16string temporary = tempFile;
    // Replaces the temporary file's extension with the encoder's, so "vor1A2B.tmp" becomes
    // "vor1A2B.tif". The comparison with the slash keeps a dot in a folder name from being taken
    // for the extension.
    const size_t dot = temporary.find_last_of(u'.');
    const size_t slash = temporary.find_last_of(u'/');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        temporary.resize(dot);
    temporary += u"." + extension;
    if (WriteDIBImage(picture, outputFormat, encodeParams.get(), temporary.c_str(), nullptr, nullptr) != kImageWriteOk)
    {
        // A failed write may leave part of a file behind.
        DeleteFileW(temporary.c_str());
        return false;
    }
    CDataManager* dm = options.dataManager;
    DirEntryRefCountPtr entry = dm ? dm->GetDirEntry(temporary.c_str()) : DirEntryRefCountPtr();
    if (entry.IsNull() || !entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
        return true; // not named, not moved: it stays in the temporary folder
    // The counter moves on for each page that gets this far, also if the page is then skipped or
    // can't be moved.
    const int counter = imageCounter++;
    std::u16string name;
    ExpandAcquireName(nameTemplate, name, entry, counter, options.namingOptions);
    // A template that expands to nothing or to one space falls back to the current date and time.
    if (name.empty() || name == u" ")
        name = AcquireDateTimeName();
    std::u16string target = destinationFolder.substr(0, kMaxPathChars);
    if (target.empty() || target.back() != u'/')
        target += u'/';
    target += name + u"." + extension;
    AcquireConflictResult conflict;
    if (!ResolveNameConflict(duplicateAnswer, target, parent, options.askDuplicate, conflict) || conflict.cancelled)
    {
        // Stopped at this page: its temporary file goes, and the file that
        // holds the name is the user's, not a scanned page.
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (conflict.skip)
    {
        // Skipped: the existing file stands for the page.
        const bool deleted = DeleteFileW(temporary.c_str());
        if (win32::PathExists(target.c_str()))
        {
            savedFiles.push_back(target);
            // Marks the path as a file that was there before, so it can be told apart from scanned
            // pages in savedFiles.
            existingFiles.insert(target);
        }
        // If the temporary file can't be removed, the loop stops here.
        return deleted;
    }
    // One step: replacing moves over the old file, so a failed move keeps it.
    const DWORD flags = MOVEFILE_COPY_ALLOWED | (conflict.replace ? MOVEFILE_REPLACE_EXISTING : 0u);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), flags))
    {
        DeleteFileW(temporary.c_str());
        return false;
    }
    savedFiles.push_back(target);
    return true;
}

// Fetches pages until the source has none left or a step fails. Each page is described,
// transferred, placed in the destination folder and then ended with the source, in that order. The
// state stays at transferring afterwards, which still counts as enabled for DisableSource.
void CTwainClient::TransferLoop()
{
    state = kTwainTransferring;
    // Lives for one run of the loop, so the next batch of pages asks about duplicates again.
    int duplicateAnswer = kDuplicateNotAsked;
    for (;;)
    {
        TW_IMAGEINFO info{};
        bool ended = false;
        if (Entry(Current(), DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
        {
            EndTransfer(ended);
            break;
        }
        const bool grey16 = info.SamplesPerPixel == 1 && info.BitsPerPixel == 16;
        // 16-bit grey and 48-bit colour pages come through memory strips, and the others as one
        // native handle.
        const bool memory = grey16 || info.BitsPerPixel == 48;
        CDIBPtr picture;
        if (!memory)
        {
            TW_HANDLE handle = nullptr;
            const TW_UINT16 rc = Entry(Current(), DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
            if (!handle)
            {
                EndTransfer(ended);
                break;
            }
            if (rc != TWRC_XFERDONE)
            {
                GlobalFree(handle);
                break; // the page is abandoned
            }
            {
                CDIBFactoryLock factory;
                if (factory.IsValid())
                    picture = factory->CreateFromGlobal(handle);
            }
            // The handle is freed here only when no picture came of it.
            if (picture.IsNull())
            {
                GlobalFree(handle);
                EndTransfer(ended);
                break;
            }
            FixUpPage(info, picture);
        }
        else if (!MemoryPage(info, grey16, picture))
            break;
        // The page is on disk before the source is told to go on. The transfer is ended even if
        // placing failed, so the source isn't left in the middle of a page.
        const bool placed = PlacePage(picture, duplicateAnswer);
        // Lets go of the pixels before the next page arrives, so that two large pages aren't held
        // at once.
        picture.Release();
        const TW_UINT16 left = EndTransfer(ended);
        if (!ended)
            break;
        // Counts a page as received once the source has ended it, whether or not it was placed.
        transferred = 1;
        // The count is unsigned, so a source that answers -1 for an unknown number gives 65535,
        // and the loop goes on until the source reports 0 or a request fails.
        if (!placed || left == 0)
            break;
    }
}
