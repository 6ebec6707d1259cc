#include "helpers/gtk/DemoSettings.h"

namespace portico::testing {

fnd::Value onServer(const fnd::Value& value, const std::string& base) {
    static const std::string kDemo = "http://127.0.0.1:8787";
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if (text.rfind(kDemo, 0) == 0) text = base + text.substr(kDemo.size());
        return text;
    }
    fnd::Value out = value;
    if (value.is_object() || value.is_array())
        for (auto& element : out)
            element = onServer(element, base);
    return out;
}

} // namespace portico::testing
