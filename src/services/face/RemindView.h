// The badge that asks the user to face the camera: an orange rounded border, the warning sign and
// "请正对手机". Main queue only; build() once after it is made.
#pragma once

#include "platform/ui/Label.h"

namespace portico {

class RemindView : public ui::View {
public:
    using View::View;
    std::string typeName() const override { return "RemindView"; }
    void build();
};

} // namespace portico
