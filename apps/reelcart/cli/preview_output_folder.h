#pragma once
// The folder a preview writes into: created when missing, and cleared of the
// pictures of an earlier run, so that every frame-*.png in it is from this run.
#include <string>

// Empty on success, else what is wrong with the folder.
std::string prepare_preview_folder(const std::string& folder);

// "FOLDER/frame-NNNNN.png"
std::string preview_picture_path(const std::string& folder, int index);

// "NAME.mp4" for the cartridge NAME.rom (any extension).
std::string preview_video_name(const std::string& rom_path);
