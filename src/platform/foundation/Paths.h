// The private app home of the running bundle, laid out as on the phone platform:
//   <home>/Documents, <home>/Library/Caches, <home>/Library/Preferences, <home>/Library/Cookies,
//   <home>/tmp
// The home is $XDG_DATA_HOME/portico/<bundle identifier> (XDG_DATA_HOME defaults to
// ~/.local/share) unless setHome() names another (--home, tests). Each accessor creates its folder
// (mode 0700) on first use. Any thread.
#pragma once

#include <string>

namespace portico::fnd {

class Paths {
public:
    static std::string home();
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string cookies();
    static std::string tmp();

    // The main bundle's identifier when it is usable as a folder name, otherwise "portico".
    static std::string appIdentifier();

    // The user's pictures folder (XDG "PICTURES", else ~/Pictures), outside the app home: where saved
    // pictures go. Created when missing.
    static std::string pictures();
    static void setPictures(const std::string& dir); // tests
    static void resetPictures();

    // Uses dir itself as the app home from now on.
    static void setHome(const std::string& dir);
    static void resetHome(); // back to the default (tests)

    // The folder under the home, created 0700 when missing.
    static std::string folder(const std::string& relative);
};

} // namespace portico::fnd
