// The advertisement-block list: at every start the maker's service is asked for the version of the
// list; when it differs from the version stored under "vnoNum", the list is fetched from the address
// in the answer, written to "easylistchina+easylist.txt" in the Documents folder (a temporary file
// renamed into place) and only then is the new version stored.
//
// The maker's service address is MakerService::serviceHost(); without one the check is skipped. Only
// http and https addresses are fetched.
//
// Threads: getADHost on the main queue; the download runs on a global queue; `done` runs on the main
// queue.
#pragma once

#include <functional>
#include <string>

namespace portico {

class AdBlockList {
public:
    static constexpr const char* kFileName = "easylistchina+easylist.txt";
    static constexpr const char* kVersionKey = "vnoNum";
    static constexpr const char* kPath = "/index.php?g=port&m=unionadvblock&a=fileget";

    enum class Outcome {
        Updated,     // a new list was written and its version stored
        SameVersion, // the stored version is current
        Failed,      // no service, a failed request, another code, a failed fetch or write
    };

    // The list file's path.
    static std::string listPath();

    static void getADHost(std::function<void(Outcome)> done = {});
};

} // namespace portico
