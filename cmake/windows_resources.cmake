# A Windows program's resources: its icon, its version information from the project's one
# version, and its manifest (packaging/windows/version.rc.in).
function(pelmox_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    set(PELMOX_PROGRAM ${target})
    set(PELMOX_DESCRIPTION "${description}")
    set(PELMOX_ICON ${PROJECT_SOURCE_DIR}/resources/pelmox.ico)
    set(PELMOX_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/pelmox.manifest)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES
        OBJECT_DEPENDS "${PELMOX_ICON};${PELMOX_MANIFEST}")
endfunction()
