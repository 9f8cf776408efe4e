# Dependencies, all from Debian's packages (scripts/install-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(jsoncpp REQUIRED)
if(TARGET JsonCpp::JsonCpp)
  set(PLENAR_JSONCPP JsonCpp::JsonCpp)
else()
  set(PLENAR_JSONCPP jsoncpp_lib)
endif()

# OpenCV core and imgproc only; Debian ships their headers and libraries in the
# small -dev packages, without the CMake package of the full libopencv-dev.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
if(NOT TARGET plenar_opencv)
  add_library(plenar_opencv INTERFACE)
  target_include_directories(plenar_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
  target_link_libraries(plenar_opencv INTERFACE ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})
endif()

# ISO 3166 country data for the recognition library stand-in.
find_file(PLENAR_ISO_3166_JSON iso_3166-1.json PATHS /usr/share/iso-codes/json NO_DEFAULT_PATH)

# FFmpeg's libraries for the video files plenar-scenes writes (and tests
# decode), found through pkg-config as Debian ships them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLENAR_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
