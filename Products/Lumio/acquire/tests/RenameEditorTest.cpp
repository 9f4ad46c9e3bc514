// The rename template editor on the program's acquire options: new names
// refused, a stored template's changed text saved under a new name, a
// cleared one stored and then deletable, one added and deleted leaving
// nothing, the 100-character limit typed, the example of a camera JPEG and
// of a movie, and what OK writes (the built-in templates come back on load).

#include "AcquireFixture.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/RenameTemplatesEditorDlg.h"
#include "Products/Lumio/acquire/SettingNameDlg.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"

namespace acquiretest
{
namespace
{
using X = CRenameTemplatesEditorDlg;

// The action for the next name dialog. It has namespace scope because a timer callback is a plain
// function pointer, so its lambda can capture nothing. It holds one action at a time.
std::function<void(HWND)> onNameDialog;

// Drives the real modal editor from inside its own message loop. A script runs from a timer while
// DoModal blocks, message boxes are answered by the fixture, and results are read back from the
// stored options.
class RenameEditor : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        // Takes the place of the user at each message box, so none blocks the run. The lambda
        // holds this fixture's pointer and reads the answer when a box comes up, so a script can
        // change it midway.
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(N(r.text));
            return answer;
        });
    }
    void TearDown() override
    {
        // The answerer points into this fixture, so it is taken out before the fixture goes away.
        // A leftover name action could likewise hold references to a finished test's locals.
        win::SetMessageBoxAnswerer(nullptr);
        onNameDialog = nullptr;
        AcquireTest::TearDown();
    }
    // Runs the editor with `script` once it is up.
    INT_PTR Run(X& editor, std::function<void()> script)
    {
        // Static so that the captureless timer callback can reach it. Each call overwrites the
        // last script, so runs must follow one another and not nest.
        static std::function<void()> current;
        current = std::move(script);
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            current();
        });
        // Returns only when the dialog ends, so the timer has to be set beforehand and each script
        // must finish by pressing OK or Cancel.
        return editor.DoModal();
    }
    // The next name dialog gets `action` once it is up (a timer of this
    // thread fires in its modal loop).
    static void NextNameDialog(std::function<void(HWND)> action)
    {
        // Must be called before the press that opens the name dialog, because that press does not
        // return until the dialog has closed.
        onNameDialog = std::move(action);
        ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
            // The timer repeats every 10 ms until the active window has the name field. Ticks that
            // arrive earlier, while the editor itself is active, do nothing.
            HWND active = ::GetActiveWindow();
            if (active && ::GetDlgItem(active, CSettingNameDlg::kName))
            {
                ::KillTimer(nullptr, id);
                // The timer is already stopped and the action moved to a local before it runs.
                // Message loops started by the action therefore cannot fire it twice, and the
                // function stays alive until it returns.
                auto act = std::move(onNameDialog);
                act(active);
            }
        });
    }
    static void TypeName(HWND dialog, const std::u16string& name)
    {
        ::SetWindowTextW(::GetDlgItem(dialog, CSettingNameDlg::kName), name.c_str());
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    static void Press(CWnd& dialog, int id)
    {
        // Sent, not posted, so the handler has finished on return, including any name dialog it
        // opened. Only the command is delivered: a check box does not change its state by this.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.m_hWnd, id)));
    }
    static void Select(X& editor, const std::u16string& name)
    {
        HWND list = ::GetDlgItem(editor.m_hWnd, X::kList);
        // Searches from the top of the list. With no match the result is CB_ERR, and setting that
        // as the selection clears it.
        const LRESULT item = ::SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str()));
        ::SendMessageW(list, CB_SETCURSEL, WPARAM(item), 0);
        // CB_SETCURSEL sends no notification of its own, so the editor is told of the change by
        // hand, as a user's choice would do.
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(X::kList, CBN_SELCHANGE), LPARAM(list));
    }
    static void SetText(X& editor, const std::u16string& text)
    {
        editor.SetDlgItemText(X::kText, text.c_str());
    }
    static std::string Text(X& editor, int id)
    {
        // Room for 511 characters and the terminator, well above the editor's limit of 100, so an
        // overlong text would show up and not be cut here.
        WCHAR text[512] = {};
        ::GetWindowTextW(::GetDlgItem(editor.m_hWnd, id), text, 512);
        return N(text);
    }
    // Reads the templates through a second options object loaded from the same key path. This
    // shows what was really saved, not what the shared options hold in memory.
    std::map<std::string, std::string> Stored()
    {
        CAcquireOptions acquire(options->GetAcquireOptions().Lock()->GetKeyPath());
        acquire.Load();
        CRenameTemplateMap stored;
        acquire.GetRenameTemplates(stored);
        std::map<std::string, std::string> out;
        // GetNextAssoc moves the position on and makes it null after the last entry. An empty map
        // starts with null, so the loop is skipped.
        for (POSITION at = stored.GetStartPosition(); at;)
        {
            CString name;
            TRenameTemplate t;
            stored.GetNextAssoc(at, name, t);
            out[N(name.GetString())] = N(t.templateText.GetString());
        }
        return out;
    }
    std::string Msg(UINT id) { return N(LoadAppString(id).GetString()); }

    // Texts of the boxes shown so far, in order. They pile up, so tests clear the list before
    // comparing it again.
    std::vector<std::string> boxes;
    int answer = IDYES;
};

TEST_F(RenameEditor, refusesEmptyAndTakenNamesAndSavesAChangedStoredTextUnderANewName)
{
    const std::map<std::string, std::string> before = Stored();
    // Stops here if the built-in is missing, since the at() lookups below would throw.
    ASSERT_EQ(before.count("Name and number"), 1u);
    // No import is passed and no sample entry set, which is why the example must stay hidden.
    X editor({.options = options.get(), .catalog = catalog.get()});
    editor.SetResultName(u"Name and number");
    EXPECT_EQ(Run(editor,
                  [&] {
                      EXPECT_EQ(Text(editor, X::kText), before.at("Name and number"));
                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(editor.m_hWnd, X::kExample))) << "no sample";
                      // The new and delete buttons are pictures: a green plus, a red cross.
                      const auto tinted = [&](int id, auto test) {
                          // Looks at the rendered pixels and is satisfied by one match, so the
                          // size and place of the picture do not matter.
                          const win::test::Image face = win::test::RenderWindow(::GetDlgItem(editor.m_hWnd, id));
                          for (int y = 0; y < face.height; ++y)
                              for (int x = 0; x < face.width; ++x)
                                  if (test(face.At(x, y)))
                                      return true;
                          return false;
                      };
                      // Grey and white cannot pass: their channels are equal, and no value is both
                      // above 100 and below 90. Only a clearly green pixel counts.
                      EXPECT_TRUE(tinted(X::kNew, [](COLORREF c) {
                          return GetGValue(c) > 100 && GetRValue(c) < 90 && GetBValue(c) < 90;
                      }));
                      EXPECT_TRUE(tinted(X::kDelete, [](COLORREF c) {
                          return GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90;
                      }));
                      EXPECT_EQ(Text(editor, X::kNew), "") << "the tooltip says it";
                      // A new template: an empty name (OK pressed however the
                      // name dialog's button stands) and a taken one are refused.
                      NextNameDialog([&](HWND ask) {
                          // Three spaces count as empty, so the name is trimmed before it is
                          // judged. The last try below is stored as "Trip" for the same reason.
                          TypeName(ask, u"   ");
                          EXPECT_EQ(boxes, std::vector<std::string>{Msg(X::IDS_TEMPLATE_NAME_EMPTY)});
                          EXPECT_TRUE(::IsWindow(ask)) << "the user stays in the name dialog";
                          boxes.clear();
                          TypeName(ask, u"Name and number");
                          EXPECT_EQ(boxes, std::vector<std::string>{Msg(X::IDS_TEMPLATE_NAME_TAKEN)});
                          EXPECT_TRUE(::IsWindow(ask)) << "the user stays in the name dialog";
                          TypeName(ask, u"  Trip  ");
                      });
                      Press(editor, X::kNew);
                      EXPECT_EQ(Text(editor, X::kText), "");
                      std::vector<std::u16string> names = editor.ListedNames();
                      EXPECT_NE(std::find(names.begin(), names.end(), u"Trip"), names.end());
                      // Trip is the selected template now, so this text belongs to it. It has to
                      // survive the switch to another template and is saved on OK without a name
                      // being asked.
                      SetText(editor, u"Trip_###");
                      // The stored built-in edited: OK asks for a new name.
                      Select(editor, u"Name and number");
                      SetText(editor, u"Mine_*");
                      NextNameDialog([&](HWND ask) {
                          EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(ask, CSettingNameDlg::kDescription)));
                          WCHAR proposed[128] = {};
                          ::GetWindowTextW(::GetDlgItem(ask, CSettingNameDlg::kName), proposed, 128);
                          EXPECT_EQ(N(proposed), "Name and number");
                          TypeName(ask, u"Mine");
                      });
                      Press(editor, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(N(editor.GetResultName()), "Mine");
    const std::map<std::string, std::string> after = Stored();
    EXPECT_EQ(after.at("Name and number"), before.at("Name and number")) << "the stored template keeps its text";
    EXPECT_EQ(after.at("Mine"), "Mine_*");
    EXPECT_EQ(after.at("Trip"), "Trip_###");
    // The two additions are Mine and Trip.
    EXPECT_EQ(after.size(), before.size() + 2) << "the built-ins are there on load";
}

TEST_F(RenameEditor, storesAClearedTemplateWithoutAskingAndDeletesItAfterwards)
{
    // A template of the user's own, stored with a text.
    {
        // The inner scope releases the locked options before the editor opens on them.
        auto acquire = options->GetAcquireOptions();
        auto locked = acquire.Lock();
        CRenameTemplateMap mine;
        // The existing templates are fetched first and Holiday added to them, so that setting the
        // map back does not drop the others.
        locked->GetRenameTemplates(mine);
        TRenameTemplate own;
        own.name = u"Holiday";
        own.templateText = u"Holiday_###";
        mine.SetAt(own.name, own);
        locked->SetRenameTemplates(mine);
        locked->Save();
    }
    X first({.options = options.get(), .catalog = catalog.get()});
    first.SetResultName(u"Holiday");
    EXPECT_EQ(Run(first,
                  [&] {
                      // A stored template with a text cannot be deleted.
                      Press(first, X::kDelete);
                      EXPECT_EQ(boxes, std::vector<std::string>{Msg(X::IDS_TEMPLATE_KEPT)});
                      SetText(first, u"");
                      Press(first, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(Stored().at("Holiday"), "") << "stored empty, without a name asked";
    boxes.clear();
    // A fresh editor is needed because deleting depends on the stored text, which is empty only
    // since the first one's OK.
    X second({.options = options.get(), .catalog = catalog.get()});
    second.SetResultName(u"Holiday");
    EXPECT_EQ(Run(second,
                  [&] {
                      answer = IDYES;
                      Press(second, X::kDelete);
                      ASSERT_EQ(boxes.size(), 1u);
                      // The question contains the template's name, so it is searched and not
                      // compared with the bare resource text.
                      EXPECT_NE(boxes[0].find("Holiday"), std::string::npos) << boxes[0];
                      const auto names = second.ListedNames();
                      EXPECT_EQ(std::find(names.begin(), names.end(), u"Holiday"), names.end());
                      // One added and deleted at once leaves nothing.
                      NextNameDialog([&](HWND ask) { TypeName(ask, u"Brief"); });
                      // New leaves Brief selected, so the delete that follows acts on it without a
                      // Select.
                      Press(second, X::kNew);
                      Press(second, X::kDelete);
                      Press(second, IDOK);
                  }),
              IDOK);
    const auto stored = Stored();
    EXPECT_EQ(stored.count("Holiday"), 0u);
    EXPECT_EQ(stored.count("Brief"), 0u);
    // The built-in templates are there on every load.
    EXPECT_EQ(stored.count("Camera model and number"), 1u);
}

TEST_F(RenameEditor, showsTheExampleOfASampleAndLimitsTheTextTo100Characters)
{
    PutOnCard("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg",
              "DCIM/100APPLE/IMG_0001.JPG");
    // The content is plain text, so nothing but the file name can mark it as a movie.
    WriteFile(OnCard("DCIM/100APPLE/MVI_0002.MOV"), "not really a movie");
    auto info = NewImport(Card());
    const auto entryOf = [&](const std::string& name) {
        // Searches by file name, so the order of the import's list does not matter. An unknown
        // name gives a null entry.
        for (int i = 0; i < info->GetFileList()->GetItemCount(); ++i)
            if (N(info->GetFileList()->GetItemFileName(i)) == name)
                return info->GetFileList()->GetItem(i);
        return DirEntryRefCountPtr();
    };
    ASSERT_FALSE(entryOf("MVI_0002.MOV").IsNull());
    X editor({.options = options.get(), .catalog = catalog.get(), .import = info.get()});
    editor.SetResultName(u"Camera model and number");
    editor.SetSampleEntry(entryOf("IMG_0001.JPG"));
    EXPECT_EQ(Run(editor,
                  [&] {
                      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(editor.m_hWnd, X::kExample)));
                      // The JPEG's camera model, an underscore and the counter in three digits,
                      // with the file's own extension kept in capitals.
                      EXPECT_EQ(Text(editor, X::kExample), "iPhone 4S_001.JPG");
                      HWND text = ::GetDlgItem(editor.m_hWnd, X::kText);
                      ::SetFocus(text);
                      ::SendMessageW(text, EM_SETSEL, 0, -1);
                      // Real keystrokes, because an edit control's limit binds typing and not text
                      // set by a program. The whole text was selected, so the first key replaces
                      // it and 100 of the 101 remain.
                      win::test::Type(std::u16string(101, u'a'));
                      win::test::PumpUntilIdle();
                      EXPECT_EQ(Text(editor, X::kText).size(), 100u) << "the 101st character cannot be typed";
                      win::test::PumpUntilIdle();
                      EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(editor.m_hWnd),
                                                     std::string(LUMIO_BINARY_DIR) + "/test-artifacts/import-rename-editor.png"));
                      Press(editor, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_NE(Stored().at("Camera model and number"), std::string(100, 'a')) << "Cancel writes nothing";
    // A movie with skip video keeps its own name.
    X movie({.options = options.get(), .catalog = catalog.get(), .import = info.get()});
    movie.SetResultName(u"Date taken and number");
    movie.SetSampleEntry(entryOf("MVI_0002.MOV"));
    EXPECT_EQ(Run(movie,
                  [&] {
                      // The box is checked first because the press only sends the command. The
                      // handler then finds the new state and refreshes the example.
                      movie.CheckDlgButton(X::kSkipVideo, BST_CHECKED);
                      Press(movie, X::kSkipVideo);
                      EXPECT_EQ(Text(movie, X::kExample), "MVI_0002.MOV");
                      Press(movie, IDCANCEL);
                  }),
              IDCANCEL);
    // For a camera the example is never shown.
    info->SetSourceKind(kImportSourceCamera);
    X camera({.options = options.get(), .catalog = catalog.get(), .import = info.get()});
    // The same JPEG that gave an example above, so it is the source kind alone that hides it here.
    camera.SetSampleEntry(entryOf("IMG_0001.JPG"));
    EXPECT_EQ(Run(camera,
                  [&] {
                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(camera.m_hWnd, X::kExample)));
                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(camera.m_hWnd, X::kExampleLabel)));
                      Press(camera, IDCANCEL);
                  }),
              IDCANCEL);
    info->SetSourceKind(kImportSourceDrive);
}
} // namespace
} // namespace acquiretest
