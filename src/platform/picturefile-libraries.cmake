# Libraries of the picture file layer (src/platform/picturefile*). zlib, libjpeg, libpng and
# OpenJPEG are linked by this folder's CMakeLists.txt already; these serve the remaining formats.
find_package(Qt6 REQUIRED COMPONENTS Svg)
pkg_check_modules(PICTURE_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(PICTURE_MAGICK REQUIRED IMPORTED_TARGET Magick++)
# CIELab TIFF pictures are relative to D50: lcms2 turns them into sRGB with the white adapted.
pkg_check_modules(PICTURE_LCMS REQUIRED IMPORTED_TARGET lcms2)
find_package(GDCM REQUIRED)
# libemf2svg ships no pkg-config file; it is opened at run time (see picturefile/emfdraw.cpp),
# so only its header is needed here.
find_path(EMF2SVG_INCLUDE_DIR emf2svg.h REQUIRED)
add_library(quillane_emf2svg INTERFACE)
target_include_directories(quillane_emf2svg INTERFACE ${EMF2SVG_INCLUDE_DIR})
target_link_libraries(quillane_emf2svg INTERFACE ${CMAKE_DL_LIBS})

# ImageMagick, GDCM and libemf2svg run only in the helper process below: ImageMagick's limits
# hold for its whole process, and some end that process when reached.
target_link_libraries(quillane_platform PRIVATE PkgConfig::PICTURE_TIFF PkgConfig::PICTURE_LCMS)

# The helper process that decodes DICOM, metafiles and the ImageMagick formats and writes the
# ImageMagick formats, one file per process, under limits: a library that aborts or runs away on a malformed file costs only
# that file. In the build folder it sits beside the program; installed, in the helper folder.
add_executable(quillane-decode
    picturefile/decodemain.cpp
    picturefile/dicom.cpp
    picturefile/emfdraw.cpp
    picturefile/magickread.cpp
    picturefile/magickwrite.cpp)
target_link_libraries(quillane-decode PRIVATE
    quillane_platform quillane_warnings Qt6::Gui Qt6::Svg PkgConfig::PICTURE_MAGICK
    PkgConfig::PICTURE_LCMS gdcmMSFF quillane_emf2svg)
set_target_properties(quillane-decode PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
install(TARGETS quillane-decode RUNTIME DESTINATION ${QUILLANE_HELPER_DIR})
