# Native libraries as users load them: libkmc2615.so on the Linux port layer
# and libkmc2615sim.so on the virtual bus, both from kmc2615_objects; their
# install rules, CMake package and pkg-config files. Included by the
# top-level CMakeLists.txt on Linux.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The Linux port layer.
add_library(kmc2615_linux_ports OBJECT
  ${PROJECT_SOURCE_DIR}/src/platform/linux_sysfs.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/linux_backend.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/static_lock.cpp)
target_include_directories(kmc2615_linux_ports PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kmc2615_linux_ports PRIVATE kmc2615_headers)
set_target_properties(kmc2615_linux_ports PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The library on the Linux port layer, linked statically into its tests.
add_library(kmc2615_linux_static STATIC
  $<TARGET_OBJECTS:kmc2615_objects> $<TARGET_OBJECTS:kmc2615_linux_ports>)
target_link_libraries(kmc2615_linux_static PUBLIC kmc2615_headers)

# Version scripts (cmake/apigen.cmake): a library exports the C names of the
# functions of kmc2615.h (plus the simulator interface of kmc2615sim.h in the
# simulator library) and nothing else.
set(KMC_LIBRARY_VERSION_SCRIPT ${KMC_API_DIR}/kmc2615.map)
set(KMC_SIM_VERSION_SCRIPT ${KMC_API_DIR}/kmc2615sim.map)

function(kmc_shared_library target objects version_script export_name)
  add_library(${target} SHARED $<TARGET_OBJECTS:kmc2615_objects> $<TARGET_OBJECTS:${objects}>)
  add_library(kmc2615::${export_name} ALIAS ${target})
  target_include_directories(${target} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
  if(NOT KMC_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${version_script})
endfunction()
kmc_shared_library(kmc2615 kmc2615_linux_ports ${KMC_LIBRARY_VERSION_SCRIPT} kmc2615)
kmc_shared_library(kmc2615sim kmc2615_sim_objects ${KMC_SIM_VERSION_SCRIPT} sim)

# Install: the libraries, both headers, the CMake package (kmc2615::kmc2615,
# kmc2615::sim) and the pkg-config files (kmc2615, kmc2615sim).
set(KMC_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kmc2615)
install(TARGETS kmc2615 kmc2615sim EXPORT kmc2615-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
install(FILES ${KMC_API_HEADERS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT kmc2615-targets NAMESPACE kmc2615:: FILE kmc2615-targets.cmake
  DESTINATION ${KMC_CMAKE_PACKAGE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/templates/kmc2615-config.cmake.in
  ${PROJECT_BINARY_DIR}/kmc2615-config.cmake INSTALL_DESTINATION ${KMC_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kmc2615-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kmc2615-config.cmake
  ${PROJECT_BINARY_DIR}/kmc2615-config-version.cmake
  DESTINATION ${KMC_CMAKE_PACKAGE_DIR} COMPONENT development)
# The .pc files name the prefix installed to.
foreach(pc kmc2615 kmc2615sim)
  set(pc_output ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc)
  install(CODE "
    set(KMC_PC_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/templates/${pc}.pc.in\")
    set(KMC_PC_OUTPUT \"${pc_output}\")
    set(KMC_PC_LIBDIR_REL \"${CMAKE_INSTALL_LIBDIR}\")
    set(KMC_PC_INCLUDEDIR_REL \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/pkgconfig.cmake\")"
    COMPONENT development)
  install(FILES ${pc_output} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
