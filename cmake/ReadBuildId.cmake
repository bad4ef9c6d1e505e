# Writes OUT, a header with the GNU build id of LIBRARY (empty when it has none), rewritten
# only when the id changes.
execute_process(COMMAND ${READELF} -n ${LIBRARY} OUTPUT_VARIABLE notes RESULT_VARIABLE failed)
set(id "")
if(NOT failed AND notes MATCHES "Build ID: ([0-9a-f]+)")
  set(id ${CMAKE_MATCH_1})
endif()
set(text "// Generated at build time: the build id of the private library the module links.\n#pragma once\ninline constexpr const char* linkedPrivateBuildId = \"${id}\";\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
