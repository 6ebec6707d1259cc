// The classes of the native content pages, as the link router names them. Values only; any thread.
#pragma once

namespace portico {

// The native page classes the router can answer.
enum class PrimitiveClass {
    None,
    MainViewController,
    ListViewController,
    PersonViewController,
    ClassificationListViewController
};

const char* className(PrimitiveClass cls);

} // namespace portico
