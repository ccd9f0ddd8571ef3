# Renders the SVG artwork in resources/ into PNGs when the program is built, so the SVG stays the one source.
find_program(KEYQUILL_RSVG_CONVERT rsvg-convert REQUIRED)

# keyquill_render_png(<svg> <size> <png>): <png> is <svg> drawn <size> pixels square.
function(keyquill_render_png svg size png)
    get_filename_component(folder "${png}" DIRECTORY)
    add_custom_command(OUTPUT "${png}"
                       COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
                       COMMAND ${KEYQUILL_RSVG_CONVERT} --width=${size} --height=${size} --output "${png}" "${svg}"
                       DEPENDS "${svg}"
                       COMMENT "Rendering ${png}"
                       VERBATIM)
endfunction()

# The application icon: the id it is installed under, the hicolor sizes it comes in and the build folder that
# holds its rendered hicolor tree.
set(KEYQUILL_APP_ID "app.keyquill.Keyquill")
set(KEYQUILL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(KEYQUILL_ICON_FOLDER "${CMAKE_BINARY_DIR}/icons")

# keyquill_render_app_icons(<result>): the rendering rules for every size, for the targets of the calling folder;
# <result> gets the PNGs.
function(keyquill_render_app_icons result)
    set(pngs "")
    foreach(size IN LISTS KEYQUILL_ICON_SIZES)
        set(png "${KEYQUILL_ICON_FOLDER}/hicolor/${size}x${size}/apps/${KEYQUILL_APP_ID}.png")
        keyquill_render_png("${CMAKE_SOURCE_DIR}/resources/${KEYQUILL_APP_ID}.svg" ${size} "${png}")
        list(APPEND pngs "${png}")
    endforeach()
    set(${result} ${pngs} PARENT_SCOPE)
endfunction()
