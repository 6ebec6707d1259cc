// The face module's models: OpenCV's frontal-face Haar cascade (opencv-data) and dlib's 68-point
// shape predictor (libdlib-data), read once from the system's data folders.
//
// Threads: any thread.
#pragma once

#include <dlib/image_processing/shape_predictor.h>
#include <opencv2/objdetect.hpp>

#include <mutex>
#include <string>

namespace portico::sdk::facemodule {

struct FaceModels {
    cv::CascadeClassifier cascade; // detectMultiScale is const but not documented as thread-safe
    std::mutex cascadeLock;
    dlib::shape_predictor predictor; // const use from several threads is safe
};

// Reads the models at the first call; the same answer afterwards. Nothing when they could not be
// read, and `why` says why (the program logs it).
FaceModels* readFaceModels(std::string& why);

} // namespace portico::sdk::facemodule
