// What pages may set on the application delegate (AppDelegate) through the bridge, without the
// commands knowing the application layer above them: the delegate installs itself here when it is
// made.
//
// Threads: main queue only, except shared() and setShared() (any thread).
#pragma once

namespace portico {

class AppDelegateState {
public:
    virtual ~AppDelegateState() = default;

    // The application delegate of the run; nullptr while none has been made.
    static AppDelegateState* shared();
    static void setShared(AppDelegateState* state);

    // The brightness a page asked for (0...1).
    virtual void setAppBrightness(float brightness) = 0;
    // While set, the page's brightness is put back each time the application becomes active.
    virtual void setPreserveAppB(bool preserve) = 0;
    // Whether audio goes on when the application leaves the foreground.
    virtual void setAudioPlayBG(bool play) = 0;
};

} // namespace portico
