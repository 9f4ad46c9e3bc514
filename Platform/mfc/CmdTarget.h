// CCmdTarget and message maps.
//
// A class with a message map declares it with DECLARE_MESSAGE_MAP() and
// lists its handlers between BEGIN_MESSAGE_MAP(theClass, baseClass) and
// END_MESSAGE_MAP(). Each entry holds a small function that unpacks wParam
// and lParam and calls the member with the framework's parameters; lookups
// walk from the class's map to its base classes' maps.
#pragma once

#include "Platform/mfc/Geometry.h"
#include "Platform/mfc/Object.h"
#include "Platform/windows/Message.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;

// Message numbers the framework uses for reflected notifications and
// command-update queries.
#define WM_REFLECT_BASE 0xBC00
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))
#define CN_NOTIFY 0x004E

// Handler thunk: calls the member; false when it wants default handling.
using AFX_PMSG = BOOL (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage; // window message (WM_COMMAND, WM_NOTIFY, WM_REFLECT_BASE + ...)
    UINT nCode;    // control notification code or CN_UPDATE_COMMAND_UI
    UINT nID;      // first control or command id
    UINT nLastID;  // last id of a range
    AFX_PMSG pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Enable/check/text state a command-update handler sets.
class CCmdUI
{
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE)
    {
        m_bEnabled = on;
        m_bEnableChanged = TRUE;
    }
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    virtual void SetRadio(BOOL on = TRUE) { m_nCheck = on ? 1 : 0; }
    virtual void SetText(LPCWSTR text) { m_text = text ? text : u""; }
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // What the handler decided (for the menu or toolbar that asked).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    std::u16string m_text;
};

class CCmdTarget : public CObject
{
public:
    ~CCmdTarget() override = default;
    // Routes a command (nCode CN_COMMAND, a control notification, or
    // CN_UPDATE_COMMAND_UI with pExtra a CCmdUI*) through the message map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry for a message (and code, id) in this class or its bases.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
};

#define DECLARE_MESSAGE_MAP()                                                                              \
public:                                                                                                    \
    static const AFX_MSGMAP* GetThisMessageMap();                                                          \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                             \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                      \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                        \
    {                                                                                                      \
        using ThisClass = theClass;                                                                        \
        using TheBaseClass = baseClass;                                                                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                  \
    {0, 0, 0, 0, nullptr}                                                                                  \
    }                                                                                                      \
    ;                                                                                                      \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};          \
    return &messageMap;                                                                                    \
    }

// An entry whose thunk runs `call` with `self` (ThisClass*), w, l and r (LRESULT*) in scope.
#define LUMIO_MSG_ENTRY(message, code, id, lastId, call)                                                   \
    {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(lastId),     \
     [](CCmdTarget* target, WPARAM w, LPARAM l, LRESULT* r) -> BOOL {                                      \
         auto* self = static_cast<ThisClass*>(target);                                                     \
         (void)self;                                                                                       \
         (void)w;                                                                                          \
         (void)l;                                                                                          \
         (void)r;                                                                                          \
         call;                                                                                             \
         return TRUE;                                                                                      \
     }},

// ---- commands and notifications ------------------------------------------------------------------
#define ON_COMMAND(id, memberFxn) LUMIO_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, self->memberFxn())
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                            \
    LUMIO_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, self->memberFxn(static_cast<UINT>(LOWORD(w))))
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                \
    LUMIO_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, self->memberFxn(reinterpret_cast<CCmdUI*>(l)))
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                  \
    LUMIO_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, self->memberFxn(reinterpret_cast<CCmdUI*>(l)))
#define ON_CONTROL(code, id, memberFxn) LUMIO_MSG_ENTRY(WM_COMMAND, code, id, id, self->memberFxn())
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                      \
    LUMIO_MSG_ENTRY(WM_COMMAND, code, id, idLast, self->memberFxn(static_cast<UINT>(LOWORD(w))))
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn)                                                                     \
    LUMIO_MSG_ENTRY(WM_NOTIFY, code, id, id, self->memberFxn(reinterpret_cast<NMHDR*>(l), r))
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                       \
    LUMIO_MSG_ENTRY(WM_NOTIFY, code, id, idLast,                                                           \
                    self->memberFxn(static_cast<UINT>(reinterpret_cast<NMHDR*>(l)->idFrom),                \
                                    reinterpret_cast<NMHDR*>(l), r))
// Handled by the control itself when its parent passes the notification back.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                 \
    LUMIO_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, self->memberFxn(reinterpret_cast<NMHDR*>(l), r))
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                \
    LUMIO_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, self->memberFxn())
// As ON_CONTROL_REFLECT, with BOOL memberFxn(): FALSE lets the parent handle
// the notification as well.
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                             \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0,                                          \
     [](CCmdTarget* target, WPARAM, LPARAM, LRESULT*) -> BOOL { return static_cast<ThisClass*>(target)->memberFxn(); }},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                              \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0,                                           \
     [](CCmdTarget* target, WPARAM, LPARAM l, LRESULT* r) -> BOOL {                                        \
         return static_cast<ThisClass*>(target)->memberFxn(reinterpret_cast<NMHDR*>(l), r);                \
     }},

// ---- any message -----------------------------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn) LUMIO_MSG_ENTRY(message, 0, 0, 0, *r = self->memberFxn(w, l))
// `variable` is a UINT holding a RegisterWindowMessageW result.
#define ON_REGISTERED_MESSAGE(variable, memberFxn) LUMIO_MSG_ENTRY(variable, 0, 0, 0, *r = self->memberFxn(w, l))
#define ON_THREAD_MESSAGE(message, memberFxn) LUMIO_MSG_ENTRY(message, 0, 0, 0, self->memberFxn(w, l))
