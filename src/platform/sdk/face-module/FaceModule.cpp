// The entry of the face module: the table of its functions, the one symbol it exports. No exception
// leaves a function of the table: the program is on the other side of a C boundary.
#include "FaceModels.h"
#include "FaceScale.h"
#include "FaceSearch.h"

#include <cstdio>
#include <exception>

namespace portico::sdk::facemodule {

namespace {

void tell(char* why, std::size_t whySize, const std::string& text) {
    if (why && whySize > 0) std::snprintf(why, whySize, "%s", text.c_str());
}

int load(char* why, std::size_t whySize) {
    try {
        std::string reason;
        if (readFaceModels(reason)) return 1;
        tell(why, whySize, reason);
    } catch (const std::exception& e) {
        tell(why, whySize, std::string("the face models could not be read: ") + e.what());
    }
    return 0;
}

bool whole(const PorticoFaceFrame* frame) {
    return frame && frame->bgra && frame->width > 0 && frame->height > 0;
}

int analyse(const PorticoFaceFrame* frame, PorticoFaceFound* found) {
    if (!whole(frame) || !found) return 0;
    try {
        std::string why;
        FaceModels* models = readFaceModels(why);
        return models && findFace(*models, *frame, *found) ? 1 : 0;
    } catch (const std::exception&) {
        return 0; // a frame OpenCV or dlib could not take shows no face
    }
}

int scale(const PorticoFaceFrame* frame, PorticoFaceBox box, int width, int height, std::uint8_t* rgba) {
    const bool inside = whole(frame) && box.x >= 0 && box.y >= 0 && box.width > 0 && box.height > 0 &&
                        box.x + box.width <= frame->width && box.y + box.height <= frame->height;
    if (!inside || width <= 0 || height <= 0 || !rgba) return 0;
    try {
        scaleBox(*frame, box, width, height, rgba);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

constexpr PorticoFaceModule kTable = {PORTICO_FACE_MODULE_VERSION, load, analyse, scale};

} // namespace

} // namespace portico::sdk::facemodule

extern "C" __attribute__((visibility("default"))) const PorticoFaceModule* portico_face_module(void) {
    return &portico::sdk::facemodule::kTable;
}
