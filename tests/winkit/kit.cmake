# The ZIP as a Windows developer gets it: CPack builds it from the Windows
# build, it unpacks into a fresh folder holding the kit's files, and an
# example builds with MinGW against the unpacked kit alone (its
# CMakeLists.txt and find_package(kmc2615)) and runs under Wine on the
# simulator's DLL that the build put beside it; built for the hardware DLL,
# it gets that one.
#   -DBUILD=<Windows build> -DVERSION=<version> -DTOOLCHAIN=<MinGW toolchain file>
#   -DEMULATOR=<wine command, ;-list> -DWORK=<folder> -DDOCS=<1 when the build has a docs target>
#   -DC_FLAGS=<the build's warning options, ;-list>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(name kmc2615-${VERSION}-win32)
set(expected "")
if(DOCS)
  # A kit holds the HTML reference and guide whenever Doxygen is there, the
  # docs target built or not.
  file(REMOVE_RECURSE ${BUILD}/docs/html)
  set(expected doc/html/index.html)
endif()
run("cpack" ${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackConfig.cmake -B ${WORK}/package)
if(NOT EXISTS ${WORK}/package/${name}.zip)
  message(FATAL_ERROR "cpack made no ${name}.zip:\n${run_output}")
endif()
file(ARCHIVE_EXTRACT INPUT ${WORK}/package/${name}.zip DESTINATION ${WORK}/unpacked)
set(kit ${WORK}/unpacked/${name})

file(GLOB_RECURSE files RELATIVE ${kit} ${kit}/*)
foreach(f
    bin/KMC2615.dll bin/kmc2615-console.exe bin/kmc2615-panel.exe lib/KMC2615.lib lib/libKMC2615.dll.a
    sim/KMC2615.dll sim/KMC2615.lib sim/libKMC2615.dll.a
    include/kmc2615.h include/kmc2615const.h include/kmc2615sim.h include/KMC2615.def
    lib/cmake/kmc2615/kmc2615-config.cmake dotnet/Kmc2615.cs dotnet/Kmc2615Const.cs
    dotnet/Kmc2615Sim.cs examples/CMakeLists.txt examples/list_cards.c examples/demo.kmc
    README.txt LICENSE.txt ${expected})
  if(NOT f IN_LIST files)
    message(FATAL_ERROR "${name}.zip lacks ${f}; it holds:\n${files}")
  endif()
endforeach()
foreach(f IN LISTS files)
  if(f MATCHES "\\.(debug|exe\\.debug)$|\\.obj$|^tests/")
    message(FATAL_ERROR "${name}.zip holds ${f}")
  endif()
endforeach()
file(READ ${kit}/README.txt readme HEX LIMIT 200)
if(NOT readme MATCHES "0d0a")
  message(FATAL_ERROR "README.txt has no Windows line ends")
endif()

# One example, built against the unpacked kit for the simulator's DLL, with
# the warnings of the library's own build.
list(JOIN C_FLAGS " " c_flags)
run("configuring the kit's examples" ${CMAKE_COMMAND} -S ${kit}/examples -B ${WORK}/examples
  -G Ninja -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release -DKMC_SIMULATOR=ON
  "-DCMAKE_C_FLAGS=${c_flags}")
run("building list_cards" ${CMAKE_COMMAND} --build ${WORK}/examples --target list_cards)
if(NOT EXISTS ${WORK}/examples/KMC2615.dll)
  message(FATAL_ERROR "the build put no KMC2615.dll beside list_cards.exe")
endif()
file(SHA256 ${WORK}/examples/KMC2615.dll beside)
file(SHA256 ${kit}/sim/KMC2615.dll simulator)
if(NOT beside STREQUAL simulator)
  message(FATAL_ERROR "the DLL beside list_cards.exe is not the simulator's")
endif()
run("list_cards under Wine" ${EMULATOR} ${WORK}/examples/list_cards.exe)
string(REPLACE "\r\n" "\n" out "${run_output}")
if(NOT out MATCHES "1 card\\(s\\) found\n  card 0: base port 0xE000")
  message(FATAL_ERROR "list_cards on the simulator's DLL:\n${out}")
endif()
# The same for the hardware DLL: it builds and gets that DLL beside it (it
# would need a card to run).
run("configuring the kit's examples for the hardware DLL" ${CMAKE_COMMAND} -S ${kit}/examples
  -B ${WORK}/examples-hw -G Ninja -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS=${c_flags}")
run("building list_cards for the hardware DLL" ${CMAKE_COMMAND} --build ${WORK}/examples-hw
  --target list_cards)
file(SHA256 ${WORK}/examples-hw/KMC2615.dll beside)
file(SHA256 ${kit}/bin/KMC2615.dll hardware)
if(NOT beside STREQUAL hardware)
  message(FATAL_ERROR "the DLL beside the hardware build's list_cards.exe is not bin/KMC2615.dll")
endif()
message(STATUS "${name}.zip: ${files}")
file(REMOVE_RECURSE ${WORK})
