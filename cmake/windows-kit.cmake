# The Windows kit: what `cmake --install` of the Windows build puts into a
# folder, and CPack (`cpack`, or the package target) into
# kmc2615-<version>-win32.zip. Included by the top-level CMakeLists.txt on
# WIN32, after windows.cmake and windows-sim.cmake; kmc2615-console.exe
# installs itself into bin/ (tools/console).
#
#   bin/      the hardware KMC2615.dll, kmc2615-console.exe
#   lib/      its import libraries, and lib/cmake/kmc2615 for find_package
#   sim/      the simulator's KMC2615.dll and its import libraries
#   include/  the headers and the module definition
#   dotnet/   the .NET declarations
#   examples/ the example programs with a CMakeLists.txt of the kit's own
#   doc/html/ the HTML reference and guide, whenever Doxygen is installed
#   README.txt, LICENSE.txt
# Debug information stays in the build tree.
include(CMakePackageConfigHelpers)

# The docs target installs its HTML here (docs/CMakeLists.txt builds it
# first); GNUInstallDirs would choose share/doc/kmc2615 when the value is
# empty.
if(NOT CMAKE_INSTALL_DOCDIR)
  set(CMAKE_INSTALL_DOCDIR doc CACHE PATH "Documentation folder of the kit" FORCE)
endif()

install(TARGETS KMC2615 LIBRARY DESTINATION bin COMPONENT runtime)
install(TARGETS kmc2615sim_dll LIBRARY DESTINATION sim COMPONENT runtime)
set(hw_implibs ${KMC_IMPORT_LIBRARY})
set(sim_implibs ${KMC_SIM_IMPLIB})
if(KMC_MSVC_IMPORT_LIBRARIES)
  list(APPEND hw_implibs ${KMC_DLL_DIR}/KMC2615.lib)
  list(APPEND sim_implibs ${KMC_SIM_DLL_DIR}/KMC2615.lib)
endif()
install(FILES ${hw_implibs} DESTINATION lib COMPONENT development)
install(FILES ${sim_implibs} DESTINATION sim COMPONENT development)
install(FILES ${KMC_API_HEADERS} ${KMC_DEF_FILE} DESTINATION include COMPONENT development)

# find_package(kmc2615) in the kit: for 32-bit builds only (the version
# file compares the pointer size).
set(kit_cmake ${PROJECT_BINARY_DIR}/kit/cmake)
write_basic_package_version_file(${kit_cmake}/kmc2615-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/kit/kmc2615-config.cmake
  ${kit_cmake}/kmc2615-config-version.cmake
  DESTINATION lib/cmake/kmc2615 COMPONENT development)

set(kit_dotnet Kmc2615.cs Kmc2615Const.cs Kmc2615Sim.cs MoveAxis.cs README.md)
list(TRANSFORM kit_dotnet PREPEND ${PROJECT_SOURCE_DIR}/bindings/dotnet/)
install(FILES ${kit_dotnet} DESTINATION dotnet COMPONENT development)

set(kit_examples compare_trigger.c example.c example.h home_axis.c io.c jog.c latch.c line_arc.c
  list_cards.c move_axis.c pause.c step_line.c timed_move.c demo.kmc)
list(TRANSFORM kit_examples PREPEND ${PROJECT_SOURCE_DIR}/examples/)
install(FILES ${kit_examples} DESTINATION examples COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/kit/examples.cmake
  DESTINATION examples RENAME CMakeLists.txt COMPONENT development)

# The texts a Windows user opens in Notepad, with Windows line ends. The
# README's lines "#!not run: why" tell the doc test (tests/docs) which of
# its commands it leaves alone; the kit's README goes without them.
set(kit_readme_in ${PROJECT_SOURCE_DIR}/cmake/kit/README.txt.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kit_readme_in})
file(READ ${kit_readme_in} kit_readme)
string(REGEX REPLACE "#![^\n]*\n" "" kit_readme "${kit_readme}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kit/README.txt CONTENT "${kit_readme}" @ONLY
  NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/kit/LICENSE.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/kit/README.txt ${PROJECT_BINARY_DIR}/kit/LICENSE.txt
  DESTINATION . COMPONENT runtime)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kmc2615)
set(CPACK_PACKAGE_VENDOR "The KMC2615 host library authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KMC2615 motion-control card library for Windows")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kmc2615-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
