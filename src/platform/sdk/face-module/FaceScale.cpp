#include "FaceScale.h"

#include <opencv2/imgproc.hpp>

namespace portico::sdk::facemodule {

void scaleBox(const PorticoFaceFrame& frame, PorticoFaceBox box, int width, int height, std::uint8_t* rgba) {
    const cv::Mat bgra(frame.height, frame.width, CV_8UC4, const_cast<std::uint8_t*>(frame.bgra));
    const cv::Rect part(box.x, box.y, box.width, box.height);
    cv::Mat scaled;
    cv::resize(bgra(part), scaled, cv::Size(width, height), 0, 0,
               width < box.width ? cv::INTER_AREA : cv::INTER_LINEAR);
    // Written straight into the caller's bytes: a matrix over them with no gaps between rows.
    cv::Mat out(height, width, CV_8UC4, rgba);
    cv::cvtColor(scaled, out, cv::COLOR_BGRA2RGBA);
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    for (std::size_t i = 3; i < size; i += 4)
        rgba[i] = 255;
}

} // namespace portico::sdk::facemodule
