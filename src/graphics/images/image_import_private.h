// What the image import files share beyond their public header.
#pragma once

#include <cstdint>
#include <string>

// Upper-case hexadecimal without leading zeros, as refusals show codes.
std::string upper_hex(std::uint32_t v);
