// The file browser's previewers: a picture beside the list, or the
// highlighted song or sound effect played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/draw/frame.h"
#include "tools/file_browser.h"

// Browse kinds 6 to 9. In 32-bit mode (the default) the picture keeps its
// own colours and is shrunk to fit the preview area; in 8-bit mode it is
// converted to the master palette at its own size.
class IMAGEPREVIEWER : public FILEPREVIEWER {
 public:
  ~IMAGEPREVIEWER() override;
  void load(const std::string& path, BrowseState& state) override;
  void unload() override;
  void draw() override;
  void resized(BrowseState& state) override;
  // Ctrl+P: the other mode, said in an overlay message.
  void switch_8bit_mode();
  bool eight_bit_mode() const { return eight_bit_; }
  const Frame* image() const { return image_.get(); }
  const std::string& info_text() const { return info_; }

 private:
  FramePtr image_;
  bool eight_bit_ = false;
  std::string info_;
};

// Browse kind 1: plays the song.
class MUSICPREVIEWER : public FILEPREVIEWER {
 public:
  ~MUSICPREVIEWER() override;
  void load(const std::string& path, BrowseState& state) override;
  void unload() override;
};

// Browse kind 2: plays the effect once from a sound slot of its own.
class SFXPREVIEWER : public FILEPREVIEWER {
 public:
  ~SFXPREVIEWER() override;
  void load(const std::string& path, BrowseState& state) override;
  void unload() override;
  std::int32_t slot() const { return slot_; }

 private:
  std::int32_t slot_ = -1;
};

// The previewer of a browse kind; null for the kinds without one.
std::unique_ptr<FILEPREVIEWER> make_file_previewer(std::int32_t kind);
