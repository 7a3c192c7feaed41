# Writes a pkg-config file at install time, for the prefix the install goes
# to (`cmake --install --prefix` included), so that a /usr install lists
# /usr/include and /usr/lib/<arch>, which pkg-config leaves out as the
# system's own paths. Run through install(CODE) with KMC_PC_TEMPLATE,
# KMC_PC_OUTPUT, KMC_PC_LIBDIR_REL, KMC_PC_INCLUDEDIR_REL and PROJECT_VERSION
# set.
set(KMC_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${KMC_PC_${kind}_REL}")
    set(KMC_PC_${kind} "${KMC_PC_${kind}_REL}")
  else()
    set(KMC_PC_${kind} "\${prefix}/${KMC_PC_${kind}_REL}")
  endif()
endforeach()
configure_file("${KMC_PC_TEMPLATE}" "${KMC_PC_OUTPUT}" @ONLY)
