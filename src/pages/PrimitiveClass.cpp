/*
 * Turns a page class into its name; None, like a value outside the enumeration, leaves the switch
 * and gives an empty string, so the result is not null.
 */
#include "pages/PrimitiveClass.h"

namespace portico {

const char* className(PrimitiveClass cls) {
    switch (cls) {
    case PrimitiveClass::MainViewController:
        return "MainViewController";
    case PrimitiveClass::ListViewController:
        return "ListViewController";
    case PrimitiveClass::PersonViewController:
        return "PersonViewController";
    case PrimitiveClass::ClassificationListViewController:
        return "ClassificationListViewController";
    case PrimitiveClass::None:
        break;
    }
    return "";
}

} // namespace portico
