# Every dependency comes from a Debian 12 package that ./run installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pango pangocairo)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
# Device services on the desktop: sound server, sound theme, haptic feedback, network and modems.
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse libpulse-mainloop-glib)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
pkg_check_modules(FEEDBACK REQUIRED IMPORTED_TARGET libfeedback-0.0)
pkg_check_modules(NM REQUIRED IMPORTED_TARGET libnm)
pkg_check_modules(MM REQUIRED IMPORTED_TARGET mm-glib)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk4)
# OpenGL calls through GTK's own loader: which driver draws the windows (gtk/WindowRenderer).
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkitgtk-6.0)
pkg_check_modules(GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-pbutils-1.0)
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
# The face SDK stand-in's module (modules/portico-face.so, the only target that links these two):
# OpenCV finds faces (opencv-data's cascade), dlib places their landmarks (libdlib-data's model).
# Debian's OpenCV module packages bring no CMake or pkg-config files of their own; its headers warn
# under C++20, so they come in as system headers.
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
find_library(OPENCV_OBJDETECT_LIBRARY opencv_objdetect REQUIRED)
find_path(OPENCV_INCLUDE_DIR opencv2/objdetect.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(portico_opencv INTERFACE)
target_include_directories(portico_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(portico_opencv INTERFACE ${OPENCV_OBJDETECT_LIBRARY} ${OPENCV_IMGPROC_LIBRARY}
    ${OPENCV_CORE_LIBRARY})
# dlib's pkg-config file lists its libraries as bare paths, which CMake puts before the objects; its
# headers call LAPACK and BLAS directly.
find_library(DLIB_LIBRARY dlib REQUIRED)
find_library(LAPACK_LIBRARY lapack REQUIRED)
find_library(BLAS_LIBRARY blas REQUIRED)
add_library(portico_dlib INTERFACE)
target_link_libraries(portico_dlib INTERFACE ${DLIB_LIBRARY} ${LAPACK_LIBRARY} ${BLAS_LIBRARY})
# Debian builds cpp-httplib as a library with TLS, zlib and brotli: its classes have members only under
# those switches, so every user must compile with the library's own flags (pkg-config's), or the
# objects it hands over and the ones it builds do not match (that corrupted memory).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_program(XVFB_RUN xvfb-run)
