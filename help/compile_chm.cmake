# Runs chmcmd on the help project and fails on any error or warning (a page that is missing,
# a link to nothing), so that a broken help never reaches the build's output.
file(MAKE_DIRECTORY ${OUTPUT_DIR})
file(REMOVE ${OUTPUT_DIR}/pelmox.chm)
execute_process(
    COMMAND ${CHMCMD} --html-scan ${PROJECT_FILE}
    WORKING_DIRECTORY ${OUTPUT_DIR}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR output MATCHES "Warning|Error|exception" OR NOT EXISTS ${OUTPUT_DIR}/pelmox.chm)
    file(REMOVE ${OUTPUT_DIR}/pelmox.chm)
    message(FATAL_ERROR "The help did not compile (chmcmd status ${status}):\n${output}")
endif()
