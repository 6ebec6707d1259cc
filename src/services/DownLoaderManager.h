// Downloads a video or a picture from an address into the user's album, telling the progress as text
// ("%f" of the fraction, 0.250000) to one result block shared by every download still running.
//
// Video: the answer is written to Caches under the name it suggests (Content-Disposition, else the
// address; reduced to a safe base name, numbered on a clash), and copied into the Videos album when
// the media framework finds video in it; a file that holds none is removed. Picture: the answer is
// decoded (refused above 4096 pixels a side) and the picture saved into the Pictures album. A failed
// transfer, an error status or an answer of the wrong kind saves nothing and leaves no file. While the
// size of an answer is unknown no progress is told.
//
// Threads: main queue only; the result block is read and called on the main queue.
#pragma once

#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

class DownLoaderManager {
public:
    static DownLoaderManager& DownloadMyManager();

    // Receives the progress text of every running download; the one set last counts.
    std::function<void(const std::string& progress)> DownloadManagerFinish;

    void startDownloadVedioWithUrl(const std::string& url);
    void startDownloadImageWithUrl(const std::string& url);
    // Saves the picture into the album (on a worker); nothing for no picture.
    void saveImage(const ui::ImagePtr& image);
    // Whether the content at the address starts like a picture (its first 12 bytes are asked for).
    void judgeImageWithUrl(const std::string& url, std::function<void(bool)> done);

    // GIF, TIFF, PNG, JPEG or WebP by the first bytes.
    static bool contentTypeForImageData(std::string_view bytes);
    // "%f" of written / expected; nothing while the expected size is unknown.
    static std::optional<std::string> progressText(double written, double expected);
    // The name for an answer: the Content-Disposition file name, else the address's last path
    // component (percent sequences decoded), as a safe base name; "download" when neither gives one.
    static std::string suggestedFilename(const net::HttpResponse& response, const std::string& url);

private:
    DownLoaderManager() = default;
    void tellProgress(float fraction);
};

} // namespace portico
