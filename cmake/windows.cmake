# Windows build: KMC2615.dll on x86 port instructions, its import libraries,
# and the Wine test hooks. Included by the top-level CMakeLists.txt on WIN32.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "KMC2615.dll is a 32-bit library: configure with cmake/mingw-i686.cmake")
endif()

# KMC_DEF_FILE, the module definition, is written from kmc2615.h
# (cmake/apigen.cmake).
# The DLL, its import library and the programs that load it, side by side.
set(KMC_DLL_DIR ${CMAKE_BINARY_DIR}/bin)
set(KMC_IMPORT_LIBRARY ${KMC_DLL_DIR}/libKMC2615.dll.a)

# The export table is the .def alone: no dllexport anywhere. The .def lists
# the stdcall names with their argument sizes, so a wrong size fails the
# link; --kill-at exports them undecorated (the "==" entries keep their
# decorated name) and --disable-stdcall-fixup binds no name to another.
# A module rather than a shared library, because ld's own import library
# would map the stdcall names without their @N.
add_library(KMC2615 MODULE
  ${PROJECT_SOURCE_DIR}/src/platform/windows.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/win32_api.cpp
  $<TARGET_OBJECTS:kmc2615_objects>
  ${KMC_DEF_FILE})
target_include_directories(KMC2615 PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(KMC2615 PRIVATE kmc2615_headers)
target_link_options(KMC2615 PRIVATE -static -Wl,--kill-at -Wl,--disable-stdcall-fixup)
target_link_libraries(KMC2615 PRIVATE advapi32)
set_target_properties(KMC2615 PROPERTIES
  PREFIX "" SUFFIX ".dll" LIBRARY_OUTPUT_DIRECTORY ${KMC_DLL_DIR} LINK_DEPENDS ${KMC_DEF_FILE})

# Shipped as built: a version resource, the debug information beside it,
# compiled in every build type (it costs the DLL nothing once split off).
include(${CMAKE_CURRENT_LIST_DIR}/windows-dll.cmake)
target_compile_options(kmc2615_objects PRIVATE -g)
target_compile_options(KMC2615 PRIVATE -g)
kmc_version_resource(KMC2615 KMC2615.dll
  "KMC2615 motion-control card library, hardware (x86 port access)" VFT_DLL)
kmc_split_debug_info(KMC2615)

# The import libraries for clients compiled with include/kmc2615.h: they map
# _get_address@8 to "get_address" and _GetPortVal@12 to "_GetPortVal@12".
kmc_import_libraries(KMC2615_import_library ${KMC_DEF_FILE} ${KMC_DLL_DIR})

# Test programs run under Wine, in one prefix inside the build tree. The
# environment sits in the command itself, so that every run (also a test
# discovery at ctest start, before any fixture) uses that prefix. Wine's
# server keeps its socket folder under TMPDIR, also inside the build tree.
if(CMAKE_CROSSCOMPILING)
  find_program(KMC_WINE wine REQUIRED)
  find_program(KMC_WINESERVER wineserver REQUIRED)
  set(KMC_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(KMC_WINE_TMPDIR ${CMAKE_BINARY_DIR}/wine-tmp)
  file(MAKE_DIRECTORY ${KMC_WINE_TMPDIR})
  # winedbg.exe=d: a crash prints one line instead of a debugger dump.
  set(KMC_WINE_ENV WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env -u DISPLAY WINEPREFIX=${KMC_WINE_PREFIX} TMPDIR=${KMC_WINE_TMPDIR} ${KMC_WINE_ENV}
    ${KMC_WINE})
endif()
