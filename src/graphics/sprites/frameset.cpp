/*
 * Converts between "frameset" document nodes and arrays of Frame at 8 or 32 bits per pixel.
 * Reading takes two passes: frameset_from_node checks the header and the length of every image
 * before it allocates, then read_frame fills the frames in file order, testing each id against the
 * one before. A frame that fails is blanked and the rest are still read. Writing goes through
 * frameset_to_node, which stores the common size and depth once and leaves the pixels to
 * write_frame_node. Rows are packed in the document but spaced by the pitch in memory.
 */
#include "graphics/sprites/frameset.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"
#include "graphics/sprites/nodefields.h"
#include "storage/reload.h"

namespace {

// At this limit a 32-bit frame takes 4096 * 4096 * 4 = 67108864 bytes, so the byte count of an
// accepted frame fits std::int32_t.
constexpr std::int32_t kMaxSide = 4096;
// Frames whose pixels the file lacks are made blank; all of them together
// may cost no more than one frame of the largest size, so that a damaged
// set of a few bytes never allocates gigabytes.
constexpr std::int64_t kBlankBytesAllowed = std::int64_t(kMaxSide) * kMaxSide * 4;

std::string size_text(std::int32_t w, std::int32_t h) { return std::to_string(w) + "," + std::to_string(h); }

void frameset_error(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorScreen, text); }

// A "frame" node with the children READ_FRAME_NODE reads, looked up once.
struct FrameNode {
  RELOAD::ReloadNode* node;
  RELOAD::ReloadNode* id = nullptr;
  RELOAD::ReloadNode* image = nullptr;
};

constexpr std::string_view kFrameFields[] = {"id", "image"};

void find_frame_fields(FrameNode& frame) {
  RELOAD::ReloadNode* found[2];
  children_by_name(frame.node, kFrameFields, found);
  frame.id = found[0];
  frame.image = found[1];
}

std::int32_t image_length(const FrameNode& frame) { return frame.image ? RELOAD::NodeZStringSize(frame.image) : 0; }

void report_bad_image(std::int32_t length, std::int32_t w, std::int32_t h, std::int32_t bits) {
  showerror_at_caller("frame_from_node: Couldn't load image; data missing or bad length (" + std::to_string(length) +
                          " for " + size_text(w, h) + ", bitdepth=" + std::to_string(bits) + ")",
                      false, false);
}

// rows of row_bytes each, from packed bytes to rows pitch_bytes apart.
void copy_rows(std::uint8_t* to, std::size_t pitch_bytes, const char* from, std::size_t row_bytes, std::int32_t rows) {
  // Rows without gaps go over in one copy. Otherwise each starts at its own pitch: 20-byte rows at
  // a pitch of 24 leave 4 bytes untouched after each.
  if (pitch_bytes == row_bytes) {
    std::memcpy(to, from, row_bytes * std::size_t(rows));
    return;
  }
  for (std::int32_t y = 0; y < rows; y++)
    std::memcpy(to + std::size_t(y) * pitch_bytes, from + std::size_t(y) * row_bytes, row_bytes);
}

// READ_FRAME_NODE, reporting only while `report` is set; true when the
// Frame got its pixels. A 32-bit Frame that already has a Surface of its
// size receives them there.
bool read_frame(Frame* frame, const FrameNode& node, std::int32_t bits, std::int32_t& last_id, bool report) {
  std::int32_t id = node.id ? std::int32_t(RELOAD::NodeInteger(node.id)) : frame->frameid;
  frame->frameid = id;
  // A refused id does not move last_id. After 0 and 5, an id of 3 fails and the next frame must
  // still exceed 5.
  if (id <= last_id) {
    if (report)
      frameset_error("READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: " + std::to_string(id) +
                     " follows " + std::to_string(last_id));
    return false;
  }
  // Recorded before the pixels are checked, so a frame with bad pixels still takes its place in
  // the order.
  last_id = id;
  std::int32_t length = image_length(node);
  // The length must match exactly, because copy_rows trusts the size of the Frame: 20 x 20 needs
  // 400 bytes at 8 bits and 1600 at 32.
  if (!node.image || length != std::int64_t(frame->w) * frame->h * bits / 8) {
    if (report) report_bad_image(length, frame->w, frame->h, bits);
    return false;
  }
  const char* bytes = RELOAD::NodeZString(node.image);
  if (!bytes) return false;
  if (bits == 8) {
    copy_rows(frame->image, std::size_t(frame->pitch), bytes, std::size_t(frame->w), frame->h);
    return true;
  }
  Surface* surf = frame->surf;
  const bool fits = surf && surf->format == SF_32bit && surf->width == frame->w && surf->height == frame->h;
  if (!fits) {
    // The new Surface is made before the old one is destroyed, so a failure here leaves the Frame
    // with what it had.
    surf = nullptr;
    if (gfx_surfaceCreate(frame->w, frame->h, SF_32bit, 2, &surf) != 0) return false;
  }
  // The pitch of a Surface counts pixels, while copy_rows wants bytes.
  copy_rows(reinterpret_cast<std::uint8_t*>(surf->pixels32()), std::size_t(surf->pitch) * sizeof(RGBcolor), bytes,
            std::size_t(frame->w) * 4, frame->h);
  if (!fits) {
    if (frame->surf) gfx_surfaceDestroy(&frame->surf);
    frame->surf = surf;
  }
  frame->w = surf->width;
  frame->h = surf->height;
  frame->pitch = surf->pitch;
  return true;
}

constexpr std::string_view kFramesetFields[] = {"format", "bits", "w", "h"};

std::int64_t integer_or(RELOAD::ReloadNode* node, std::int64_t default_value) {
  return node ? RELOAD::NodeInteger(node) : default_value;
}

}  // namespace

Frame* frameset_from_node(RELOAD::ReloadNode* node) {
  RELOAD::ReloadNode* fields[4];
  children_by_name(node, kFramesetFields, fields);
  std::int64_t format = integer_or(fields[0], 0);
  // A set without "bits" is read as 8-bit. A missing width or height becomes 0 and is refused by
  // the size check.
  std::int64_t bits = integer_or(fields[1], 8);
  std::int64_t w = integer_or(fields[2], 0);
  std::int64_t h = integer_or(fields[3], 0);
  std::vector<FrameNode> frame_nodes;
  frame_nodes.reserve(std::size_t(RELOAD::ChildNodeCount(node)));
  for (RELOAD::ReloadNode* ch = RELOAD::FirstChildNode(node); ch; ch = RELOAD::NextSiblingNode(ch))
    if (RELOAD::NodeNameView(ch) == "frame") frame_nodes.push_back(FrameNode{ch});
  const auto count = std::int32_t(frame_nodes.size());
  if (count == 0 && format == 0) {
    frameset_error("FRAMESET_FROM_NODE: no frames!");
    return nullptr;
  }
  if (format != 0) {
    frameset_error("FRAMESET_FROM_NODE: unsupported data format " + std::to_string(format));
    return nullptr;
  }
  // Tested while still 64-bit, since the later casts to std::int32_t could turn a huge value into
  // one that looks valid.
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) {
    frameset_error("FRAMESET_FROM_NODE: bad size " + std::to_string(w) + "," + std::to_string(h));
    return nullptr;
  }
  if (bits != 8 && bits != 32) {
    showerror_at_caller("frameset_from_node: Unsupported graphics bitdepth " + std::to_string(bits), false, false);
    return nullptr;
  }
  const std::int64_t frame_bytes = w * h * bits / 8;
  std::int64_t blank_bytes = 0;
  const FrameNode* first_bad = nullptr;
  for (FrameNode& frame : frame_nodes) {
    find_frame_fields(frame);
    if (image_length(frame) == frame_bytes) continue;
    // A missing or wrongly sized image costs a full blank frame. At 1024 x 1024 and 32 bits that
    // is 4194304 bytes, so 16 such frames pass and a 17th exceeds the allowance.
    blank_bytes += frame_bytes;
    if (!first_bad) first_bad = &frame;
  }
  if (blank_bytes > kBlankBytesAllowed) {
    report_bad_image(image_length(*first_bad), std::int32_t(w), std::int32_t(h), std::int32_t(bits));
    return nullptr;
  }
  // Not cleared: each Frame is filled once, by its pixels or as a blank.
  Frame* frames = frame_new(std::int32_t(w), std::int32_t(h), count, false, false, bits == 32);
  if (!frames) return nullptr;
  // Starts below 0 so that the first frame may have id 0.
  std::int32_t last_id = -1;
  bool reported = false;
  for (std::int32_t i = 0; i < count; i++) {
    Frame* frame = &frames[i];
    // One report for the whole set, however many of its frames are damaged.
    if (read_frame(frame, frame_nodes[std::size_t(i)], std::int32_t(bits), last_id, !reported)) continue;
    reported = true;
    frame_clear(frame, 0);
  }
  return frames;
}

// Unlike frameset_from_node, this reports each failure and does not blank the frame: its pixels
// stay as they were, though its frameid may have changed.
void READ_FRAME_NODE(Frame* frame, RELOAD::ReloadNode* node, std::int32_t bits, std::int32_t& last_id) {
  FrameNode fields{node};
  find_frame_fields(fields);
  read_frame(frame, fields, bits, last_id, true);
}

void write_frame_node(Frame* frame, RELOAD::ReloadNode* parent, std::int32_t bits) {
  RELOAD::ReloadNode* node = RELOAD::AppendChildNode(parent, "frame");
  if (!node) return;
  RELOAD::AppendChildInteger(node, "id", frame->frameid);
  RELOAD::ReloadNode* image = RELOAD::AppendChildNode(node, "image");
  if (!image) return;
  // The packed row, without the padding of the pitch: 20 pixels give 20 bytes at 8 bits and 80 at
  // 32.
  std::size_t row = std::size_t(frame->w) * std::size_t(bits / 8);
  // The null source only sets the size; the rows are then written straight into the node's buffer.
  RELOAD::SetNodeZString(image, nullptr, std::int32_t(row * std::size_t(frame->h)));
  char* out = RELOAD::NodeZString(image);
  if (!out) return;
  for (std::int32_t y = 0; y < frame->h; y++) {
    // Stays null when the Frame has no pixels of the requested depth. The row is then skipped but
    // keeps its space, so the image still has the length read_frame expects.
    const void* src = nullptr;
    if (bits == 32 && frame->surf)
      src = frame->surf->pixels32() + std::size_t(y) * frame->surf->pitch;
    else if (bits == 8 && frame->image)
      src = frame->image + std::size_t(y) * frame->pitch;
    if (src) std::memcpy(out + row * std::size_t(y), src, row);
  }
}

RELOAD::ReloadNode* frameset_to_node(Frame* frames, RELOAD::ReloadNode* parent) {
  if (!frames) return nullptr;
  // The loops below run over arraylen Frames from this one, so starting at a later element would
  // run past the end.
  if (frames->flags & FRAME_ARRAYELEM) {
    report_engine_bug("frameset_to_node: not first Frame in array");
    return nullptr;
  }
  // The first Frame decides for the whole array, because "bits" is stored once per set.
  std::int32_t bits = frames->surf && frames->surf->format != SF_8bit ? 32 : 8;
  RELOAD::ReloadNode* node = RELOAD::AppendChildNode(parent, "frameset");
  if (!node) return nullptr;
  RELOAD::AppendChildInteger(node, "w", frames->w);
  RELOAD::AppendChildInteger(node, "h", frames->h);
  RELOAD::AppendChildInteger(node, "format", 0);
  RELOAD::AppendChildInteger(node, "bits", bits);
  bool masked = false;
  for (std::int32_t i = 0; i < frames->arraylen; i++) masked = masked || frames[i].mask;
  if (masked) debug_at_errlvl(ErrorLevel::DebugLine, "WARNING: frameset_to_node can't save masks");
  for (std::int32_t i = 0; i < frames->arraylen; i++) write_frame_node(&frames[i], node, bits);
  return node;
}
