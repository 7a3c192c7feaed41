# Installs the build into PREFIX, then builds a consumer project against the
# installed CMake package (its components and version) and, separately,
# against the pkg-config files, and runs the simulator consumer of each. A
# second install, staged as a /usr install, must give pkg-config plain paths.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(flags "")
if(SANITIZE)
  set(flags "-fsanitize=${SANITIZE}")
endif()

file(REMOVE_RECURSE ${PREFIX} ${CONSUMER_BUILD})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
file(GLOB_RECURSE license ${PREFIX}/share/doc/*/LICENSE)
if(NOT license)
  message(FATAL_ERROR "LICENSE not installed")
endif()
file(GLOB_RECURSE versioned ${PREFIX}/*/libkmc2615sim.so.${VERSION})
if(NOT versioned)
  message(FATAL_ERROR "libkmc2615sim.so.${VERSION} not installed")
endif()

# find_package(kmc2615): kmc2615::kmc2615 and kmc2615::sim.
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BUILD} -G ${GENERATOR}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${PREFIX}
  -DKMC_EXPECTED_VERSION=${VERSION}
  "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run(${CMAKE_COMMAND} --build ${CONSUMER_BUILD})
run(${CONSUMER_BUILD}/uses_sim)
if(NOT last_output MATCHES "1 card at 0xC000")
  message(FATAL_ERROR "uses_sim printed: ${last_output}")
endif()

# pkg-config: kmc2615sim.
file(GLOB_RECURSE pc_files ${PREFIX}/*/kmc2615sim.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --cflags --libs kmc2615sim)
string(STRIP "${last_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run(${C_COMPILER} ${flags} ${CONSUMER_SOURCE}/uses_sim.c -o ${CONSUMER_BUILD}/uses_sim_pc ${pc_flags})
run(pkg-config --cflags --libs kmc2615)
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${lib_dir})
run(${CONSUMER_BUILD}/uses_sim_pc)
if(NOT last_output MATCHES "1 card at 0xC000")
  message(FATAL_ERROR "uses_sim_pc printed: ${last_output}")
endif()
# A /usr install, staged: the paths pkg-config gives are /usr's own.
set(stage ${CONSUMER_BUILD}/stage)
file(REMOVE_RECURSE ${stage})
set(ENV{DESTDIR} ${stage})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)
unset(ENV{DESTDIR})
file(GLOB_RECURSE usr_pc ${stage}/usr/*/kmc2615sim.pc)
list(GET usr_pc 0 usr_pc)
get_filename_component(usr_pc_dir ${usr_pc} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${usr_pc_dir})
foreach(variable prefix includedir libdir)
  run(pkg-config --variable=${variable} kmc2615sim)
  string(STRIP "${last_output}" value)
  if(NOT value MATCHES "^/usr(/include|/lib[^.]*)?$")
    message(FATAL_ERROR "a /usr install's ${variable} is ${value}")
  endif()
endforeach()
# The example programs as a project of their own, against the installed package.
file(REMOVE_RECURSE ${EXAMPLES_BUILD})
run(${CMAKE_COMMAND} -S ${EXAMPLES_SOURCE} -B ${EXAMPLES_BUILD} -G ${GENERATOR}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${PREFIX}
  "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run(${CMAKE_COMMAND} --build ${EXAMPLES_BUILD})
run(${EXAMPLES_BUILD}/list_cards)
if(NOT last_output MATCHES "library: the simulated card.*1 card\\(s\\) found")
  message(FATAL_ERROR "list_cards printed: ${last_output}")
endif()
foreach(example list_cards move_axis jog home_axis line_arc compare_trigger latch io timed_move
    step_line)
  if(NOT EXISTS ${EXAMPLES_BUILD}/${example}_hw)
    message(FATAL_ERROR "the examples project built no ${example}_hw")
  endif()
endforeach()
message(STATUS "installed package used through find_package and pkg-config, and by the examples")
