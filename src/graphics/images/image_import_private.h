// What the image import files share beyond their public header.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"

// Upper-case hexadecimal without leading zeros, as refusals show codes.
std::string upper_hex(std::uint32_t v);

// The one size rule of every import: a picture wider or taller than 4096
// pixels is "Too large!" in its description and is never decoded, whatever
// the path that asks for it.
bool image_too_large(XYPair size);
// For an importer that has read the size from the file's header: true,
// after the log line filename + ": Too large!", when the picture is refused.
bool import_refuses_size(const std::string& filename, XYPair size);
