// The data object of dragged entries: the DROPFILES bytes of its three file
// lists read back by hand, by DragQueryFileW and by the program's reader; the
// effects it allows (a volume root only a link); members of a zip archive
// (CF_HDROP their extracted copies, the program's list their own paths); the
// custom-sort value; the one-format enumerator; and what Qt's clients read of
// a drag and a copy of it.
#include "EngineFixture.h"

#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DataObject.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/fileops/DirEntriesDataObject.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <cstring>

namespace dir_entries_data_object_test
{
using namespace fileopstest;

// The bytes a DROPFILES list of the paths must have, built by hand.
std::string ExpectedList(const std::vector<std::u16string>& paths)
{
    // The five words are the DROPFILES fields: the list starts at byte 20, right after this
    // header, the drop point is 0,0 with no non-client flag, and the final 1 marks the names as
    // 16-bit text.
    const DWORD header[5] = {20, 0, 0, 0, 1};
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (const std::u16string& p : paths)
        bytes.append(reinterpret_cast<const char*>(p.c_str()), (p.size() + 1) * 2);
    // One more 16-bit zero after the last name's own terminator ends the list. Without it a reader
    // would run on past the block; with no paths at all the result is 22 bytes.
    bytes.append(2, '\0');
    return bytes;
}

FORMATETC Format(CLIPFORMAT format) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }
// Registering the same name again yields the same number, so the test and the object agree on a
// format without sharing a variable. Registered numbers fit in 16 bits, so the cast loses nothing.
CLIPFORMAT Registered(const char16_t* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name)); }

// The object's bytes for the format; `result` gets GetData's answer.
std::string Data(IDataObject* object, CLIPFORMAT format, HRESULT* result = nullptr)
{
    FORMATETC f = Format(format);
    STGMEDIUM medium{};
    const HRESULT r = object->GetData(&f, &medium);
    if (result)
        *result = r;
    // A refused format comes back as an empty string, so a caller that leaves out `result` sees a
    // failure as missing bytes.
    if (FAILED(r))
        return {};
    // These checks are EXPECT because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
    // A null pUnkForRelease means the receiver owns the block, so the ReleaseStgMedium below
    // really frees it.
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    // The bytes are copied out before the block is unlocked and freed. The callers compare whole
    // strings, so they rely on GlobalSize giving the exact length of the data, not a rounded-up
    // one.
    std::string bytes(static_cast<const char*>(GlobalLock(medium.hGlobal)), GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return bytes;
}

// Puts the bytes into a movable global block, because that is what an HDROP handle refers to, and
// lets DragQueryFileW parse them independently of ExpectedList.
std::vector<std::u16string> Queried(const std::string& list)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, list.size());
    std::memcpy(GlobalLock(block), list.data(), list.size());
    GlobalUnlock(block);
    std::vector<std::u16string> out;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        // Zeroed for each file, so a query that fails adds an empty name, not the previous one.
        WCHAR path[MAX_PATH + 1] = {};
        DragQueryFileW(static_cast<HDROP>(block), i, path, MAX_PATH + 1);
        out.push_back(path);
    }
    GlobalFree(block);
    return out;
}

// An object filled with the table, released at the end of the scope.
struct Held
{
    // A new object already holds one reference, so nothing is added here and the destructor's
    // Release is its counterpart.
    Held() : object(new DirEntriesDataObject) {}
    ~Held() { object->Release(); }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    DirEntriesDataObject* operator->() const { return object; }
    DirEntriesDataObject* object;
};

class TheDragDataObject : public TheEngine
{
};

TEST_F(TheDragDataObject, servesItsThreeFileListsAsDropFilesOfTheEntriesInTableOrder)
{
    // The names hold a space and a non-ASCII letter, so a list that counts UTF-8 bytes instead of
    // 16-bit units would have the wrong length.
    const std::string a = scratch.File("one/a.jpg"), b = scratch.File("two/b c.jpg"), c = scratch.File("one/ç.png");
    CDirRefTable table;
    // This order isn't sorted by path: "two/b c.jpg" stands between two files of "one". An object
    // that sorted or grouped its entries would fail the comparison.
    for (const std::string& p : {a, b, c})
        table.Add(Entry(p));
    Held object;
    ASSERT_TRUE(object->SetDirEntries(&table, TRUE));
    const std::vector<std::u16string> paths = {W(a), W(b), W(c)};
    for (CLIPFORMAT format : {CLIPFORMAT(CF_HDROP), Registered(DirEntriesDataObject::kDragDropFormat),
                              Registered(DirEntriesDataObject::kFilesToCategoryFormat)})
    {
        SCOPED_TRACE(format);
        // Starts as a failure, so S_OK below can only come from GetData.
        HRESULT result = E_FAIL;
        const std::string list = Data(object.object, format, &result);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(list, ExpectedList(paths));
        // The header, then two bytes for each unit: the names, three terminators and the closing
        // zero. Names of 10, 12 and 10 units would give 20 + 2 * (32 + 4) = 92 bytes.
        EXPECT_EQ(list.size(), 20 + 2 * (paths[0].size() + paths[1].size() + paths[2].size() + 3 + 1));
        EXPECT_EQ(Queried(list), paths);
    }
    // Only CF_HDROP is said to be there; the program's readers ask by name.
    FORMATETC files = Format(CF_HDROP), own = Format(Registered(DirEntriesDataObject::kDragDropFormat));
    EXPECT_EQ(object->QueryGetData(&files), S_OK);
    EXPECT_EQ(object->QueryGetData(&own), DV_E_FORMATETC);
    HRESULT other = S_OK;
    Data(object.object, CF_UNICODETEXT, &other);
    EXPECT_EQ(other, DV_E_FORMATETC);
    STGMEDIUM medium{};
    EXPECT_EQ(object->GetDataHere(&files, &medium), E_NOTIMPL);
}

TEST_F(TheDragDataObject, allowsEveryEffectForFilesAndOnlyALinkForAVolumeRoot)
{
    // The card is an ordinary empty folder. Only the mount table written below, which names it as
    // a mount point, makes it a volume root.
    const std::string a = scratch.File("a.jpg"), card = scratch.Folder("card");
    // A memory card mounted at the scratch folder's "card", by the mount table.
    const std::string table = scratch.File("mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                        "2 1 8:17 / " + card + " rw - vfat /dev/sdb1 rw\n");
    ::setenv("LUMIO_MOUNTINFO", table.c_str(), 1);
    // `filled` is the expected answer of SetDirEntries, `effects` what GetOkEffects gives after
    // it.
    struct Case
    {
        const char* what;
        std::vector<std::u16string> paths;
        BOOL filled;
        DWORD effects;
    };
    // One volume root narrows the whole set: a.jpg alone could be copied or moved, but together
    // with "/" only the link remains. An empty table is refused and leaves no effect.
    const Case cases[] = {
        {"pictures", {W(a), W(scratch.Folder("sub"))}, TRUE, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK},
        {"the root volume among them", {W(a), u"/"}, TRUE, DROPEFFECT_LINK},
        {"a mounted card", {W(card)}, TRUE, DROPEFFECT_LINK},
        {"nothing", {}, FALSE, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDirRefTable table;
        for (const std::u16string& p : c.paths)
            table.Add(Entry(N(p)));
        Held object;
        EXPECT_EQ(object->SetDirEntries(&table, TRUE), c.filled);
        EXPECT_EQ(object->GetOkEffects(), c.effects);
    }
    ::unsetenv("LUMIO_MOUNTINFO");
}

TEST_F(TheDragDataObject, givesExtractedCopiesOfZipMembersAsFilesAndTheMembersOwnPathsToTheProgram)
{
    scratch.File("c.jpg", "the bytes of c");
    scratch.File("d.jpg", "the bytes of d");
    const std::string zip = scratch.Path("pictures.zip");
    // The command changes into the scratch folder first, so the members are stored as plain
    // "c.jpg" and "d.jpg" without a folder part. It needs the zip tool on the machine, as the
    // comparison further down needs unzip.
    ASSERT_EQ(std::system(("cd '" + scratch.path + "' && zip -q pictures.zip c.jpg d.jpg").c_str()), 0);
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_FALSE(archive.IsNull());
    CDirRefTable members;
    ASSERT_TRUE(archive->GetFolder()->GetEntries(archive, &members, 0, TRUE, 0, nullptr, FALSE));
    // Fixes the order as c.jpg, d.jpg; the checks by index below depend on it.
    members.SortByPath();
    ASSERT_EQ(members.GetCount(), 2);
    Held object;
    ASSERT_TRUE(object->SetDirEntries(&members, TRUE));
    EXPECT_EQ(fileops::PathsOfDropFiles(Data(object.object, Registered(DirEntriesDataObject::kDragDropFormat))),
              (std::vector<std::u16string>{W(zip + "/c.jpg"), W(zip + "/d.jpg")}));
    const std::vector<std::u16string> local = fileops::PathsOfDropFiles(Data(object.object, CF_HDROP));
    ASSERT_EQ(local.size(), 2u);
    for (size_t i = 0; i < local.size(); ++i)
    {
        // rfind with position 0 matches only at the start, so 0 would mean the path still lies
        // inside the archive.
        EXPECT_NE(N(local[i]).rfind(zip, 0), 0u) << "a real file outside the archive: " << N(local[i]);
        // The copy is compared with what unzip prints for the same member, so both its content and
        // its place in the list are checked.
        EXPECT_EQ(Bytes(N(local[i])), Output("unzip -p '" + zip + "' " + (i == 0 ? "c.jpg" : "d.jpg")));
    }
}

TEST_F(TheDragDataObject, carriesTheCustomSortValueZeroUntilOneIsSet)
{
    const std::string a = scratch.File("a.jpg");
    CDirRefTable table;
    table.Add(Entry(a));
    Held object;
    ASSERT_TRUE(object->SetDirEntries(&table, TRUE));
    const CLIPFORMAT sort = Registered(DirEntriesDataObject::kCustomSortFormat);
    EXPECT_EQ(Data(object.object, sort), std::string(4, '\0'));
    // A negative number shows that all four bytes are carried with the sign: -42 is D6 FF FF FF on
    // a little-endian machine.
    EXPECT_TRUE(object->SetCustomSortValue(-42));
    const INT32 set = -42;
    EXPECT_EQ(Data(object.object, sort), std::string(reinterpret_cast<const char*>(&set), 4));
    // Without a table only the custom-sort value is there.
    Held empty;
    HRESULT result = S_OK;
    Data(empty.object, CF_HDROP, &result);
    // The missing table gives E_FAIL, unlike the DV_E_FORMATETC of a format the object doesn't
    // know.
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(Data(empty.object, sort), std::string(4, '\0'));
}

TEST_F(TheDragDataObject, takesOnlyTheShellsDragLoopValueAndNoAdvises)
{
    Held object;
    // Zero, because the object's drag-loop value starts at 1 and a stored 0 is therefore visible.
    const DWORD value = 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), &value, 4);
    GlobalUnlock(block);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    FORMATETC loop = Format(Registered(DirEntriesDataObject::kInShellDragLoopFormat));
    FORMATETC other = Format(Registered(DirEntriesDataObject::kDragDropFormat));
    // Differs from `loop` only in the medium, so the refusal below must be DV_E_TYMED, not a
    // complaint about the format.
    FORMATETC stream = loop;
    stream.tymed = TYMED_ISTREAM;
    EXPECT_EQ(object->GetInShellDragLoop(), 1u);
    // The two refused calls pass FALSE for the release flag, which keeps the block with the test;
    // the accepted call still needs it.
    EXPECT_EQ(object->SetData(&other, &medium, FALSE), DV_E_FORMATETC);
    EXPECT_EQ(object->SetData(&stream, &medium, FALSE), DV_E_TYMED);
    // TRUE hands the block over to the object, so the test must not free it afterwards.
    EXPECT_EQ(object->SetData(&loop, &medium, TRUE), S_OK);
    EXPECT_EQ(object->GetInShellDragLoop(), 0u);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_NULL)) << "released as asked";
    FORMATETC canonical{};
    // Any non-null address will do; it is there to show that the canonical format comes back with
    // its device cleared.
    loop.ptd = reinterpret_cast<DVTARGETDEVICE*>(&canonical);
    EXPECT_EQ(object->GetCanonicalFormatEtc(&loop, &canonical), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(canonical.ptd, nullptr);
    EXPECT_EQ(canonical.cfFormat, loop.cfFormat);
    DWORD connection = 0;
    EXPECT_EQ(object->DAdvise(&loop, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(object->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(object->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    // Starts non-null to show that a refused interface clears the pointer.
    void* asked = &connection;
    EXPECT_EQ(object->QueryInterface(IID_IEnumFORMATETC, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IDataObject, &asked), S_OK);
    EXPECT_EQ(asked, static_cast<IDataObject*>(object.object));
    // Gives back the reference that QueryInterface added. The one left belongs to `Held`, whose
    // destructor drops it.
    EXPECT_EQ(object->Release(), 1u);
}

TEST_F(TheDragDataObject, enumeratesOnlyCfHdrop)
{
    Held object;
    IEnumFORMATETC* list = nullptr;
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC got[2] = {};
    // An odd starting value, so the 0 expected after the refused call must have been written by
    // Next.
    ULONG fetched = 7;
    // Asking for more than is left gives nothing at all, not a part, and doesn't move the
    // position: the Next(1) below still gets the format.
    EXPECT_EQ(list->Next(2, got, &fetched), S_FALSE) << "two at position 0";
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(got[0].cfFormat, 0);
    EXPECT_EQ(list->Next(0, got, &fetched), S_OK);
    ASSERT_EQ(list->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(got[0].ptd, nullptr);
    EXPECT_EQ(got[0].dwAspect, DWORD(DVASPECT_CONTENT));
    EXPECT_EQ(got[0].lindex, -1);
    EXPECT_EQ(got[0].tymed, DWORD(TYMED_HGLOBAL));
    // The count pointer may be null when a single element is asked for.
    EXPECT_EQ(list->Next(1, got, nullptr), S_FALSE) << "past the one format";
    IEnumFORMATETC* copy = nullptr;
    // The clone takes over the position, here past the end, and from then on moves by itself.
    ASSERT_EQ(list->Clone(&copy), S_OK);
    EXPECT_EQ(copy->Next(1, got, &fetched), S_FALSE) << "at the same position";
    EXPECT_EQ(copy->Reset(), S_OK);
    EXPECT_EQ(copy->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(list->Reset(), S_OK);
    EXPECT_EQ(list->Skip(0), S_OK);
    // From position 0 this skip reaches the end: it reports S_FALSE yet still moves, as the
    // following Next shows.
    EXPECT_EQ(list->Skip(1), S_FALSE);
    EXPECT_EQ(list->Next(1, got, &fetched), S_FALSE) << "skipped past it";
    void* asked = nullptr;
    EXPECT_EQ(list->QueryInterface(IID_IEnumFORMATETC, &asked), S_OK);
    // Two references are held here, the original and the one from QueryInterface; the clone has
    // its own count.
    EXPECT_EQ(list->Release(), 1u);
    EXPECT_EQ(list->Release(), 0u);
    EXPECT_EQ(copy->Release(), 0u);
}

TEST_F(TheDragDataObject, isReadByQtsClientsAndByTheProgramsReaderWhenDraggedAndCopied)
{
    win::test::InitGui();
    const std::string a = scratch.File("one/a.jpg"), b = scratch.File("two/b.jpg");
    CDirRefTable table;
    table.Add(Entry(a));
    table.Add(Entry(b));
    Held object;
    ASSERT_TRUE(object->SetDirEntries(&table, TRUE));
    object->SetCustomSortValue(5);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"source", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    std::vector<win::DragOffer> offers;
    // Stands in for the drop target: it keeps each offer and answers with a move, which DoDragDrop
    // must then return.
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        offers.push_back(offer);
        return DWORD(DROPEFFECT_MOVE);
    });
    EXPECT_EQ(win::DoDragDrop(window.GetSafeHwnd(), object.object, object->GetOkEffects()), DWORD(DROPEFFECT_MOVE));
    // Put back before the test ends, since the lambda refers to the local `offers`.
    win::SetDragAnswerer(previous);
    ASSERT_EQ(offers.size(), 1u);
    std::vector<std::string> formats = offers[0].formats;
    // Sorted in a copy, so the test doesn't depend on the order in which the formats are offered.
    std::sort(formats.begin(), formats.end());
    EXPECT_EQ(formats, (std::vector<std::string>{
                           "application/x-qt-windows-mime;value=\"Lumio CategoryCustomSort Format\"",
                           "application/x-qt-windows-mime;value=\"Lumio FilesToCategory Format\"",
                           "application/x-qt-windows-mime;value=\"LumioDragDropFormat\"", "text/uri-list"}));
    EXPECT_EQ(offers[0].uriList, "file://" + a + "\r\nfile://" + b + "\r\n");
    CDropDataReader reader;
    reader.ReadDataObject(offers[0].data);
    // The second FALSE refuses the category list, so the names must come from the program's own
    // list or the plain files.
    ASSERT_TRUE(reader.ResolveFiles(FALSE, FALSE));
    EXPECT_EQ(reader.GetFileNames(), (std::vector<std::u16string>{W(a), W(b)}));
    EXPECT_EQ(reader.GetCustomSortValue(), 5);
    // Copied: another program reads the same through the desktop's clipboard.
    ASSERT_EQ(OleSetClipboard(object.object), S_OK);
    EXPECT_EQ(win::test::DesktopClipboardData("text/uri-list"), "file://" + a + "\r\nfile://" + b + "\r\n");
    EXPECT_EQ(win::test::DesktopClipboardData("application/x-qt-windows-mime;value=\"LumioDragDropFormat\""),
              ExpectedList({W(a), W(b)}));
    win::DragData clip;
    ASSERT_TRUE(fileops::ReadClipboardData(nullptr, clip));
    // The same reader is used again: the two names expected below, not four, show that a new read
    // replaces the earlier one.
    reader.ReadDataObject(clip);
    ASSERT_TRUE(reader.ResolveFiles(FALSE, FALSE));
    EXPECT_EQ(reader.GetFileNames(), (std::vector<std::u16string>{W(a), W(b)}));
    window.DestroyWindow();
}
} // namespace dir_entries_data_object_test
