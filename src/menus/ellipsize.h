// Cutting a text to a width in pixels, keeping its start or its end, with
// an optional "..." where the cut was made.
#pragma once

#include <cstdint>
#include <string>

// A text at most width pixels wide is returned unchanged; otherwise it is cut
// after the last character that fits (width less the width of "..." with
// ellipsis, which is then appended). With markup the cut never falls inside
// a tag and the result closes any open colour, background or font.
std::string ellipsize_text_keep_start(const std::string& text, std::int32_t width, bool ellipsis, bool with_markup,
                                      std::int32_t font);
// The mirror: characters are dropped from the front until the rest fits,
// "..." put first with ellipsis; with markup the tags of the dropped front
// are put before the kept end, so that it keeps the colours it had.
std::string ellipsize_text(const std::string& text, std::int32_t width, bool ellipsis, bool with_markup,
                           std::int32_t font);
