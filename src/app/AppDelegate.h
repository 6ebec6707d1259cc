// The application delegate: the one object that receives the application's lifecycle and holds the
// state shared across the frame (the settings cache among it).
//
// Threads: created and used on the main thread. `plistDic` is written only by GetPlist (under its
// load lock) and is read-only once the settings are loaded.
#pragma once

#include "platform/foundation/Value.h"

namespace portico {

class AppDelegate {
public:
    // The shared application's delegate, created on first use.
    static AppDelegate& shareInstance();

    // Cache of the settings store: the decrypted settings dictionary, or null while unloaded.
    // Only GetPlist reads or writes it.
    fnd::Value plistDic;
};

namespace testing {
// Drops the shared delegate; the next shareInstance() creates a fresh one.
void resetAppDelegate();
} // namespace testing

} // namespace portico
