# Run by cpack on the staged files: drops the compiler's identification section, which
# `strip` keeps and a Debian package does not ship.
find_program(DAVEZOR_OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/davezor"
  "${CPACK_TEMPORARY_DIRECTORY}/*/davezor-shell.so")
foreach(program ${programs})
  execute_process(COMMAND ${DAVEZOR_OBJCOPY} --remove-section=.comment "${program}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${program}")
  endif()
endforeach()
if(NOT programs)
  message(FATAL_ERROR "no staged program under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
