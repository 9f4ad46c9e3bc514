// Data objects handed to a drag and to the clipboard: what Qt's clients (the
// drag's offer, the desktop's clipboard) read of them, and the media and
// their release.

#include "Platform/windows/DataObject.h"

#include "Support.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace data_object_test {

namespace
{
// Checks what a data object yields when it is dragged or put on the clipboard, and how storage
// media are released. The fixture fills one TestObject with two paths and two blocks under
// registered names, and the drag and clipboard tests compare what arrives at the other end as MIME
// data and as global memory. GetData makes a new block per request, so ownership passes to whoever
// asked. The blocks hold embedded zeros, which is why byte strings carry explicit lengths
// throughout. The tests of format names and of media stand alone, without window or object.
HGLOBAL Block(const std::string& bytes)
{
    // Movable memory is addressed by a handle, so the bytes can be copied only between the lock
    // and the unlock. The caller owns the returned block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::string Bytes(HGLOBAL block)
{
    const void* p = GlobalLock(block);
    // The length comes from the block and not from a terminator, so "list\0bytes" is read back as
    // 10 bytes rather than 4. The comparisons therefore need GlobalSize to report exactly the size
    // that was allocated.
    std::string out(static_cast<const char*>(p), GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// Counts its releases (a release object, a stream).
struct Counted : IStream
{
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        ++releases;
        // Reaching zero deletes nothing, because the tests keep these objects on the stack. The
        // separate count of releases is what they check.
        return --refs;
    }
    HRESULT Read(void*, ULONG, ULONG* read) override
    {
        // The count pointer may be null. Zero bytes together with S_FALSE tells a reader that the
        // stream has ended.
        if (read)
            *read = 0;
        return S_FALSE;
    }
    ULONG refs = 1;
    int releases = 0;
};

// An object of files and blocks by format number that enumerates only CF_HDROP,
// as the program's own objects do; it counts who asked for what.
class TestObject final : public IDataObject
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IID_IUnknown || iid == IID_IDataObject ? this : nullptr;
        // A pointer handed out carries a reference of its own, which the receiver has to release.
        // The drag test relies on this when it expects the count to be back at 1.
        if (*object)
            AddRef();
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; } // on the test's stack
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        asked.push_back(format->cfFormat);
        std::string bytes;
        // With no files, a request for CF_HDROP falls through to the block search and is normally
        // refused there like an unknown format.
        if (format->cfFormat == CF_HDROP && !files.empty())
        {
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = win::MakeFileListBlock(files);
            // A null pUnkForRelease makes the receiver responsible for freeing the memory through
            // ReleaseStgMedium, so a block shared between calls would be freed more than once.
            medium->pUnkForRelease = nullptr;
            return S_OK;
        }
        // If a format number were listed twice, the first entry would win.
        auto it = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b.first == format->cfFormat; });
        if (it == blocks.end())
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = Block(it->second);
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Narrower than GetData, which also answers for the registered blocks. A client that trusts
    // this query alone would not find them.
    HRESULT QueryGetData(FORMATETC* format) override { return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override
    {
        *out = nullptr;
        return E_NOTIMPL; // the layer goes on with the registered formats
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    std::vector<std::u16string> files;
    // Format number, as RegisterClipboardFormatW returned it, and the bytes GetData copies out for
    // it.
    std::vector<std::pair<UINT, std::string>> blocks;
    std::vector<UINT> asked;
    ULONG refs = 1;
};

// Qt's MIME spelling for a registered Windows format. The quoted name has to match the one
// registered in SetUp, or the lookups by MIME type find nothing.
const std::string kListMime = "application/x-qt-windows-mime;value=\"Data Object Test List\"";
const std::string kValueMime = "application/x-qt-windows-mime;value=\"Data Object Test Value\"";

class ADataObject : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = Make(WS_POPUP | WS_VISIBLE, 10, 10, 200, 100);
        object.files = {u"/tmp/a picture.jpg", u"/tmp/b.png"};
        // The length of 10 covers "list", the zero and "bytes" (4 + 1 + 5). Without it the string
        // would end at the first zero and the tests could not notice data cut short there.
        object.blocks = {{RegisterClipboardFormatW(u"Data Object Test List"), std::string("list\0bytes", 10)},
                         {RegisterClipboardFormatW(u"Data Object Test Value"), std::string("\x05\0\0\0", 4)}};
    }
    HWND window = nullptr;
    TestObject object;
};
} // namespace

TEST_F(ADataObject, isDraggedWithItsFilesAsAUriListAndEachRegisteredFormatItAnswers)
{
    std::vector<win::DragOffer> offers;
    // Stands in for the drop target: it keeps a copy of the offer and answers with a copy. It
    // refers to the local list, so the previous answerer has to be put back before this test
    // returns.
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        offers.push_back(offer);
        return static_cast<DWORD>(DROPEFFECT_COPY);
    });
    EXPECT_EQ(win::DoDragDrop(window, &object, DROPEFFECT_COPY | DROPEFFECT_LINK), static_cast<DWORD>(DROPEFFECT_COPY));
    // The Win32 call takes its source from the focus.
    SetFocus(window);
    // A value no drop effect here has, so the check below shows that the call wrote its result.
    DWORD effect = 99;
    struct Source : IDropSource
    {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        HRESULT QueryContinueDrag(BOOL, DWORD) override { return S_OK; }
        HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
        ULONG refs = 1;
    } source;
    EXPECT_EQ(DoDragDrop(&object, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // The count is back at its starting value, so the drag released every reference it took on the
    // source.
    EXPECT_EQ(source.refs, 1u);
    EXPECT_EQ(DoDragDrop(nullptr, &source, DROPEFFECT_COPY, &effect), E_INVALIDARG);
    win::SetDragAnswerer(previous);
    EXPECT_EQ(object.refs, 1u) << "the drag let go of what it held";
    // One offer from each of the two successful calls. The call with a null object was refused
    // without making a third.
    ASSERT_EQ(offers.size(), 2u);
    std::vector<std::string> formats = offers[0].formats;
    // The order of the formats is not part of what is promised, so they are sorted before
    // comparing.
    std::sort(formats.begin(), formats.end());
    EXPECT_EQ(formats, (std::vector<std::string>{kListMime, kValueMime, "text/uri-list"}));
    // The space becomes %20, and each address ends with CR LF, the last one included.
    EXPECT_EQ(offers[0].uriList, "file:///tmp/a%20picture.jpg\r\nfile:///tmp/b.png\r\n");
    EXPECT_EQ(offers[0].allowedEffects, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_LINK));
    EXPECT_EQ(offers[1].source, window);
    // The program's own targets see the same bytes.
    ASSERT_NE(offers[0].data.Find(u"Data Object Test List"), nullptr);
    EXPECT_EQ(*offers[0].data.Find(u"Data Object Test List"), std::string("list\0bytes", 10));
    EXPECT_EQ(offers[0].data.files, object.files);
}

TEST_F(ADataObject, onTheClipboardGivesOtherProgramsTheSameBytesAndThisOneItsBlocks)
{
    ASSERT_EQ(OleSetClipboard(&object), S_OK);
    // The desktop's clipboard as another program reads it through Qt.
    EXPECT_EQ(win::test::DesktopClipboardData("text/uri-list"), "file:///tmp/a%20picture.jpg\r\nfile:///tmp/b.png\r\n");
    EXPECT_EQ(win::test::DesktopClipboardData(kListMime.c_str()), std::string("list\0bytes", 10));
    EXPECT_EQ(win::test::DesktopClipboardData(kValueMime.c_str()), std::string("\x05\0\0\0", 4));
    ASSERT_TRUE(OpenClipboard(window));
    // Registered names ignore case, so this spelling gives the same number as the one in SetUp.
    // The handle belongs to the clipboard: it is read before CloseClipboard and not freed here.
    HANDLE list = GetClipboardData(RegisterClipboardFormatW(u"data object test list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Bytes(list), std::string("list\0bytes", 10));
    HANDLE files = GetClipboardData(CF_HDROP);
    ASSERT_NE(files, nullptr);
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(files), 0xFFFFFFFF, nullptr, 0), 2u);
    CloseClipboard();
    // A null object empties it.
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_EQ(win::test::DesktopClipboardData("text/uri-list"), "");
}

TEST_F(ADataObject, clipboardReadsBlocksAnotherProgramCopiedUnderARegisteredName)
{
    // Files with a block beside them, as another copy of the program copies them.
    win::test::PutDesktopClipboardItems({{"text/uri-list", "file:///tmp/other.jpg\r\n"},
                                         {kValueMime, std::string("\x07\0\0\0", 4)}});
    // The desktop holds only MIME data now, so both reads below depend on conversion: the URI list
    // becomes a CF_HDROP block with the path /tmp/other.jpg, and the quoted name in the MIME type
    // leads to the registered format.
    ASSERT_TRUE(OpenClipboard(window));
    HANDLE files = GetClipboardData(CF_HDROP);
    ASSERT_NE(files, nullptr);
    WCHAR path[MAX_PATH] = {};
    DragQueryFileW(static_cast<HDROP>(files), 0, path, MAX_PATH);
    EXPECT_EQ(std::u16string(path), u"/tmp/other.jpg");
    HANDLE value = GetClipboardData(RegisterClipboardFormatW(u"Data Object Test Value"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Bytes(value), std::string("\x07\0\0\0", 4));
    CloseClipboard();
}

TEST(ARegisteredFormat, givesBackTheNameItWasFirstRegisteredUnder)
{
    const UINT format = RegisterClipboardFormatW(u"Name Kept As First Given");
    EXPECT_EQ(RegisterClipboardFormatW(u"NAME KEPT AS FIRST GIVEN"), format);
    WCHAR name[64] = {};
    // The result counts characters without the terminator, and the name has 24.
    EXPECT_EQ(GetClipboardFormatNameW(format, name, 64), 24);
    EXPECT_EQ(std::u16string(name), u"Name Kept As First Given");
    WCHAR small[5] = {};
    // Five units leave room for four characters and the terminator.
    EXPECT_EQ(GetClipboardFormatNameW(format, small, 5), 4) << "cut to the buffer";
    EXPECT_EQ(std::u16string(small), u"Name");
    EXPECT_EQ(GetClipboardFormatNameW(CF_HDROP, name, 64), 0) << "a standard format has no registered name";
    EXPECT_EQ(GetClipboardFormatNameW(format + 100000, name, 64), 0);
}

TEST(AMedium, isReleasedAsItsKindSays)
{
    // Global memory is freed.
    STGMEDIUM memory{};
    memory.tymed = TYMED_HGLOBAL;
    memory.hGlobal = Block("abc");
    // Kept aside because the release resets the medium. The later check counts on GlobalSize
    // answering 0 for a freed handle.
    HGLOBAL block = memory.hGlobal;
    ReleaseStgMedium(&memory);
    EXPECT_EQ(memory.tymed, static_cast<DWORD>(TYMED_NULL));
    EXPECT_EQ(GlobalSize(block), 0u) << "freed";
    // A release object is released instead of freeing the memory.
    Counted owner;
    STGMEDIUM owned{};
    owned.tymed = TYMED_HGLOBAL;
    owned.hGlobal = Block("kept");
    owned.pUnkForRelease = &owner;
    HGLOBAL kept = owned.hGlobal;
    ReleaseStgMedium(&owned);
    EXPECT_EQ(owner.releases, 1);
    EXPECT_EQ(Bytes(kept), "kept") << "its owner frees it";
    // Counted only counts and frees no memory, so the test has to give the block back itself.
    GlobalFree(kept);
    // A stream is released.
    Counted stream;
    STGMEDIUM streamed{};
    streamed.tymed = TYMED_ISTREAM;
    streamed.pstm = &stream;
    // There is no release object here, so the one release counted is that of the stream in pstm.
    ReleaseStgMedium(&streamed);
    EXPECT_EQ(stream.releases, 1);
    // A null medium must be tolerated; returning at all is the check.
    ReleaseStgMedium(nullptr);
}
} // namespace data_object_test
