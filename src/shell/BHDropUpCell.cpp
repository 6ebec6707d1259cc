/*
 * Builds the row's label on the first call and returns that same one afterwards, so its width
 * stays what the screen and the tab count gave at that moment.
 */
#include "shell/BHDropUpCell.h"

#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"

namespace portico {

std::shared_ptr<ui::Label> BHDropUpCell::nameLabel() {
    if (!m_nameLabel) {
        const fnd::Value tabs = setting("Tabbar");
        // A missing or empty list counts as one tab, which also keeps the width below from being
        // divided by zero.
        const double count = tabs.is_array() && !tabs.empty() ? static_cast<double>(tabs.size()) : 1;
        m_nameLabel = std::make_shared<ui::Label>(
            ui::Rect(0, 0, ui::Screen::mainScreen().bounds().width() / count, 40));
        m_nameLabel->setTextAlignment(ui::TextAlignment::Center);
        m_nameLabel->setFont(ui::Font::systemFont(13));
        m_nameLabel->setTextColor(ui::Color::darkGray());
        m_nameLabel->setNumberOfLines(1);
        contentView()->addSubview(m_nameLabel);
    }
    return m_nameLabel;
}

} // namespace portico
