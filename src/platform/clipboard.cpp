#include "platform/clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/encodings.h"
#include "core/messages.h"
#include "platform/hosthooks.h"

namespace {

struct ClipboardState {
  std::mutex lock;
  Display* conn = nullptr;  // ours, to the display of the last window asked
  std::string display_name;
  Window owner = 0;  // our unmapped window, which holds the selection
  Atom clipboard = 0, targets = 0, utf8 = 0, text_plain = 0, incr = 0, property = 0, stamp = 0;
  bool open = false;
  bool held = false;
  Time held_since = CurrentTime;  // the server time of our latest set
  std::string text;  // what we offer while held, UTF-8
  XErrorHandler previous_handler = nullptr;
};
ClipboardState g;

constexpr int kReplyWaitMs = 1000;

// X errors on our connection (a requestor that vanished) are dropped; the
// rest go to the handler that was in place.
int on_x_error(Display* d, XErrorEvent* e) {
  if (d == g.conn) return 0;
  return g.previous_handler ? g.previous_handler(d, e) : 0;
}

void log_failure(const std::string& what, const std::string& why) {
  debug_at_errlvl(ErrorLevel::LogOnly, what + ": " + why);
}

void disconnect() {
  if (!g.conn) return;
  XCloseDisplay(g.conn);
  g.conn = nullptr;
  g.owner = 0;
  g.held = false;
  g.held_since = CurrentTime;
  g.text.clear();
  g.display_name.clear();
}

// Our connection to the window's display; "" or why not.
std::string connect_to(void* display, unsigned long window) {
  if (!display || !window) return "no window";
  const std::string name = DisplayString(static_cast<Display*>(display));
  if (g.conn && name == g.display_name) return "";
  disconnect();
  g.conn = XOpenDisplay(name.c_str());
  if (!g.conn) return "cannot connect to X display " + name;
  g.display_name = name;
  if (!g.previous_handler) g.previous_handler = XSetErrorHandler(on_x_error);
  g.owner = XCreateSimpleWindow(g.conn, DefaultRootWindow(g.conn), 0, 0, 1, 1, 0, 0, 0);
  // Property changes on it tell the server's time (server_time).
  XSelectInput(g.conn, g.owner, PropertyChangeMask);
  g.clipboard = XInternAtom(g.conn, "CLIPBOARD", False);
  g.targets = XInternAtom(g.conn, "TARGETS", False);
  g.utf8 = XInternAtom(g.conn, "UTF8_STRING", False);
  g.text_plain = XInternAtom(g.conn, "text/plain;charset=utf-8", False);
  g.incr = XInternAtom(g.conn, "INCR", False);
  g.property = XInternAtom(g.conn, "MVL_CLIPBOARD", False);
  g.stamp = XInternAtom(g.conn, "MVL_CLIPBOARD_TIME", False);
  return "";
}

// The clipboard is open between these two, for one operation at a time.
class OpenClipboard {
 public:
  OpenClipboard(void* display, unsigned long window) : guard_(g.lock) {
    if (g.open) {
      why_ = "the clipboard is already open";
      return;
    }
    why_ = connect_to(display, window);
    if (why_.empty()) g.open = true;
  }
  ~OpenClipboard() {
    if (why_.empty()) g.open = false;
  }
  bool failed() const { return !why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  std::lock_guard<std::mutex> guard_;
  std::string why_;
};

// The largest property one request can carry, with room for its header.
std::size_t max_property_bytes() {
  long units = XExtendedMaxRequestSize(g.conn);
  if (!units) units = XMaxRequestSize(g.conn);
  return static_cast<std::size_t>(units) * 4 - 64;
}

void answer(const XSelectionRequestEvent& req) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = req.display;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  reply.property = None;
  // Obsolete requestors give no property: the target names it then.
  const Atom into = req.property != None ? req.property : req.target;
  if (g.held && req.selection == g.clipboard) {
    if (req.target == g.targets) {
      const Atom offered[] = {g.targets, g.utf8, g.text_plain, XA_STRING};
      XChangeProperty(g.conn, req.requestor, into, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 4);
      reply.property = into;
    } else if (req.target == g.utf8 || req.target == g.text_plain || req.target == XA_STRING) {
      // STRING is Latin-1 on X11; characters it lacks become "?".
      const std::string latin1 = req.target == XA_STRING ? utf8_to_latin1(g.text) : std::string();
      const std::string& bytes = req.target == XA_STRING ? latin1 : g.text;
      if (bytes.size() <= max_property_bytes()) {
        XChangeProperty(g.conn, req.requestor, into, req.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        reply.property = into;
      }
    }
  }
  XSendEvent(g.conn, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

void handle(XEvent& ev) {
  if (ev.type == SelectionRequest) {
    answer(ev.xselectionrequest);
  } else if (ev.type == SelectionClear && ev.xselectionclear.selection == g.clipboard) {
    // A clear older than our latest set ended an ownership we have taken
    // again since (server times are 32-bit milliseconds and wrap).
    const auto age = static_cast<std::int32_t>(static_cast<std::uint32_t>(ev.xselectionclear.time) -
                                               static_cast<std::uint32_t>(g.held_since));
    if (g.held_since != CurrentTime && age < 0) return;
    g.held = false;
    g.text.clear();
  }
}

// Waits up to a second for an event that wanted accepts, handling the rest.
template <typename Wanted>
bool wait_for_event(XEvent& ev, Wanted wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
  for (;;) {
    while (XPending(g.conn)) {
      XNextEvent(g.conn, &ev);
      if (wanted(ev)) return true;
      handle(ev);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(g.conn), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

// The server's time now, read from the event of an empty property change;
// CurrentTime when it does not come. Events before it, clears of our
// earlier ownership among them, are handled on the way.
Time server_time() {
  static const unsigned char kNothing = 0;
  XChangeProperty(g.conn, g.owner, g.stamp, XA_STRING, 8, PropModeAppend, &kNothing, 0);
  XFlush(g.conn);
  XEvent ev;
  const bool got = wait_for_event(ev, [](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == g.owner && e.xproperty.atom == g.stamp;
  });
  return got ? ev.xproperty.time : CurrentTime;
}

void serve_pending() {
  while (XPending(g.conn)) {
    XEvent ev;
    XNextEvent(g.conn, &ev);
    handle(ev);
  }
}

// Asks the owner for the selection as target; waits up to a second for its
// answer, serving our own requests meanwhile. False when it gave none; else
// the bytes in out, UTF-8 whatever the type they came as (some owners answer
// every target with their own one).
bool convert(Atom target, std::string& out) {
  XDeleteProperty(g.conn, g.owner, g.property);
  XConvertSelection(g.conn, g.clipboard, target, g.property, g.owner, CurrentTime);
  XFlush(g.conn);
  XEvent ev;
  if (!wait_for_event(ev, [](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == g.owner; }))
    return false;
  if (ev.xselection.property == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int rc = XGetWindowProperty(g.conn, g.owner, g.property, 0, static_cast<long>(max_property_bytes() / 4), True,
                                    AnyPropertyType, &type, &format, &count, &after, &data);
  // Transfers in increments (INCR) are not taken: texts that large are
  // not expected from a game's clipboard.
  const bool ok = rc == Success && data && format == 8 && type != g.incr && after == 0;
  if (ok && type == XA_STRING) {
    // Latin-1.
    std::u16string wide(data, data + count);
    out = ucs2_to_utf8(wide.data(), static_cast<int>(wide.size()));
  } else if (ok) {
    out.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return ok;
}

char* copy_of(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

}  // namespace

char* clipboard_get_text(void* display, unsigned long window) {
  std::string text;
  {
    OpenClipboard open(display, window);
    if (!open.failed()) {
      if (g.held && XGetSelectionOwner(g.conn, g.clipboard) == g.owner) {
        text = g.text;
      } else if (XGetSelectionOwner(g.conn, g.clipboard) != None) {
        if (!convert(g.utf8, text) && !convert(XA_STRING, text)) text.clear();
      }
    }
  }
  return copy_of(text);
}

bool clipboard_has_text(void* display, unsigned long window) {
  char* text = backend_host_hooks().clipboard_get_text(display, window);
  const bool has = text && text[0];
  std::free(text);
  return has;
}

std::int32_t clipboard_set_text(void* display, unsigned long window, const char* text) {
  OpenClipboard open(display, window);
  if (open.failed()) {
    log_failure("Couldn't open clipboard", open.why());
    return -1;
  }
  if (!text) text = "";
  // Only well-formed UTF-8 goes on the clipboard.
  char16_t* wide = utf8_decode(text);
  if (!wide) return -1;
  std::free(wide);
  // A set at a server time of its own, so that a clear of an earlier
  // ownership still queued is told apart from one of this.
  const Time now = server_time();
  g.text = text;
  g.held = true;
  g.held_since = now;
  XSetSelectionOwner(g.conn, g.clipboard, g.owner, now);
  std::int32_t result = 0;
  if (XGetSelectionOwner(g.conn, g.clipboard) != g.owner) {
    log_failure("Couldn't set clipboard data", "the X server did not give us the CLIPBOARD selection");
    g.held = false;
    g.text.clear();
    result = -1;
  }
  XFlush(g.conn);
  return result;
}

char* window_clipboard_get_text(WindowHandleFn handle) {
  void* display = nullptr;
  unsigned long window = 0;
  if (!handle(&display, &window) || !display || !window) {
    debug_at_errlvl(ErrorLevel::DebugLine, "io_get_clipboard_text: no window, so no clipboard");
    return nullptr;
  }
  return backend_host_hooks().clipboard_get_text(display, window);
}

void window_clipboard_set_text(WindowHandleFn handle, const char* text) {
  void* display = nullptr;
  unsigned long window = 0;
  if (!handle(&display, &window) || !display || !window) {
    debug_at_errlvl(ErrorLevel::DebugLine, "io_set_clipboard_text: no window, so no clipboard");
    return;
  }
  backend_host_hooks().clipboard_set_text(display, window, text ? text : "");
}

void clipboard_serve_requests() {
  std::unique_lock<std::mutex> guard(g.lock, std::try_to_lock);
  if (!guard.owns_lock() || !g.conn) return;
  serve_pending();
}

void reset_clipboard_state() {
  std::lock_guard<std::mutex> guard(g.lock);
  disconnect();
  g.open = false;
}
