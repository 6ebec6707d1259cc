// Picture-to-screen geometry of the face screens and the face SDK's pictures. Any thread, except
// getImageResourceForName (reads a file: main queue at screen set-up).
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <string>

namespace portico {

class ImageUtils {
public:
    ImageUtils() = delete;

    // A point of a picture of `imageSize` shown filling an area of `detectSize` keeping its
    // proportions, centred: where it lands in the area.
    static ui::Point convertPointFrom(ui::Point point, ui::Size imageSize, ui::Size detectSize);
    // A rectangle of the picture, converted corner by corner into the area (offset by the area's
    // origin is not added: the area's size is what counts, as the screens use it).
    static ui::Rect convertRectFrom(const ui::Rect& rect, ui::Size imageSize, const ui::Rect& detectRect);
    // The PNG "FaceSDK/<name>.png" of the application bundle; nothing when missing.
    static ui::ImagePtr getImageResourceForName(const std::string& name);
};

} // namespace portico
