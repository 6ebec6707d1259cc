/*
 * Keeps the one process-wide pointer to the plugged-in sharing services: setShared replaces it,
 * shared hands it out, null until then.
 */
#include "shell/ShareServices.h"

namespace portico {

namespace {
std::shared_ptr<ShareServices>& installed() {
    static std::shared_ptr<ShareServices> services;
    return services;
}
} // namespace

std::shared_ptr<ShareServices> ShareServices::shared() {
    return installed();
}

void ShareServices::setShared(std::shared_ptr<ShareServices> services) {
    installed() = std::move(services);
}

} // namespace portico
