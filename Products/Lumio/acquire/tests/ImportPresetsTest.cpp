// Import presets: the records as another writer lays them out (Python's
// struct module builds the expected bytes), damaged and foreign values in
// the registry, the store's operations and its combo box, the comparison
// and what an import leaves for the next one.

#include "AcquireFixture.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportSettings.h"
#include "Products/Lumio/app/AppServices.h"

namespace acquiretest
{
namespace
{
// Bytes a Python program prints in hex, turned back into bytes.
std::string PythonBytes(const std::string& program)
{
    const std::string file = lumiotest::MakeTempFolder("acquire-py") + "/make.py";
    // The lead-in gives each program two helpers, and the program must set out. A pidl is "/" and
    // then each path part, each preceded by a 16-bit size that counts itself, and a zero word ends
    // the list: "Pics" has size 2 + 2 * 4 = 10. The stream is a temporary, so the file is closed
    // before Python reads it.
    std::ofstream(file) << "import struct, sys\n"
                        << "def s(t): return t.encode('utf-16-le') + b'\\0\\0'\n"
                        << "def pidl(path):\n"
                        << "    items = ['/'] + [p for p in path.split('/') if p]\n"
                        << "    return b''.join(struct.pack('<H', 2 + 2 * len(i)) + i.encode('utf-16-le') for i in items) "
                           "+ b'\\0\\0'\n"
                        << program << "\nsys.stdout.write(out.hex())\n";
    const std::string hex = Capture("/usr/bin/python3 " + Quote(file));
    lumiotest::RemoveFolder(fs::path(file).parent_path().string());
    std::string bytes;
    // Two hex digits make one byte. A program that fails prints nothing and gives an empty string,
    // so a caller that compares with the result should know it is not empty.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string Serialized(const ImportSettingsBase& preset)
{
    // Serialize is called twice: with null it only returns the size, then it writes into a buffer
    // of that size.
    std::string bytes(preset.Serialize(nullptr), '\0');
    preset.Serialize(reinterpret_cast<BYTE*>(bytes.data()));
    return bytes;
}

// The owning pointer takes over the raw list from PathToPidl, so a preset built with it frees its
// own destination.
ItemIdListPtr ListOf(const std::string& path) { return ItemIdListPtr(PathToPidl(W(path).c_str(), nullptr)); }

class ImportPresets : public AcquireTest
{
protected:
    static constexpr const WCHAR* kKey = u"Software\\Vor Systems\\Lumio\\Acquire";
    // The base class runs first because dir comes from it. The pictures folder must exist, since
    // Load drops a preset whose destination is gone. Both stores share one key and are kept apart
    // by their value names.
    void SetUp() override
    {
        AcquireTest::SetUp();
        pictures = dir + "/Pics";
        fs::create_directories(pictures);
        store.SetLocation(HKEY_CURRENT_USER, kKey);
        organise.SetLocation(HKEY_CURRENT_USER, kKey);
    }
    // Writes raw bytes past the store's own Save, so a test can plant values that Save would not
    // write.
    void Store(const std::string& value, const WCHAR* name = CImportSettings::kValueName)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(key.SetBinary(name, value.data(), DWORD(value.size())), ERROR_SUCCESS);
    }
    std::string Stored(const WCHAR* name = CImportSettings::kValueName)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kKey);
        DWORD size = 0;
        if (key.QueryValue(name, nullptr, &size) != ERROR_SUCCESS)
            return "<none>";
        std::string bytes(size, '\0');
        key.QueryValue(name, bytes.data(), &size);
        return bytes;
    }
    std::unique_ptr<ImportSettings> Preset(const std::u16string& name, const std::string& destination)
    {
        auto p = std::make_unique<ImportSettings>();
        p->name = name;
        p->destination = ListOf(destination);
        return p;
    }
    // Writes the store's order as names, with * after a selected preset. An unnamed preset shows
    // as an empty string.
    std::vector<std::string> Names(const CImportSettingsBase& s)
    {
        std::vector<std::string> names;
        for (int i = 0; i < s.GetCount(); ++i)
            names.push_back(N(s.GetAt(i)->name) + (s.GetAt(i)->selected ? "*" : ""));
        return names;
    }

    std::string pictures;
    CImportSettings store;
    CImportOrganizeSettings organise;
};

TEST_F(ImportPresets, keepsTheCardRecordByteForByteAsAnotherWriterLaysItOut)
{
    ImportSettings card;
    card.name = u"Card";
    card.destination = ListOf(pictures);
    card.subfoldersOn = true;
    card.subfolderMode = 3;
    card.subfolderText = u"yyyy-MM-dd";
    card.rotateOn = true;
    // The fixed part is version, flags and mode; 0xA has two bits set, for the two switches turned
    // on above. Then come the name, the destination, a bare zero word for the absent backup
    // folder, the subfolder text and the empty template name. The leading size counts its own 4
    // bytes.
    const std::string expected = PythonBytes(
        "body = struct.pack('<IHh', 0x00010000, 0xA, 3) + s('Card') + pidl('" + pictures +
        "') + b'\\0\\0' + s('yyyy-MM-dd') + s('')\n"
        "out = struct.pack('<I', 4 + len(body)) + body");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Serialized(card), expected);

    ImportSettings read;
    size_t consumed = 0;
    ASSERT_TRUE(read.Deserialize(reinterpret_cast<const BYTE*>(expected.data()), expected.size(), &consumed));
    // The consumed count has to be exact, because records lie back to back in one value.
    EXPECT_EQ(consumed, expected.size());
    EXPECT_EQ(N(read.name), "Card");
    EXPECT_EQ(N(read.DestinationPath()), pictures);
    // The lone zero word is read back as no folder at all, not as an empty list.
    EXPECT_EQ(read.backupFolder, nullptr);
    EXPECT_TRUE(read.subfoldersOn && read.rotateOn);
    EXPECT_FALSE(read.backupOn || read.renameOn || read.deleteOn || read.templateFlag || read.selected);
    EXPECT_EQ(read.subfolderMode, 3);
    EXPECT_EQ(N(read.subfolderText), "yyyy-MM-dd");
    EXPECT_TRUE(read.IsEqual(card, /*ignoreName=*/false));
}

TEST_F(ImportPresets, keepsOrganisePresetsWithTheirNameEntryFirstAndNoEmptyValues)
{
    ImportOrganizePreset empty;
    const std::string bare = Serialized(empty);
    // The header takes 12 bytes: size, version and flags. The name entry is written even when the
    // name is empty: size, field -1 and kind 2 are 12 bytes, the terminator 2 more, so 14, and 26
    // in all.
    EXPECT_EQ(bare.size(), 26u);
    EXPECT_EQ(bare, PythonBytes("out = struct.pack('<IIIiii', 26, 0x00010001, 0, 14, -1, 2) + s('')"));

    ImportOrganizePreset trip;
    trip.name = u"Trip";
    trip.selected = true;
    trip.entries = {{.field = 23, .kind = kTagValuesNumbers, .numbers = {5, 9}},
                    {.field = 358, .kind = kTagValuesStrings, .strings = {u"Sea", u"", u"Sun"}},
                    {.field = 80, .kind = kTagValuesStrings}, // no values: no entry
                    {.field = 81, .kind = 7, .numbers = {1}}}; // another kind: no entry
    // An entry's size counts its own 12-byte head: 12 + 10 = 22 for the name, 12 + 2 * 4 = 20 for
    // the two numbers, 12 + 16 = 28 for the two texts. With the header the record has 82 bytes.
    // The flag 0x4000 marks it as selected.
    const std::string expected = PythonBytes(
        "name = struct.pack('<Iii', 12 + 10, -1, 2) + s('Trip')\n"
        "cats = struct.pack('<IiiII', 20, 23, 1, 5, 9)\n"
        "keys = s('Sea') + s('Sun')\n"
        "keys = struct.pack('<Iii', 12 + len(keys), 358, 2) + keys\n"
        "body = name + cats + keys\n"
        "out = struct.pack('<III', 12 + len(body), 0x00010001, 0x4000) + body");
    EXPECT_EQ(Serialized(trip), expected);

    ImportOrganizePreset read;
    size_t consumed = 0;
    ASSERT_TRUE(read.Deserialize(reinterpret_cast<const BYTE*>(expected.data()), expected.size(), &consumed));
    EXPECT_EQ(consumed, expected.size());
    EXPECT_EQ(N(read.name), "Trip");
    EXPECT_TRUE(read.selected);
    // The name entry goes into the name field and is not counted among the entries.
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].numbers, (std::vector<uint32_t>{5, 9}));
    EXPECT_EQ(read.entries[1].strings, (std::vector<std::u16string>{u"Sea", u"Sun"}));
    // What was written is not all of trip, so the comparison needs a copy cut down to what
    // survives: the first two entries, without the empty text.
    ImportOrganizePreset written = trip;
    written.entries.resize(2);
    written.entries[1].strings = {u"Sea", u"Sun"};
    EXPECT_TRUE(read.IsEqual(written, false));
    // A name written with blanks around it is trimmed; a cut entry and a
    // kind-1 entry of fewer than 4 bytes are read as far as they go.
    const std::string odd = PythonBytes(
        "name = struct.pack('<Iii', 12 + 12, -1, 2) + s('  Ab ')\n"
        "short = struct.pack('<Iii', 14, 23, 1) + b'\\1\\0'\n"
        "cut = struct.pack('<Iii', 500, 358, 2) + s('Tail')\n"
        "body = name + short + cut\n"
        "out = struct.pack('<III', 12 + len(body), 0x00010001, 0) + body");
    ImportOrganizePreset oddRead;
    ASSERT_TRUE(oddRead.Deserialize(reinterpret_cast<const BYTE*>(odd.data()), odd.size(), &consumed));
    EXPECT_EQ(N(oddRead.name), "Ab");
    // The short entry has 2 bytes of data, too few for one 4-byte number, so it leaves no entry
    // and field 358 moves to the front. The cut entry claims 500 bytes but is read up to the end
    // of the record, which still gives "Tail".
    ASSERT_EQ(oddRead.entries.size(), 1u);
    EXPECT_EQ(oddRead.entries[0].field, 358);
    EXPECT_EQ(oddRead.entries[0].strings, (std::vector<std::u16string>{u"Tail"}));
}

// Each case: a stored value of records, and the presets a load keeps.
TEST_F(ImportPresets, loadsWhatIsSoundOfDamagedAndForeignValuesAndSkipsTheRest)
{
    // This folder is never created, so a destination pointing at it counts as vanished.
    const std::string gone = dir + "/gone";
    // Builds one record. The size argument replaces the size field while the body stays whole,
    // which lets a case give a false length.
    const std::string rec = "def rec(name, dest, version=0x00010000, flags=0, size=None, tail=b''):\n"
                            "    body = struct.pack('<IHh', version, flags, 0) + s(name) + dest + b'\\0\\0' + "
                            "s('') + s('') + tail\n"
                            "    return struct.pack('<I', 4 + len(body) if size is None else size) + body\n"
                            "ok = pidl('" + pictures + "')\n";
    // Load walks from record to record by the size field. A size of 0 gives no way on, so C is
    // lost with B, while a wrong version or a bad destination costs just its own record. Eleven
    // trailing bytes are one short of the fixed part: 4 for the size and 8 for version, flags and
    // mode.
    struct Case
    {
        const char* what;
        // Runs after the rec helper and must set out to the bytes of the whole registry value.
        std::string program;
        std::vector<std::string> loaded;
    } cases[] = {
        {"two named", "out = rec('A', ok) + rec('B', ok, flags=0x4000)", {"A", "B*"}},
        {"a cut record at the end", "out = rec('A', ok) + rec('B', ok)[:20]", {"A"}},
        {"eleven bytes at the end", "out = rec('A', ok) + b'\\1' * 11", {"A"}},
        {"a size field of 0 ends the walk", "out = rec('A', ok) + rec('B', ok, size=0) + rec('C', ok)", {"A"}},
        {"a newer version is skipped", "out = rec('A', ok, version=0x00010001) + rec('B', ok)", {"B"}},
        {"two unnamed: the first only", "out = rec('', ok, flags=1) + rec('', ok, flags=2) + rec('C', ok)",
         {"", "C"}},
        {"a vanished destination", "out = rec('A', pidl('" + gone + "')) + rec('B', ok)", {"B"}},
        {"an item-ID list past the end", "out = rec('A', struct.pack('<H', 400) + b'xx') + rec('B', ok)", {"B"}},
        {"selected without a name is not selected", "out = rec('', ok, flags=0x4000)", {""}},
        {"a size past the value takes the rest", "out = rec('A', ok, size=9999)", {"A"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Store(PythonBytes(rec + c.program));
        // The store is reused for each case, so this also shows that Load replaces the presets it
        // held before.
        store.Load();
        EXPECT_EQ(Names(store), c.loaded);
    }
    // A missing value: an empty store.
    CSettingsKey(HKEY_CURRENT_USER, kKey).DeleteValue(CImportSettings::kValueName);
    store.Load();
    EXPECT_EQ(store.GetCount(), 0);
    // Flags that need what is not there: backup without a folder, rename without a template.
    Store(PythonBytes(rec + "out = rec('A', ok, flags=0x3F)"));
    store.Load();
    // 0x3F sets the six lowest flags, but the record has neither a backup folder nor a template.
    // Those two switches are turned off on loading; the other four stay on, and the preset is
    // kept.
    ASSERT_EQ(store.GetCount(), 1);
    EXPECT_FALSE(store.Get(0)->backupOn);
    EXPECT_FALSE(store.Get(0)->renameOn);
    EXPECT_TRUE(store.Get(0)->subfoldersOn && store.Get(0)->rotateOn && store.Get(0)->deleteOn &&
                store.Get(0)->templateFlag);
}

TEST_F(ImportPresets, dropsABackupFolderThatIsGoneAndKeepsThePreset)
{
    auto p = Preset(u"A", pictures);
    p->backupFolder = ListOf(dir + "/backup");
    p->backupOn = true;
    // The folder has to exist before the first Load, which checks the disk.
    fs::create_directories(dir + "/backup");
    store.Insert(std::move(p), -1);
    store.Save();
    store.Load();
    ASSERT_EQ(store.GetCount(), 1);
    EXPECT_TRUE(store.Get(0)->backupOn);
    // The registry value is not touched. Load looks at the disk again and turns off just the
    // backup, whereas a missing destination would cost the whole preset.
    fs::remove(dir + "/backup");
    store.Load();
    ASSERT_EQ(store.GetCount(), 1);
    EXPECT_FALSE(store.Get(0)->backupOn);
    EXPECT_EQ(store.Get(0)->backupFolder, nullptr);
}

TEST_F(ImportPresets, findsMovesInsertsAndClearsAsTheDialogAsks)
{
    store.Insert(Preset(u"Card", pictures), -1);
    // An index past the end appends, just as -1 does.
    store.Insert(Preset(u"B", pictures), 7);
    store.Insert(Preset(u"C", pictures), -1);
    // Names are found without regard to case.
    EXPECT_EQ(store.FindByName(u"card"), 0);
    EXPECT_EQ(store.FindByName(u"D"), -1);
    // The preset passed in does not count as its own match, and the other two differ from it in
    // name.
    EXPECT_EQ(store.FindEqual(*store.GetAt(1)), -1);
    // Card, B, C becomes C, Card, B: the moved preset takes the target index and the others shift
    // down.
    store.Move(2, 0);
    EXPECT_EQ(Names(store), (std::vector<std::string>{"C", "Card", "B"}));
    store.Move(0, 5); // not a valid target: nothing
    EXPECT_EQ(Names(store), (std::vector<std::string>{"C", "Card", "B"}));
    // No preset is selected and none is unnamed yet, so there is nothing to fall back on.
    EXPECT_EQ(store.FindSelected(), -1);
    auto chosen = Preset(u"D", pictures);
    chosen->selected = true;
    store.Insert(std::move(chosen), 1);
    store.Insert(Preset(u"", pictures), -1);
    EXPECT_EQ(Names(store), (std::vector<std::string>{"C", "D*", "Card", "B", ""}));
    EXPECT_EQ(store.FindSelected(), 1);
    // With D's mark gone, the search falls back to the unnamed preset at index 4.
    store.GetAt(1)->selected = false;
    EXPECT_EQ(store.FindSelected(), 4) << "the unnamed one when none is selected";
    auto other = Preset(u"E", pictures);
    other->selected = true;
    store.Insert(std::move(other), 0);
    store.Insert(Preset(u"", pictures), -1);
    // The store now holds E*, C, D, Card, B and two unnamed presets. The call removes both unnamed
    // ones and takes the mark off E, but keeps E itself.
    store.ClearSelectionAndUnnamed();
    EXPECT_EQ(Names(store), (std::vector<std::string>{"E", "C", "D", "Card", "B"}));
    store.RemoveByName(u"d");
    // An index out of range changes nothing, and GetAt returns null for one.
    store.RemoveAt(99);
    EXPECT_EQ(Names(store), (std::vector<std::string>{"E", "C", "Card", "B"}));
    EXPECT_EQ(store.GetAt(-1), nullptr);
    EXPECT_EQ(store.GetByName(u"CARD"), store.GetAt(2));
}

TEST_F(ImportPresets, fillsTheComboWithTheNoPresetItemFirstAndTheLastImportBelowIt)
{
    win::test::InitGui();
    InitCommonControls();
    // CBS_SORT makes the control order its strings by itself, so the two special items have to
    // stay on top in spite of it. The window is never shown.
    HWND combo = ::CreateWindowExW(0, u"ComboBox", u"", WS_POPUP | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 200, 200,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // Reads each row as text=data. The data is the preset's index in the store, or -1 for the item
    // that stands for no preset.
    const auto items = [&] {
        std::vector<std::string> out;
        const int count = int(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[256] = {};
            ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            out.push_back(N(text) + "=" + std::to_string(int(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0))));
        }
        return out;
    };
    const std::string none = N(LoadAppString(IDS_PRESET_NONE).GetString());
    const std::string last = N(LoadAppString(IDS_PRESET_LAST_IMPORT).GetString());
    // The texts come from the resources, so the test does not depend on their wording. Empty ones
    // would make the row checks hollow.
    ASSERT_FALSE(none.empty());
    ASSERT_FALSE(last.empty());
    store.FillCombo(combo);
    EXPECT_EQ(items(), std::vector<std::string>{none + "=-1"});
    // With an empty store the single item is chosen at once, and the selection maps to no preset.
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(store.GetComboSelection(combo), nullptr);

    store.Insert(Preset(u"Zoo", pictures), -1);
    store.Insert(Preset(u"", pictures), -1);
    store.Insert(Preset(u"Alps", pictures), -1);
    store.Save();
    store.FillCombo(combo);
    // The store order is Zoo 0, unnamed 1, Alps 2. The box sorts the named ones, so a row number
    // no longer matches a store index and the item data has to carry it.
    EXPECT_EQ(items(), (std::vector<std::string>{none + "=-1", last + "=1", "Alps=2", "Zoo=0"}));
    // Once there are presets but none is marked, the box is left without a choice, even though an
    // unnamed one exists.
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // SelectComboItem takes a store index, not a row: Zoo is index 0 but stands in row 3.
    store.SelectComboItem(combo, store.FindByName(u"Zoo"));
    EXPECT_EQ(store.GetComboSelection(combo), store.GetByName(u"Zoo"));
    // An index that no row carries clears the earlier choice.
    store.SelectComboItem(combo, 42);
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    ::DestroyWindow(combo);
}

TEST_F(ImportPresets, compareFlagsFoldersAndTextsWithAbsentFoldersEqual)
{
    const std::string other = dir + "/Other";
    // The second folder really exists, so its list is a proper one that differs from the base
    // destination.
    fs::create_directories(other);
    struct Case
    {
        const char* what;
        // Changes one thing in a fresh copy of the base, so each result rests on that one
        // difference.
        std::function<void(ImportSettings&)> change;
        bool ignoreName;
        bool equal;
    } cases[] = {
        {"the same", [](ImportSettings&) {}, false, true},
        {"both without a backup folder", [](ImportSettings& p) { p.backupFolder.reset(); }, false, true},
        {"a backup folder on one side only", [&](ImportSettings& p) { p.backupFolder = ListOf(other); }, false,
         false},
        {"another name", [](ImportSettings& p) { p.name = u"b"; }, false, false},
        {"another name, names ignored", [](ImportSettings& p) { p.name = u"b"; }, true, true},
        {"the name in other case", [](ImportSettings& p) { p.name = u"A"; }, false, false},
        {"another destination", [&](ImportSettings& p) { p.destination = ListOf(other); }, false, false},
        {"no destination", [](ImportSettings& p) { p.destination.reset(); }, false, false},
        {"rotate", [](ImportSettings& p) { p.rotateOn = true; }, false, false},
        {"delete", [](ImportSettings& p) { p.deleteOn = true; }, false, false},
        {"the template flag", [](ImportSettings& p) { p.templateFlag = true; }, false, false},
        {"the mode", [](ImportSettings& p) { p.subfolderMode = 4; }, false, false},
        {"the text's case", [](ImportSettings& p) { p.subfolderText = u"YYYY"; }, false, false},
        {"the template name", [](ImportSettings& p) { p.templateName = u"T"; }, false, false},
    };
    ImportSettings base;
    base.name = u"a";
    base.destination = ListOf(pictures);
    base.subfolderText = u"yyyy";
    for (const Case& c : cases)
    {
        ImportSettings changed = base;
        c.change(changed);
        EXPECT_EQ(changed.IsEqual(base, c.ignoreName), c.equal) << c.what;
        // Compared in both directions, because a folder present on one side only must count
        // whichever side has it.
        EXPECT_EQ(base.IsEqual(changed, c.ignoreName), c.equal) << c.what;
    }
    // Organise presets: the same entries in another order are equal; values in another order are not.
    ImportOrganizePreset a, b;
    a.entries = {{.field = 23, .kind = 1, .numbers = {1, 2}}, {.field = 80, .kind = 2, .strings = {u"x"}}};
    // The same two entries in swapped order, so the numbers of field 23 are now in b.entries[1].
    b.entries = {a.entries[1], a.entries[0]};
    EXPECT_TRUE(a.IsEqual(b, false));
    b.entries[1].numbers = {2, 1};
    EXPECT_FALSE(a.IsEqual(b, false));
    // Drops the changed entry. The one left still matches one of a's, but the counts differ, so
    // the presets are not equal.
    b.entries.pop_back();
    EXPECT_FALSE(a.IsEqual(b, false));
}

TEST_F(ImportPresets, remembersAnUnchangedNamedPresetWithoutBackupAsSelectedForTheNextImport)
{
    store.Insert(Preset(u"Card", pictures), -1);
    store.Insert(Preset(u"Other", dir), -1);
    store.Insert(Preset(u"", dir), -1); // the last import's
    store.Save();
    store.Load();
    const int chosen = store.FindByName(u"Card");
    // The import works on a copy; the index tells RememberImportSettings which stored preset it
    // came from, so it can tell whether anything was changed.
    auto used = std::make_unique<ImportSettings>(*store.Get(chosen));
    RememberImportSettings(store, std::move(used), chosen);

    // A second store reads the same key, which shows that the result reached the registry and not
    // just the first store's memory.
    CImportSettings next;
    next.SetLocation(HKEY_CURRENT_USER, kKey);
    next.Load();
    // Card was used unchanged, so it is marked where it stands and the earlier unnamed preset is
    // left in place.
    EXPECT_EQ(Names(next), (std::vector<std::string>{"Card*", "Other", ""}));
    EXPECT_EQ(next.FindSelected(), 0);

    // A changed one: nothing selected, the last import's settings unnamed.
    auto changed = std::make_unique<ImportSettings>(*next.Get(1));
    // One switch is enough to make the copy differ from the stored "Other".
    changed->rotateOn = true;
    RememberImportSettings(next, std::move(changed), 1);
    next.Load();
    EXPECT_EQ(Names(next), (std::vector<std::string>{"Card", "Other", ""}));
    // No name carries the mark any more, so FindSelected falls back to the unnamed preset at index
    // 2, which now holds the changed settings. "Other" stays in the list under its name.
    EXPECT_EQ(next.FindSelected(), 2);
    EXPECT_TRUE(next.Get(2)->rotateOn);
    // Remembering import settings must not create the organise presets' value, which lies under
    // the same key.
    EXPECT_EQ(Stored(CImportOrganizeSettings::kValueName), "<none>");
}
} // namespace
} // namespace acquiretest
