// The face sign-in screen: takes a face like the detection screen, searches the whole cloud face group
// with it and accepts the first candidate scoring above 80. Every failed search is shown for 1.5
// seconds and tried again with the next good face 2 seconds after the answer; the user leaves with the
// close button. While a face is checked the camera keeps showing but frames are not analysed.
//
// The picture searched with: a 200 × 200 crop of the frame around the landmark at index 57 (the lower
// lip) when the SDK placed it, the SDK's last best picture otherwise. A face with neither sends
// nothing and is tried again after 2 seconds.
//
// Threads: as DetectionViewController.
#pragma once

#include "platform/foundation/Result.h"
#include "services/face/DetectionViewController.h"

#include <optional>

namespace portico {

class FaceSigninViewController : public DetectionViewController {
public:
    static constexpr double kConditionTimeout = 1000.0;
    static constexpr float kPassingScore = 80.0f;

    std::string typeName() const override { return "FaceSigninViewController"; }

    std::atomic<bool> isFinishing{false};

    void viewDidLoad() override;
    void faceProcesss(const ui::ImagePtr& image) override;
    void handleStatus(const sdk::FaceResult& result, unsigned status, const ui::ImagePtr& frame) override;

    // The picture to search with, as Base64 JPEG; nothing when there is none.
    static std::optional<std::string> searchPicture(const sdk::FaceResult& result, const ui::ImagePtr& frame);
    // The message of a search answer that is not a success; nothing for a success (the score in `score`).
    static std::optional<std::string> failureOf(const std::optional<fnd::Error>& error,
                                                const std::optional<std::string>& data, float* score,
                                                std::string* userInfo);

private:
    void searchAnswered(const std::optional<fnd::Error>& error, const std::optional<std::string>& data,
                        const ui::ImagePtr& frame);
    void retryLater();
    void showMessage(const std::string& text);
};

} // namespace portico
