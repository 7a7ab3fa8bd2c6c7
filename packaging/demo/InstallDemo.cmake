# Runs at install time, when the final folder is known (cmake --install --prefix, or /usr in the
# Debian package): the installed demo scenes must name the installed pictures and each other.
# The install rule sets ZEM_DEMO_BUILT, ZEM_DEMO_STAGE, ZEM_DEMO_SUBDIR, ZEM_DEMO_PYTHON and ZEM_DEMO_SCRIPT.
set(_prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${_prefix}")
    get_filename_component(_prefix "${_prefix}" ABSOLUTE)
endif()
set(_data "${_prefix}/${ZEM_DEMO_SUBDIR}")
string(MAKE_C_IDENTIFIER "${_data}" _key)
set(_stage "${ZEM_DEMO_STAGE}/${_key}")
execute_process(COMMAND "${ZEM_DEMO_PYTHON}" "${ZEM_DEMO_SCRIPT}" "${ZEM_DEMO_BUILT}" "${_data}" "${_stage}"
                OUTPUT_VARIABLE _names RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Could not make the installed demo scenes for ${_data}")
endif()
string(REGEX MATCHALL "[^\n]+" _names "${_names}")
list(TRANSFORM _names PREPEND "${_stage}/")
file(INSTALL DESTINATION "${_data}" TYPE FILE FILES ${_names})

# The default scene of every user who has not chosen one: the installed demo. A Debian package (and
# any install into /usr) keeps it in /etc/xdg; another prefix keeps it in <prefix>/etc/xdg, where the
# runtime looks beside the XDG configuration folders.
if(_prefix STREQUAL "/usr")
    set(_xdg "/etc/xdg")
else()
    set(_xdg "${_prefix}/etc/xdg")
endif()
file(WRITE "${_stage}/ZEMDSK.conf"
     "; Defaults for every user of ZEM Desktop. A user's own choice in Preferences wins.\n"
     "[Defaults]\nDefaultScene=${_data}/demo.zem\n")
file(INSTALL DESTINATION "${_xdg}" TYPE FILE FILES "${_stage}/ZEMDSK.conf")
