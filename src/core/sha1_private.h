// The two block compressors behind sha1_feed, open to the tests so that
// each is checked against the other on a machine that has both.
#pragma once

#include <cstddef>
#include <cstdint>

void sha1_compress_portable(std::uint32_t state[5], const std::uint8_t* p, std::size_t blocks);
// The processor's SHA-1 instructions; only to be called when
// sha1_hardware_available().
void sha1_compress_hardware(std::uint32_t state[5], const std::uint8_t* p, std::size_t blocks);
bool sha1_hardware_available();
