// The desktop's photo album: the user's Pictures and Videos folders (XDG), each with a folder named
// after the application, where saved pictures and videos go. A file arrives whole or not at all: it
// is written to a hidden temporary file in the folder first and then linked under its name, and a
// name already taken gets a number ("clip.mp4", "clip-1.mp4", ...); nothing is ever replaced.
//
// Threads: any (file work; callers keep large files off the main queue).
#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <string>

namespace portico::device {

enum class AlbumKind { Picture, Video };

class PhotoAlbum {
public:
    PhotoAlbum() = delete;

    // A picture kept in the album may be a camera's photo or a panorama, far larger than what a page
    // shows (ui::Image::kMostPixels): up to 100 million pixels (400 MB decoded), which still refuses
    // a small file that declares billions.
    static constexpr std::int64_t kMostPicturePixels = 100'000'000;

    // The album folder of that kind, created (0700) when missing.
    static std::string folder(AlbumKind kind);
    // Tests: the Pictures and Videos folders to use ("" puts the desktop's back).
    static void setRoots(const std::string& pictures, const std::string& videos);

    // Copies the file into the album under the name (a single path component; anything else, or an
    // empty name, takes "file"); the path it got.
    static fnd::Result<std::string> saveFile(AlbumKind kind, const std::string& source,
                                             const std::string& name);
    // Writes the picture as PNG under a name made from the time.
    static fnd::Result<std::string> saveImage(const ui::Image& image);
    // Decodes the picture file's bytes (within kMostPicturePixels) and writes it as saveImage does.
    static fnd::Result<std::string> savePicture(const std::string& bytes);

    // The first free path for the name in the folder: the name itself, else with "-1", "-2", ...
    // before its extension.
    static std::string uniquePath(const std::string& folder, const std::string& name);

private:
    static fnd::Result<std::string> savePng(const std::function<bool(const std::string& temp)>& write);
};

} // namespace portico::device
