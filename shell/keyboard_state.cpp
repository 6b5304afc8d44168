/*
 * Reads the keyboard's lock lights by name through XKB, asking the X server afresh on each call,
 * and gives nullopt when Qt is not running on xcb or XKB support is not built in.
 */
#include "shell/keyboard_state.h"

#include <QGuiApplication>

#ifdef PORCHLIT_HAVE_XKB
#include <qguiapplication_platform.h>
// Xlib's macros (Bool, None, KeyPress...) stay in this file.
#include <X11/XKBlib.h>
#endif

namespace porchlit {

std::optional<LockState> QueryLockState() {
#ifdef PORCHLIT_HAVE_XKB
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    auto indicator = [display](const char* name, bool& on) {
        // True looks up existing atoms without creating one, so an unknown name gives 0 and counts
        // as not found.
        const Atom atom = XInternAtom(display, name, True);
        Bool state = False;
        if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
            return false;
        on = state;
        return true;
    };
    LockState locks;
    const bool caps = indicator("Caps Lock", locks.Caps);
    const bool num = indicator("Num Lock", locks.Num);
    const bool scroll = indicator("Scroll Lock", locks.Scroll);
    // One light found is enough; the others keep their default of false, since the lambda writes
    // on success alone.
    if (!caps && !num && !scroll)
        return std::nullopt;
    return locks;
#else
    return std::nullopt;
#endif
}

} // namespace porchlit
