#include "platform/net/PublicSuffix.h"

#include "platform/foundation/Log.h"

#include <libpsl.h>

#include <string>

namespace portico::net {

namespace {

// The newest list on the machine (the system's file or the library's own copy), read once.
const psl_ctx_t* list() {
    static const psl_ctx_t* const context = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        if (!latest) latest = psl_builtin();
        if (!latest)
            log::error("net", "no public suffix list: cookies for public suffixes cannot be refused");
        return latest;
    }();
    return context;
}

} // namespace

bool isPublicSuffix(std::string_view domain) {
    const psl_ctx_t* context = list();
    if (!context || domain.empty()) return false;
    const std::string name(domain);
    return psl_is_public_suffix2(context, name.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

} // namespace portico::net
