// The backdrop shown over the map: general word 58 (set by a text box)
// wins over word 50 (the map's own, which scripts set); each holds the
// picture + 1, 0 none.
#pragma once

// The backdrop slice shows word 58's picture, transparent when the text
// box asks for it, else word 50's, opaque; with neither it is hidden. Run
// by every frame of the game screen.
void update_backdrop_slice();
