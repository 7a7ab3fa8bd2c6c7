# Options shared by every target of the project.
add_library(zem_common INTERFACE)
target_compile_features(zem_common INTERFACE cxx_std_20)
# Includes name their layer from the project root: "scene/SceneStore.h", "platform/shell/Shell.h".
target_include_directories(zem_common INTERFACE "${PROJECT_SOURCE_DIR}")
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# Programs and test programs land in one folder, so scripts find them in one place.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

target_compile_options(zem_common INTERFACE -Wall -Wextra)
if(ZEM_WERROR)
    target_compile_options(zem_common INTERFACE -Werror)
endif()
target_compile_definitions(zem_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

if(ZEM_SANITIZE)
    set(_zem_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${_zem_san})
    add_link_options(${_zem_san})
endif()

# _zem_test_environment(<out-var> <home>)
# What every test runs with: its own HOME, settings (and an empty system-wide settings folder, so that
# the machine's own defaults never reach a test), state, cache and runtime folders under <home>, a
# system bus address with nothing behind it (so that no test can reach the machine's logind), and
# sanitizers that stop at the first fault. Qt's own leaks at exit do not matter here. The suite's own
# fonts (tests/fonts.conf), so that layouts measured to the pixel hold on a machine with more fonts.
function(_zem_test_environment out home)
    file(MAKE_DIRECTORY "${home}/config" "${home}/system-config" "${home}/state" "${home}/data" "${home}/cache" "${home}/run")
    file(CHMOD "${home}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(${out}
        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=${home}/no-system-bus"
        "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/fonts.conf"
        "HOME=${home}"
        "XDG_CONFIG_HOME=${home}/config"
        "XDG_CONFIG_DIRS=${home}/system-config"
        "XDG_STATE_HOME=${home}/state"
        "XDG_DATA_HOME=${home}/data"
        "XDG_CACHE_HOME=${home}/cache"
        "XDG_RUNTIME_DIR=${home}/run"
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        PARENT_SCOPE)
endfunction()

# zem_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# A Qt Test program run on the offscreen platform, in the test environment above.
function(zem_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE zem_common Qt6::Test ${T_LIBS})
    # Without this, a simulated double-click leaves the button pressed and later moves become drags.
    target_compile_definitions(${T_NAME} PRIVATE QTEST_QPA_MOUSE_HANDLING
        ZEM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        ZEM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    _zem_test_environment(_env "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.home")
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "unit;${T_LABELS}"
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${_env}")
endfunction()

# zem_add_test_variant(TEST <name> SUFFIX <suffix> [ENVIRONMENT <VAR=value...>] [QT6CT_FONT <font>])
# The test program of <name> once more, as <name>_<suffix>, with more environment (QT_SCALE_FACTOR=2),
# or on the desktop a user sets up with qt6ct: its Fusion style and the font given ("DejaVu Sans,11").
function(zem_add_test_variant)
    cmake_parse_arguments(V "" "TEST;SUFFIX;QT6CT_FONT" "ENVIRONMENT" ${ARGN})
    set(_name ${V_TEST}_${V_SUFFIX})
    add_test(NAME ${_name} COMMAND ${V_TEST})
    set(_home "${CMAKE_CURRENT_BINARY_DIR}/${_name}.home")
    _zem_test_environment(_env "${_home}")
    if(V_QT6CT_FONT)
        file(WRITE "${_home}/config/qt6ct/qt6ct.conf"
            "[Appearance]\nstyle=Fusion\ncustom_palette=false\n\n[Fonts]\n"
            "general=\"${V_QT6CT_FONT},-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n")
        list(APPEND V_ENVIRONMENT QT_QPA_PLATFORMTHEME=qt6ct)
    endif()
    set_tests_properties(${_name} PROPERTIES
        LABELS "unit"
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${V_ENVIRONMENT};${_env}")
endfunction()

# zem_add_test_folder(PREFIX <prefix> LIBS <targets...> [LABELS <labels...>])
# One test program per tst_*.cpp file of the current folder, named <prefix>_tst_<name>.
function(zem_add_test_folder)
    cmake_parse_arguments(F "" "PREFIX" "LIBS;LABELS" ${ARGN})
    if(NOT F_PREFIX)
        message(FATAL_ERROR "zem_add_test_folder needs a PREFIX")
    endif()
    file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    if(NOT _sources)
        message(FATAL_ERROR "zem_add_test_folder: no tst_*.cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    foreach(_src ${_sources})
        get_filename_component(_name "${_src}" NAME_WE)
        zem_add_test(NAME ${F_PREFIX}_${_name} SOURCES ${_src} LIBS ${F_LIBS} LABELS ${F_LABELS})
    endforeach()
endfunction()

# zem_add_script_test(NAME <name> {SCRIPT <file.py> [ARGS <args...>] | COMMAND <argv...>}
#                     [LABELS <labels...>] [TIMEOUT <s>] [ENVIRONMENT <VAR=value...>] [OWN_DISPLAY])
# A test that runs a Python script (or another command) in the test environment above, on the
# offscreen platform unless OWN_DISPLAY says that the script starts its programs under an Xvfb of its
# own. Scripts find the build, the sources and the test data through ZEM_BUILD_DIR, ZEM_SOURCE_DIR
# and ZEM_TEST_DATA_DIR.
function(zem_add_script_test)
    cmake_parse_arguments(T "OWN_DISPLAY" "NAME;SCRIPT;TIMEOUT" "ARGS;COMMAND;LABELS;ENVIRONMENT" ${ARGN})
    if(T_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zem_add_script_test(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
    endif()
    if(T_SCRIPT AND NOT T_COMMAND)
        if(NOT IS_ABSOLUTE "${T_SCRIPT}")
            set(T_SCRIPT "${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT}")
        endif()
        set(_command ${Python3_EXECUTABLE} -u "${T_SCRIPT}" ${T_ARGS})
    elseif(T_COMMAND AND NOT T_SCRIPT AND NOT T_ARGS)
        set(_command ${T_COMMAND})
    else()
        message(FATAL_ERROR "zem_add_script_test(${T_NAME}) takes either SCRIPT [ARGS] or COMMAND")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${_command})
    _zem_test_environment(_env "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.home")
    if(NOT T_OWN_DISPLAY)
        list(PREPEND _env "QT_QPA_PLATFORM=offscreen")
    endif()
    list(APPEND _env
        "ZEM_BUILD_DIR=${PROJECT_BINARY_DIR}"
        "ZEM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "ZEM_TEST_DATA_DIR=${PROJECT_SOURCE_DIR}/tests/data"
        "PYTHONDONTWRITEBYTECODE=1"
        ${T_ENVIRONMENT})
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${_env}")
endfunction()
