# The example programs of the KMC2615 kit, built against the kit in the
# folder above (headers, import libraries, DLLs), with Visual C++ or MinGW,
# as 32-bit programs:
#   cmake -S examples -B build -A Win32                 (Visual Studio)
#   cmake -S examples -B build -G "MinGW Makefiles"     (32-bit MinGW)
#   cmake --build build
# Each program gets the hardware DLL beside it; with -DKMC_SIMULATOR=ON it
# links the simulator's import library and gets the simulator's DLL instead.
# Programs that call the simulator's own functions need KMC_SIMULATOR.
cmake_minimum_required(VERSION 3.16)
project(kmc2615_examples C)

option(KMC_SIMULATOR "Build the examples for the simulator's KMC2615.dll" OFF)
find_package(kmc2615 REQUIRED CONFIG PATHS ${CMAKE_CURRENT_SOURCE_DIR}/.. NO_DEFAULT_PATH)
if(KMC_SIMULATOR)
  set(library kmc2615::sim)
else()
  set(library kmc2615::kmc2615)
endif()

# A program is a source with main(); the other sources are helpers that
# every program links.
file(GLOB sources ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
set(programs "")
set(helpers "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} main REGEX "^int main\\(")
  if(main)
    list(APPEND programs ${source})
  else()
    list(APPEND helpers ${source})
  endif()
endforeach()

foreach(source IN LISTS programs)
  get_filename_component(name ${source} NAME_WE)
  file(STRINGS ${source} simulator REGEX "#include \"kmc2615sim.h\"")
  if(simulator AND NOT KMC_SIMULATOR)
    message(STATUS "${name}: needs the simulator (-DKMC_SIMULATOR=ON)")
    continue()
  endif()
  add_executable(${name} ${source} ${helpers})
  target_link_libraries(${name} PRIVATE ${library})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${library}> $<TARGET_FILE_DIR:${name}>
    VERBATIM)
endforeach()
