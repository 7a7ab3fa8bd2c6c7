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

# zem_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# A Qt Test program run on the offscreen platform, with its own settings, state and runtime folders.
function(zem_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE zem_common Qt6::Test ${T_LIBS})
    # Without this, a simulated double-click leaves the button pressed and later moves become drags.
    target_compile_definitions(${T_NAME} PRIVATE QTEST_QPA_MOUSE_HANDLING
        ZEM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        ZEM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(_home "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.home")
    # The system bus address has nothing behind it, so that no test can reach the machine's logind.
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "unit;${T_LABELS}"
        TIMEOUT 300
        ENVIRONMENT "DBUS_SYSTEM_BUS_ADDRESS=unix:path=${_home}/no-system-bus;QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/config;XDG_STATE_HOME=${_home}/state;XDG_DATA_HOME=${_home}/data;XDG_CACHE_HOME=${_home}/cache;XDG_RUNTIME_DIR=${_home}/run;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    file(MAKE_DIRECTORY "${_home}/config" "${_home}/state" "${_home}/data" "${_home}/cache" "${_home}/run")
    file(CHMOD "${_home}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# zem_add_e2e_test(NAME <name> SCRIPT <file.py> [TIMEOUT <s>])
# An end-to-end test: a Python script that starts the real programs under its own Xvfb.
function(zem_add_e2e_test)
    cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT" "" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 600)
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME ${T_NAME} COMMAND ${Python3_EXECUTABLE} -u ${T_SCRIPT})
    # As for unit tests: the programs under test find no system bus, so a shut-down request cannot go through.
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "e2e"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "DBUS_SYSTEM_BUS_ADDRESS=unix:path=${PROJECT_BINARY_DIR}/no-system-bus;ZEM_BUILD_DIR=${PROJECT_BINARY_DIR};ZEM_SOURCE_DIR=${PROJECT_SOURCE_DIR};PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/e2e;PYTHONDONTWRITEBYTECODE=1;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
