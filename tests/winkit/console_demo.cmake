# kmc2615-console.exe under Wine, as a user runs it from a folder that holds
# it and the simulator's KMC2615.dll: it says which DLL it loaded, runs
# examples/demo.kmc on the manual clock, and writes the plot; with --library
# it loads the hardware DLL instead and says so.
#   -DEMULATOR=<wine command, ;-list> -DCONSOLE=<exe> -DSIM_DLL=<dll> -DHW_DLL=<dll>
#   -DDEMO=<demo.kmc> -DSVG_CHECK=<exe> -DWORK=<folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CONSOLE} ${SIM_DLL} DESTINATION ${WORK})
get_filename_component(console_name ${CONSOLE} NAME)

execute_process(COMMAND ${EMULATOR} ${WORK}/${console_name} --manual ${DEMO}
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo failed (${rc}):\n${out}${err}")
endif()
if(NOT err MATCHES "^kmc2615-console: loaded the simulator DLL [^\n]*KMC2615.dll\n$")
  message(FATAL_ERROR "the console does not say that it loaded the simulator DLL:\n${err}")
endif()
# Where the demo's moves end (the beginnings of the lines: the console may
# tell more after them).
foreach(line
    "kmc2615_initial() = 1"
    "get_home_status(0, 1) = 0, driving = 0"
    "get_command_pos(0, 1) = 0, pos = 30000"
    "get_command_pos(0, 2) = 0, pos = 20000"
    "get_command_pos(0, 2) = 0, pos = 10000"
    "get_out(0, 13) = 1")
  string(FIND "${out}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the demo's output lacks '${line}':\n${out}")
  endif()
endforeach()
if(NOT out MATCHES "plot: wrote [^\n]*demo.svg \\(2 moving axes")
  message(FATAL_ERROR "the demo wrote no plot:\n${out}")
endif()
execute_process(COMMAND ${EMULATOR} ${SVG_CHECK} ${WORK}/demo.svg 1 2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${out}${err}")
endif()

execute_process(COMMAND ${EMULATOR} ${WORK}/${console_name} --library ${HW_DLL}
  INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/console_version.kmc
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
if(NOT rc EQUAL 0 OR NOT err MATCHES "^kmc2615-console: loaded the hardware DLL [^\n]*KMC2615.dll\n$"
   OR NOT out MATCHES "^get_lib_vision\\(\\) = 0, version = 1010")
  message(FATAL_ERROR "the console on the hardware DLL (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
