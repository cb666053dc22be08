// Points, sizes and rectangles. Arithmetic is 32-bit two's complement and
// wraps on overflow; real-valued results round half to even. The order
// relations are component-wise and form no total order.
#pragma once

#include <cstdint>
#include <string>

struct XYPair {
  std::int32_t x;
  std::int32_t y;
};

// x, y top-left; sizes are not normalised and may be negative.
struct XYWHRect {
  std::int32_t x;
  std::int32_t y;
  std::int32_t wide;
  std::int32_t high;
};

namespace xypair_detail {
// Done in unsigned arithmetic, where wrapping is defined.
constexpr std::int32_t add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Truncating division and remainder. A zero divisor, which has no
// quotient, gives -2147483648 like the real-valued division; the one
// overflowing quotient, -2147483648 / -1, wraps.
constexpr std::int32_t div(std::int32_t a, std::int32_t b) {
  if (b == 0) return INT32_MIN;
  if (b == -1) return sub(0, a);
  return a / b;
}
constexpr std::int32_t mod(std::int32_t a, std::int32_t b) {
  if (b == 0) return INT32_MIN;
  if (b == -1) return 0;
  return a % b;
}
}  // namespace xypair_detail

constexpr XYPair xypair_from_int(std::int32_t n) { return {n, n}; }

constexpr XYPair operator+(XYPair p, XYPair q) { return {xypair_detail::add(p.x, q.x), xypair_detail::add(p.y, q.y)}; }
constexpr XYPair operator+(XYPair p, std::int32_t n) { return {xypair_detail::add(p.x, n), xypair_detail::add(p.y, n)}; }
constexpr XYPair& operator+=(XYPair& p, XYPair q) { return p = p + q; }
constexpr XYPair operator-(XYPair p, XYPair q) { return {xypair_detail::sub(p.x, q.x), xypair_detail::sub(p.y, q.y)}; }
constexpr XYPair operator-(XYPair p, std::int32_t n) { return {xypair_detail::sub(p.x, n), xypair_detail::sub(p.y, n)}; }
constexpr XYPair operator-(XYPair p) { return {xypair_detail::sub(0, p.x), xypair_detail::sub(0, p.y)}; }
constexpr XYPair operator*(XYPair p, XYPair q) { return {xypair_detail::mul(p.x, q.x), xypair_detail::mul(p.y, q.y)}; }
constexpr XYPair operator*(XYPair p, std::int32_t n) { return {xypair_detail::mul(p.x, n), xypair_detail::mul(p.y, n)}; }
// round(p.x * d), round(p.y * d); a component without a finite 32-bit
// result is -2147483648.
XYPair operator*(XYPair p, double d);
// Quotients taken as real numbers and rounded; a zero divisor gives
// -2147483648.
XYPair operator/(XYPair p, XYPair q);
XYPair operator/(XYPair p, double d);
constexpr XYPair xypair_intdiv(XYPair p, XYPair q) {
  return {xypair_detail::div(p.x, q.x), xypair_detail::div(p.y, q.y)};
}
constexpr XYPair xypair_intdiv(XYPair p, std::int32_t n) { return xypair_intdiv(p, xypair_from_int(n)); }
// The remainder takes the dividend's sign: (-7, 7) mod 2 = (-1, 1).
constexpr XYPair operator%(XYPair p, XYPair q) { return {xypair_detail::mod(p.x, q.x), xypair_detail::mod(p.y, q.y)}; }
constexpr XYPair operator%(XYPair p, std::int32_t n) { return p % xypair_from_int(n); }
constexpr XYPair xypair_abs(XYPair p) {
  return {p.x < 0 ? xypair_detail::sub(0, p.x) : p.x, p.y < 0 ? xypair_detail::sub(0, p.y) : p.y};
}

constexpr bool operator==(XYPair p, XYPair q) { return p.x == q.x && p.y == q.y; }
constexpr bool operator==(XYPair p, std::int32_t n) { return p.x == n && p.y == n; }
constexpr bool operator<(XYPair p, XYPair q) { return p.x < q.x && p.y < q.y; }
constexpr bool operator<=(XYPair p, XYPair q) { return p.x <= q.x && p.y <= q.y; }
constexpr bool operator>(XYPair p, XYPair q) { return p.x > q.x && p.y > q.y; }
constexpr bool operator>=(XYPair p, XYPair q) { return p.x >= q.x && p.y >= q.y; }
constexpr bool operator<(XYPair p, std::int32_t n) { return p.x < n && p.y < n; }
constexpr bool operator<=(XYPair p, std::int32_t n) { return p.x <= n && p.y <= n; }
constexpr bool operator>(XYPair p, std::int32_t n) { return p.x > n && p.y > n; }
constexpr bool operator>=(XYPair p, std::int32_t n) { return p.x >= n && p.y >= n; }

constexpr XYWHRect operator+(XYWHRect r, XYPair p) {
  return {xypair_detail::add(r.x, p.x), xypair_detail::add(r.y, p.y), r.wide, r.high};
}
constexpr XYWHRect operator-(XYWHRect r, XYPair p) {
  return {xypair_detail::sub(r.x, p.x), xypair_detail::sub(r.y, p.y), r.wide, r.high};
}
constexpr XYWHRect operator*(XYWHRect r, std::int32_t n) {
  using namespace xypair_detail;
  return {mul(r.x, n), mul(r.y, n), mul(r.wide, n), mul(r.high, n)};
}
constexpr bool operator==(XYWHRect r, XYWHRect s) {
  return r.x == s.x && r.y == s.y && r.wide == s.wide && r.high == s.high;
}

// r.x <= p.x < r.x + r.wide and the same for y: the right and bottom edges
// are outside. Measured without wrapping, so an empty or negative size
// contains nothing.
constexpr bool rect_contains_point(XYWHRect r, XYPair p) {
  std::int64_t dx = static_cast<std::int64_t>(p.x) - r.x;
  std::int64_t dy = static_cast<std::int64_t>(p.y) - r.y;
  return dx >= 0 && dx < r.wide && dy >= 0 && dy < r.high;
}

// Direction 0 up (y decreases), 1 right, 2 down, 3 left.
void xypair_move(XYPair& p, std::int32_t direction, std::int32_t distance);
// "5,-3"
std::string xypair_str(XYPair p);
// "320*200"
std::string xypair_size_str(XYPair p);
