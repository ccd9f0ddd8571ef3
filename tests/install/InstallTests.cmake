cmake_minimum_required(VERSION 3.25)
# Installs the built program into a fresh prefix (with a space in its path) and checks what arrived:
# the program, the desktop entry that desktop-file-validate accepts and that runs the installed program,
# the icons in the hicolor theme, and nothing else.
# Variables: build (the build folder), work (a scratch folder), validate (desktop-file-validate).
set(prefix "${work}/install prefix")
file(REMOVE_RECURSE "${work}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}" RESULT_VARIABLE status
                OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(app_id "app.keyquill.Keyquill")
set(expected "bin/keyquill" "share/applications/${app_id}.desktop" "share/icons/hicolor/scalable/apps/${app_id}.svg")
foreach(size 16 22 24 32 48 64 128 256 512)
    list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/${app_id}.png")
endforeach()
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed files differ.\nexpected: ${expected}\ninstalled: ${installed}")
endif()

execute_process(COMMAND test -x "${prefix}/bin/keyquill" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed program is not executable")
endif()

set(entry "${prefix}/share/applications/${app_id}.desktop")
execute_process(COMMAND ${validate} "${entry}" RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT status EQUAL 0 OR NOT report STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate rejects the entry:\n${report}")
endif()
file(STRINGS "${entry}" lines)
foreach(line "Name=Keyquill" "Icon=${app_id}" "Categories=Utility;" "StartupWMClass=keyquill"
             "Exec=\"${prefix}/bin/keyquill\"")
    if(NOT line IN_LIST lines)
        message(FATAL_ERROR "the entry lacks the line ${line}:\n${lines}")
    endif()
endforeach()

foreach(size 16 48 512)
    file(READ "${prefix}/share/icons/hicolor/${size}x${size}/apps/${app_id}.png" header LIMIT 24 HEX)
    # The PNG signature, then the IHDR chunk whose width and height are the folder's size.
    math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hex_size}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    while(length LESS 8)
        set(digits "0${digits}")
        math(EXPR length "${length} + 1")
    endwhile()
    if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452${digits}${digits}")
        message(FATAL_ERROR "the ${size} px icon is not a ${size} × ${size} PNG: ${header}")
    endif()
endforeach()
file(REMOVE_RECURSE "${work}")
