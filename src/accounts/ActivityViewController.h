// The system share sheet: an action sheet over the presenting screen offering what the desktop can
// do with the items given (a text, a link, a picture): copy the text or link, write a mail with them,
// save the picture to the user's pictures folder, open the pictures with another application (the
// desktop's default one for pictures; the slot of the phone's share extensions). Activities named in
// excludedActivityTypes are not offered. Presented full screen like the phone's sheet; an empty sheet offers
// only "取消".
//
// Threads: main queue only.
#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/Image.h"

#include <string>
#include <vector>

namespace portico {

struct ActivityItem {
    enum class Kind { Text, Link, Image };
    Kind kind = Kind::Text;
    std::string text; // the text or the link
    ui::ImagePtr image;
};

class ActivityViewController : public ui::AlertController {
public:
    static constexpr const char* kCopy = "拷贝";
    static constexpr const char* kMail = "邮件";
    static constexpr const char* kSaveImage = "存储图像";
    static constexpr const char* kOpenWith = "用其他应用打开";
    static constexpr const char* kCancel = "取消";
    // The activity types, as excludedActivityTypes names them.
    static constexpr const char* kTypeCopy = "copyToPasteboard";
    static constexpr const char* kTypeMail = "mail";
    static constexpr const char* kTypeSaveImage = "saveToCameraRoll";
    static constexpr const char* kTypeOpenWith = "openWith";

    explicit ActivityViewController(std::vector<ActivityItem> items,
                                    std::vector<std::string> excludedActivityTypes = {});
    static std::shared_ptr<ActivityViewController>
    create(std::vector<ActivityItem> items, std::vector<std::string> excludedActivityTypes = {});
    std::string typeName() const override { return "ActivityViewController"; }

    const std::vector<ActivityItem>& activityItems() const { return m_items; }

private:
    void addActivities();
    std::vector<ActivityItem> m_items;
    std::vector<std::string> m_excluded;
};

} // namespace portico
