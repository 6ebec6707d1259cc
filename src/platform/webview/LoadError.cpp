/*
 * Translates an engine error by a linear search of a constant table; policy errors are handled
 * before the search and unmatched errors pass through. isCancelledLoad compares phone domains, so
 * it must be given the translated error, not the engine's own pair.
 */
#include "platform/webview/LoadError.h"

#include "platform/webview/Navigation.h"

#include <array>

namespace portico::webview {

namespace {

// GLib's error domains and the codes of gioenums.h / WebKitError.h that loads report.
constexpr std::string_view kGioDomain = "g-io-error-quark";
constexpr std::string_view kResolverDomain = "g-resolver-error-quark";
constexpr std::string_view kTlsDomain = "g-tls-error-quark";
constexpr std::string_view kNetworkDomain = "WebKitNetworkError";
constexpr std::string_view kPolicyDomain = "WebKitPolicyError";
// A wildcard for rows only: a reported code of -1 gets no special treatment.
constexpr long kAnyCode = -1;

struct Row {
    std::string_view domain;
    long code; // kAnyCode: every code of the domain
    const char* phoneDomain;
    long phoneCode;
};

// Keep the count equal to the rows: a larger one adds entries with an empty domain and a null
// phoneDomain.
constexpr std::array<Row, 13> kRows = {{
    {kGioDomain, 19 /* CANCELLED */, kURLErrorDomain, kURLErrorCancelled},
    {kGioDomain, 24 /* TIMED_OUT */, kURLErrorDomain, kURLErrorTimedOut},
    {kGioDomain, 28 /* HOST_NOT_FOUND */, kURLErrorDomain, kURLErrorNotConnectedToInternet},
    {kGioDomain, 37 /* HOST_UNREACHABLE */, kURLErrorDomain, kURLErrorNotConnectedToInternet},
    {kGioDomain, 38 /* NETWORK_UNREACHABLE */, kURLErrorDomain, kURLErrorNotConnectedToInternet},
    {kGioDomain, 39 /* CONNECTION_REFUSED */, kURLErrorDomain, kURLErrorCannotConnectToHost},
    {kGioDomain, 44 /* CONNECTION_CLOSED */, kURLErrorDomain, kURLErrorNetworkConnectionLost},
    {kGioDomain, 45 /* NOT_CONNECTED */, kURLErrorDomain, kURLErrorNetworkConnectionLost},
    {kResolverDomain, kAnyCode, kURLErrorDomain, kURLErrorNotConnectedToInternet},
    {kTlsDomain, kAnyCode, kURLErrorDomain, kURLErrorServerCertificateUntrusted},
    {kNetworkDomain, 302 /* CANCELLED */, kURLErrorDomain, kURLErrorCancelled},
    {kNetworkDomain, 303 /* FILE_DOES_NOT_EXIST */, kURLErrorDomain, kURLErrorFileDoesNotExist},
    {kNetworkDomain, 301 /* UNKNOWN_PROTOCOL */, kURLErrorDomain, kURLErrorUnsupportedURL},
}};

} // namespace

// The first matching row wins. For example, g-io-error-quark with code 39 passes five rows and
// stops at the sixth, giving NSURLErrorDomain -1004.
fnd::Error loadErrorFromEngine(std::string_view domain, long code, std::string message) {
    // The code stays as it is because isCancelledLoad looks for 102 in this domain.
    if (domain == kPolicyDomain) return fnd::Error{kWebKitErrorDomain, code, std::move(message)};
    for (const Row& row : kRows)
        if (row.domain == domain && (row.code == kAnyCode || row.code == code))
            return fnd::Error{row.phoneDomain, row.phoneCode, std::move(message)};
    return fnd::Error{std::string(domain), code, std::move(message)};
}

// Domain and code are tested together, since a number has meaning only within its domain.
// WebKitNetworkError 302 arrives here as -999 and gives true; a time-out, -1001, gives false.
bool isCancelledLoad(const fnd::Error& error) {
    return (error.domain == kURLErrorDomain && error.code == kURLErrorCancelled) ||
           (error.domain == kWebKitErrorDomain &&
            error.code == kWebKitErrorFrameLoadInterruptedByPolicyChange);
}

} // namespace portico::webview
