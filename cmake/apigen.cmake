# The library's interface, read once from the public headers by
# tools/apigen/apigen.py at configure time (again whenever a header or the
# generator changes). Everything that restates the interface for the build
# comes from there, into KMC_API_DIR:
#   KMC2615.def, KMC2615-sim.def     module definitions of the two DLLs
#   kmc2615.map, kmc2615sim.map      version scripts of the Linux libraries
#   *.exports                        the names each library exports
#   kmc2615_functions.inc            KMC_FUNCTION(...) rows: console, tests
#   fuzz_exports.inc, def_exports.h  the fuzzer's and the DLL test's lists
#   reference.inc                    the console's help text
#   version.cmake                    KMC_VERSION_MAJOR, KMC_VERSION_MINOR
# Included by the top-level CMakeLists.txt before project(), which takes the
# version from it.

# Debian's interpreter by default (the one with python3-pytest), else the
# first python3 on the path.
set(kmc_python_default /usr/bin/python3)
if(NOT EXISTS ${kmc_python_default})
  find_program(KMC_PYTHON_ON_PATH NAMES python3)
  set(kmc_python_default ${KMC_PYTHON_ON_PATH})
endif()
set(KMC_PYTHON ${kmc_python_default} CACHE FILEPATH
  "Python interpreter of the interface generator and the Python package's tests")
if(NOT KMC_PYTHON)
  message(FATAL_ERROR "python3 not found (Debian's python3): the build reads the headers with "
    "tools/apigen/apigen.py; set KMC_PYTHON to an interpreter")
endif()
set(KMC_APIGEN ${CMAKE_CURRENT_LIST_DIR}/../tools/apigen/apigen.py)
cmake_path(NORMAL_PATH KMC_APIGEN)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH kmc_source_dir)
set(KMC_API_DIR ${CMAKE_CURRENT_BINARY_DIR}/api)
set(KMC_API_HEADERS
  ${kmc_source_dir}/include/kmc2615.h
  ${kmc_source_dir}/include/kmc2615const.h
  ${kmc_source_dir}/include/kmc2615sim.h)
execute_process(
  COMMAND ${KMC_PYTHON} ${KMC_APIGEN} --source ${kmc_source_dir} --build ${KMC_API_DIR}
  RESULT_VARIABLE kmc_apigen_result ERROR_VARIABLE kmc_apigen_error)
if(NOT kmc_apigen_result EQUAL 0)
  message(FATAL_ERROR "tools/apigen/apigen.py cannot read the headers:\n${kmc_apigen_error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KMC_APIGEN} ${KMC_API_HEADERS})
include(${KMC_API_DIR}/version.cmake)

set(KMC_DEF_FILE ${KMC_API_DIR}/KMC2615.def)
set(KMC_SIM_DEF_FILE ${KMC_API_DIR}/KMC2615-sim.def)
