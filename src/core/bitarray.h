// Flag arrays: every 32-bit element of a bounded array carries 16 flags in
// its bits 0 to 15 (bits 16 to 31 are left alone). Flag b counted from
// element w lives in element w + b div 16, bit b mod 16.
#pragma once

#include <cstdint>

#include "core/bounded_array.h"

// 0 or 1; an address outside the array is reported and reads as 0.
int32_t readbit(const BoundedArray<int32_t>& bits, int32_t wordnum, int32_t bitnum);
bool readbit_bool(const BoundedArray<int32_t>& bits, int32_t wordnum, int32_t bitnum);
// Sets the flag when value is not 0, clears it when it is 0; an address
// outside the array is reported and changes nothing.
void setbit(BoundedArray<int32_t>& bits, int32_t wordnum, int32_t bitnum, int32_t value);
