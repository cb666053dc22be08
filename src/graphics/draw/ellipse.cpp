// Scan-line outline and fill of a rotated ellipse.
#include <algorithm>
#include <cmath>

#include "graphics/draw/frame.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"

namespace {

constexpr std::int64_t kNoLeft = 999999999, kNoRight = -999999999;

// The picture's pixels that Frame f holds: f's top-left pixel stands at
// (left, top) of the picture.
struct Window {
  Frame* f;
  std::int64_t left, top;

  // Columns from..to of row y; PUTPIXEL limits them to the Frame, so the
  // span is cut to it first.
  void span(std::int64_t from, std::int64_t to, std::int64_t y, std::uint32_t c) const {
    from = std::max<std::int64_t>(from, left);
    to = std::min<std::int64_t>(to, left + f->w - 1);
    if (y < top || y >= top + f->h) return;
    for (std::int64_t x = from; x <= to; x++) PUTPIXEL(f, std::int32_t(x - left), std::int32_t(y - top), c);
  }
};

// Walks the rows first_row..last_row of the picture; each row closes the one
// above it, so a row's pixels are final once the row below is walked.
void walk_ellipse(const Window& out, std::int64_t first_row, std::int64_t last_row, double x, double y, double radius,
                  std::int32_t c, std::int32_t fillcol, double semiminor, double angle) {
  Frame* f = out.f;
  bool filled = fillcol != -1;
  std::uint32_t outline = std::uint32_t(c), fill = std::uint32_t(fillcol);
  if (f->surf && f->surf->format != SF_8bit) {
    outline = master_colour(c);
    if (filled) fill = master_colour(fillcol);
  }

  double cx = x + 0.5, cy = y + 0.5;
  double a = radius + 0.5, b = semiminor == 0 ? a : semiminor + 0.5;
  double s = std::sin(-angle), co = std::cos(angle);
  double V = co * co / (a * a) + s * s / (b * b);
  double W = s * s / (a * a) + co * co / (b * b);
  double X = 2 * co * s * (1 / (b * b) - 1 / (a * a));

  std::int64_t pL = kNoLeft, pR = kNoRight, q = kNoRight;
  std::int64_t R = round_to_int(std::max(a, b) + 1);
  std::int64_t base_row = floor_to_int(cy);
  double frac = cy - std::floor(cy);
  std::int64_t k_first = std::min<std::int64_t>(R, base_row - first_row);
  std::int64_t k_last = std::max<std::int64_t>(-R, base_row - last_row);
  for (std::int64_t k = k_first; k >= k_last; k--) {
    std::int64_t r = base_row - k;
    double v = double(k) + frac - 0.5;
    double D = (X * v) * (X * v) - 4 * V * (W * v * v - 1);
    std::int64_t L, Rr;
    if (D >= 0) {
      double root = std::sqrt(D);
      L = ceil_to_int(cx - 0.5 + (-X * v - root) / (2 * V));
      Rr = floor_to_int(cx - 0.5 + (root - X * v) / (2 * V));
      if (Rr < L && pL != kNoLeft) Rr = L;
    } else {
      L = pL;
      Rr = q;
    }
    // The previous row is closed where this one does not reach under it.
    if (D >= 0 && pL < L) out.span(pL, L - 1, r - 1, outline);
    out.span(Rr + 1, pR, r - 1, outline);
    if (Rr >= L) {
      std::int64_t j0 = std::max(L, pL - 1);
      if (j0 > Rr) {
        out.span(L, Rr, r, outline);
      } else {
        out.span(L, j0, r, outline);
        std::int64_t inner_end = std::min(pR, Rr - 1);
        if (filled) out.span(j0 + 1, inner_end, r, fill);
        out.span(inner_end + 1, Rr, r, outline);
      }
    }
    pL = L;
    pR = Rr;
    q = D < 0 ? Rr : L - 1;
  }
}

}  // namespace

void draw_ellipse(Frame* f, double x, double y, double radius, std::int32_t c, std::int32_t fillcol, double semiminor,
                  double angle) {
  if (!f) return;
  // Rows outside [top - 1, bottom + 1] leave the state alone, so the walk
  // starts and ends at the clip rectangle instead of at +-R.
  const ClipState& clip = get_cliprect(f);
  walk_ellipse({f, 0, 0}, std::int64_t{clip.top} - 1, std::int64_t{clip.bottom} + 1, x, y, radius, c, fillcol,
               semiminor, angle);
}

void draw_ellipse_part(Frame* f, std::int64_t left, std::int64_t top, double x, double y, double radius,
                       std::int32_t c, std::int32_t fillcol, double semiminor, double angle) {
  if (!f) return;
  get_cliprect(f);
  // Whether a row's span is cut short depends on whether any row above it
  // was reached; contiguous rows of the ellipse make one row above the part
  // enough to tell. Row -1 is where a whole picture's walk starts.
  walk_ellipse({f, left, top}, std::max<std::int64_t>(-1, top - 2), top + f->h, x, y, radius, c, fillcol, semiminor,
               angle);
}
