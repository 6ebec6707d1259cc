// Sharing several pictures at once through the system share sheet: the pictures are fetched one
// after another on a worker while a progress indicator covers the key window, each is scaled so its
// larger side is at most 1280 / √k points (k the number of addresses asked for, so that together
// they stay near the area of one 1280 × 1280 picture), re-encoded (PNG, else JPEG), and handed to
// the sheet in the order asked; addresses that give no picture are left out. Only http(s) addresses
// are fetched. Nothing is answered to the page.
//
// The "WeChat" variant excludes fifteen built-in activities, which leaves the other applications
// (the sheet's "open with" entry); the system variant offers every activity.
//
// Threads: main queue; fetching and re-encoding run on a worker.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace portico::WXShareImages {

// The activity types the WeChat variant excludes.
const std::vector<std::string>& excludedForWeChat();

void shareImagesToWXSceneTimeline(const std::shared_ptr<ui::ViewController>& from,
                                  const std::vector<std::string>& images, const std::string& descript);
void shareImagesToSystem(const std::shared_ptr<ui::ViewController>& from,
                         const std::vector<std::string>& images);

// The picture at an http(s) address; nothing for another scheme, a failed fetch or undecodable
// bytes. Workers only.
ui::ImagePtr downloadImageWithURL(const std::string& url);
// The larger side brought down to M points (kept when it already fits), drawn at scale 1 and
// re-encoded.
ui::ImagePtr getJPEGImagerImg(const ui::ImagePtr& image, double compressibilityFactor);
std::vector<ui::ImagePtr> getJPEGImagerImgArr(const std::vector<ui::ImagePtr>& images,
                                              double compressibilityFactor);
// M for k addresses.
double sideLimitFor(std::size_t count);

} // namespace portico::WXShareImages
