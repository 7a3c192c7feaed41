# The simulator's "KMC2615.dll": the same library objects on the virtual bus,
# in a folder of its own (<build>/sim), with the export table of KMC2615.def
# plus the simulator interface (KMC_SIM_DEF_FILE, written from the headers by
# cmake/apigen.cmake), and its import libraries
# (libKMC2615.dll.a, KMC2615.lib) beside it. An application switches to the
# simulator by putting this DLL beside it. Included after windows.cmake; linked
# like the DLL on port instructions: exports from the .def alone, --kill-at,
# --disable-stdcall-fixup, -static; shipped like it (windows-dll.cmake).
set(KMC_SIM_DLL_DIR ${PROJECT_BINARY_DIR}/sim)
set(KMC_SIM_DEF ${KMC_SIM_DEF_FILE})
set(KMC_SIM_IMPLIB ${KMC_SIM_DLL_DIR}/libKMC2615.dll.a)

# A module rather than a shared library, because ld's own import library
# would map the stdcall names without their @N; the one clients link is made
# by kmc_import_libraries below.
add_library(kmc2615sim_dll MODULE
  $<TARGET_OBJECTS:kmc2615_objects> $<TARGET_OBJECTS:kmc2615_sim_objects> ${KMC_SIM_DEF})
set_target_properties(kmc2615sim_dll PROPERTIES
  OUTPUT_NAME KMC2615
  PREFIX ""
  SUFFIX ".dll"
  LIBRARY_OUTPUT_DIRECTORY ${KMC_SIM_DLL_DIR}
  LINK_DEPENDS ${KMC_SIM_DEF})
target_link_options(kmc2615sim_dll PRIVATE
  -static -Wl,--kill-at -Wl,--disable-stdcall-fixup)

target_compile_options(kmc2615_sim_objects PRIVATE -g)
kmc_version_resource(kmc2615sim_dll KMC2615.dll
  "KMC2615 motion-control card library, simulator (virtual PCI bus, no hardware access)" VFT_DLL)
kmc_split_debug_info(kmc2615sim_dll)
kmc_import_libraries(kmc2615sim_implib ${KMC_SIM_DEF} ${KMC_SIM_DLL_DIR})

# What a client of the simulator DLL links: the headers and the import
# library only.
add_library(kmc2615sim_dll_import INTERFACE)
target_link_libraries(kmc2615sim_dll_import INTERFACE kmc2615_headers)
target_link_libraries(kmc2615sim_dll_import INTERFACE ${KMC_SIM_IMPLIB})
add_dependencies(kmc2615sim_dll_import kmc2615sim_implib kmc2615sim_dll)
