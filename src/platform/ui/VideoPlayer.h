// A player of one video (a file path or an http(s) address): its status goes from unknown to ready
// to play or failed, it plays, pauses, seeks to the start and has a volume, and it tells when the
// end is reached. Its frames are shown by a PlayerLayer view.
//
// The desktop installs a media backend (GStreamer, in gtk/); without one every player reports
// failure at once, as a device without video support would.
//
// Threads: main queue only; the callbacks run on the main queue.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <string>

namespace portico::ui {

class VideoPlayer {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    // What a backend tells the player (any thread; the player moves it to the main queue).
    struct Events {
        std::function<void(Status)> status;
        std::function<void()> playedToEnd;
        std::function<void(ImagePtr)> frame;
    };
    using Factory = std::function<std::unique_ptr<VideoPlayer>(const std::string& location, Events events)>;

    virtual ~VideoPlayer() = default;

    // A player for the location through the installed backend.
    static std::shared_ptr<VideoPlayer> create(const std::string& location);
    // Installs the backend (an empty factory: none).
    static void setFactory(Factory factory);

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToStart() = 0;
    virtual void setVolume(double volume) = 0;

    Status status() const { return m_status; }
    // Told on the main queue; set them right after create().
    std::function<void(Status)> onStatus;
    std::function<void()> onPlayToEnd;
    std::function<void(ImagePtr)> onFrame;

protected:
    Status m_status = Status::Unknown;

private:
    friend struct PlayerEvents;
};

// A view that shows a player's frames filling its bounds (aspect fill, white behind).
class PlayerLayer : public ImageView {
public:
    explicit PlayerLayer(Rect frame);
    std::string typeName() const override { return "PlayerLayer"; }
    // Shows the player's frames from now on.
    void setPlayer(const std::shared_ptr<VideoPlayer>& player);
};

} // namespace portico::ui
