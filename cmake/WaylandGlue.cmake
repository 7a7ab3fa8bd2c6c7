# zem_add_wayland_glue(<target> <protocol.xml...>)
# A static C library of the glue wayland-scanner writes for each protocol description: the client
# header (its folder is the target's public include folder) and the interface code. Written at build
# time, into the build tree.
function(zem_add_wayland_glue target)
    set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    file(MAKE_DIRECTORY "${_dir}")
    set(_sources)
    foreach(_xml ${ARGN})
        get_filename_component(_name "${_xml}" NAME_WE)
        set(_header "${_dir}/${_name}-client-protocol.h")
        set(_code "${_dir}/${_name}-protocol.c")
        add_custom_command(OUTPUT "${_header}"
            COMMAND "${ZEM_WAYLAND_SCANNER}" client-header "${_xml}" "${_header}"
            DEPENDS "${_xml}" VERBATIM)
        add_custom_command(OUTPUT "${_code}"
            COMMAND "${ZEM_WAYLAND_SCANNER}" private-code "${_xml}" "${_code}"
            DEPENDS "${_xml}" VERBATIM)
        list(APPEND _sources "${_header}" "${_code}")
    endforeach()
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC "${_dir}")
    target_link_libraries(${target} PUBLIC PkgConfig::ZEM_WAYLAND)
endfunction()
