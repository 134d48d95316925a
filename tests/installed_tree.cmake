# What a user of the installed programs finds: `cmake --install` of the build
# into a fresh prefix gives the seven programs and make_network in bin, and in
# share/homog the significance table, the same bytes as the "attab.dat" that
# the installed make_network writes.
# Run as: cmake -DBUILD_DIR=... -DSCRATCH=... -P installed_tree.cmake
file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with ${status}")
endif()

foreach(program dailytemp monthlytemp dailytmin monthlytmin dailyprec monthlyprec precscreen make_network)
  if(NOT EXISTS ${prefix}/bin/${program})
    message(FATAL_ERROR "bin/${program} is not installed")
  endif()
endforeach()

set(table ${prefix}/share/homog/attab.dat)
if(NOT EXISTS ${table})
  message(FATAL_ERROR "share/homog/attab.dat is not installed")
endif()
file(MAKE_DIRECTORY ${SCRATCH}/made)
execute_process(COMMAND ${prefix}/bin/make_network --monthly-only tabl1 4 1961 10 1
                WORKING_DIRECTORY ${SCRATCH}/made RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed make_network ended with ${status}")
endif()
file(SHA256 ${table} installed)
file(SHA256 ${SCRATCH}/made/attab.dat made)
if(NOT installed STREQUAL made)
  message(FATAL_ERROR "the installed attab.dat differs from the one make_network writes")
endif()
file(REMOVE_RECURSE ${SCRATCH})
