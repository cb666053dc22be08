// The "frameset" node of graphics documents: a sprite set's frames at 8 or
// 32 bits per pixel, read into and written from Frame arrays.
#pragma once

#include <cstdint>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD
struct Frame;

// A new Frame array from a "frameset" node, or null (with a report).
Frame* frameset_from_node(RELOAD::ReloadNode* node);
// Appends a "frameset" child describing the whole array; null when frames
// is not the first of its array.
RELOAD::ReloadNode* frameset_to_node(Frame* frames, RELOAD::ReloadNode* parent);
void write_frame_node(Frame* frame, RELOAD::ReloadNode* parent, std::int32_t bits);
// Reads one "frame" node; ids must rise (last_id is the previous one).
void READ_FRAME_NODE(Frame* frame, RELOAD::ReloadNode* node, std::int32_t bits, std::int32_t& last_id);
