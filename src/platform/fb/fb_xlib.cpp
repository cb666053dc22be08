// The framebuffer library over Xlib: a plain window whose picture is kept
// in memory (8 bits with a palette, or 32 bits) and put on screen as a
// 32-bit image at every flip. Keys are read from the window's events;
// lock toggles and a few held keys from the X server itself.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <deque>
#include <vector>

#include "core/messages.h"
#include "platform/fb/fbruntime.h"

namespace {

// Everything the routines below share, in one object, so that closing the screen can reset it by
// assigning a fresh XState. The caller draws into pixels, xl_flip converts that into image_data,
// and image is only a header pointing at image_data. The connection can outlive the window: dpy
// may be set while win is 0.
struct XState {
  Display* dpy = nullptr;
  Window win = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int xdepth = 0;
  // The masks come from the display's visual and the shifts from the masks. They stay 0 until
  // open_display succeeds, and image_word gives 0 until then.
  unsigned long rmask = 0, gmask = 0, bmask = 0;
  int rshift = 0, gshift = 0, bshift = 0;
  Atom wm_delete = 0;
  Cursor blank_cursor = 0;
  XImage* image = nullptr;
  // XImage points straight into this storage, so it must not be resized while image exists.
  std::vector<std::uint32_t> image_data;
  std::int32_t w = 0, h = 0, depth = 0;
  std::vector<std::uint8_t> pixels;
  std::uint32_t palette[256] = {};  // as image words
  std::deque<FbEvent> events;
  // Kept apart from events: pump puts only FB_KEY_CLOSE here, and xl_next_key_code takes it out.
  std::deque<std::int32_t> key_codes;
  std::int32_t held_scancode[256] = {};  // per X keycode: its scancode while held, else 0
  // A running total: up adds one, down takes one away, and reading it does not reset it.
  std::int32_t wheel = 0;
  bool confined = false;
};

XState x;

// Position of the lowest set bit: 0xFF0000 gives 16, 0xFF gives 0. The test for a zero mask keeps
// the loop from running forever.
int shift_of(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Shifts bind tighter than the & here, so each colour is moved into place and then cut to its
// mask. With masks 0xFF0000, 0xFF00 and 0xFF, the colour 0x12, 0x34, 0x56 becomes 0x123456.
std::uint32_t image_word(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (static_cast<std::uint32_t>(r) << x.rshift & x.rmask) | (static_cast<std::uint32_t>(g) << x.gshift & x.gmask) |
         (static_cast<std::uint32_t>(b) << x.bshift & x.bmask);
}

// Opens the connection on first need and leaves it open for later calls. Any failure leaves dpy
// null, so the next call tries again from the start.
bool open_display() {
  if (x.dpy) return true;
  // Xlib wants XInitThreads before its other calls. The static makes it run once per process, even
  // if the display is closed and opened again.
  static bool threads_ready = XInitThreads() != 0;
  (void)threads_ready;
  x.dpy = XOpenDisplay(nullptr);
  if (!x.dpy) return false;
  const int scr = DefaultScreen(x.dpy);
  x.visual = DefaultVisual(x.dpy, scr);
  x.xdepth = DefaultDepth(x.dpy, scr);
  XVisualInfo tmpl;
  tmpl.visualid = XVisualIDFromVisual(x.visual);
  int n = 0;
  XVisualInfo* vi = XGetVisualInfo(x.dpy, VisualIDMask, &tmpl, &n);
  // xl_flip writes one 32-bit word per pixel using the colour masks, so palette visuals and 15- or
  // 16-bit displays are refused.
  const bool truecolor = vi && n > 0 && vi->c_class == TrueColor && x.xdepth >= 24;
  if (truecolor) {
    x.rmask = vi->red_mask;
    x.gmask = vi->green_mask;
    x.bmask = vi->blue_mask;
  }
  if (vi) XFree(vi);
  if (!truecolor) {
    debug_at_errlvl(ErrorLevel::DebugLine, "fb_xlib: the display has no 24-bit true-colour visual");
    XCloseDisplay(x.dpy);
    x.dpy = nullptr;
    return false;
  }
  x.rshift = shift_of(x.rmask);
  x.gshift = shift_of(x.gmask);
  x.bshift = shift_of(x.bmask);
  // A held key then sends repeated presses without a release between them. pump depends on this to
  // tell a repeat from a new press.
  XkbSetDetectableAutoRepeat(x.dpy, True, nullptr);
  return true;
}

void free_image() {
  if (x.image) {
    // XDestroyImage would otherwise call free on memory that belongs to the vector.
    x.image->data = nullptr;  // image_data owns the pixels
    XDestroyImage(x.image);
    x.image = nullptr;
  }
}

void put_image() {
  // Sends the picture as of the last flip, not what has been drawn into pixels since. Without an
  // image it does nothing, which covers an Expose that comes too early.
  if (x.image) XPutImage(x.dpy, x.win, x.gc, x.image, 0, 0, 0, 0, x.w, x.h);
}

void set_fixed_size(std::int32_t w, std::int32_t h) {
  XSizeHints* hints = XAllocSizeHints();
  // Equal minimum and maximum sizes ask the window manager not to let the user resize the window.
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = w;
  hints->min_height = hints->max_height = h;
  XSetWMNormalHints(x.dpy, x.win, hints);
  XFree(hints);
}

void set_fullscreen_hint(bool fullscreen) {
  // Window managers read this property when a window is mapped, so a new window gets it before
  // XMapWindow.
  Atom state = XInternAtom(x.dpy, "_NET_WM_STATE", False);
  if (fullscreen) {
    Atom fs = XInternAtom(x.dpy, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(x.dpy, x.win, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fs), 1);
  } else {
    XDeleteProperty(x.dpy, x.win, state);
  }
}

// Expects the unshifted keysym: capital letters are not matched. Unknown keys give 0. Keys with
// the same meaning share a code, such as both Control keys at 29.
std::int32_t scancode_of_keysym(KeySym k) {
  if (k >= XK_a && k <= XK_z) {
    // Indexed by alphabet, since the codes follow the keyboard rows: a gives 30 and q, at index
    // 16, gives 16.
    static const std::int32_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    return letters[k - XK_a];
  }
  // 1 gives 2 and 9 gives 10; 0 follows at 11, so it needs its own case below.
  if (k >= XK_1 && k <= XK_9) return static_cast<std::int32_t>(k - XK_1) + 2;
  if (k >= XK_F1 && k <= XK_F10) return static_cast<std::int32_t>(k - XK_F1) + 59;
  switch (k) {
    case XK_0: return 11;
    case XK_minus: return 12;
    case XK_equal: return 13;
    case XK_BackSpace: return 14;
    case XK_Tab: case XK_ISO_Left_Tab: return 15;
    case XK_bracketleft: return 26;
    case XK_bracketright: return 27;
    case XK_Return: case XK_KP_Enter: return 28;
    case XK_Control_L: case XK_Control_R: return 29;
    case XK_semicolon: return 39;
    case XK_apostrophe: return 40;
    case XK_grave: return 41;
    case XK_Shift_L: return 42;
    case XK_backslash: return 43;
    case XK_comma: return 51;
    case XK_period: return 52;
    case XK_slash: case XK_KP_Divide: return 53;
    case XK_Shift_R: return 54;
    case XK_KP_Multiply: return 55;
    case XK_Alt_L: case XK_Alt_R: case XK_ISO_Level3_Shift: case XK_Meta_L: case XK_Meta_R: return 56;
    case XK_space: return 57;
    case XK_Caps_Lock: return 58;
    case XK_Num_Lock: return 69;
    case XK_Scroll_Lock: return 70;
    case XK_Home: case XK_KP_Home: case XK_KP_7: return 71;
    case XK_Up: case XK_KP_Up: case XK_KP_8: return 72;
    case XK_Prior: case XK_KP_Prior: case XK_KP_9: return 73;
    case XK_KP_Subtract: return 74;
    case XK_Left: case XK_KP_Left: case XK_KP_4: return 75;
    case XK_KP_Begin: case XK_KP_5: return 76;
    case XK_Right: case XK_KP_Right: case XK_KP_6: return 77;
    case XK_KP_Add: return 78;
    case XK_End: case XK_KP_End: case XK_KP_1: return 79;
    case XK_Down: case XK_KP_Down: case XK_KP_2: return 80;
    case XK_Next: case XK_KP_Next: case XK_KP_3: return 81;
    case XK_Insert: case XK_KP_Insert: case XK_KP_0: return 82;
    case XK_Delete: case XK_KP_Delete: case XK_KP_Decimal: return 83;
    case XK_F11: return 87;
    case XK_F12: return 88;
    case XK_Super_L: return 91;
    case XK_Super_R: return 92;
    case XK_Menu: return 93;
    case XK_Escape: return 1;
    default: return 0;
  }
}

// The key's character (Latin-1), with Num Lock and Shift applied.
std::int32_t char_of_key(XKeyEvent* ev) {
  char buf[8];
  KeySym ks = 0;
  int n = XLookupString(ev, buf, sizeof buf, &ks, nullptr);
  // Only a single byte counts as a character; arrows and the like give 0. The cast keeps Latin-1
  // above 127 positive: 0xE9 becomes 233, not -23.
  return n == 1 ? static_cast<unsigned char>(buf[0]) : 0;
}

void push(std::int32_t type, std::int32_t scancode = 0, std::int32_t ascii = 0) {
  x.events.push_back(FbEvent{type, scancode, ascii});
}

// Moves all waiting X events into the queues and key table without blocking, as XNextEvent is
// called only when XPending reports something. The query routines call it first, so their answers
// are current whichever of them the caller uses.
void pump() {
  if (!x.dpy || !x.win) return;
  while (XPending(x.dpy)) {
    XEvent ev;
    XNextEvent(x.dpy, &ev);
    switch (ev.type) {
      case KeyPress: {
        const unsigned code = ev.xkey.keycode & 0xFF;
        const std::int32_t sc = scancode_of_keysym(XLookupKeysym(&ev.xkey, 0));
        // Must be read before the table entry is overwritten on the next line.
        const bool repeat = x.held_scancode[code] != 0;
        // A key without a scancode is stored as -1, so that its repeats are still recognised;
        // xl_key_down never matches it, because it accepts positive codes only.
        x.held_scancode[code] = sc ? sc : -1;
        push(repeat ? FB_EVENT_KEY_REPEAT : FB_EVENT_KEY_PRESS, sc, char_of_key(&ev.xkey));
        break;
      }
      case KeyRelease: {
        const unsigned code = ev.xkey.keycode & 0xFF;
        x.held_scancode[code] = 0;
        push(FB_EVENT_KEY_RELEASE, scancode_of_keysym(XLookupKeysym(&ev.xkey, 0)), char_of_key(&ev.xkey));
        break;
      }
      case ButtonPress:
        // X reports wheel notches as presses of buttons 4 and 5.
        if (ev.xbutton.button == Button4) ++x.wheel;
        if (ev.xbutton.button == Button5) --x.wheel;
        push(FB_EVENT_MOUSE_BUTTON);
        break;
      case ButtonRelease: push(FB_EVENT_MOUSE_BUTTON); break;
      case FocusIn:
        // Focus events caused by a keyboard grab starting or ending are left out, since the focus
        // has not really moved to another window.
        if (ev.xfocus.mode == NotifyNormal || ev.xfocus.mode == NotifyWhileGrabbed) push(FB_EVENT_WINDOW_GOT_FOCUS);
        break;
      case FocusOut:
        if (ev.xfocus.mode == NotifyNormal || ev.xfocus.mode == NotifyWhileGrabbed) {
          // Keys released while another window has the focus send no event.
          for (std::int32_t& k : x.held_scancode) k = 0;
          push(FB_EVENT_WINDOW_LOST_FOCUS);
        }
        break;
      case ClientMessage:
        // The window stays open here; the close request is only passed on as a key code for the
        // caller to act on.
        if (static_cast<Atom>(ev.xclient.data.l[0]) == x.wm_delete) x.key_codes.push_back(FB_KEY_CLOSE);
        break;
      case Expose:
        // count is the number of Expose events still to follow, so a group of them leads to one
        // full redraw.
        if (ev.xexpose.count == 0) put_image();
        break;
      case EnterNotify:
      case LeaveNotify: push(FB_EVENT_OTHER); break;
      default: break;
    }
  }
}

// Frees what belongs to the window but keeps the connection, the queues and the palette. The
// resources need a live connection, so this must come before XCloseDisplay.
void destroy_window() {
  if (!x.dpy || !x.win) return;
  if (x.confined) XUngrabPointer(x.dpy, CurrentTime);
  x.confined = false;
  free_image();
  if (x.blank_cursor) XFreeCursor(x.dpy, x.blank_cursor);
  x.blank_cursor = 0;
  XFreeGC(x.dpy, x.gc);
  x.gc = nullptr;
  XDestroyWindow(x.dpy, x.win);
  x.win = 0;
}

// ---- The library's operations ----

bool xl_screen_open(std::int32_t w, std::int32_t h, std::int32_t depth, std::int32_t, bool fullscreen) {
  // Nothing is touched when the arguments are refused. A window that already exists is kept and
  // resized; the picture buffers are made anew and cleared in either case.
  if (w <= 0 || h <= 0 || (depth != 8 && depth != 32)) return false;
  if (!open_display()) return false;
  const int scr = DefaultScreen(x.dpy);
  if (!x.win) {
    x.win = XCreateSimpleWindow(x.dpy, RootWindow(x.dpy, scr), 0, 0, w, h, 0, BlackPixel(x.dpy, scr),
                                BlackPixel(x.dpy, scr));
    // Selected before mapping, or the MapNotify awaited below would never be delivered.
    XSelectInput(x.dpy, x.win,
                 KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | FocusChangeMask |
                     ExposureMask | StructureNotifyMask | EnterWindowMask | LeaveWindowMask);
    x.wm_delete = XInternAtom(x.dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x.dpy, x.win, &x.wm_delete, 1);
    x.gc = XCreateGC(x.dpy, x.win, 0, nullptr);
    // A one-pixel bitmap with its only bit clear serves as both shape and mask, which makes the
    // cursor invisible.
    char empty = 0;
    XColor black{};
    Pixmap bitmap = XCreateBitmapFromData(x.dpy, x.win, &empty, 1, 1);
    x.blank_cursor = XCreatePixmapCursor(x.dpy, bitmap, bitmap, &black, &black, 0, 0);
    XFreePixmap(x.dpy, bitmap);
    set_fixed_size(w, h);
    set_fullscreen_hint(fullscreen);
    XMapWindow(x.dpy, x.win);
    // Drawing to a window that is not yet mapped is lost, so wait for MapNotify. XWindowEvent
    // takes only structure events and leaves the others queued for pump.
    XEvent ev;
    XWindowEvent(x.dpy, x.win, StructureNotifyMask, &ev);
    while (ev.type != MapNotify) XWindowEvent(x.dpy, x.win, StructureNotifyMask, &ev);
  } else {
    // The limits change before the size, so that the window manager does not hold the window to
    // the old one.
    set_fixed_size(w, h);
    set_fullscreen_hint(fullscreen);
    XResizeWindow(x.dpy, x.win, w, h);
  }
  // The old image must go before image_data is reassigned, as it points into that storage.
  free_image();
  x.w = w;
  x.h = h;
  x.depth = depth;
  // At 640x400 this is 256000 bytes for depth 8 and 1024000 for depth 32. Widening w first keeps
  // the product from overflowing 32 bits.
  x.pixels.assign(static_cast<std::size_t>(w) * h * (depth / 8), 0);
  x.image_data.assign(static_cast<std::size_t>(w) * h, 0);
  x.image = XCreateImage(x.dpy, x.visual, x.xdepth, ZPixmap, 0, reinterpret_cast<char*>(x.image_data.data()), w, h,
                         32, w * 4);
  XSync(x.dpy, False);
  return x.image != nullptr;
}

void xl_screen_close() {
  destroy_window();
  if (x.dpy) XCloseDisplay(x.dpy);
  // Also drops queued events, held keys, the wheel total and the palette, which must be set again
  // after the next open.
  x = XState{};
}

void xl_screen_info(std::int32_t* w, std::int32_t* h, std::int32_t* depth, std::int32_t* refresh,
                    std::string* driver) {
  *w = *h = *depth = *refresh = 0;
  *driver = "";
  // With a window, the size and depth are those of the picture; otherwise those of the desktop,
  // which may open the connection.
  if (x.win) {
    *w = x.w;
    *h = x.h;
    *depth = x.depth;
  } else if (open_display()) {
    const int scr = DefaultScreen(x.dpy);
    *w = DisplayWidth(x.dpy, scr);
    *h = DisplayHeight(x.dpy, scr);
    *depth = x.xdepth;
  } else {
    return;
  }
  *driver = "X11";  // the core protocol does not tell the refresh rate
}

void xl_desktop_size(std::int32_t* w, std::int32_t* h) {
  *w = *h = 0;
  if (!open_display()) return;
  *w = DisplayWidth(x.dpy, DefaultScreen(x.dpy));
  *h = DisplayHeight(x.dpy, DefaultScreen(x.dpy));
}

bool xl_window_handle(void** display, unsigned long* window) {
  // Both values remain owned here and are good only until the screen is closed.
  if (!x.win) return false;
  *display = x.dpy;
  *window = x.win;
  return true;
}

// The picture lives in ordinary memory, so there is nothing to lock.
void xl_lock() {}
void xl_unlock() {}
// The pointer does not survive another xl_screen_open, which reassigns the buffer.
std::uint8_t* xl_pixels() { return x.win ? x.pixels.data() : nullptr; }

void xl_flip() {
  if (!x.win || !x.image) return;
  const std::size_t n = static_cast<std::size_t>(x.w) * x.h;
  if (x.depth == 8) {
    // Colours are looked up at flip time, so a palette change shows at the next flip.
    for (std::size_t i = 0; i < n; ++i) x.image_data[i] = x.palette[x.pixels[i]];
  } else {
    const std::uint8_t* p = x.pixels.data();
    // 32-bit pixels are stored as blue, green, red and an unused byte, hence the reversed indexes.
    for (std::size_t i = 0; i < n; ++i, p += 4) x.image_data[i] = image_word(p[2], p[1], p[0]);
  }
  put_image();
  // Waits until the server has processed the picture, so frames cannot pile up in the connection.
  XSync(x.dpy, False);
}

void xl_set_palette_entry(std::int32_t i, std::int32_t r, std::int32_t g, std::int32_t b) {
  if (i < 0 || i > 255) return;
  // Stored ready for the visual's masks, so entries have to be set after the display is open.
  // Components are cut to 8 bits: 256 becomes 0.
  x.palette[i] = image_word(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

void xl_set_title(const std::string& title) {
  if (!x.win) return;
  // WM_NAME is Latin-1, as the program's texts are.
  XStoreName(x.dpy, x.win, title.c_str());
  XFlush(x.dpy);
}

bool xl_next_event(FbEvent* ev) {
  pump();
  if (x.events.empty()) return false;
  *ev = x.events.front();
  x.events.pop_front();
  return true;
}

bool xl_key_down(std::int32_t sc) {
  pump();
  if (sc <= 0) return false;
  // Several keys can share a scancode. With both Control keys down, releasing one still leaves 29
  // held by the other.
  for (std::int32_t held : x.held_scancode)
    if (held == sc) return true;
  return false;
}

std::int32_t xl_next_key_code() {
  pump();
  if (x.key_codes.empty()) return 0;
  std::int32_t k = x.key_codes.front();
  x.key_codes.pop_front();
  return k;
}

bool xl_get_mouse(std::int32_t* mx, std::int32_t* my, std::int32_t* wheel, std::int32_t* buttons) {
  if (!x.win) return false;
  pump();
  Window root, child;
  int rx, ry, wx, wy;
  unsigned mask;
  if (!XQueryPointer(x.dpy, x.win, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
  // Outside the picture the call fails and leaves the caller's values alone. Buttons are bits:
  // left 1, right 2, middle 4, so left and right together give 3.
  if (wx < 0 || wy < 0 || wx >= x.w || wy >= x.h) return false;
  *mx = wx;
  *my = wy;
  *wheel = x.wheel;
  *buttons = ((mask & Button1Mask) ? 1 : 0) | ((mask & Button3Mask) ? 2 : 0) | ((mask & Button2Mask) ? 4 : 0);
  return true;
}

void xl_set_mouse(std::int32_t mx, std::int32_t my) {
  if (!x.win) return;
  XWarpPointer(x.dpy, None, x.win, 0, 0, 0, 0, mx, my);
  XFlush(x.dpy);
}

void xl_show_cursor(bool shown) {
  if (!x.win) return;
  if (shown)
    XUndefineCursor(x.dpy, x.win);
  else
    XDefineCursor(x.dpy, x.win, x.blank_cursor);
  XFlush(x.dpy);
}

void xl_confine_cursor(bool confined) {
  if (!x.win || confined == x.confined) return;
  if (confined) {
    // The server may refuse the grab; confined then stays false, and the next call tries again.
    x.confined = XGrabPointer(x.dpy, x.win, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync,
                              x.win, None, CurrentTime) == GrabSuccess;
  } else {
    XUngrabPointer(x.dpy, CurrentTime);
    x.confined = false;
  }
  XFlush(x.dpy);
}

bool xl_read_joystick(std::int32_t, std::int32_t*, float*) { return false; }
std::uint32_t xl_joysticks_present() { return 0; }

bool xl_lock_key_on(std::int32_t sc) {
  if (!x.dpy) return false;
  // Uses the same scancodes as scancode_of_keysym; any other code counts as off.
  const char* name = sc == 69 ? "Num Lock" : sc == 70 ? "Scroll Lock" : sc == 58 ? "Caps Lock" : nullptr;
  if (!name) return false;
  Bool on = False;
  XkbGetNamedIndicator(x.dpy, XInternAtom(x.dpy, name, False), nullptr, &on, nullptr, nullptr);
  return on;
}

bool xl_os_key_held(std::int32_t sc) {
  if (!x.dpy) return false;
  // These codes never come from scancode_of_keysym, which gives 76 for the keypad centre and 0 for
  // Print and Pause. They are asked of the server directly, whatever the focus.
  KeySym ks = sc == 109 ? XK_KP_Begin : sc == 117 ? XK_Print : sc == 118 ? XK_Pause : NoSymbol;
  if (ks == NoSymbol) return false;
  char keys[32];
  XQueryKeymap(x.dpy, keys);
  KeyCode code = XKeysymToKeycode(x.dpy, ks);
  if (sc == 109 && !code) code = XKeysymToKeycode(x.dpy, XK_KP_5);
  // The keymap has one bit per keycode: 127 is bit 7 of byte 15. Keycode 0 means no key on this
  // keyboard produces the symbol.
  return code && (keys[code / 8] >> (code % 8) & 1);
}

// Filled by position, so the order must match FbLibrary's fields. Swapping two entries of the same
// type, such as lock and unlock, would still compile.
const FbLibrary xlib_library = {
    "X11",            xl_screen_open,  xl_screen_close,      xl_screen_info, xl_desktop_size, xl_window_handle,
    xl_lock,          xl_unlock,       xl_pixels,            xl_flip,        xl_set_palette_entry,
    xl_set_title,     xl_next_event,   xl_key_down,          xl_next_key_code, xl_get_mouse,  xl_set_mouse,
    xl_show_cursor,   xl_confine_cursor, xl_read_joystick,   xl_lock_key_on, xl_os_key_held,
    xl_joysticks_present,
};

const FbLibrary* current_library = &xlib_library;

}  // namespace

// Null brings back the X11 library. Only the pointer is kept, so lib must outlive its use; a
// screen open in the previous library is not closed.
void fb_set_library(const FbLibrary* lib) { current_library = lib ? lib : &xlib_library; }
const FbLibrary& fb_library() { return *current_library; }
const FbLibrary& fb_xlib_library() { return xlib_library; }
