/*
 * Creates players through an installed factory and carries the backend's reports to the main
 * queue. The reports hold the player only weakly, through a shared slot that create fills once the
 * player exists, so late ones are dropped when it is gone. PlayerLayer hooks into a player's
 * onFrame and shows each image it gets.
 */
#include "platform/ui/VideoPlayer.h"

#include "platform/foundation/Scheduler.h"

#include <mutex>

namespace portico::ui {

namespace {

std::mutex g_factoryLock;
VideoPlayer::Factory g_factory;

// Without a media backend nothing plays.
class UnsupportedPlayer : public VideoPlayer {
public:
    void play() override {}
    void pause() override {}
    void seekToStart() override {}
    void setVolume(double) override {}
};

} // namespace

// Hands a backend's reports to the player on the main queue, once the player is still there.
struct PlayerEvents {
    // The events must exist before the player they report to, hence the extra shared_ptr: all
    // three callbacks see the weak pointer that create stores later.
    static VideoPlayer::Events forPlayer(const std::shared_ptr<std::weak_ptr<VideoPlayer>>& target) {
        VideoPlayer::Events events;
        events.status = [target](VideoPlayer::Status status) {
            fnd::Scheduler::main().async([target, status] {
                auto player = target->lock();
                // A repeated status is dropped, so onStatus runs only on a change.
                if (!player || player->m_status == status) return;
                player->m_status = status;
                if (player->onStatus) player->onStatus(status);
            });
        };
        events.playedToEnd = [target] {
            fnd::Scheduler::main().async([target] {
                if (auto player = target->lock(); player && player->onPlayToEnd) player->onPlayToEnd();
            });
        };
        events.frame = [target](ImagePtr image) {
            fnd::Scheduler::main().async([target, image] {
                if (auto player = target->lock(); player && player->onFrame) player->onFrame(image);
            });
        };
        return events;
    }
};

void VideoPlayer::setFactory(Factory factory) {
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}

std::shared_ptr<VideoPlayer> VideoPlayer::create(const std::string& location) {
    auto target = std::make_shared<std::weak_ptr<VideoPlayer>>();
    VideoPlayer::Events events = PlayerEvents::forPlayer(target);
    Factory factory;
    {
        std::lock_guard lock(g_factoryLock);
        // The factory is copied under the lock and called outside it, so a factory that itself
        // calls setFactory does not deadlock.
        factory = g_factory;
    }
    std::shared_ptr<VideoPlayer> player;
    if (factory) player = factory(location, events);
    if (!player) {
        player = std::make_shared<UnsupportedPlayer>();
        // This goes through the main queue like a backend's report, which leaves the caller time
        // to set onStatus after create returns.
        events.status(Status::Failed);
    }
    *target = player;
    return player;
}

PlayerLayer::PlayerLayer(Rect frame) : ImageView(frame) {
    setContentMode(ContentMode::ScaleAspectFill);
    setClipsToBounds(true);
    setBackgroundColor(Color::whiteColor());
}

void PlayerLayer::setPlayer(const std::shared_ptr<VideoPlayer>& player) {
    if (!player) return;
    // The layer must already be owned by a shared_ptr, or this pointer is empty and no frame
    // reaches it.
    std::weak_ptr<View> weakSelf = weak_from_this();
    // The earlier handler is kept and called first, so several layers or an observer can share one
    // player.
    auto previous = player->onFrame;
    player->onFrame = [weakSelf, previous](ImagePtr image) {
        if (previous) previous(image);
        if (auto self = std::static_pointer_cast<PlayerLayer>(weakSelf.lock())) self->setImage(image);
    };
}

} // namespace portico::ui
