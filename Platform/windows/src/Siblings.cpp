// Copies of the window layer in one process. A shared library that links its
// own copy (the online-service library) keeps its own window table, queues
// and hooks; what the copies share is Qt's application object. On it the
// first copy that meets it leaves a list of the copies; each copy enters a
// record of its window calls there and takes a range of handles of its own,
// so that a handle names one window in the whole process and a call with
// another copy's handle goes to that copy.

#include "Siblings.h"

#include "WindowSystem.h"

#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/Input.h"

#include <QCoreApplication>
#include <QVariant>

#include <atomic>
#include <mutex>
#include <vector>

namespace win::sibling
{
namespace
{
constexpr std::uintptr_t kRangeSize = 0x10000000;
constexpr std::uintptr_t kFirstOffset = 0x10000; // the first copy's handles start where they always did
constexpr int kMostCopies = 8;                   // handles stay below 2^31
constexpr const char* kListProperty = "lumio.windowLayerCopies";
constexpr std::uint32_t kListVersion = 1;

// The list on Qt's application object; made once, never freed.
class CopyList
{
public:
    const std::uint32_t size = sizeof(CopyList);
    const std::uint32_t version = kListVersion;
    std::mutex lock;
    int nextRange = 1; // range 0: the copy that made the list (or ran before Qt's application object)
    const Calls* copies[kMostCopies] = {};
};

std::mutex ownLock;                // this copy's decision and entry
std::atomic<int> ownRange{-1};     // undecided
std::atomic<CopyList*> list{nullptr};
Calls ownCalls;

CopyList* FindList(bool create, bool* made)
{
    if (made)
        *made = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    const QVariant stored = app->property(kListProperty);
    if (stored.isValid())
    {
        auto* found = reinterpret_cast<CopyList*>(stored.value<quintptr>());
        return found && found->size == sizeof(CopyList) && found->version == kListVersion ? found : nullptr;
    }
    if (!create || !IsGuiThread())
        return nullptr;
    auto* made_ = new CopyList;
    app->setProperty(kListProperty, QVariant::fromValue(reinterpret_cast<quintptr>(made_)));
    if (made)
        *made = true;
    return made_;
}

int Claim(CopyList& copies)
{
    std::lock_guard guard(copies.lock);
    return copies.nextRange < kMostCopies ? copies.nextRange++ : 0;
}

std::uintptr_t RangeStart(int range) { return static_cast<std::uintptr_t>(range) * kRangeSize; }

// Under ownLock.
int DecideRange()
{
    if (ownRange < 0)
    {
        CopyList* copies = FindList(/*create=*/false, nullptr);
        ownRange = copies ? Claim(*copies) : 0;
    }
    return ownRange;
}
} // namespace

std::uintptr_t FirstHandle()
{
    std::lock_guard guard(ownLock);
    return RangeStart(DecideRange()) + kFirstOffset;
}

std::uintptr_t LastHandle()
{
    std::lock_guard guard(ownLock);
    return RangeStart(DecideRange() + 1) - 1;
}

void Register()
{
    std::lock_guard guard(ownLock);
    if (list.load())
        return;
    bool made = false;
    CopyList* copies = FindList(/*create=*/true, &made);
    if (!copies)
        return;
    if (ownRange < 0)
        ownRange = made ? 0 : Claim(*copies);
    ownCalls.range = ownRange;
    ownCalls.isWindow = &::IsWindow;
    ownCalls.post = &::PostMessageW;
    ownCalls.sendTimeout = &::SendMessageTimeoutW;
    ownCalls.enable = &::EnableWindow;
    ownCalls.isEnabled = &::IsWindowEnabled;
    ownCalls.isVisible = &::IsWindowVisible;
    ownCalls.windowRect = &::GetWindowRect;
    ownCalls.clientRect = &::GetClientRect;
    ownCalls.show = &::ShowWindow;
    ownCalls.setForeground = &::SetForegroundWindow;
    ownCalls.flash = &::FlashWindow;
    ownCalls.getText = &::GetWindowTextW;
    ownCalls.getClass = &::GetClassNameW;
    ownCalls.threadProcess = &::GetWindowThreadProcessId;
    ownCalls.destroy = &::DestroyWindow;
    ownCalls.findTopLevel = &FindOwnTopLevel;
    ownCalls.getParent = &::GetParent;
    ownCalls.getAncestor = &::GetAncestor;
    ownCalls.setActive = &::SetActiveWindow;
    ownCalls.render = &RenderTree;
    {
        std::lock_guard entered(copies->lock);
        for (const Calls*& slot : copies->copies)
            if (!slot)
            {
                slot = &ownCalls;
                break;
            }
    }
    list = copies;
}

const Calls* Owner(HWND hwnd)
{
    const auto handle = reinterpret_cast<std::uintptr_t>(hwnd);
    if (handle < kFirstOffset || handle >= RangeStart(kMostCopies))
        return nullptr;
    const int range = static_cast<int>(handle / kRangeSize);
    if (range == ownRange.load())
        return nullptr;
    // A copy may be handed another's window before it made one of its own.
    if (!list.load() && IsGuiThread())
        Register();
    CopyList* copies = list.load();
    if (!copies)
        return nullptr;
    std::lock_guard guard(copies->lock);
    for (const Calls* copy : copies->copies)
        if (copy && copy->size == sizeof(Calls) && copy->range == range)
            return copy;
    return nullptr;
}

HWND Find(LPCWSTR className, LPCWSTR windowName)
{
    CopyList* copies = list.load();
    if (!copies)
        return nullptr;
    std::vector<const Calls*> others;
    {
        std::lock_guard guard(copies->lock);
        for (const Calls* copy : copies->copies)
            if (copy && copy != &ownCalls && copy->size == sizeof(Calls))
                others.push_back(copy);
    }
    for (const Calls* copy : others)
        if (HWND found = copy->findTopLevel(className, windowName))
            return found;
    return nullptr;
}

bool AnswersOtherProcesses()
{
    std::lock_guard guard(ownLock);
    return DecideRange() == 0;
}
} // namespace win::sibling
