// The import's small dialogs, run modally offscreen on real import states:
// the advanced options, the preparation window (ready, cancelled at once,
// cancelled inside a 3,000-file pairing walk, a worker that throws), the
// error list, the name dialog. Each is rendered to a PNG in the build's
// test-artifacts folder.

#include "AcquireFixture.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportAdvDialog.h"
#include "Products/Lumio/acquire/ImportErrorDlg.h"
#include "Products/Lumio/acquire/ImportPrepareDlg.h"
#include "Products/Lumio/acquire/SettingNameDlg.h"
#include "Products/Lumio/app/AppServices.h"

#include <atomic>
#include <thread>

namespace acquiretest
{
namespace
{

// Drives a modal dialog from the inside: Run queues a script that the dialog's own message loop
// starts, and the script presses buttons and checks controls before DoModal returns. The hook set
// in SetUp answers message boxes with `answer` and keeps their texts in `boxes`, so a box needs no
// user.
class ImportDialogs : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(N(r.text));
            return answer;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is taken out before the fixture goes away.
        win::SetMessageBoxAnswerer(nullptr);
        AcquireTest::TearDown();
    }
    // Runs the dialog with `script` once it is up; the script may end it.
    static INT_PTR Run(CDialog& dialog, std::function<void()> script)
    {
        // Static because the timer takes a plain function pointer, so its lambda can capture
        // nothing. There is one slot: a Run nested in a script would replace the script being
        // executed.
        static std::function<void()> current;
        current = std::move(script);
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            // The timer is killed before this call because it repeats: a script that pumps
            // messages would otherwise be entered again.
            current();
        });
        // The timer has no window, so its callback runs from the message loop in here. Locals a
        // script captures by reference stay alive while the dialog is up, as Run returns only
        // after it.
        return dialog.DoModal();
    }
    // Sent, not posted: the dialog's handler has finished when this returns, so a check can follow
    // at once. Only the notification is sent; the button's own check state does not change.
    static void Press(CWnd& dialog, int id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.m_hWnd, id)));
    }
    static void Click(CWnd& dialog, int id)
    {
        // The mark is set by hand because Press leaves it alone; a handler that reads the buttons
        // then finds the new choice.
        dialog.CheckDlgButton(id, BST_CHECKED);
        Press(dialog, id);
    }
    static std::string Text(CWnd& dialog, int id)
    {
        WCHAR text[512] = {};
        ::GetWindowTextW(::GetDlgItem(dialog.m_hWnd, id), text, 512);
        return N(text);
    }
    static bool Enabled(CWnd& dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, id)); }
    static void Save(CWnd& dialog, const std::string& name) { SaveRender(dialog.m_hWnd, name); }
    // Loads the expected wording from the app's string resources, so the checks follow the
    // resource text instead of repeating it.
    std::string Text(UINT id) { return N(LoadAppString(id).GetString()); }

    // Texts of the boxes raised since the last clear, in order.
    std::vector<std::string> boxes;
    int answer = IDOK;
};

TEST_F(ImportDialogs, advancedOptionsTakeEffectAtOnceAndCancelPutsThemBack)
{
    auto info = NewImport(Card());
    // Set before the dialog opens: this is the value Cancel has to bring back.
    info->SetDateSource(kDateTakenElseFile);
    CImportAdvDialog cancelled(info.get(), nullptr);
    EXPECT_EQ(Run(cancelled,
                  [&] {
                      // With neither a fixed date nor a move mode chosen, the picker and the
                      // subfolder field with its label are off.
                      EXPECT_FALSE(Enabled(cancelled, CImportAdvDialog::kIdPicker));
                      EXPECT_FALSE(Enabled(cancelled, CImportAdvDialog::kIdPairSubfolder));
                      EXPECT_FALSE(Enabled(cancelled, CImportAdvDialog::kIdPairSubfolderLabel));
                      EXPECT_EQ(Text(cancelled, CImportAdvDialog::kIdPairSubfolder),
                                Text(CImportAdvDialog::IDS_ADV_DEFAULT_SUBFOLDER));
                      Click(cancelled, CImportAdvDialog::kIdDateFixed);
                      EXPECT_TRUE(Enabled(cancelled, CImportAdvDialog::kIdPicker));
                      EXPECT_EQ(info->GetDateSource(), kDateChosen) << "at once";
                      Click(cancelled, CImportAdvDialog::kIdMoveRaw);
                      EXPECT_TRUE(Enabled(cancelled, CImportAdvDialog::kIdPairSubfolder));
                      EXPECT_EQ(info->GetRawJpegMode(), kRawJpegMoveRaw);
                      Save(cancelled, "import-advanced.png");
                      Press(cancelled, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(info->GetDateSource(), kDateTakenElseFile);
    EXPECT_EQ(info->GetRawJpegMode(), kRawJpegIgnored);
    // The field showed the default subfolder name, yet the state holds an empty one: the default
    // is displayed without being stored.
    EXPECT_EQ(N(info->GetPairSubfolder()), "");

    // OK with each subfolder name: refused ones keep the dialog open with 21662.
    struct Case
    {
        const char16_t* typed;
        bool accepted;
        // Compared only for accepted names. "  RAW  " is stored as "RAW", so outer blanks are
        // trimmed.
        const char* stored;
    } cases[] = {{u"  RAW  ", true, "RAW"}, {u"a:b", false, ""},  {u"", false, ""},     {u"   ", false, ""},
                 {u"x/y", false, ""},      {u"it's", false, ""}, {u"Pairs", true, "Pairs"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(c.typed));
        // The check below compares the whole list, so boxes of earlier cases must be gone.
        boxes.clear();
        auto state = NewImport(Card());
        CImportAdvDialog dialog(state.get(), nullptr);
        const INT_PTR result = Run(dialog, [&] {
            // The subfolder field is off until a move mode is chosen, so that comes before the
            // typing.
            Click(dialog, CImportAdvDialog::kIdMoveJpeg);
            dialog.SetDlgItemText(CImportAdvDialog::kIdPairSubfolder, c.typed);
            Press(dialog, IDOK);
            if (!c.accepted)
            {
                EXPECT_EQ(boxes, std::vector<std::string>{Text(CImportAdvDialog::IDS_ADV_BAD_SUBFOLDER)});
                // A refused name leaves the dialog open, so the script has to close it. The
                // IDCANCEL result also proves that OK did not end it.
                Press(dialog, IDCANCEL);
            }
        });
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        if (c.accepted)
        {
            EXPECT_EQ(N(state->GetPairSubfolder()), c.stored);
            EXPECT_EQ(state->GetRawJpegMode(), kRawJpegMoveJpeg);
        }
    }

    // A fixed date chosen in the picker becomes the state's time on OK.
    auto dated = NewImport(Card());
    CImportAdvDialog fixed(dated.get(), nullptr);
    EXPECT_EQ(Run(fixed,
                  [&] {
                      Click(fixed, CImportAdvDialog::kIdDateFixed);
                      SYSTEMTIME when{};
                      when.wYear = 2009;
                      when.wMonth = 5;
                      when.wDay = 3;
                      when.wHour = 10;
                      ::SendMessageW(::GetDlgItem(fixed.m_hWnd, CImportAdvDialog::kIdPicker), DTM_SETSYSTEMTIME,
                                     GDT_VALID, LPARAM(&when));
                      Press(fixed, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(dated->GetDateSource(), kDateChosen);
    EXPECT_EQ(dated->GetAdvancedTime().wYear, 2009);
    EXPECT_EQ(dated->GetAdvancedTime().wDay, 3);
}

class ImportPreparation : public ImportDialogs
{
protected:
    // Makes IMG_1000 upwards, each as .JPG and .CR2: 1500 pairs give IMG_1000 to IMG_2499, 3000
    // files. Use it once per card, since copy_file throws when the target exists.
    void PutPairs(int pairs)
    {
        fs::create_directories(OnCard("DCIM/100CANON"));
        // One small JPEG is made and then copied, so the .CR2 files hold JPEG bytes too.
        MakeJpeg(OnCard("seed.jpg"), "8x8");
        for (int i = 0; i < pairs; ++i)
            for (const char* ending : {".JPG", ".CR2"})
                fs::copy_file(OnCard("seed.jpg"), OnCard("DCIM/100CANON/IMG_" + std::to_string(1000 + i) + ending));
        // Left in place, the seed would be an extra file on the card beside the counted pairs.
        fs::remove(OnCard("seed.jpg"));
    }
    // The state of the card, made as the browser makes it.
    std::function<std::unique_ptr<CImportInfo>(const ImportStateMade&)> Maker(std::function<void(CImportInfo&)> extra = {})
    {
        // `extra` is captured by value because the returned function outlives this call's
        // parameter.
        return [this, extra](const ImportStateMade& made) {
            auto state = std::make_unique<CImportInfo>(&host, W(Card()));
            if (extra)
                extra(*state);
            // Hands out the state before pairing starts, so a cancel can reach it during the walk.
            // `extra` has run by then, so a progress callback it sets is in place for the first
            // step.
            made(*state);
            state->BuildRawJpegPairs();
            return state;
        };
    }
};

TEST_F(ImportPreparation, endsWithTheStateWhenReadyAndWithoutItWhenCancelled)
{
    PutPairs(1500);
    // Ready: IDOK with the listed and paired state.
    {
        CImportPrepareDlg prepare({.make = Maker()});
        // The script only takes the picture; the dialog ends itself with IDOK once the worker is
        // done.
        EXPECT_EQ(Run(prepare, [&] { Save(prepare, "import-prepare.png"); }), IDOK);
        std::unique_ptr<CImportInfo> state = prepare.TakeImportState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetFileList()->GetItemCount(), 3000);
        EXPECT_EQ(state->GetPairs().size(), 1500u);
        EXPECT_FALSE(state->IsCancelled());
    }
    // Cancelled before the worker made the state: the cancel waits for it
    // and reaches it as soon as it exists.
    {
        // Declared before the dialog, and so destroyed after it, because the worker reads it by
        // reference.
        std::atomic<bool> pressed{false};
        CImportPrepareDlg prepare({.make = [&](const ImportStateMade& made) {
            // Holds the worker back before any state exists.
            while (!pressed.load())
                std::this_thread::yield();
            return Maker()(made);
        }});
        // Lives outside the script so that it can be joined after the dialog has ended; destroying
        // a thread that is still joinable terminates the program.
        std::thread pressLater;
        EXPECT_EQ(Run(prepare,
                      [&] {
                          // The worker goes on only once Cancel has begun.
                          pressLater = std::thread([&] { pressed = true; });
                          Press(prepare, CImportPrepareDlg::kCancelButton);
                          EXPECT_EQ(Text(prepare, CImportPrepareDlg::kStatus),
                                    Text(CImportPrepareDlg::IDS_PREPARE_CANCELLING));
                      }),
                  IDCANCEL);
        pressLater.join();
        std::unique_ptr<CImportInfo> state = prepare.TakeImportState();
        // Both outcomes are accepted: no state at all, or one that carries the cancel.
        if (state)
            EXPECT_TRUE(state->IsCancelled());
    }
    // Cancelled inside the pairing walk: the walk stops at its next step.
    {
        std::atomic<int> pairingSteps{0};
        std::atomic<HWND> dialogWindow{nullptr}; // set on this thread, read on the worker
        CImportPrepareDlg* running = nullptr;
        std::atomic<bool> cancelAsked{false};
        CImportPrepareDlg prepare({.make = Maker([&](CImportInfo& state) {
            // The walk calls the callback after this lambda has returned, so it gets its own copy
            // of the pointer.
            CImportInfo* s = &state;
            state.SetWalkProgress([&, s](int phase, int) {
                if (phase != CImportInfo::kWalkPairing)
                    return;
                // True for one step only, the 1500th, so the cancel is asked for once.
                if (++pairingSteps == 1500)
                {
                    // The worker may get here before the dialog's window exists. The message that
                    // follows is posted, so the worker does not wait for the dialog's thread to
                    // handle it.
                    while (!dialogWindow.load())
                        std::this_thread::yield(); // until the dialog is up
                    ::PostMessageW(dialogWindow.load(), WM_COMMAND,
                                   MAKEWPARAM(CImportPrepareDlg::kCancelButton, BN_CLICKED), 0);
                    // Keeps the walk inside step 1500 until the cancel has arrived; the steps
                    // counted after that show how soon it stops.
                    while (!s->IsCancelled())
                        std::this_thread::yield(); // until the dialog's Cancel reaches the state
                    cancelAsked = true;
                }
            });
        })});
        running = &prepare;
        EXPECT_EQ(Run(prepare, [&] { dialogWindow = running->m_hWnd; }), IDCANCEL);
        EXPECT_TRUE(cancelAsked.load());
        std::unique_ptr<CImportInfo> state = prepare.TakeImportState();
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->IsCancelled());
        // The cancel is in force before step 1500 returns, so at most nine further steps, up to
        // 1509, are tolerated.
        EXPECT_LT(pairingSteps.load(), 1510) << "the walk went on after the cancel";
        // Pairs found before the cancel are not kept as a partial result.
        EXPECT_TRUE(state->GetPairs().empty());
    }
    // A worker that throws posts nothing: Cancel closes the dialog itself.
    {
        // The return type is spelled out because a body that only throws would be deduced as void.
        // It throws before calling its argument, so the dialog never receives a state.
        CImportPrepareDlg prepare({.make = [](const ImportStateMade&) -> std::unique_ptr<CImportInfo> {
            throw std::runtime_error("listing failed");
        }});
        EXPECT_EQ(Run(prepare,
                      [&] {
                          // The script occupies the dialog's thread, so it pumps messages itself
                          // while it waits for the worker to fail.
                          ASSERT_TRUE(win::test::PumpUntil([&] { return prepare.WorkerFailed(); }));
                          EXPECT_TRUE(::IsWindow(prepare.m_hWnd)) << "it waits for the user";
                          Press(prepare, CImportPrepareDlg::kCancelButton);
                      }),
                  IDCANCEL);
        EXPECT_EQ(prepare.TakeImportState(), nullptr);
    }
}

TEST_F(ImportDialogs, errorListScrollsSidewaysToItsWidestLine)
{
    const std::u16string longLine =
        u"The file /media/card/DCIM/100CANON/IMG_0001.JPG could not be copied into /home/user/Pictures/2009-05-03 "
        u"because the disk is full";
    CImportErrorDlg errors;
    // The short line comes first, so the extent has to follow the widest line and not the first.
    errors.SetErrors({u"short", longLine});
    EXPECT_EQ(Run(errors,
                  [&] {
                      HWND list = ::GetDlgItem(errors.m_hWnd, CImportErrorDlg::kList);
                      EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
                      RECT box{};
                      ::GetClientRect(list, &box);
                      const LRESULT extent = ::SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
                      EXPECT_GT(extent, box.right - box.left) << "wider than its box";
                      // The extent is the line's width in the list's font plus one average character.
                      HDC dc = ::GetDC(list);
                      // A fresh device context has the default font selected; without the list's
                      // own font the measured width would not match the extent.
                      HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageW(list, WM_GETFONT, 0, 0)));
                      SIZE size{};
                      ::GetTextExtentPoint32W(dc, longLine.c_str(), int(longLine.size()), &size);
                      TEXTMETRICW metrics{};
                      ::GetTextMetricsW(dc, &metrics);
                      ::SelectObject(dc, old);
                      ::ReleaseDC(list, dc);
                      EXPECT_EQ(extent, size.cx + metrics.tmAveCharWidth);
                      Save(errors, "import-errors.png");
                      Press(errors, IDOK);
                  }),
              IDOK);
}

// Name check for the dialog: 1 accepts, 0 refuses. The comparison is exact, so " Card " is refused
// further down only because the dialog passes the name trimmed. `data` points to the caller's
// vector, which must outlive the dialog.
int RefuseTaken(const std::u16string& name, CSettingNameDlg*, void* data)
{
    auto* taken = static_cast<std::vector<std::u16string>*>(data);
    return std::find(taken->begin(), taken->end(), name) == taken->end() ? 1 : 0;
}

TEST_F(ImportDialogs, nameDialogKeepsOkOffForBlanksAndConfirmsWithEnter)
{
    std::vector<std::u16string> taken{u"Card"};
    // Top of the edit field in each pass, compared after the loop.
    int editTopWithout = 0, editTopWith = 0;
    for (int show : {0, 1})
    {
        SCOPED_TRACE(show);
        CSettingNameDlg ask({.title = u"Preset Name", .check = &RefuseTaken, .userData = &taken});
        ask.SetDescription(u"The template's text changed: save it under a new name.");
        ask.SetShowDescription(show);
        ask.SetName(u"Trip");
        const INT_PTR result = Run(ask, [&] {
            HWND edit = ::GetDlgItem(ask.m_hWnd, CSettingNameDlg::kName);
            RECT r{};
            ::GetWindowRect(edit, &r);
            // Converted to client coordinates, so the two passes compare equally wherever the
            // dialog stands on the screen.
            POINT top{r.left, r.top};
            ::ScreenToClient(ask.m_hWnd, &top);
            (show ? editTopWith : editTopWithout) = top.y;
            EXPECT_EQ(::IsWindowVisible(::GetDlgItem(ask.m_hWnd, CSettingNameDlg::kDescription)) != 0, show == 1);
            EXPECT_EQ(N(std::u16string(u"Preset Name")), [&] {
                WCHAR t[64] = {};
                ::GetWindowTextW(ask.m_hWnd, t, 64);
                return N(t);
            }());
            EXPECT_TRUE(Enabled(ask, IDOK)) << "the proposed name";
            Save(ask, show ? "import-name-described.png" : "import-name.png");
            // Typed as a person types: blanks only keep OK off.
            ::SetFocus(edit);
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            // The whole text is selected first, so typing replaces the proposed name instead of
            // adding to it.
            win::test::Type(u"   ");
            // Typed keys go through the message queue; the button's state is settled only once
            // they are handled.
            win::test::PumpUntilIdle();
            EXPECT_FALSE(Enabled(ask, IDOK));
            win::test::KeyDown(VK_RETURN);
            win::test::KeyUp(VK_RETURN);
            win::test::PumpUntilIdle();
            EXPECT_TRUE(::IsWindow(ask.m_hWnd)) << "Enter does nothing while OK is off";
            // A taken name is refused by the check and the dialog stays.
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            win::test::Type(u" Card ");
            win::test::PumpUntilIdle();
            // OK depends only on the text not being blank; whether the name is taken is asked on
            // confirming.
            EXPECT_TRUE(Enabled(ask, IDOK));
            win::test::KeyDown(VK_RETURN);
            win::test::KeyUp(VK_RETURN);
            win::test::PumpUntilIdle();
            EXPECT_TRUE(::IsWindow(ask.m_hWnd)) << "refused by the check";
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            win::test::Type(u" Alps ");
            win::test::KeyDown(VK_RETURN);
            // No pumping after this Enter: the script returns and the dialog's own loop handles
            // the keys still waiting, then closes with IDOK.
            win::test::KeyUp(VK_RETURN);
        });
        EXPECT_EQ(result, IDOK);
        // " Alps " was typed, so the name comes back without its outer blanks.
        EXPECT_EQ(N(ask.GetName()), "Alps");
    }
    // Without the description the edit moves up by half its height.
    EXPECT_LT(editTopWithout, editTopWith);
}
} // namespace
} // namespace acquiretest
