# Install-time step (install(SCRIPT)): the link bin/tivel and the machine root of the
# registry store.
#
# The machine root is /etc/tivel/registry, where the player reads it, for an installation
# under /usr (the Debian package); under any other prefix it goes to <prefix>/etc/tivel/
# registry, and $TIVEL_MACHINE_REGISTRY points the player at it. Its entries are what the
# installed regsvr writes for the installed libraries, with the library paths made relative
# to the program folder, so they hold wherever DESTDIR staged the files.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(stage "$ENV{DESTDIR}")
set(program_dir "${stage}${prefix}/${TIVEL_INSTALL_PROGRAM_DIR}")

file(MAKE_DIRECTORY "${stage}${prefix}/bin")
file(CREATE_LINK "../${TIVEL_INSTALL_PROGRAM_DIR}/tivel" "${stage}${prefix}/bin/tivel" SYMBOLIC)
message(STATUS "Installing: ${stage}${prefix}/bin/tivel -> ../${TIVEL_INSTALL_PROGRAM_DIR}/tivel")

if(prefix STREQUAL "/usr")
  set(machine_dir "${stage}/etc/tivel")
else()
  set(machine_dir "${stage}${prefix}/etc/tivel")
endif()

# regsvr writes the user's root, "registry" in $TIVEL_CONFIG_DIR: a scratch folder of this
# run's own, as two installations from one build may run at once.
string(RANDOM LENGTH 12 run)
set(scratch "${TIVEL_REGISTRY_SCRATCH}-${run}")
file(MAKE_DIRECTORY "${scratch}")
foreach(library libgateway.so libspoolax.so)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=TIVEL_MACHINE_REGISTRY --unset=TIVEL_PROGRAM_DIR
            TIVEL_CONFIG_DIR=${scratch}
            "${program_dir}/regsvr" /s "${program_dir}/${library}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "regsvr could not register ${program_dir}/${library} (status ${status})")
  endif()
endforeach()

file(READ "${scratch}/registry" entries)
file(REAL_PATH "${program_dir}" real_program_dir)
foreach(folder "${real_program_dir}" "${program_dir}")
  string(REPLACE "=\"${folder}/" "=\"" entries "${entries}")
endforeach()
if(entries MATCHES "=\"/")
  message(FATAL_ERROR "an absolute path is left in the machine root:\n${entries}")
endif()
file(MAKE_DIRECTORY "${machine_dir}")
file(WRITE "${machine_dir}/registry" "${entries}")
file(CHMOD "${machine_dir}/registry" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Installing: ${machine_dir}/registry")
file(REMOVE_RECURSE "${scratch}")
