// The fake backend library without one required operation, gfx_present.
#define FAKE_BACKEND_WITHOUT_PRESENT
#include "fake_backend_testlib.cpp"
