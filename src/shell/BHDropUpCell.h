// A row of a tab's pop-up menu: one centred line of 13-point dark grey text, as wide as one tab.
// Main queue only.
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace portico {

class BHDropUpCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "BHDropUpCell";
    BHDropUpCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}
    std::string typeName() const override { return "BHDropUpCell"; }

    // Made on first use: (0, 0, screen width / number of "Tabbar" items, 40).
    std::shared_ptr<ui::Label> nameLabel();

private:
    std::shared_ptr<ui::Label> m_nameLabel;
};

} // namespace portico
