// The slice tree of the box on screen, rebuilt whenever a box is shown.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/state/party_queries.h"
#include "game/textboxes/textboxes.h"
#include "gamedata/heroes.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kPortraitSpriteType = 8;
constexpr std::int32_t kUiText = 13;
constexpr std::int32_t kUiMenuItem = 1;
constexpr std::int32_t kCentre = 1;
constexpr std::int32_t kLastHeroWord = 35;

struct Portrait {
  bool shown = false;
  PicturePalette picture;
};

Portrait slot_portrait(std::int32_t slot) {
  // A failed rank search passes -1 in here, which ends as no portrait.
  if (slot < 0 || slot > kLastPartySlot || party()[slot].id < 0) return {};
  return {true, party()[slot].portrait};
}

// The portrait number means a different thing for each kind: a picture in 1, a rank among the
// occupied active slots in 2, a party slot in 3 and a hero id in 4. Other kinds show nothing.
Portrait box_portrait(const TextBox& box) {
  switch (box.portrait_kind) {
    case 1: return {true, {box.portrait_id, box.portrait_palette}};
    case 2: return slot_portrait(party_rank_to_slot(box.portrait_id));
    case 3: return slot_portrait(box.portrait_id);
    case 4: {
      const std::int32_t slot = find_hero_in_party(box.portrait_id, 1, 0);
      // A hero in the party shows the portrait held in that slot. The definition serves only for
      // one who is absent, and its id is checked against the game's last hero before loading.
      if (slot >= 0) return slot_portrait(slot);
      if (box.portrait_id < 0 || box.portrait_id > gen()[kLastHeroWord]) return {};
      HeroDefinition hero;
      load_hero_definition(hero, box.portrait_id);
      return {true, {hero.portrait_pic, hero.portrait_pal}};
    }
    default: return {};
  }
}

Slice* new_rect(Slice* parent, std::int32_t lookup_code) {
  Slice* sl = NewSliceByType(slRectangle, parent, lookup_code);
  return sl;
}

void style_box(Slice* sl, const TextBox& box, bool translucent) {
  ChangeRectangleSlice(sl, box.box_style, -999, -999, -3, translucent ? 1 : 0);
}

Slice* new_text(Slice* parent, std::int32_t lookup_code, const std::string& text, std::int32_t colour) {
  Slice* sl = NewSliceByType(slText, parent, lookup_code);
  if (sl) ChangeTextSlice(sl, text, colour);
  return sl;
}

void build_portrait(Slice* box_slice, const TextBox& box) {
  const Portrait portrait = box_portrait(box);
  if (!portrait.shown) return;
  Slice* frame = new_rect(box_slice, lookup::textbox_portrait_box);
  if (!frame) return;
  // The 4 and 3 equal the left and top padding given to the box in build_textbox_slices; change
  // them together, or the portrait shifts against the box.
  frame->Pos = XYPair{box.portrait_x - 4, box.portrait_y - 3};
  frame->Size = XYPair{50, 50};
  // The frame is made even when the portrait has no visible box, because the sprite is its child
  // and takes its place from it.
  if (box.portrait_boxed)
    style_box(frame, box, true);
  else
    ChangeRectangleSlice(frame, -1, -999, -999, -2, 2);
  Slice* sprite = NewSliceByType(slSprite, frame, lookup::textbox_portrait);
  if (sprite) ChangeSpriteSlice(sprite, kPortraitSpriteType, portrait.picture.pic, portrait.picture.pal);
}

void build_choices(Slice* root, Slice* box_slice, const TextBox& box) {
  const std::size_t longest = std::max(box.choice_text[0].size(), box.choice_text[1].size());
  Slice* choices = new_rect(root, lookup::textbox_choice_box);
  if (!choices) return;
  // Both choices share one width, 8 for each character of the longer text plus 10: "Yes" and "No"
  // give 3 * 8 + 10 = 34.
  choices->Size = XYPair{std::int32_t(8 * longest + 10), 24};
  choices->AlignHoriz = choices->AnchorHoriz = kCentre;
  std::int32_t y = box_slice->Pos.y + box_slice->Size.y + 12;
  // The choices sit 12 below the box unless they would come too near the bottom. With a root 200
  // high the limit is 173: a box at 100 with height 88 gives 200, so they move up to 32.
  if (y >= root->Size.y - 27) y = 32;
  choices->Pos = XYPair{0, y};
  style_box(choices, box, false);
  for (std::int32_t i = 0; i < 2; ++i) {
    Slice* option = new_text(choices, i == 0 ? lookup::textbox_choice0 : lookup::textbox_choice1,
                             box.choice_text[i], uilook_at(kUiMenuItem));
    if (!option) continue;
    // The two choices lie at 2 and 12 within the height of 24.
    option->Pos = XYPair{0, 2 + 10 * i};
    option->AlignHoriz = option->AnchorHoriz = kCentre;
  }
}

}  // namespace

void build_textbox_slices(TextboxState& state) {
  if (state.sl) DeleteSlice(state.sl);
  Slice* layer = game_slices().TextBox;
  Slice* root = NewSliceByType(slContainer, layer, lookup::textbox_root);
  if (!root) return;
  // Stored as soon as the root exists, so that if a later step returns early the next rebuild can
  // still delete this tree.
  state.sl = root;
  // The layer only takes the screen's size when it is laid out, and the
  // first box of a game can come before anything was drawn.
  if (layer) {
    RefreshSliceScreenPos(layer);
    // build_choices measures against the root's height, so the size has to be set before it runs.
    root->Size = layer->Size;
  }
  const TextBox& box = state.box;

  Slice* box_slice = new_rect(root, lookup::textbox_box);
  if (!box_slice) return;
  // Each row step is 4 down: row 0 starts at 4 and row 10 at 44.
  box_slice->Pos = XYPair{0, 4 + 4 * box.box_row};
  box_slice->Size = XYPair{312, textbox_height(box)};
  box_slice->AlignHoriz = box_slice->AnchorHoriz = kCentre;
  box_slice->PaddingTop = box_slice->PaddingBottom = 3;
  box_slice->PaddingLeft = box_slice->PaddingRight = 4;
  // A hidden box keeps its slice, because the text and portrait hang from it and the choices are
  // placed by its position and size.
  if (box.hide_box)
    ChangeRectangleSlice(box_slice, -1, -999, -999, -2, 2);
  else
    style_box(box_slice, box, !box.solid_box);

  std::string text;
  // The break goes before every line but the first, so empty lines keep their place and none is
  // added at the end.
  for (std::size_t i = 0; i < box.lines.size(); ++i) text += (i ? "\n" : "") + box.lines[i];
  Slice* lines = new_text(box_slice, lookup::textbox_text, text,
                          box.text_colour < 1 ? uilook_at(kUiText) : box.text_colour);
  // The text slice or its data may be null, and then there is no limit to set.
  if (TextSliceData* dat = lines ? GetTextSliceData(lines) : nullptr) dat->line_limit = 0;

  build_portrait(box_slice, box);
  // The choices hang from the root, not the box, yet they read the box's position and size, so
  // these must already be set.
  if (box.has_choices) build_choices(root, box_slice, box);
}
