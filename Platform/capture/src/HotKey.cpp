// The capture's hot key on an X11 server: a passive grab of the key with its
// modifiers on the root window (the same with Caps Lock and Num Lock, which
// the server counts as modifiers too), a native-event filter that sees the
// key pressed anywhere on the screen, and the grab let go before the
// capture is made.
#include "HotKey.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#define LUMIO_CAPTURE_XCB 1
#endif

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace capture::hotkey
{
namespace
{
// The request's modifier flags (those of the hot-key registration).
constexpr uint16_t kAlt = 1, kControl = 2, kShift = 4;

// The X key symbol of a virtual key (0: none). Letters are their lower-case
// symbols, as the keyboard's first level holds them.
uint32_t KeySymOf(uint16_t vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return uint32_t(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return vk;
    if (vk >= 0x70 && vk <= 0x87) // VK_F1 .. VK_F24
        return 0xFFBE + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69) // VK_NUMPAD0 .. VK_NUMPAD9
        return 0xFFB0 + (vk - 0x60);
    static constexpr std::pair<uint16_t, uint32_t> kTable[] = {
        {0x08, 0xFF08}, // Backspace
        {0x09, 0xFF09}, // Tab
        {0x0D, 0xFF0D}, // Return
        {0x13, 0xFF13}, // Pause
        {0x1B, 0xFF1B}, // Escape
        {0x20, 0x0020}, // space
        {0x21, 0xFF55}, // Page Up
        {0x22, 0xFF56}, // Page Down
        {0x23, 0xFF57}, // End
        {0x24, 0xFF50}, // Home
        {0x25, 0xFF51}, // Left
        {0x26, 0xFF52}, // Up
        {0x27, 0xFF53}, // Right
        {0x28, 0xFF54}, // Down
        {0x2C, 0xFF61}, // Print
        {0x2D, 0xFF63}, // Insert
        {0x2E, 0xFFFF}, // Delete
        {0x6A, 0xFFAA}, // the pad's *
        {0x6B, 0xFFAB}, // the pad's +
        {0x6D, 0xFFAD}, // the pad's -
        {0x6E, 0xFFAE}, // the pad's decimal point
        {0x6F, 0xFFAF}, // the pad's /
        {0xBA, 0x003B}, // ;
        {0xBB, 0x003D}, // =
        {0xBC, 0x002C}, // ,
        {0xBD, 0x002D}, // -
        {0xBE, 0x002E}, // .
        {0xBF, 0x002F}, // /
        {0xC0, 0x0060}, // `
        {0xDB, 0x005B}, // [
        {0xDC, 0x005C}, // backslash
        {0xDD, 0x005D}, // ]
        {0xDE, 0x0027}, // '
    };
    for (const auto& [key, sym] : kTable)
        if (key == vk)
            return sym;
    return 0;
}

#ifdef LUMIO_CAPTURE_XCB
xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* c)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    return screens.rem ? screens.data->root : XCB_NONE;
}

// The first key code whose symbols hold the symbol (0: none).
xcb_keycode_t KeyCodeOf(xcb_connection_t* c, uint32_t sym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr),
        &std::free);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < perCode; ++j)
            if (syms[i * perCode + j] == sym)
                return xcb_keycode_t(first + i);
    return 0;
}

// What the server counts as modifiers beside the hot key's own: none, Caps
// Lock, Num Lock (the second modifier on every common layout), both.
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kWanted = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

class Grab final : public QAbstractNativeEventFilter
{
public:
    Grab(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t code, uint16_t mask, std::function<void()> pressed)
        : connection(c), root(root), code(code), mask(mask), pressed(std::move(pressed))
    {
    }
    ~Grab() override { Release(); }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;
    // The key grabbed in every lock variant; false (nothing held) when the
    // server refused one (another program holds that key).
    bool Take()
    {
        std::vector<xcb_void_cookie_t> cookies;
        for (const uint16_t lock : kLockVariants)
            cookies.push_back(xcb_grab_key_checked(connection, 1, root, uint16_t(mask | lock), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool all = true;
        for (const xcb_void_cookie_t cookie : cookies)
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie))
            {
                all = false;
                std::free(error);
            }
        held = true;
        if (!all)
            Release();
        return all;
    }
    void Release()
    {
        if (!held)
            return;
        held = false;
        for (const uint16_t lock : kLockVariants)
            xcb_ungrab_key(connection, code, root, uint16_t(mask | lock));
        xcb_flush(connection);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (!held || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->detail != code || (key->state & kWanted) != mask)
            return false;
        Release();
        if (pressed)
            pressed();
        return true;
    }

private:
    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_keycode_t code;
    uint16_t mask;
    std::function<void()> pressed;
    bool held = false;
};

// Made by Arm and let go by Disarm only: at the program's end the server
// drops the grabs of a client that goes, while the connection itself may
// already be gone when static objects are destroyed.
Grab* g_grab = nullptr;
#endif
} // namespace

bool Arm(uint16_t modifiers, uint16_t virtualKey, std::function<void()> pressed)
{
    Disarm();
#ifdef LUMIO_CAPTURE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t* c = Connection();
    const uint32_t sym = KeySymOf(virtualKey);
    if (!c || !sym)
        return false;
    const xcb_window_t root = RootWindow(c);
    const xcb_keycode_t code = KeyCodeOf(c, sym);
    if (root == XCB_NONE || code == 0)
        return false;
    uint16_t mask = 0;
    if (modifiers & kAlt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & kControl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kShift)
        mask |= XCB_MOD_MASK_SHIFT;
    auto grab = std::make_unique<Grab>(c, root, code, mask, std::move(pressed));
    if (!grab->Take())
        return false;
    qGuiApp->installNativeEventFilter(grab.get());
    g_grab = grab.release();
    return true;
#else
    (void)modifiers, (void)virtualKey, (void)pressed;
    return false;
#endif
}

void Disarm()
{
#ifdef LUMIO_CAPTURE_XCB
    if (g_grab)
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(g_grab);
        delete std::exchange(g_grab, nullptr);
    }
#endif
}

bool IsArmed()
{
#ifdef LUMIO_CAPTURE_XCB
    return g_grab != nullptr;
#else
    return false;
#endif
}

bool IsAvailable()
{
#ifdef LUMIO_CAPTURE_XCB
    return QGuiApplication::platformName() == QLatin1String("xcb");
#else
    return false;
#endif
}
} // namespace capture::hotkey
