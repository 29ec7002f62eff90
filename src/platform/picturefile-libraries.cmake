# Libraries of the picture file layer (src/platform/picturefile*). zlib, libjpeg, libpng and
# OpenJPEG are linked by this folder's CMakeLists.txt already; these serve the remaining formats.
find_package(Qt6 REQUIRED COMPONENTS Svg)
pkg_check_modules(PICTURE_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(PICTURE_MAGICK REQUIRED IMPORTED_TARGET Magick++)
find_package(GDCM REQUIRED)
# libemf2svg ships no pkg-config file; it is opened at run time (see picturefile/emf.cpp),
# so only its header is needed here.
find_path(EMF2SVG_INCLUDE_DIR emf2svg.h REQUIRED)
add_library(quillane_emf2svg INTERFACE)
target_include_directories(quillane_emf2svg INTERFACE ${EMF2SVG_INCLUDE_DIR})
target_link_libraries(quillane_emf2svg INTERFACE ${CMAKE_DL_LIBS})

target_link_libraries(quillane_platform PRIVATE
    Qt6::Svg PkgConfig::PICTURE_TIFF PkgConfig::PICTURE_MAGICK gdcmMSFF quillane_emf2svg)
