/*
 * Loads the two model files from fixed system paths a single time and hands every caller a pointer
 * to the same process-wide result. A failed load is kept as well: later calls get null and the
 * same reason, without touching the disk again.
 */
#include "FaceModels.h"

#include <fstream>

namespace portico::sdk::facemodule {

namespace {

constexpr const char* kCascadePath = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
constexpr const char* kPredictorPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

struct Loaded {
    FaceModels models;
    bool ready = false;
    std::string why;
};

void read(Loaded& out) {
    try {
        if (!out.models.cascade.load(kCascadePath)) {
            out.why = std::string("no face model at ") + kCascadePath + "; no face will be found";
            return;
        }
        std::ifstream in(kPredictorPath, std::ios::binary);
        if (!in) {
            out.why = std::string("no landmark model at ") + kPredictorPath + "; no face will be found";
            return;
        }
        dlib::deserialize(out.models.predictor, in);
        // Set last, so that an exception thrown halfway through reading leaves it false and partly
        // filled models are not handed out.
        out.ready = true;
    } catch (const std::exception& e) {
        out.why = std::string("the face models could not be read: ") + e.what();
    }
}

} // namespace

FaceModels* readFaceModels(std::string& why) {
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] { read(loaded); });
    why = loaded.why;
    return loaded.ready ? &loaded.models : nullptr;
}

} // namespace portico::sdk::facemodule
