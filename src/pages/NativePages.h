// The native content pages, as far as the link router and the web container use them: created plain,
// given the page parameter with setParam before they are shown, and pushed on a navigation
// controller. Their JSON-built content comes with the native pages themselves.
//
// Main queue only.
#pragma once

#include "pages/PrimitiveClass.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace portico {

class NativePage : public ui::ViewController {
public:
    const std::string& param() const { return m_param; }
    void setParam(const std::string& param) { m_param = param; }
    // The title the page shows in its header (a tab's "btn_nav_title").
    const std::string& myTitle() const { return m_myTitle; }
    void setMyTitle(const std::string& title) { m_myTitle = title; }
    void viewDidLoad() override;

private:
    std::string m_param;
    std::string m_myTitle;
};

// A new page of the class the link router named, with its parameter; nullptr for none.
std::shared_ptr<NativePage> makeNativePage(PrimitiveClass cls, const std::string& param);

} // namespace portico
