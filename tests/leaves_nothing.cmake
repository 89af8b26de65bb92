# Runs COMMAND (a list) with a temporary directory of its own, TMP_DIR, and fails when the
# command fails or leaves anything behind in that directory.
#   cmake -DTMP_DIR=<dir> "-DCOMMAND=<program;args...>" [-DIGNORE=<glob>] -P leaves_nothing.cmake
# IGNORE names what a runner around the command leaves there of its own (Wine's folder).
file(REMOVE_RECURSE "${TMP_DIR}")
file(MAKE_DIRECTORY "${TMP_DIR}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${TMP_DIR} TMP=${TMP_DIR} TEMP=${TMP_DIR} ${COMMAND}
    RESULT_VARIABLE result)
file(GLOB left LIST_DIRECTORIES true "${TMP_DIR}/*" "${TMP_DIR}/.*")
if(IGNORE)
    list(FILTER left EXCLUDE REGEX "/${IGNORE}$")
endif()
file(REMOVE_RECURSE "${TMP_DIR}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${COMMAND} failed: ${result}")
endif()
if(left)
    message(FATAL_ERROR "left behind in the temporary directory: ${left}")
endif()
