# What makes a Windows binary of this project fit to ship: a version
# resource from the project version, debug information in a file of its own
# beside the binary, and for a DLL its import libraries for both linkers.
# Included by windows.cmake.
#
#   kmc_version_resource(<target> <file name> <description> <VFT_DLL|VFT_APP>)
#   kmc_split_debug_info(<target>)
#       <binary>.debug beside the binary, which keeps only a link to it
#   kmc_import_libraries(<custom target> <module definition> <folder>)
#       <folder>/libKMC2615.dll.a (MinGW) and <folder>/KMC2615.lib
#       (Microsoft's format, when LLVM's dlltool is there)

set(KMC_RC_VERSION_PATCH 0)
if(PROJECT_VERSION_PATCH)
  set(KMC_RC_VERSION_PATCH ${PROJECT_VERSION_PATCH})
endif()
set(KMC_RC_VERSION_COMMAS
  "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${KMC_RC_VERSION_PATCH},0")

find_program(KMC_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
find_program(KMC_LLVM_AR NAMES llvm-ar llvm-ar-14)
find_program(KMC_LLVM_LIB NAMES llvm-lib llvm-lib-14)
find_program(KMC_LLVM_MC NAMES llvm-mc llvm-mc-14)
if(KMC_LLVM_DLLTOOL AND KMC_LLVM_AR AND KMC_LLVM_LIB AND KMC_LLVM_MC)
  set(KMC_MSVC_IMPORT_LIBRARIES ON)
else()
  set(KMC_MSVC_IMPORT_LIBRARIES OFF)
  message(STATUS "LLVM's dlltool, ar, lib or mc not found (Debian's llvm): no KMC2615.lib")
endif()
if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL NAMES i686-w64-mingw32-dlltool dlltool REQUIRED)
endif()
if(NOT CMAKE_OBJCOPY)
  find_program(CMAKE_OBJCOPY NAMES i686-w64-mingw32-objcopy objcopy REQUIRED)
endif()

# The resource is compiled by a command of its own, so that the compile
# options of C and C++ (warnings) never reach the resource compiler.
function(kmc_version_resource target file description type)
  set(KMC_RC_FILE ${file})
  set(KMC_RC_DESCRIPTION ${description})
  set(KMC_RC_FILETYPE ${type})
  get_filename_component(KMC_RC_INTERNAL ${file} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}.res.obj)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/version.rc.in ${rc} @ONLY)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${obj}
    DEPENDS ${rc}
    COMMENT "Version resource of ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${obj})
endfunction()

function(kmc_split_debug_info target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Debug information of $<TARGET_FILE_NAME:${target}> into its .debug file"
    VERBATIM)
endfunction()

# GNU dlltool's library maps _set_speed@12 to "set_speed" (-k) and keeps the
# "==" names; Microsoft's linker needs import members of its own format,
# with which lld-link also keeps /safeseh.
function(kmc_import_libraries name def dir)
  set(mingw ${dir}/libKMC2615.dll.a)
  set(outputs ${mingw})
  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_DLLTOOL} -k -d ${def} -D KMC2615.dll -l ${mingw})
  if(KMC_MSVC_IMPORT_LIBRARIES)
    set(msvc ${dir}/KMC2615.lib)
    list(APPEND outputs ${msvc})
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -DDLLTOOL=${KMC_LLVM_DLLTOOL} -DAR=${KMC_LLVM_AR}
              -DLIB=${KMC_LLVM_LIB} -DMC=${KMC_LLVM_MC} -DDEF=${def} -DDLL=KMC2615.dll -DOUT=${msvc}
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}.work
              -P ${PROJECT_SOURCE_DIR}/cmake/msvc_import_library.cmake)
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands}
    DEPENDS ${def} ${PROJECT_SOURCE_DIR}/cmake/msvc_import_library.cmake
    COMMENT "Import libraries of ${dir}/KMC2615.dll"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()
