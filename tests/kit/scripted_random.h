// A scripted random source: while a ScriptedRandom lives, random_unit hands
// out the queued numbers in order, then `rest` for every further draw.
// random_int_below(n) of u is floor(u * n); random_around(v, p) of 0.5 is v.
#pragma once

#include <deque>
#include <initializer_list>

#include "core/random.h"

namespace testkit {

class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::initializer_list<double> values = {}, double rest = 0.5) {
    queue() = values;
    rest_value() = rest;
    draws() = 0;
    set_random_unit_source(&next);
  }
  ~ScriptedRandom() { set_random_unit_source(nullptr); }
  ScriptedRandom(const ScriptedRandom&) = delete;
  ScriptedRandom& operator=(const ScriptedRandom&) = delete;

  void push(double value) { queue().push_back(value); }
  void set_rest(double value) { rest_value() = value; }
  // Numbers drawn since the source was made.
  int drawn() const { return draws(); }

 private:
  static std::deque<double>& queue() {
    static std::deque<double> q;
    return q;
  }
  static double& rest_value() {
    static double r = 0.5;
    return r;
  }
  static int& draws() {
    static int n = 0;
    return n;
  }
  static double next() {
    ++draws();
    if (queue().empty()) return rest_value();
    const double v = queue().front();
    queue().pop_front();
    return v;
  }
};

}  // namespace testkit
