# The staged installation root inside the build tree. Tests, benchmarks and the
# host program run from it with TARVO_DIST_HOME pointing at it; `cmake --install`
# produces the same tree under any prefix.
#
#   <root>/bin/                      programs
#   <root>/lib/                      stand-in recognition and logging libraries
#   <root>/lib/plenar/               the three deliverables
#   <root>/libexec/plenar/obel/modules/  recognition modules
#   <root>/share/plenar/             example pipelines and scenes

set(PLENAR_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(PLENAR_STAGE_BIN ${PLENAR_STAGE_DIR}/bin)
set(PLENAR_STAGE_LIB ${PLENAR_STAGE_DIR}/lib)
set(PLENAR_STAGE_PLUGINS ${PLENAR_STAGE_DIR}/lib/plenar)
set(PLENAR_STAGE_MODULES ${PLENAR_STAGE_DIR}/libexec/plenar/obel/modules)
set(PLENAR_STAGE_SHARE ${PLENAR_STAGE_DIR}/share/plenar)
file(MAKE_DIRECTORY ${PLENAR_STAGE_BIN} ${PLENAR_STAGE_LIB} ${PLENAR_STAGE_PLUGINS}
     ${PLENAR_STAGE_MODULES} ${PLENAR_STAGE_SHARE})

include(GNUInstallDirs)

# A platform stand-in library: staged in <root>/lib, installed to lib/.
function(plenar_stage_platform_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PLENAR_STAGE_LIB}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION lib)
endfunction()

# A program: staged in <root>/bin, finds the platform libraries in ../lib.
function(plenar_stage_program target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PLENAR_STAGE_BIN}
    BUILD_RPATH "$ORIGIN/../lib"
    INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
endfunction()

# A plug-in (deliverable or test plug-in): a MODULE library exporting exactly
# the three bundle entry points. Everything else is hidden, and a version
# script makes sure no symbol of a statically linked dependency leaks out.
# It finds the stand-in libraries through $ORIGIN/.. and never binds its own
# calls symbolically, so a host's LogWrite or a real recognition library
# installed in place of the stand-in takes over.
#   plenar_add_plugin(name OUTPUT_DIR dir [NO_INSTALL] SOURCES ... LIBS ...)
function(plenar_add_plugin name)
  cmake_parse_arguments(P "NO_INSTALL" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR}
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plenar_bundle.map
    ${PLENAR_LINK_NO_UNDEFINED} -Wl,--exclude-libs,ALL)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/plenar_bundle.map)
  if(NOT P_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION lib/plenar)
  endif()
endfunction()
