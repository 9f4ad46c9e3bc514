// The task-pane states file: the writer's exact bytes, the reader's grammar,
// the default document of the resource library and what reaches the store.
#include "Common/ui/TaskPaneStates.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/Timing.h"
#include "Common/foundation/tests/LanguageModule.h"
#include "Common/ui/TaskPaneData.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "UiTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

std::string Utf16Bytes(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text)
    {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::u16string> g_traces;
void KeepTrace(const WCHAR* line) { g_traces.emplace_back(line); }

// A settings folder of the test's own (XDG_CONFIG_HOME), the control
// library's texts as the current resource library and every feature on.
class StatesFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("lumio-taskpane-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            savedHome = old;
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ResetFeatures();
    }
    void TearDown() override
    {
        AfxSetResourceHandle(previous);
        if (savedHome.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", savedHome.c_str(), 1);
        ResetFeatures();
        fs::remove_all(home);
    }
    fs::path StatesFile() const { return home / "Vor Systems" / "Lumio" / "PlusTaskPaneStates.xml"; }
    void WriteStates(const std::u16string& document)
    {
        fs::create_directories(StatesFile().parent_path());
        std::ofstream(StatesFile(), std::ios::binary) << Utf16Bytes(u"\uFEFF" + document);
    }
    // A document of one group per state, each state given as name and the
    // group's inner text.
    static std::u16string Document(const std::u16string& states)
    {
        return u"<XMLTaskPane Version=\"1.0\">" + states + u"</XMLTaskPane>";
    }
    static std::u16string State(const std::u16string& name, const std::u16string& collapsed = u"FALSE",
                                const std::u16string& commands = u"<XMLTaskCommand>FILE_NEW_FOLDER</XMLTaskCommand>",
                                const std::u16string& caption = u"Tasks")
    {
        return u"<XMLTaskPaneState><XMLStateName>" + name + u"</XMLStateName><XMLTaskGroup><XMLTaskGroupName>" +
               caption + u"</XMLTaskGroupName><Collapsed>" + collapsed + u"</Collapsed><XMLTaskCommands>" +
               commands + u"</XMLTaskCommands></XMLTaskGroup></XMLTaskPaneState>";
    }

    LanguageModule texts{uitest::ControlsSource()};
    HINSTANCE previous = nullptr;
    fs::path home;
    std::string savedHome;
};

using TaskPaneStatesFile = StatesFileTest;
} // namespace

TEST_F(TaskPaneStatesFile, isWrittenByteForByteInItsLayout)
{
    CTaskPaneStates store;
    auto* state = new CTaskPaneState;
    state->index = 40;
    state->name = u"FileList_SingleImageSelected";
    auto* group = new CTaskPaneStateGroup;
    group->caption = u"Share & <Print>";
    group->collapsed = TRUE;
    group->AddCommand(2071, u"FILE_EMAIL");
    group->AddCommand(2106, u"FILE_PRINT");
    state->groups.Add(group);
    auto* empty = new CTaskPaneStateGroup; // no command: not written
    empty->caption = u"Empty";
    state->groups.Add(empty);
    store.m_states.SetAt(40, state);

    ASSERT_TRUE(store.Save());
    const std::u16string expected =
        u"\uFEFF<XMLTaskPane Version=\"1.0\">\r<XMLTaskPaneState>\r"
        u"<XMLStateName>FileList_SingleImageSelected</XMLStateName>\r<XMLTaskGroup>\r"
        u"<XMLTaskGroupName>Share &amp; &lt;Print&gt;</XMLTaskGroupName>\r<Collapsed>TRUE</Collapsed>\r"
        u"<XMLTaskCommands>\r<XMLTaskCommand>FILE_EMAIL</XMLTaskCommand><XMLTaskCommand>FILE_PRINT</XMLTaskCommand>"
        u"</XMLTaskCommands>\r</XMLTaskGroup></XMLTaskPaneState></XMLTaskPane>";
    EXPECT_EQ(ReadBytes(StatesFile()), Utf16Bytes(expected));
}

TEST_F(TaskPaneStatesFile, savedByTheProgramIsAcceptedByXmllint)
{
    CTaskPaneStates store;
    ASSERT_TRUE(store.Load()); // the default document
    ASSERT_TRUE(store.Save());
    const std::string command = "xmllint --noout '" + StatesFile().string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    EXPECT_EQ(::pclose(pipe), 0) << output;
    EXPECT_EQ(output, "");
}

TEST_F(TaskPaneStatesFile, missingIsWrittenFromTheDefaultDocumentAndRead)
{
    CTaskPaneStates store;
    ASSERT_FALSE(fs::exists(StatesFile()));
    ASSERT_TRUE(store.Load());
    const std::string shipped =
        ReadBytes(fs::path(LUMIO_SOURCE_DIR) / "Resources" / "1033" / "controls" / "taskpane-states.xml");
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(ReadBytes(StatesFile()), shipped);
    int states = 0;
    for (int i = 0; i < kTaskPaneStateCount; ++i)
        if (CTaskPaneState* state = store.GetState(i))
        {
            ++states;
            EXPECT_EQ(state->index, i);
            EXPECT_EQ(store.LookupStateName(state->name), i);
            EXPECT_GT(state->GetGroupCount(), 0) << N(state->name.str());
            for (int g = 0; g < state->GetGroupCount(); ++g)
                for (int c = 0; c < state->GetGroup(g)->GetCommandCount(); ++c)
                    EXPECT_FALSE(state->GetGroup(g)->GetCommand(c)->text.IsEmpty()) << N(state->name.str());
        }
    EXPECT_EQ(states, 58); // every named state
    for (int unnamed : {30, 36, 37})
        EXPECT_EQ(store.GetState(unnamed), nullptr);
}

TEST_F(TaskPaneStatesFile, missingWithoutADefaultDocumentIsNotLeftEmptyBehind)
{
    LanguageModule bare{"string 2025 \"New folder\"\n"};
    AfxSetResourceHandle(bare.module);
    {
        CTaskPaneStates store;
        EXPECT_FALSE(store.Load());
        EXPECT_FALSE(fs::exists(StatesFile()));
    }
    // With the library's default back, the next start writes and reads it.
    AfxSetResourceHandle(texts.module);
    CTaskPaneStates store;
    EXPECT_TRUE(store.Load());
    EXPECT_NE(store.GetState(kTaskPaneFolderSelected), nullptr);
}

TEST_F(TaskPaneStatesFile, savedThenLoadedGivesTheSameStatesGroupsCaptionsFlagsAndCommands)
{
    CTaskPaneStates first;
    ASSERT_TRUE(first.Load());
    // Fold some groups and give captions the characters that need escaping.
    first.GetState(kTaskPaneFileListSingleImage)->GetGroup(1)->collapsed = TRUE;
    first.GetState(kTaskPaneSearchPane)->GetGroup(0)->caption = u"Find \"this\" & <that> 'now'";
    first.GetState(kTaskPaneFolderSelected)->GetGroup(0)->collapsed = TRUE;
    ASSERT_TRUE(first.Save());

    CTaskPaneStates second;
    ASSERT_TRUE(second.Load());
    for (int i = 0; i < kTaskPaneStateCount; ++i)
    {
        const CTaskPaneState* a = first.GetState(i);
        const CTaskPaneState* b = second.GetState(i);
        ASSERT_EQ(a == nullptr, b == nullptr) << i;
        if (!a)
            continue;
        EXPECT_EQ(a->name.str(), b->name.str());
        ASSERT_EQ(a->GetGroupCount(), b->GetGroupCount()) << i;
        for (int g = 0; g < a->GetGroupCount(); ++g)
        {
            const CTaskPaneStateGroup* ga = a->GetGroup(g);
            const CTaskPaneStateGroup* gb = b->GetGroup(g);
            EXPECT_EQ(ga->caption.str(), gb->caption.str()) << i << "/" << g;
            EXPECT_EQ(ga->collapsed, gb->collapsed) << i << "/" << g;
            ASSERT_EQ(ga->GetCommandCount(), gb->GetCommandCount()) << i << "/" << g;
            for (int c = 0; c < ga->GetCommandCount(); ++c)
            {
                EXPECT_EQ(ga->GetCommand(c)->name.str(), gb->GetCommand(c)->name.str());
                EXPECT_EQ(ga->GetCommand(c)->id, gb->GetCommand(c)->id);
                EXPECT_EQ(ga->GetCommand(c)->text.str(), gb->GetCommand(c)->text.str());
            }
        }
    }
    EXPECT_EQ(second.GetState(kTaskPaneSearchPane)->GetGroup(0)->caption.str(), u"Find \"this\" & <that> 'now'");
    EXPECT_TRUE(second.GetState(kTaskPaneFileListSingleImage)->GetGroup(1)->collapsed);
}

TEST_F(TaskPaneStatesFile, isReadByTheGrammarOfItsReader)
{
    struct Case
    {
        const char* what;
        std::u16string document;
        bool loads;
        int state;              // checked when the document loads
        int groups;             // of that state (-1: the state is missing)
        BOOL collapsed = FALSE; // of its first group
    };
    const std::u16string folder = u"FolderPane_FolderSelected";
    const Case cases[] = {
        {"a plain state", Document(State(folder)), true, 0, 1},
        {"a line break before the name's end tag", Document(State(folder + u"\r")), true, 0, -1},
        {"a space before the name", Document(State(u" " + folder)), true, 0, -1},
        {"Collapsed yes", Document(State(folder, u"yes")), true, 0, 1, TRUE},
        {"Collapsed 1", Document(State(folder, u"1")), true, 0, 1, TRUE},
        {"Collapsed off after blanks", Document(State(folder, u" \r off")), true, 0, 1, FALSE},
        {"Collapsed maybe", Document(State(folder, u"maybe")), false, 0, 0},
        {"no command in XMLTaskCommands", Document(State(folder, u"FALSE", u"")), false, 0, 0},
        {"no state", Document(u""), false, 0, 0},
        {"a state of an unknown name beside a known one",
         Document(State(u"NoSuchPane") + State(u"SearchPane")), true, 38, 1},
        {"a second state of the same name replaces the first",
         Document(State(folder, u"FALSE") +
                  u"<XMLTaskPaneState><XMLStateName>FolderPane_FolderSelected</XMLStateName>"
                  u"<XMLTaskGroup><XMLTaskGroupName>A</XMLTaskGroupName><Collapsed>TRUE</Collapsed><XMLTaskCommands>"
                  u"<XMLTaskCommand>FILE_OPEN</XMLTaskCommand></XMLTaskCommands></XMLTaskGroup>"
                  u"<XMLTaskGroup><XMLTaskGroupName>B</XMLTaskGroupName><Collapsed>FALSE</Collapsed>"
                  u"<XMLTaskCommands><XMLTaskCommand>FILE_OPEN</XMLTaskCommand></XMLTaskCommands></XMLTaskGroup>"
                  u"</XMLTaskPaneState>"),
         true, 0, 2, TRUE},
        {"comments and a declaration between elements",
         u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><!-- states -->\r\n" + Document(State(folder)), true, 0, 1},
        {"an apostrophe-quoted version with a comma", u"<XMLTaskPane Version='1,5'>" + State(folder) +
                                                           u"</XMLTaskPane>",
         true, 0, 1},
        {"no version", u"<XMLTaskPane>" + State(folder) + u"</XMLTaskPane>", false, 0, 0},
        {"two versions", u"<XMLTaskPane Version=\"1\" Version=\"1\">" + State(folder) + u"</XMLTaskPane>", false, 0,
         0},
        {"a CDATA caption", Document(State(folder, u"FALSE", u"<XMLTaskCommand>FILE_OPEN</XMLTaskCommand>",
                                           u"<![CDATA[A & B]]>")),
         true, 0, 1},
        {"a numeric reference", Document(State(folder, u"FALSE", u"<XMLTaskCommand>FILE_OPEN</XMLTaskCommand>",
                                               u"&#65;")),
         false, 0, 0},
        {"an unknown command leaves its group empty",
         Document(State(folder, u"FALSE", u"<XMLTaskCommand>NO_SUCH_COMMAND</XMLTaskCommand>")), true, 0, 1},
        {"an empty file", u"", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteStates(c.document);
        CTaskPaneStates store;
        EXPECT_EQ(store.Load(), c.loads ? TRUE : FALSE);
        if (!c.loads)
        {
            for (int i = 0; i < kTaskPaneStateCount; ++i)
                EXPECT_EQ(store.GetState(i), nullptr) << i;
            continue;
        }
        const CTaskPaneState* state = store.GetState(c.state);
        if (c.groups < 0)
        {
            EXPECT_EQ(state, nullptr);
            continue;
        }
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->GetGroupCount(), c.groups);
        EXPECT_EQ(state->GetGroup(0)->collapsed, c.collapsed);
    }
}

TEST_F(TaskPaneStatesFile, namesTheFirstErrorOfADocumentThatDoesNotParse)
{
    struct Case
    {
        std::u16string document;
        std::u16string error;
    };
    const std::u16string good = State(u"SearchPane");
    const Case cases[] = {
        {u"<XMLTaskPaneX Version=\"1\">", u"White space expected after TAG"},
        {u"<XMLTaskPane Version=1>", u"Quote expected"},
        {u"<XMLTaskPane>" + good + u"</XMLTaskPane>", u"Mandatory attribute missing: Version in XMLTaskPane"},
        {u"<XMLTaskPane Version=\"1\" Version=\"2\">", u"Duplicate attribute: Version"},
        {Document(u""), u"At least one element expected in repetition"},
        {Document(State(u"SearchPane", u"maybe")), u"Other character expected (137)"},
        {Document(u"<XMLTaskPaneState><XMLStateName >x</XMLStateName>"), u"Char expected: >\n"},
        {Document(u"<XMLTaskPaneState><XMLStateNameX>x</XMLStateName>"), u"White space expected after TAG"},
        {u"<XMLTaskPane Version=\"1\">" + good, u"String expected: </XMLTaskPane\n"},
        {u"<Other/>", u"String expected: <XMLTaskPane\n"},
    };
    for (const Case& c : cases)
    {
        XMLBoosterInput in(c.document);
        EXPECT_EQ(TheTaskPaneDataAcceptor().ParseDocument(in), nullptr) << N(c.document);
        EXPECT_EQ(N(in.Error()), N(c.error)) << N(c.document);
    }
}

TEST_F(TaskPaneStatesFile, dropsCommandsOfFeaturesThatAreOff)
{
    const std::u16string document = Document(State(
        u"FileList_SingleImageSelected", u"FALSE",
        u"<XMLTaskCommand>EDIT_ADDTOIMAGEBASKET</XMLTaskCommand><XMLTaskCommand>ROTATECW</XMLTaskCommand>"));
    WriteStates(document);
    SetFeatureAvailable(34, 0); // the image basket
    CTaskPaneStates without;
    ASSERT_TRUE(without.Load());
    const CTaskPaneStateGroup* group = without.GetState(kTaskPaneFileListSingleImage)->GetGroup(0);
    ASSERT_EQ(group->GetCommandCount(), 1);
    EXPECT_EQ(group->GetCommand(0)->name.str(), u"ROTATECW");
    EXPECT_EQ(group->GetCommand(0)->id, 2155u);

    ResetFeatures();
    CTaskPaneStates with;
    ASSERT_TRUE(with.Load());
    EXPECT_EQ(with.GetState(kTaskPaneFileListSingleImage)->GetGroup(0)->GetCommandCount(), 2);
}

TEST_F(TaskPaneStatesFile, showsATasksTipOrItsWholeStringAndDropsAnIdWithoutOne)
{
    LanguageModule library{"string 2025 \"Creates a new folder\\nMake a new folder\"\n"
                           "string 2102 \"Open\"\n"
                           "string 2104 \"\\nCopy\"\n"
                           "string 2103 \"Cut it\\n\"\n"};
    AfxSetResourceHandle(library.module);
    g_traces.clear();
    const TraceSink old = SetTraceSinkForTests(KeepTrace);
    CTaskPaneStateGroup group;
    group.AddCommand(2025, u"FILE_NEW_FOLDER");
    group.AddCommand(2102, u"FILE_OPEN");
    group.AddCommand(2104, u"EDIT_COPY");
    group.AddCommand(2103, u"EDIT_CUT");
    group.AddCommand(2031, u"EDIT_DELETE"); // no string
    group.AddCommand(0, u"NOTHING");
    SetTraceSinkForTests(old);

    ASSERT_EQ(group.GetCommandCount(), 5);
    const std::u16string texts[] = {u"Make a new folder", u"Open", u"Copy", u"Cut it", u""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(group.GetCommand(i)->text.str(), texts[i]) << i;
    EXPECT_EQ(group.GetCommand(4)->id, 0u);
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_NE(g_traces[0].find(u"CTaskPaneStateGroup::AddCommand: Unknown command ID 2031"), std::u16string::npos);
}

TEST_F(TaskPaneStatesFile, isLeftAloneByAnEmptyStoreAndRefusedWhereItCannotBeWritten)
{
    WriteStates(u"not a document");
    const std::string before = ReadBytes(StatesFile());
    {
        CTaskPaneStates store;
        EXPECT_FALSE(store.Load());
        EXPECT_TRUE(store.Save()); // nothing to write
    }
    EXPECT_EQ(ReadBytes(StatesFile()), before);

    // A folder where the file should be cannot be opened for writing.
    fs::remove(StatesFile());
    fs::create_directories(StatesFile());
    CTaskPaneStates store;
    auto* state = new CTaskPaneState;
    state->name = u"SearchPane";
    state->index = kTaskPaneSearchPane;
    auto* group = new CTaskPaneStateGroup;
    group->AddCommand(0, u"FILE_OPEN");
    state->groups.Add(group);
    store.m_states.SetAt(kTaskPaneSearchPane, state);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(fs::is_directory(StatesFile()));
}

TEST_F(TaskPaneStatesFile, sharesItsLibraryWithTheTextsTheOtherWidgetsLoadByNumber)
{
    // Every text the widgets load by number is in the control library; the
    // countdown takes the caption and the seconds left.
    const std::vector<std::pair<UINT, UINT>> ranges = {{19000, 19002}, {7018, 7021}, {9001, 9020}};
    for (const auto& [first, last] : ranges)
        for (UINT id = first; id <= last; ++id)
        {
            WCHAR text[256] = {};
            EXPECT_GT(LoadStringW(texts.module, id, text, 256), 0) << id;
        }
    WCHAR countdown[256] = {};
    LoadStringW(texts.module, 9020, countdown, 256);
    CString caption;
    caption.Format(countdown, u"Lumio", 5);
    EXPECT_EQ(N(caption.str()), "Lumio (5 seconds remaining)");
    WCHAR between[256] = {};
    LoadStringW(texts.module, 7019, between, 256);
    CString range;
    range.Format(between, u"1", u"10");
    EXPECT_EQ(N(range.str()), "Please enter a number between 1 and 10.");
}
