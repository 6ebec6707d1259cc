// Stand-in for the customer-service chat SDK. Its service cannot be reached from this system, so
// initialisation completes with an error, as the real SDK does when its server does not answer.
//
// Threads: main queue; the completion runs on the main queue.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <optional>
#include <string>

namespace portico::sdk {

class MQManager {
public:
    // clientId is empty on failure; error is set on failure.
    using Completion =
        std::function<void(const std::string& clientId, const std::optional<fnd::Error>& error)>;
    static void initWithAppkey(const std::string& appKey, Completion completion);
    // The service's connection while the application is in the foreground (recorded only: there is
    // no service to reach).
    static void openMeiqiaService();
    static void closeMeiqiaService();
};

// The chat screen the stand-in shows: the customer's identifier, the user's avatar and the notice that
// the service cannot be reached.
class MQChatViewController : public ui::ViewController {
public:
    static constexpr const char* kUnreachable = "客服暂时无法连接，请稍后再试";

    MQChatViewController(std::string customizedId, std::shared_ptr<ui::Image> avatar);
    std::string typeName() const override { return "MQChatViewController"; }
    void viewDidLoad() override;

    const std::string& customizedId() const { return m_customizedId; }
    const std::shared_ptr<ui::Image>& avatar() const { return m_avatar; }

private:
    std::string m_customizedId;
    std::shared_ptr<ui::Image> m_avatar;
};

// Opens a chat for one customer: the avatar of the user's own messages and the identifier under
// which the service would sign the user in, then the chat screen pushed onto a navigation.
class MQChatViewManager {
public:
    void setoutgoingDefaultAvatarImage(std::shared_ptr<ui::Image> image) { m_avatar = std::move(image); }
    void setLoginCustomizedId(std::string customizedId) { m_customizedId = std::move(customizedId); }
    // Pushes the chat screen onto the controller's navigation controller; nullptr (nothing shown)
    // when it has none.
    std::shared_ptr<MQChatViewController>
    pushMQChatViewControllerInViewController(const std::shared_ptr<ui::ViewController>& controller);

private:
    std::shared_ptr<ui::Image> m_avatar;
    std::string m_customizedId;
};

} // namespace portico::sdk
